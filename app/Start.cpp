// Graphics start-up, its failure report, and the exit hook that closes graphics on every way out.
#include "Start.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "Crt.h"
#include "ExitProc.h"
#include "FrameLog.h"
#include "Graph.h"
#include "Projection.h"
#include "StartFolder.h"

uint16_t MaxColor = 0;

namespace {

ExitHook previousExitHook = nullptr;

// Unset and empty are the same: `WIREDEMO_DISPLAY= wiredemo` chooses as usual.
std::string_view Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

void ReadEnvironment() {
  ChooseDisplay(Setting("WIREDEMO_DISPLAY"));
  // Named from the folder the program starts in, which the installed demo may leave for the
  // user's models.
  SetFrameLog(FromStartFolder(Setting("WIREDEMO_FRAME_LOG")));
}

void GraphicsExitHook() {
  SetExitProc(previousExitHook);
  CloseGraph();
}

void StartGraphics() {
  (void)RegisterDriver(BuiltInVgaDriver);
  // Started a second time, the hook is already ours; remembering it as the previous one would
  // make it put itself back for ever.
  if (GetExitProc() != GraphicsExitHook) {
    previousExitHook = GetExitProc();
    SetExitProc(GraphicsExitHook);
  }

  int16_t graphDriver = VGA;
  int16_t graphMode = VGAHi;
  InitGraph(graphDriver, graphMode, "");
  const int16_t code = GraphResult();
  if (code != grOk) {
    WriteText("Graphics error: " + GraphErrorMsg(code) + "\n");
    WriteText("\n");
    WriteText("  It seems as though your computer does not support VGA\n");
    Halt(1);
  }

  MaxColor = GetMaxColor();
  MaxX = static_cast<uint16_t>(GetMaxX());
  MaxY = static_cast<uint16_t>(GetMaxY());
}

void StartHeadlessGraphics() {
  ChooseDisplay("headless");
  StartGraphics();
}

void ShowBanner() {
  SetColor(15);
  OutTextXY(10, 10, "Press a key to stop...");
}
