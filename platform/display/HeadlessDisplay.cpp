// The headless display: nothing is shown and the framebuffer stays where tests and tools read
// it; the keyboard is standard input, tested without reading.
// NEEDS: nothing; it always opens, so the automatic choice ends here.
// PATHS: none: Present does nothing; a byte waiting on standard input, or its end, is a key.
// CANNOT: show anything.
#include <unistd.h>

#include "Crt.h"
#include "Display.h"

namespace {

class HeadlessDisplay final : public Display {
 public:
  const char* Name() const override { return "headless"; }
  bool Open() override { return true; }
  void Present(const Framebuffer&) override {}

  // A byte waiting counts as a key, and so does an input that has ended or is not there at
  // all: a run with nothing to read would otherwise never end.
  bool KeyPressed() override { return InputWaiting(STDIN_FILENO); }

  void Close() override {}
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }
