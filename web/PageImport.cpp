// Models of other formats for the page's slots: the tool's importer, compiled for the page,
// makes an object file of a model the user drops, fitted and sized for its slot as
// `wire3dd import MODEL -o OBJ1.3DD --for obj1 --fit` makes it. The page calls it before the demo's
// main, with the model in the program's file system.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Graph.h"
#include "Importer.h"
#include "ModelText.h"
#include "ScreenSweep.h"
#include "Start.h"

namespace {

// Far more than any model that fits an object file is written in; the heap grows to what the
// import of a model this large needs (web/CMakeLists.txt).
constexpr size_t MaxModelBytes = 64 * 1024 * 1024;

// The page's program writes with stdio only, which keeps the C++ streams out of its size.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "wire3dd: %s\n", message.c_str());
  return 1;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File OpenFile(const char* name, const char* mode) {
  return File(std::fopen(name, mode), std::fclose);
}

}  // namespace

// 0 once `target` holds the object file; 1, with the tool's report on standard error, when the
// model cannot be imported. `slot` is 0 for OBJ1.3DD and 1 for OBJ2.3DD.
extern "C" EMSCRIPTEN_KEEPALIVE int WireDemoImportModel(const char* source, const char* target,
                                                        int slot) {
  const std::string name = source;
  std::string bytes;
  {
    const File in = OpenFile(source, "rb");
    if (!in) return Refuse(name + ": cannot be read");
    char part[4096];
    size_t got = 0;
    while ((got = std::fread(part, 1, sizeof part, in.get())) > 0) {
      bytes.append(part, got);
      if (bytes.size() > MaxModelBytes) {
        return Refuse(name +
                      ": too large to import in the page (64 MB at most); wire3dd import "
                      "reads it");
      }
    }
    if (std::ferror(in.get())) return Refuse(name + ": cannot be read");
  }

  // Centred first, at a size the slot's fitting then scales from, as the tool does.
  ImportOptions options;
  options.Fit = true;
  options.Size = 1000;
  // A wireframe larger than an object file holds is reduced to fit it.
  options.FitLimits = true;
  ModelText model;
  ImportReport report;
  ImportError error;
  if (!ImportModel(ImporterFor(name), bytes, options, model, report, error)) {
    return Refuse(name + ":" + (error.Line > 0 ? std::to_string(error.Line) + ":" : "") + " " +
                  error.Message);
  }
  // The slot's size is found by turning the model as the demo turns it, on the screen's
  // limits: headless graphics for as long as that takes, closed before the demo opens its own.
  std::string why;
  StartHeadlessGraphics();
  const bool sized = SizeForSlot(model, slot == 0 ? DemoSlot::Object1 : DemoSlot::Object2, why);
  CloseGraph();
  if (!sized) return Refuse(name + ": " + why);

  const std::vector<uint8_t> file = ModelFileBytes(model);
  const File out = OpenFile(target, "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() ||
      std::fflush(out.get()) != 0) {
    return Refuse(std::string(target) + ": cannot be written");
  }
  const std::string counts = report.Fitted
                                 ? DescribeFit(report, model.Vertices.size(), model.Edges.size())
                                 : std::to_string(model.Vertices.size()) + " vertices, " +
                                       std::to_string(model.Edges.size()) + " edges";
  std::printf("%s: %s, sized for %s\n", name.c_str(), counts.c_str(),
              SlotName(slot == 0 ? DemoSlot::Object1 : DemoSlot::Object2));
  std::fflush(stdout);
  return 0;
}
