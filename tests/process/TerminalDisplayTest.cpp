// The demo on a real terminal: run in a pty (and in tmux for what the screen shows), it takes
// the alternate screen, draws the models in braille and the banner as text, and gives the
// terminal back exactly as it found it, whether a key, Ctrl+C, a signal or Ctrl+Z ends or
// stops it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Harness.h"
#include "PtySession.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view EnterAlternate = "\x1b[?1049h";
constexpr std::string_view LeaveAlternate = "\x1b[?1049l";
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";
constexpr auto Patience = std::chrono::seconds(15);

// A temporary directory holding the object files the demo loads.
class DemoDirectory {
 public:
  DemoDirectory() {
    for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
      const fs::path source = fs::path(WIREDEMO_DATA) / name;
      if (fs::exists(source)) fs::copy_file(source, dir_.Path() / name);
    }
  }

  const fs::path& Path() const { return dir_.Path(); }
  std::string Read(const char* name) const { return dir_.ReadFile(name); }

 private:
  TempDirectory dir_;
};

// The demo is started by the script as "$DEMO", with the terminal display forced.
class DemoPty : public PtySession {
 public:
  DemoPty(const std::string& script, const fs::path& directory, int columns, int rows)
      : PtySession(script, directory, columns, rows,
                   {{"WIREDEMO_DISPLAY", "terminal"}, {"DEMO", WIREDEMO_DEMO}}) {}
};

// The demo between two `stty -g`, with its process id and exit status written to files.
// Ctrl+C reaches the shell as well; its trap lets the script go on.
const std::string RunDemo =
    "trap 'true' INT\n"
    "stty -g > before\n"
    "sh -c 'echo $$ > pid; exec \"$DEMO\"'\n"
    "echo $? > status\n"
    "stty -g > after\n";
// The same, and then the shell reads one key from the terminal.
const std::string RunAndRead = RunDemo + "read -t 1 -n 1 key; printf '%s' \"$key\" > key\n";

// The banner and the alternate screen came and went in the right order.
void ExpectScreenTakenAndGivenBack(const std::string& out) {
  const size_t enter = out.find(EnterAlternate);
  ASSERT_NE(enter, out.npos) << "alternate screen never entered";
  EXPECT_NE(out.find(HideCursor, enter), out.npos);
  const size_t braille = FindBraille(out, enter);
  ASSERT_NE(braille, out.npos) << "nothing drawn";
  const size_t leave = out.rfind(LeaveAlternate);
  ASSERT_NE(leave, out.npos) << "alternate screen never left";
  EXPECT_GT(leave, braille);
  EXPECT_NE(out.find(ShowCursor, out.rfind(HideCursor)), out.npos) << "cursor left hidden";
  EXPECT_EQ(FindBraille(out, leave), out.npos) << "drawn on the main screen";
}

TEST(TerminalDisplayTest, KeyEndsTheDemoAndStaysForTheShell) {
  DemoDirectory dir;
  DemoPty session(RunAndRead, dir.Path(), 100, 30);
  ASSERT_TRUE(session.WaitForBraille()) << session.Output();
  session.Type("x");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Output();

  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_FALSE(dir.Read("before").empty());
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
  EXPECT_EQ(dir.Read("key"), "x");
  ExpectScreenTakenAndGivenBack(session.Output());
  // The key was neither echoed nor drawn over: no "x" reached the screen before the shell's.
  EXPECT_EQ(session.Output().find('x', session.Output().find(EnterAlternate)), std::string::npos);
}

TEST(TerminalDisplayTest, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* name;
    int signal;
    const char* typed;  // keys that raise it, or nullptr to send it to the demo
  };
  const Case cases[] = {
      {"Ctrl+C", SIGINT, "\x03"},
      {"SIGTERM", SIGTERM, nullptr},
      {"SIGHUP", SIGHUP, nullptr},
      {"SIGINT sent", SIGINT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoDirectory dir;
    DemoPty session(RunDemo, dir.Path(), 100, 30);
    ASSERT_TRUE(session.WaitForBraille()) << session.Output();
    if (c.typed != nullptr) {
      session.Type(c.typed);
    } else {
      const pid_t demo = static_cast<pid_t>(std::stol(dir.Read("pid")));
      ASSERT_EQ(kill(demo, c.signal), 0);
    }
    ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
    EXPECT_EQ(dir.Read("status"), std::to_string(128 + c.signal) + "\n");
    EXPECT_EQ(dir.Read("after"), dir.Read("before"));
    ExpectScreenTakenAndGivenBack(session.Output());
  }
}

