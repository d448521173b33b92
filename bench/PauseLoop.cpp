// The demo's frame loop with nothing drawn: headless graphics and the banner, then the 8 ms
// pause and the key test until a key comes, each pause noted in the frame log. What it costs
// is what the demo costs beside its frames, so the demo's processor time per frame less this
// program's is the frame's own (bench/demo_process.py). A byte on standard input (or its end)
// ends it, as it ends the demo headless.
#include <memory>

#include "Crt.h"
#include "Display.h"
#include "Start.h"

// The window display is not needed to pause, and would bring SDL in.
std::unique_ptr<Display> MakeWindowDisplay() { return nullptr; }

int main() {
  ReadEnvironment();
  StartHeadlessGraphics();
  ShowBanner();
  do {
    Delay(8);
  } while (!KeyPressed());
  return 0;
}
