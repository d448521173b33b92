// The text-terminal display: the screen drawn in braille characters on the alternate screen of
// the terminal on standard output, and the keyboard tested on standard input without reading.
// The terminal is given back exactly as it was found on every way out, and while stopped.
// NEEDS: a terminal on standard input (its mode is set raw) and standard output.
// PATHS: only the changed cells written (BrailleFrame), fitted again on SIGWINCH, the terminal
//        given back on Ctrl+Z and taken again on fg; an emergency restore for crash handlers.
// CANNOT: show more than 2 x 4 dots a cell in one colour, or text as text.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "BrailleFrame.h"
#include "Crt.h"
#include "Display.h"
#include "WriteAll.h"

namespace {

constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view LeaveSequence = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the signal handlers need: the terminal's saved mode lives here, not in the display
// object, because a handler cannot reach the object.
struct TerminalState {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  termios saved{};
  termios raw{};
  bool open = false;
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  struct sigaction oldWinch {};
  struct sigaction oldStop {};
  struct sigaction oldContinue {};
};
TerminalState state;

// The terminal is given up on when it stays full for a second: a frame is not worth a hang.
bool WriteToTerminal(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size(), 1000);
}

// Gives the terminal back: main screen, cursor, the mode it was found in. TCSANOW, because
// TCSAFLUSH would throw away the key that ended the demo. Async-signal-safe.
void ReleaseTerminal() {
  if (!state.taken) return;
  state.taken = 0;
  WriteToTerminal(state.output, LeaveSequence);
  while (tcsetattr(state.input, TCSANOW, &state.saved) != 0 && errno == EINTR) {}
}

bool TakeTerminal() {
  int result;
  while ((result = tcsetattr(state.input, TCSANOW, &state.raw)) != 0 && errno == EINTR) {}
  if (result != 0) return false;
  state.taken = 1;
  WriteToTerminal(state.output, EnterSequence);
  return true;
}

void OnResize(int) { state.resized = 1; }

void OnContinue(int) { state.continued = 1; }

void OnStop(int);

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl+Z: the terminal is given back before the process stops, so the shell finds it as it
// was; the stop itself is the default action of the same signal, raised again.
void OnStop(int) {
  const int savedErrno = errno;
  ReleaseTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
  // Running again, after SIGCONT, or at once where an orphaned process group may not stop:
  // either way the terminal is taken back at the next frame.
  sigprocmask(SIG_BLOCK, &stopOnly, nullptr);
  InstallStopHandler();
  state.continued = 1;
  errno = savedErrno;
}

// Holds off resize, stop and continue while the terminal is being written or switched, so
// a stop never cuts an escape sequence in half.
class TerminalSignalsHeld {
 public:
  TerminalSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminalSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminalSignalsHeld(const TerminalSignalsHeld&) = delete;
  TerminalSignalsHeld& operator=(const TerminalSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

class TerminalDisplay final : public Display {
 public:
  ~TerminalDisplay() override { Close(); }

  const char* Name() const override { return "terminal"; }

  bool Open() override {
    if (opened_) return true;
    if (state.open) return false;
    if (!isatty(STDOUT_FILENO)) return false;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;

    TerminalSignalsHeld held;
    state.saved = saved;
    state.raw = saved;
    // Keys arrive one at a time and are not echoed; ISIG stays, so Ctrl+C and Ctrl+Z keep
    // their meaning.
    state.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    state.raw.c_cc[VMIN] = 1;
    state.raw.c_cc[VTIME] = 0;
    state.resized = 0;
    state.continued = 0;
    if (!TakeTerminal()) return false;

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnResize;
    sigaction(SIGWINCH, &action, &state.oldWinch);
    action.sa_handler = OnContinue;
    sigaction(SIGCONT, &action, &state.oldContinue);
    sigaction(SIGTSTP, nullptr, &state.oldStop);
    InstallStopHandler();

    state.open = true;
    opened_ = true;
    FollowTerminalSize();
    return true;
  }

  void SetText(std::span<const TextRun> text) override { text_ = text; }

  void Present(const Framebuffer& frame) override { Update(frame, true); }

  void Service(const Framebuffer& frame) override { Update(frame, false); }

  // A hung-up or closed keyboard counts as a key, so the demo ends instead of running blind.
  bool KeyPressed() override { return InputWaiting(STDIN_FILENO); }

  void Close() override {
    if (!opened_) return;
    TerminalSignalsHeld held;
    ReleaseTerminal();
    sigaction(SIGWINCH, &state.oldWinch, nullptr);
    sigaction(SIGCONT, &state.oldContinue, nullptr);
    sigaction(SIGTSTP, &state.oldStop, nullptr);
    state.open = false;
    opened_ = false;
    text_ = {};
  }

  void EmergencyRestore() noexcept override { ReleaseTerminal(); }

 private:
  void FollowTerminalSize() {
    winsize size{};
    if (ioctl(state.output, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      // Some terminals do not report a size; assume the classic one.
      size.ws_col = 80;
      size.ws_row = 24;
    }
    frame_.SetLayout(FitBraille(size.ws_col, size.ws_row));
  }

  void Update(const Framebuffer& frame, bool changed) {
    if (!opened_) return;
    TerminalSignalsHeld held;
    bool redraw = changed;
    if (state.continued) {
      state.continued = 0;
      // The shell had the terminal while we were stopped, and it may have been resized.
      if (!TakeTerminal()) return;
      frame_.Invalidate();
      state.resized = 1;
    }
    if (state.resized) {
      state.resized = 0;
      FollowTerminalSize();
      redraw = true;
    }
    if (!redraw || !state.taken) return;
    output_.clear();
    frame_.Render(frame, text_, output_);
    if (output_.empty()) return;
    // A frame cut short leaves the screen unknown: draw it whole next time.
    if (!WriteToTerminal(state.output, output_)) frame_.Invalidate();
  }

  bool opened_ = false;
  BrailleFrame frame_;
  std::span<const TextRun> text_;
  std::string output_;
};

}  // namespace

std::unique_ptr<Display> MakeTerminalDisplay() { return std::make_unique<TerminalDisplay>(); }