TEST(TerminalDisplayTest, CtrlZGivesTheTerminalBackUntilContinued) {
  // With job control on, as in an interactive shell, Ctrl+Z stops the demo alone and the
  // shell carries on: it looks at the terminal, then brings the demo back.
  DemoDirectory dir;
  DemoPty session(
      "set -m\n"
      "stty -g > before\n"
      "\"$DEMO\"\n"
      "echo $? > stopped\n"
      "stty -g > during\n"
      "echo STOPPED-HERE\n"
      "fg > resumed\n"
      "echo $? > status\n"
      "stty -g > after\n",
      dir.Path(), 100, 30);
  ASSERT_TRUE(session.WaitForBraille()) << session.Output();
  const size_t stopAt = session.Output().size();
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitForText("STOPPED-HERE\r\n", stopAt)) << session.Output();
  const size_t stoppedAt = session.Output().find("STOPPED-HERE\r\n", stopAt);

  EXPECT_EQ(dir.Read("stopped"), std::to_string(128 + SIGTSTP) + "\n");
  EXPECT_EQ(dir.Read("during"), dir.Read("before"));
  const std::string& out = session.Output();
  const size_t leave = out.find(LeaveAlternate, stopAt);
  ASSERT_NE(leave, out.npos) << "alternate screen kept while stopped";
  EXPECT_NE(out.find(ShowCursor, stopAt), out.npos);
  EXPECT_LT(leave, stoppedAt);

  // Continued: the screen is taken again and the whole picture drawn anew.
  ASSERT_TRUE(session.WaitForBraille(stoppedAt)) << session.Output();
  const size_t again = session.Output().find(EnterAlternate, stoppedAt);
  ASSERT_NE(again, std::string::npos);
  EXPECT_LT(again, FindBraille(session.Output(), stoppedAt));
  EXPECT_NE(session.Output().find("\x1b[2J", again), std::string::npos);
  session.Type("x");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
}

// Every cursor position the output sets from the given offset on, as (row, column), 1-based.
std::vector<std::pair<int, int>> CursorPositions(const std::string& out, size_t from) {
  std::vector<std::pair<int, int>> positions;
  for (size_t i = out.find("\x1b[", from); i != out.npos; i = out.find("\x1b[", i + 2)) {
    int row = 0;
    int column = 0;
    char end = 0;
    if (std::sscanf(out.c_str() + i, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'H') {
      positions.emplace_back(row, column);
    }
  }
  return positions;
}

TEST(TerminalDisplayTest, PictureFollowsTheTerminalSize) {
  DemoDirectory dir;
  DemoPty session(RunAndRead, dir.Path(), 100, 30);
  ASSERT_TRUE(session.WaitForBraille()) << session.Output();
  // Drawn within the 80 x 30 picture centred on 100 columns.
  for (const auto& [row, column] : CursorPositions(session.Output(), 0)) {
    EXPECT_TRUE(row >= 1 && row <= 30 && column >= 11 && column <= 90) << row << "," << column;
  }

  const size_t resizedAt = session.Output().size();
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitFor([&](const std::string& out) {
    const size_t clear = out.find("\x1b[2J", resizedAt);
    return clear != out.npos && FindBraille(out, clear) != out.npos;
  })) << session.Output();
  // Now the picture is 53 x 20, from column 4.
  const size_t clear = session.Output().find("\x1b[2J", resizedAt);
  const auto positions = CursorPositions(session.Output(), clear);
  ASSERT_FALSE(positions.empty());
  for (const auto& [row, column] : positions) {
    EXPECT_TRUE(row >= 1 && row <= 20 && column >= 4 && column <= 56) << row << "," << column;
  }
  session.Type("x");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
}

// The frame log's readings, one a line.
std::vector<int64_t> FrameReadings(const std::string& text) {
  std::vector<int64_t> readings;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) readings.push_back(std::stoll(line));
  return readings;
}

