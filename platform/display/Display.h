// What shows the framebuffer: headless, a text terminal or a window. The graphics library
// drives exactly one of them; nothing above platform/ knows which.
#pragma once

#include <memory>
#include <span>

#include "Framebuffer.h"
#include "TextRuns.h"

class Display {
 public:
  virtual ~Display() = default;

  // Its name in the table of displays: "headless", "terminal", "window" or "web".
  virtual const char* Name() const = 0;

  // Takes the screen over. False when this display cannot run here; nothing is changed then.
  virtual bool Open() = 0;

  // Shows the framebuffer. Called when the program pauses or tests the keyboard (as video
  // memory is scanned out while the program waits), only when the picture has changed since
  // the last call, and never before Open or after Close.
  virtual void Present(const Framebuffer& frame) = 0;

  // The text written on the screen so far, kept beside the framebuffer: called whenever it
  // changes, before the Present that shows it. The runs stay in place until the next call or
  // Close. A display with characters of its own writes them as text; others need not look.
  virtual void SetText(std::span<const TextRun> text) { (void)text; }

  // Called at every pause and key test whether or not the picture changed, so a display can
  // keep its window or terminal alive (pump events, follow a resize).
  virtual void Service(const Framebuffer& frame) { (void)frame; }

  // True when a key is waiting. Never consumes it: the key stays for whoever reads next.
  virtual bool KeyPressed() = 0;

  // Gives the screen back exactly as it was found. Safe to call more than once.
  virtual void Close() = 0;

  // Last-resort restore from a crash signal handler: only async-signal-safe calls.
  virtual void EmergencyRestore() noexcept {}
};

// One factory per backend, each defined in its own file and named in the table of displays
// (DisplayTable.cpp); each returns a display that has not been opened yet.
std::unique_ptr<Display> MakeHeadlessDisplay();
std::unique_ptr<Display> MakeTerminalDisplay();
std::unique_ptr<Display> MakeWindowDisplay();  // built with SDL2 only
std::unique_ptr<Display> MakeWebDisplay();     // built with Emscripten only
