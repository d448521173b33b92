// The graphics library's state and operations: the screen it owns, the colour, the result of
// the last operation, the display that shows the screen while the program waits, its built-in
// driver and the texts of its result codes.
#include "Graph.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "Crt.h"
#include "DisplayTable.h"
#include "ExitProc.h"
#include "Raster.h"

const GraphDriver BuiltInVgaDriver{"VGA.DRV"};

namespace {

constexpr int16_t Detect = 0;
constexpr uint16_t MaxColorNumber = 15;

// The name of the font built into the library, for the font-file texts.
constexpr const char* DefaultFontFileName = "DEFAULT.FNT";

enum class Mode {
  Closed,    // text mode, library released
  Graphics,  // InitGraph succeeded
  Text,      // after RestoreCrtMode: the display is closed, the library not yet released
};

struct GraphState {
  bool vgaRegistered = false;
  Mode mode = Mode::Closed;
  std::unique_ptr<Framebuffer> frame;
  TextRuns text;
  std::unique_ptr<Display> display;
  uint8_t color = MaxColorNumber;
  bool changed = false;
  int16_t result = grOk;
  // The display InitGraph opens: a name from the table of displays, empty for the automatic
  // choice.
  std::string displayName;
};
GraphState graph;

// The running display as a signal handler may see it: set only while it is open.
std::atomic<Display*> openDisplay{nullptr};
static_assert(std::atomic<Display*>::is_always_lock_free);

void CloseDisplay() {
  if (!graph.display) return;
  graph.display->Close();
  openDisplay.store(nullptr);
  graph.display.reset();
}

// Drawing needs graphics mode; elsewhere the call draws nothing and says so.
bool Drawing() {
  if (graph.mode == Mode::Graphics) return true;
  graph.result = grNoInitGraph;
  return false;
}

bool Fail(int16_t& graphDriver, int16_t code) {
  graph.result = code;
  graphDriver = code;
  return false;
}

// What the library checks before the screen is touched, in the order it finds out: the driver
// number, the driver itself, then the mode.
bool RequestAccepted(int16_t& graphDriver, int16_t& graphMode) {
  if (graphDriver == Detect) {
    // The only hardware this library drives is the VGA, in its one mode.
    graphDriver = VGA;
    graphMode = VGAHi;
  }
  if (graphDriver != VGA) return Fail(graphDriver, grNotDetected);
  // A driver that is not built in would be loaded from a file, and there is none.
  if (!graph.vgaRegistered) return Fail(graphDriver, grFileNotFound);
  if (graphMode != VGAHi) return Fail(graphDriver, grInvalidMode);
  return true;
}

// The pause and the key test show the screen on the running display and ask it for keys.
void ServiceDisplay() {
  if (graph.mode != Mode::Graphics) return;
  if (graph.changed) {
    graph.changed = false;
    graph.display->Present(*graph.frame);
  }
  graph.display->Service(*graph.frame);
}

std::optional<bool> DisplayKeyPressed() {
  if (graph.mode != Mode::Graphics) return std::nullopt;
  return graph.display->KeyPressed();
}

void EmergencyRestoreDisplay() noexcept {
  if (Display* display = openDisplay.load()) display->EmergencyRestore();
}

}  // namespace

void ChooseDisplay(std::string_view name) { graph.displayName = name; }

int16_t RegisterDriver(const GraphDriver& driver) {
  if (&driver != &BuiltInVgaDriver) {
    graph.result = grInvalidDriver;
    return grInvalidDriver;
  }
  graph.vgaRegistered = true;
  return VGA;
}

void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& pathToDriver) {
  (void)pathToDriver;  // the driver is built in: no file is looked for
  if (!RequestAccepted(graphDriver, graphMode)) return;
  // Starting again starts from a fresh screen.
  CloseGraph();

  // The screen's memory comes first, so that a failure leaves the display untouched.
  std::unique_ptr<Framebuffer> frame(new (std::nothrow) Framebuffer());
  if (!frame) {
    Fail(graphDriver, grNoLoadMem);
    return;
  }
  SetConsoleDisplay({ServiceDisplay, DisplayKeyPressed});
  SetEmergencyRestore(EmergencyRestoreDisplay);
  std::unique_ptr<Display> display = OpenDisplay(graph.displayName);
  if (!display) {
    Fail(graphDriver, grNotDetected);
    return;
  }

  graph.frame = std::move(frame);
  graph.display = std::move(display);
  openDisplay.store(graph.display.get());
  graph.mode = Mode::Graphics;
  graph.color = MaxColorNumber;
  graph.changed = true;  // the first pause shows the blank screen
  graph.result = grOk;
}

int16_t GraphResult() {
  const int16_t result = graph.result;
  graph.result = grOk;
  return result;
}

uint16_t GetMaxColor() { return MaxColorNumber; }
int16_t GetMaxX() { return Framebuffer::Width - 1; }
int16_t GetMaxY() { return Framebuffer::Height - 1; }

void SetColor(uint16_t color) {
  if (!Drawing()) return;
  // The VGA's four bit planes keep the low four bits of a colour number.
  graph.color = static_cast<uint8_t>(color & MaxColorNumber);
}

void OutTextXY(int16_t x, int16_t y, const std::string& text) {
  if (!Drawing()) return;
  DrawText(*graph.frame, x, y, text, graph.color);
  graph.text.Add(x, y, graph.color, text);
  graph.display->SetText(graph.text.Runs());
  graph.changed = true;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Drawing()) return;
  // Noted first, so that drawing is the call's last step.
  graph.changed = true;
  DrawLine(*graph.frame, x1, y1, x2, y2, graph.color);
}

void RestoreCrtMode() {
  if (graph.mode != Mode::Graphics) return;
  CloseDisplay();
  graph.mode = Mode::Text;
}

void CloseGraph() {
  CloseDisplay();
  graph.frame.reset();
  graph.text.Clear();
  graph.mode = Mode::Closed;
}

const Framebuffer* GraphFramebuffer() { return graph.frame.get(); }

std::span<const TextRun> GraphText() { return graph.text.Runs(); }

std::string_view GraphDisplayName() {
  return graph.mode == Mode::Graphics && graph.display ? graph.display->Name() : "";
}

std::string GraphErrorMsg(int16_t errorCode) {
  const std::string driverFile = BuiltInVgaDriver.FileName;
  switch (errorCode) {
    case 0:
      return "No error";
    case -1:
      return "Graphics not installed";
    case -2:
      return "Graphics hardware not detected";
    case -3:
      return "Device driver file not found (" + driverFile + ")";
    case -4:
      return "Invalid device driver file (" + driverFile + ")";
    case -5:
      return "Not enough memory to load driver";
    case -6:
      return "Out of memory in scan fill";
    case -7:
      return "Out of memory in flood fill";
    case -8:
      return std::string("Font file not found (") + DefaultFontFileName + ")";
    case -9:
      return "Not enough memory to load font";
    case -10:
      return "Invalid graphics mode for selected driver";
    case -11:
      return "Graphics error";
    case -12:
      return "Graphics I/O error";
    case -13:
      return std::string("Invalid font file (") + DefaultFontFileName + ")";
    case -14:
      return "Invalid font number";
    case -18:
      return "Invalid version";
    default:
      return "Graphics error (" + std::to_string(errorCode) + ")";
  }
}