TEST(TerminalDisplayTest, OverASlowLinkThePictureKeepsUpAndAKeyEndsItAtOnce) {
  // 200 x 60 read at 20 KB/s: the demo alone would write about 370 KB/s.
  constexpr int Rate = 20 * 1024;
  DemoDirectory dir;
  PtySession session(
      "stty -g > before\n\"$DEMO\"\necho $? > status\necho PROMPT-BACK\nstty -g > after\n",
      dir.Path(), 200, 60,
      {{"WIREDEMO_DISPLAY", "terminal"},
       {"DEMO", WIREDEMO_DEMO},
       {"WIREDEMO_FRAME_LOG", (dir.Path() / "frames.log").string()}});
  session.LimitReading(Rate);
  ASSERT_TRUE(session.WaitForBraille()) << session.Output();
  const auto readFor = [&](std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    session.WaitFor([&](const std::string&) { return Clock::now() >= until; });
  };
  // Long enough for the link to fill, be measured and be emptied.
  readFor(std::chrono::seconds(3));

  // The pictures still come, but the link has room to spare: the demo writes what it
  // carries, not more.
  const size_t before = session.Output().size();
  const auto start = Clock::now();
  readFor(std::chrono::seconds(2));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double bytesPerSecond = static_cast<double>(session.Output().size() - before) / seconds;
  EXPECT_LT(bytesPerSecond, 0.9 * Rate);
  EXPECT_GT(bytesPerSecond, 2000);
  EXPECT_NE(FindBraille(session.Output(), before), std::string::npos);

  // A key: the screen and the shell come back within 100 ms, through the same slow link.
  const size_t keyAt = session.Output().size();
  const auto typed = Clock::now();
  session.Type("x");
  ASSERT_TRUE(session.WaitForText("PROMPT-BACK", keyAt)) << session.Output().substr(keyAt);
  const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - typed);
  EXPECT_LT(back.count(), 100);
  EXPECT_LT(session.Output().find(LeaveAlternate, keyAt), session.Output().find("PROMPT-BACK"));
  ASSERT_EQ(session.WaitForExit(), 0) << session.Output().substr(keyAt);
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));

  // Writing never held up the frames: 125 a second, less the frames' own work and a busy
  // machine's delays, where writes that waited for the link would allow a handful.
  const std::vector<int64_t> frames = FrameReadings(dir.Read("frames.log"));
  ASSERT_GT(frames.size(), 500u);
  const double framesPerSecond =
      static_cast<double>(frames.size() - 1) * 1e9 / static_cast<double>(frames.back() - frames[0]);
  EXPECT_GT(framesPerSecond, 100) << frames.size() << " frames";
}

