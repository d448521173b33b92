// The terminal display: the screen in braille characters, its text as text, on the alternate
// screen of the terminal; the keyboard tested on standard input without reading.
// The terminal is given back exactly as it was found on every way out, and while stopped.
// NEEDS: a terminal on standard input (its mode is set raw), and standard output on a terminal
//        or, where it is a pipe or a file, that terminal as the controlling one (/dev/tty).
// PATHS: only the changed cells written (BrailleFrame), text runs as characters, pictures
//        paced to what the terminal's link carries (TerminalPacing) at most 62 a second and
//        written without blocking the frame loop, fitted again on SIGWINCH, the terminal given
//        back on Ctrl+Z and taken again on fg; an emergency restore for crash handlers.
// CANNOT: show more than 2 x 4 dots a cell in one colour.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "BrailleFrame.h"
#include "Crt.h"
#include "Display.h"
#include "SleepUntil.h"
#include "TerminalPacing.h"
#include "WriteAll.h"

namespace {

constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view LeaveSequence = "\x1b[0m\x1b[?25h\x1b[?1049l";

// What the signal handlers need: the terminal's saved mode lives here, not in the display
// object, because a handler cannot reach the object.
struct TerminalState {
  int input = STDIN_FILENO;
  // A description of the terminal's own, so that it can be written without blocking while
  // the shell's standard output stays as it was.
  int output = -1;
  termios saved{};
  termios raw{};
  bool open = false;
  volatile sig_atomic_t taken = 0;
  // The terminal's queue holds picture bytes that may be dropped: its reader has been seen
  // reading since the screen was taken, so the bytes that took it are gone.
  volatile sig_atomic_t droppable = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  struct sigaction oldWinch {};
  struct sigaction oldStop {};
  struct sigaction oldContinue {};
};
TerminalState state;

// Where the character or escape sequence that starts at `at` ends: a control sequence at its
// final byte, another escape after its second byte, a UTF-8 character after its last
// continuation byte; never beyond the text.
size_t UnitEnd(std::string_view text, size_t at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t end = at + 1;
  if (byte(at) == 0x1B) {
    if (end < text.size() && text[end] == '[') {
      ++end;
      while (end < text.size() && (byte(end) < 0x40 || byte(end) > 0x7E)) ++end;
    }
    ++end;
  } else if (byte(at) >= 0xC0) {
    while (end < text.size() && (byte(end) & 0xC0) == 0x80) ++end;
  }
  return std::min(end, text.size());
}

// The terminal is given up on when it stays full for a second: a frame is not worth a hang.
bool WriteToTerminal(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size(), 1000);
}

// Gives the terminal back: in an emergency what it has not yet shown of the picture dropped,
// so that the shell's prompt comes at once, then main screen, cursor, the mode it was found
// in. An ordinary end keeps what was handed over, which then ends between whole characters
// and sequences. TCSANOW, because TCSAFLUSH would throw away the key that ended the demo.
// Async-signal-safe.
void ReleaseTerminal(bool dropQueued) {
  if (!state.taken) return;
  state.taken = 0;
  if (dropQueued && state.droppable) tcflush(state.output, TCOFLUSH);
  state.droppable = 0;
  // Begins with an escape, which ends any sequence a dropped byte left open.
  WriteToTerminal(state.output, LeaveSequence);
  while (tcsetattr(state.input, TCSANOW, &state.saved) != 0 && errno == EINTR) {}
}

bool TakeTerminal() {
  int result;
  while ((result = tcsetattr(state.input, TCSANOW, &state.raw)) != 0 && errno == EINTR) {}
  if (result != 0) return false;
  state.taken = 1;
  state.droppable = 0;
  WriteToTerminal(state.output, EnterSequence);
  return true;
}

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

int OpenForPictures(const char* path, int sameAs) {
  const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (SameTerminal(fd, sameAs)) return fd;
  close(fd);
  return -1;
}

