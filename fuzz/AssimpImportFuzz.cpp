// Any bytes as a model Assimp reads, through the whole import as `wire3dd import` makes it:
// refused with a reason, or made into a wireframe that fits an object file (fitted when it is
// too large), with at least one edge, no edge twice and none from a vertex to itself, every
// vertex used, and a file the demo loads. The bytes are a real file of the extension the first
// byte picks, and Assimp reads it in a process of its own as in the tool, within limits below
// the fuzzer's (fuzz/run): a file that makes Assimp hang, run out of memory or crash is a
// refusal, as for the tool, and only what comes after it is ours to find faults in.
#include <string>
#include <string_view>

#include "AssimpImport.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "Importer.h"

namespace {

// The formats people have most; the first byte picks the name's extension Assimp is given.
constexpr const char* Extensions[] = {"stl", "ply", "off", "gltf", "glb", "3ds",
                                      "dae", "fbx", "lwo", "obj",  "x",   ""};
bool ParseFuzzModel(std::string_view bytes, const ImportOptions& options, Mesh& mesh,
                    ImportError& error) {
  IsolationLimits limits;
  limits.MemoryBytes = size_t{512} << 20;
  limits.CpuSeconds = 2;
  limits.WallSeconds = 4;
  return ParseWithAssimpWithin(bytes, options, limits, mesh, error);
}

}  // namespace

int FuzzAssimpImport(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr size_t formats = sizeof Extensions / sizeof Extensions[0];
  const std::string extension = Extensions[(data[0] & 0x7F) % formats];
  ImportOptions options;
  options.Path = FuzzFilePath(extension.empty() ? "model" : "model." + extension);
  WriteFuzzFile(options.Path, data + 1, size - 1);
  options.FitLimits = (data[0] & 0x80) != 0;
  options.Fit = true;
  options.Size = 400;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Importer importer{".fuzz", "fuzzed model", ParseFuzzModel};
  ModelText model;
  ImportError error;
  if (!ImportModel(importer, bytes, options, model, error)) {
    FUZZ_CHECK(!error.Message.empty());
    FUZZ_CHECK(error.Message.size() < 600);
    FUZZ_CHECK(error.Message.find('\n') == std::string::npos);
    return 0;
  }

  CheckImportedModel(model);
  return 0;
}
