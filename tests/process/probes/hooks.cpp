// Test entry: installs an exit hook of its own before StartGraphics, writes "ready", then ends
// the way its argument names. The hook reports whether graphics was closed before it ran,
// which shows the chain ran in order: the graphics hook first, then the one it put back.
//   wait  pause and test the keyboard until a key, then CloseGraph and return 0
//   exit  std::exit(3)          halt  Halt(4)
//   busy  keep busy for 10 s without pausing or testing the keyboard, then return 5
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "Crt.h"
#include "ExitProc.h"
#include "Graph.h"
#include "Start.h"

namespace {

void ReportingHook() {
  WriteText(GraphFramebuffer() == nullptr ? "hook: graphics closed\n" : "hook: graphics open\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string_view mode = argv[1];
  SetExitProc(ReportingHook);
  ReadEnvironment();
  StartGraphics();
  WriteText("ready\n");
  if (mode == "exit") std::exit(3);
  if (mode == "halt") Halt(4);
  if (mode == "busy") {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {}
    return 5;
  }
  do {
    Delay(8);
  } while (!KeyPressed());
  CloseGraph();
  return 0;
}