// The terminal the pictures go to, opened anew: the one on standard output, or, where that is
// a pipe or a file, the controlling terminal when it is the keyboard's; -1 when there is none.
// Where the terminal on standard output may not be opened again (it belongs to another user),
// standard output itself is used, and writing a picture may then wait for the terminal.
int OpenPictureTerminal() {
  if (isatty(STDOUT_FILENO) == 1) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", STDOUT_FILENO);
    int fd = OpenForPictures(path, STDOUT_FILENO);
    char name[256];
    if (fd < 0 && ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) {
      fd = OpenForPictures(name, STDOUT_FILENO);
    }
    return fd >= 0 ? fd : fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  }
  // The keyboard's terminal is the controlling one when it knows this process's session.
  if (isatty(STDIN_FILENO) != 1 || tcgetsid(STDIN_FILENO) < 0) return -1;
  return open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
  ReleaseTerminal(true);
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
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    const int output = OpenPictureTerminal();
    if (output < 0) return false;

    TerminalSignalsHeld held;
    state.output = output;
    state.saved = saved;
    state.raw = saved;
    // Keys arrive one at a time and are not echoed; ISIG stays, so Ctrl+C and Ctrl+Z keep
    // their meaning.
    state.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    state.raw.c_cc[VMIN] = 1;
    state.raw.c_cc[VTIME] = 0;
    state.resized = 0;
    state.continued = 0;
    if (!TakeTerminal()) {
      close(output);
      state.output = -1;
      return false;
    }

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
    FinishUnit();
    ReleaseTerminal(false);
    sigaction(SIGWINCH, &state.oldWinch, nullptr);
    sigaction(SIGCONT, &state.oldContinue, nullptr);
    sigaction(SIGTSTP, &state.oldStop, nullptr);
    close(state.output);
    state.output = -1;
    state.open = false;
    opened_ = false;
    text_ = {};
    pending_.clear();
    sent_ = 0;
  }

  void EmergencyRestore() noexcept override { ReleaseTerminal(true); }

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

  // Makes a picture of the latest frame when one is waiting and the link has room for it,
  // and hands the terminal as much of the picture as the link takes now. A picture goes out
  // whole before the next is made, so every escape sequence arrives entire; frames that
  // change in between are folded into the next picture.
  void Update(const Framebuffer& frame, bool changed) {
    if (!opened_) return;
    TerminalSignalsHeld held;
    waiting_ = waiting_ || changed;
    if (state.continued) {
      state.continued = 0;
      // The shell had the terminal while we were stopped, and it may have been resized.
      if (!TakeTerminal()) return;
      StartAfresh();
      pacing_ = TerminalPacing{};
      state.resized = 1;
    }
    if (state.resized) {
      state.resized = 0;
      FollowTerminalSize();
      waiting_ = true;
    }
    if (!state.taken) return;
    const int64_t now = MonotonicNanoseconds() / 1000;
    if (pacing_.FlushDue()) {
      // What queued while the link was being measured is long out of date.
      tcflush(state.output, TCOFLUSH);
      StartAfresh();
      pacing_.Flushed(now);
    }
    if (sent_ == pending_.size() && waiting_ && pacing_.PictureDue(now)) {
      pending_.clear();
      sent_ = 0;
      frame_.Render(frame, text_, pending_);
      pacing_.PictureStarted(now);
      waiting_ = false;
    }
    Send(now);
  }

  // The rest of the character or escape sequence the terminal has part of, so that the last
  // picture ends between whole ones; the rest of the picture is left unsent.
  void FinishUnit() {
    if (!state.taken || sent_ == 0 || sent_ >= pending_.size()) return;
    size_t at = 0;
    while (at < sent_) at = UnitEnd(pending_, at);
    if (at > sent_) {
      WriteToTerminal(state.output, std::string_view(pending_).substr(sent_, at - sent_));
    }
    sent_ = at;
  }

  // The terminal's content is unknown: the next picture is drawn whole.
  void StartAfresh() {
    pending_.clear();
    sent_ = 0;
    frame_.Invalidate();
    waiting_ = true;
  }

  void Send(int64_t now) {
    while (sent_ < pending_.size()) {
      const size_t offer = std::min(pending_.size() - sent_, pacing_.Allowance(now));
      if (offer == 0) break;
      const ssize_t written = write(state.output, pending_.data() + sent_, offer);
      if (written > 0) {
        const auto taken = static_cast<size_t>(written);
        sent_ += taken;
        pacing_.Took(now, taken, taken < offer);
        if (taken < offer) break;
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pacing_.Took(now, 0, true);
        break;
      } else {
        // The terminal is gone or refuses: whatever it shows now, the next picture is whole.
        StartAfresh();
        break;
      }
    }
    state.droppable = pacing_.QueueDroppable() ? 1 : 0;
  }

  bool opened_ = false;
  BrailleFrame frame_;
  std::span<const TextRun> text_;
  TerminalPacing pacing_;
  // The picture being handed over and how much of it the terminal has taken.
  std::string pending_;
  size_t sent_ = 0;
  // The framebuffer has changed since the last picture was made.
  bool waiting_ = false;
};

}  // namespace

std::unique_ptr<Display> MakeTerminalDisplay() { return std::make_unique<TerminalDisplay>(); }
