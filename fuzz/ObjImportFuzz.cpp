// Any bytes as a Wavefront OBJ model: refused with a reason, or made into a wireframe that
// fits an object, with at least one edge, no edge twice and none from a vertex to itself,
// every vertex used, fitted within the size asked for, and a file the demo loads.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "Importer.h"

int FuzzObjImport(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ImportOptions options;
  size_t skip = 1;
  if (data[0] & 1) {
    if (size < 7) return 0;
    Float48::Bytes bytes;
    std::copy(data + 1, data + 7, bytes.begin());
    bytes[5] &= 0x7F;
    const Float48 fitSize = Float48::FromBytes(bytes);
    if (fitSize.IsZero()) return 0;
    options.Fit = true;
    options.Size = fitSize.ToLongDouble();
    skip = 7;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + skip), size - skip);

  ModelText model;
  ImportError error;
  if (!ImportModel(ImporterFor("model.obj"), text, options, model, error)) {
    FUZZ_CHECK(!error.Message.empty());
    FUZZ_CHECK(error.Message.size() < 400);
    FUZZ_CHECK(error.Line >= 0 && static_cast<size_t>(error.Line) <= text.size() + 1);
    return 0;
  }

  CheckImportedModel(model);

  if (options.Fit) {
    // Centred on the middle of the box, so every coordinate lies within half the size, up to
    // the rounding of the result.
    const long double half = options.Size / 2 * (1 + std::ldexp(1.0L, -38));
    for (const Point3D& p : model.Vertices) {
      for (const Float48 c : {p.X, p.Y, p.Z}) FUZZ_CHECK(std::fabs(c.ToLongDouble()) <= half);
    }
  }
  return 0;
}