TEST(TerminalDisplayTest, WithStandardOutputPipedThePictureGoesToTheControllingTerminal) {
  // Standard output taken by a pipe or a file, the keyboard a terminal: the picture goes to
  // the terminal, standard output gets nothing, and the key ends it as usual.
  for (const char* redirect : {"| cat > piped", "> piped"}) {
    SCOPED_TRACE(redirect);
    DemoDirectory dir;
    PtySession session(std::string("stty -g > before\n\"$DEMO\" ") + redirect +
                           "\necho ${PIPESTATUS[0]} > status\nstty -g > after\n",
                       dir.Path(), 100, 30, {{"DEMO", WIREDEMO_DEMO}},
                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    ASSERT_TRUE(session.WaitForText("Press a key to stop...")) << session.Output();
    ASSERT_TRUE(session.WaitForBraille()) << session.Output();
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
    EXPECT_EQ(dir.Read("status"), "0\n");
    EXPECT_EQ(dir.Read("after"), dir.Read("before"));
    EXPECT_EQ(dir.Read("piped"), "");
    ExpectScreenTakenAndGivenBack(session.Output());
    EXPECT_EQ(session.Output().find("no display"), std::string::npos);
  }
}

TEST(TerminalDisplayTest, AKeyboardOnAnotherTerminalThanTheControllingOneGivesHeadless) {
  // Standard input a second pty of the test's, standard output a file: the picture has no
  // terminal of the keyboard's to go to, so headless says so, and neither terminal is taken.
  const int other = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  const std::unique_ptr<const int, void (*)(const int*)> closer(&other,
                                                                [](const int* fd) { close(*fd); });
  ASSERT_EQ(grantpt(other), 0);
  ASSERT_EQ(unlockpt(other), 0);
  DemoDirectory dir;
  PtySession session(
      "stty -g > before\n\"$DEMO\" < \"$KEYBOARD\" > piped 2> err\necho $? > status\n"
      "stty -g > after\necho ENDED\n",
      dir.Path(), 100, 30, {{"DEMO", WIREDEMO_DEMO}, {"KEYBOARD", ptsname(other)}},
      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  const auto deadline = Clock::now() + Patience;
  while (dir.Read("err").empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(dir.Read("err"), "no display: running headless; press Enter or Ctrl+D to stop\n");
  ASSERT_EQ(write(other, "x\n", 2), 2);
  ASSERT_TRUE(session.WaitForText("ENDED")) << session.Output();
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("piped"), "");
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
  EXPECT_EQ(session.Output().find(EnterAlternate), std::string::npos) << session.Output();
}

// A tmux server of our own, so what the screen shows can be read back as text.
class TmuxServer {
 public:
  // A socket of its own each time, so a server still shutting down is never reused.
  TmuxServer()
      : socket_("wiredemo-test-" + std::to_string(getpid()) + "-" + std::to_string(++made_)),
        config_(settings_.WriteFile("tmux.conf", "").string()) {}
  ~TmuxServer() { Run({"kill-server"}); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  RunResult Run(const std::vector<std::string>& command) const {
    RunOptions options;
    options.Args = {"/usr/bin/env", "tmux", "-u", "-f", config_, "-L", socket_};
    options.Args.insert(options.Args.end(), command.begin(), command.end());
    options.Env = {{"LC_ALL", "C.UTF-8"}};
    options.Unset = {"TMUX"};
    return RunProgram(options);
  }

  // The visible screen of the pane, one string per row, braille kept as UTF-8.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::istringstream lines(Run({"capture-pane", "-p", "-t", "demo"}).Out);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }

 private:
  static inline int made_ = 0;
  std::string socket_;
  // An empty configuration of its own, so that no settings of the machine's apply.
  TempDirectory settings_;
  std::string config_;
};

// One screen row as its cells, each the UTF-8 of its character; a row ends where tmux trims
// it, so cells past its end are blanks.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

bool IsBraille(const std::string& cell) { return FindBraille(cell) == 0; }

// One edge high above the middle that sweeps across the middle of the banner each time the
// first model turns about X; two vertices without edges balance it, so its centre is the
// origin.
constexpr const char* BannerCutter =
    "vertices 4\n"
    "-222 235 0\n-166 235 0\n222 -235 0\n166 -235 0\n"
    "edges 1\n"
    "1 2\n";

TEST(TerminalDisplayTest, BannerReadsAsTextOnTheScreen) {
  const std::string banner = "Press a key to stop...";
  struct Case {
    const char* name;
    int columns, rows;
    // The banner's first cell: the picture's left edge plus the cell of pixel (10, 10).
    size_t column, row;
    bool cut;
  };
  const Case cases[] = {
      {"80 x 24", 80, 24, 8 + 1, 0, false},
      {"200 x 60", 200, 60, 20 + 2, 1, false},
      {"80 x 24, a model cuts the banner", 80, 24, 8 + 1, 0, true},
      {"200 x 60, a model cuts the banner", 200, 60, 20 + 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoDirectory dir;
    if (c.cut) {
      std::ofstream(dir.Path() / "cutter.txt") << BannerCutter;
      RunOptions build;
      build.Args = {WIREDEMO_TOOL, "build", (dir.Path() / "cutter.txt").string(), "-o",
                    (dir.Path() / "OBJ1.3DD").string()};
      const RunResult built = RunProgram(build);
      ASSERT_EQ(built.ShellStatus(), 0) << built.Describe();
    }
    TmuxServer tmux;
    const RunResult started =
        tmux.Run({"new-session", "-d", "-s", "demo", "-x", std::to_string(c.columns), "-y",
                  std::to_string(c.rows), "-c", dir.Path().string(),
                  "env WIREDEMO_DISPLAY=terminal '" + std::string(WIREDEMO_DEMO) +
                      "'; echo $? > status; sleep 30"});
    ASSERT_EQ(started.ShellStatus(), 0) << started.Describe();

    // Nothing above the banner's row; on it, blanks up to the banner and then its text, or,
    // where the model cut it, braille in some of its cells and its text in the others.
    std::vector<std::string> screen;
    auto bannerShown = [&] {
      if (screen.size() <= c.row) return false;
      for (size_t row = 0; row < c.row; ++row) {
        if (!screen[row].empty()) return false;
      }
      const std::vector<std::string> cells = Cells(screen[c.row]);
      if (!c.cut) return screen[c.row] == std::string(c.column, ' ') + banner;
      if (cells.size() < c.column + 5) return false;
      size_t text = 0;
      size_t braille = 0;
      for (size_t i = 0; i < c.column + banner.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : " ";
        const char expected = i < c.column ? ' ' : banner[i - c.column];
        if (cell == std::string(1, expected)) {
          text += expected != ' ';
        } else if (i >= c.column && (IsBraille(cell) || cell == " ")) {
          braille += IsBraille(cell);
        } else {
          return false;
        }
      }
      return braille > 0 && text >= 5 && screen[c.row].substr(c.column, 5) == "Press";
    };
    const auto deadline = Clock::now() + Patience;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      screen = tmux.Screen();
    } while (!bannerShown() && Clock::now() < deadline);
    std::string shown;
    for (const std::string& line : screen) shown += line + "\n";
    ASSERT_TRUE(bannerShown()) << shown;
    // The models are drawn in braille below it.
    EXPECT_NE(FindBraille(shown, shown.find('\n', shown.find("Press"))), std::string::npos)
        << shown;

    // A key ends it, and the main screen comes back without a trace of the picture.
    tmux.Run({"send-keys", "-t", "demo", "x"});
    std::string exitStatus;
    while ((exitStatus = dir.Read("status")).empty() && Clock::now() < deadline + Patience) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(exitStatus, "0\n");
    shown.clear();
    for (const std::string& line : tmux.Screen()) shown += line + "\n";
    EXPECT_EQ(FindBraille(shown), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Press"), std::string::npos) << shown;
  }
}

}  // namespace
