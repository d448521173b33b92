// Every way the demo can end, on a real terminal: whatever ends it, the terminal's mode is
// exactly as before (`stty -g` before and after), the main screen is back with its cursor, and
// the process ends as that way ends it.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Harness.h"
#include "PtySession.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view EnterAlternate = "\x1b[?1049h";
constexpr std::string_view LeaveAlternate = "\x1b[?1049l";
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";

// The program between two `stty -g`, its process id and exit status written to files. Ctrl+C
// and Ctrl+\ reach the shell too; its traps let the script go on. No core files are left.
const std::string RunProgram =
    "trap 'true' INT QUIT\n"
    "stty -g > before\n"
    "sh -c 'echo $$ > pid; ulimit -c 0; exec \"$PROGRAM\" $ARGUMENT'\n"
    "echo $? > status\n"
    "stty -g > after\n";

enum class Action {
  None,  // the program ends by itself
  Key,   // a key typed
  Type,  // the keys in Case::Keys typed (Ctrl+C, Ctrl+\)
  Kill,  // Case::Signal sent to the program
};

struct Case {
  const char* name;
  std::string program;
  std::string argument;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  bool withObject2;  // OBJ2.3DD in the folder
  Action action;
  std::string keys;
  int signal;
  bool takesScreen;    // the display opened on the terminal before the end
  int status;          // as the shell reports it
  std::string report;  // text the terminal shows at the end, if any
};

TEST(TerminalExitTest, EveryWayOutGivesTheTerminalBack) {
  const std::string demo = WIREDEMO_DEMO;
  const std::string probes = WIREDEMO_PROBES;
  const std::vector<std::pair<std::string, std::string>> terminal = {
      {"WIREDEMO_DISPLAY", "terminal"}};
  const std::string notFound = "I/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)";
  const std::string noVga = "It seems as though your computer does not support VGA";
  const Case cases[] = {
      {"a key", demo, "", terminal, {}, true, Action::Key, "", 0, true, 0, ""},
      {"ErrorHalt: OBJ2.3DD missing",
       demo,
       "",
       terminal,
       {},
       false,
       Action::None,
       "",
       0,
       true,
       1,
       notFound},
      {"start-up failure: the window forced where there is no desktop",
       demo,
       "",
       {{"WIREDEMO_DISPLAY", "window"}},
       {"DISPLAY", "WAYLAND_DISPLAY"},
       true,
       Action::None,
       "",
       0,
       false,
       1,
       "Graphics error: Graphics hardware not detected"},
      {"start-up failure: no memory for the screen",
       probes + "/probe_nomemory",
       "",
       terminal,
       {},
       true,
       Action::None,
       "",
       0,
       false,
       1,
       "Graphics error: Not enough memory"},
      {"Ctrl+C", demo, "", terminal, {}, true, Action::Type, "\x03", 0, true, 128 + SIGINT, ""},
      {"SIGTERM", demo, "", terminal, {}, true, Action::Kill, "", SIGTERM, true, 128 + SIGTERM, ""},
      {"SIGHUP", demo, "", terminal, {}, true, Action::Kill, "", SIGHUP, true, 128 + SIGHUP, ""},
      {"SIGUSR1", demo, "", terminal, {}, true, Action::Kill, "", SIGUSR1, true, 128 + SIGUSR1, ""},
      {"Ctrl+\\ (SIGQUIT)",
       demo,
       "",
       terminal,
       {},
       true,
       Action::Type,
       "\x1c",
       0,
       true,
       128 + SIGQUIT,
       ""},
      {"SIGSEGV sent",
       demo,
       "",
       terminal,
       {},
       true,
       Action::Kill,
       "",
       SIGSEGV,
       true,
       128 + SIGSEGV,
       ""},
      {"a crash: SIGSEGV in the program",
       probes + "/probe_crash",
       "segv",
       terminal,
       {},
       true,
       Action::None,
       "",
       0,
       true,
       128 + SIGSEGV,
       ""},
      {"a crash: abort",
       probes + "/probe_crash",
       "abort",
       terminal,
       {},
       true,
       Action::None,
       "",
       0,
       true,
       128 + SIGABRT,
       ""},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    fs::copy_file(fs::path(WIREDEMO_DATA) / "OBJ1.3DD", dir.Path() / "OBJ1.3DD");
    if (c.withObject2) fs::copy_file(fs::path(WIREDEMO_DATA) / "OBJ2.3DD", dir.Path() / "OBJ2.3DD");
    std::vector<std::pair<std::string, std::string>> env = c.env;
    env.emplace_back("PROGRAM", c.program);
    env.emplace_back("ARGUMENT", c.argument);
    PtySession session(RunProgram, dir.Path(), 100, 30, env, c.unset);

    if (c.action != Action::None) {
      // The picture is on the terminal, so the display has it and every handler is in place.
      ASSERT_TRUE(session.WaitForBraille()) << session.Output();
    }
    switch (c.action) {
      case Action::None:
        break;
      case Action::Key:
        session.Type("x");
        break;
      case Action::Type:
        session.Type(c.keys);
        break;
      case Action::Kill: {
        const pid_t program = static_cast<pid_t>(std::stol(dir.ReadFile("pid")));
        ASSERT_EQ(::kill(program, c.signal), 0);
        break;
      }
    }
    ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
    const std::string& out = session.Output();

    if (dir.ReadFile("status") == "77\n") {
      // probe_nomemory cannot limit its address space under a sanitizer.
      continue;
    }
    EXPECT_EQ(dir.ReadFile("status"), std::to_string(c.status) + "\n") << out;
    EXPECT_FALSE(dir.ReadFile("before").empty());
    EXPECT_EQ(dir.ReadFile("after"), dir.ReadFile("before"));
    if (!c.report.empty()) {
      EXPECT_NE(out.find(c.report), out.npos) << out;
    }

    const size_t enter = out.rfind(EnterAlternate);
    if (!c.takesScreen) {
      EXPECT_EQ(enter, out.npos) << "the screen was taken although graphics never started";
      EXPECT_NE(out.find(noVga), out.npos) << out;
      continue;
    }
    ASSERT_NE(enter, out.npos) << "the screen was never taken";
    const size_t leave = out.rfind(LeaveAlternate);
    ASSERT_NE(leave, out.npos) << "the main screen never came back";
    EXPECT_GT(leave, enter);
    EXPECT_GT(out.rfind(ShowCursor), out.rfind(HideCursor)) << "the cursor was left hidden";
    EXPECT_EQ(FindBraille(out, leave), out.npos) << "drawn on the main screen";
    // A report is written on the main screen, after it is back.
    if (!c.report.empty()) {
      EXPECT_GT(out.rfind(c.report), leave);
    }
  }
}

}  // namespace
