// A bash script run as the session leader of a new pty, the way a login shell runs on a
// terminal: for tests of what a program does to the terminal it runs on.
//
//   PtySession session("stty -g > before\n\"$DEMO\"\necho $? > status\n", dir.Path(), 100, 30,
//                      {{"DEMO", WIREDEMO_DEMO}, {"WIREDEMO_DISPLAY", "terminal"}});
//   ASSERT_TRUE(session.WaitForBraille()) << session.Output();
//   session.Type("x");
//   ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where the first braille character (U+2800 to U+28FF) starts at or after from, or npos.
size_t FindBraille(const std::string& text, size_t from = 0);

class PtySession {
 public:
  // The script sees the test's environment without WIREDEMO_*, TERM, TMUX and the names in
  // unset, with TERM=xterm-256color and env added; every signal has its default action.
  PtySession(const std::string& script, const std::filesystem::path& directory, int columns,
             int rows, const std::vector<std::pair<std::string, std::string>>& env = {},
             const std::vector<std::string>& unset = {});
  ~PtySession();  // kills the session's process group if it is still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Everything the terminal received so far.
  const std::string& Output() const { return output_; }

  // Reads until the condition holds for the output so far; false after the patience runs out.
  bool WaitFor(const std::function<bool(const std::string&)>& condition);
  bool WaitForText(std::string_view text, size_t from = 0);
  bool WaitForBraille(size_t from = 0);

  // Keys as typed at the keyboard: the line discipline turns Ctrl+C, Ctrl+\ and Ctrl+Z into
  // signals.
  void Type(std::string_view keys);

  // A new terminal size; the kernel sends SIGWINCH to the foreground process group.
  void Resize(int columns, int rows);

  // Waits for the script to end, reading all it writes; its exit status, or -1 on timeout.
  int WaitForExit();

  // From now on the terminal is read at most this many bytes a second, as over a slow link,
  // in reads of at most 10 ms' worth; 0 reads as fast as the program writes.
  void LimitReading(int bytesPerSecond);

  static constexpr std::chrono::seconds Patience{15};

 private:
  // False once the terminal has no writer left.
  bool ReadSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  int bytesPerSecond_ = 0;
  double budget_ = 0;
  std::chrono::steady_clock::time_point budgetAt_;
  bool exited_ = false;
  std::string output_;
};
