// Start-up, failure reports and every way out, run as real processes: the report bytes and
// exit codes, a start-up that cannot have graphics, the headless demo ending on its input, and
// the exit hooks running on exit, Halt and the termination signals.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"

namespace {

const std::string Probes = WIREDEMO_PROBES;
const std::string NoVga =
    "Graphics error: Graphics hardware not detected\n\n"
    "  It seems as though your computer does not support VGA\n";

// Headless, wherever the tests run: a desktop session would otherwise get a window.
RunOptions Headless(std::vector<std::string> args) {
  RunOptions options;
  options.Args = std::move(args);
  options.Env = {{"WIREDEMO_DISPLAY", "headless"}};
  return options;
}

TEST(DemoStartTest, ErrorHaltWritesItsReportAndExitsWith1) {
  struct Case {
    const char* isFileError;
    const char* code;
    std::string out;
  };
  const Case cases[] = {
      {"1", "2", "\nI/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n"},
      {"1", "5", "\nI/O error #5"},
      {"1", "100", "\nI/O error #100"},
      {"1", "65535", "\nI/O error #65535"},
      {"0", "0", "\nGeneral error #\n"},
      {"1", "0", "\nI/O error #\n"},
      {"0", "2", "\nGeneral error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ErrorHalt(" << c.isFileError << ", " << c.code << ")");
    const RunResult result =
        RunProgram(Headless({Probes + "/probe_errorhalt", c.isFileError, c.code}));
    EXPECT_EQ(result.Out, c.out);
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(result.Exited) << result.Describe();
    EXPECT_EQ(result.ExitCode, 1) << result.Describe();
  }
}

// Forced displays never fall back: one that cannot start is as good as no graphics hardware.
// Without DISPLAY or WAYLAND_DISPLAY no window opens; with standard output a pipe no terminal.
TEST(DemoStartTest, AForcedDisplayThatCannotStartEndsWithTheVgaReport) {
  TempDirectory dir;
  for (const char* display : {"window", "terminal", "nonesuch"}) {
    SCOPED_TRACE(display);
    RunOptions options;
    options.Args = {WIREDEMO_DEMO};
    options.Directory = dir.Path();  // no object files: graphics must fail before the scene
    options.Env = {{"WIREDEMO_DISPLAY", display}};
    options.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.Out, NoVga);
    EXPECT_TRUE(result.Exited) << result.Describe();
    EXPECT_EQ(result.ExitCode, 1) << result.Describe();
  }
}

TEST(DemoStartTest, MemoryForTheScreenThatCannotBeHadIsReported) {
  const RunResult result = RunProgram(Headless({Probes + "/probe_nomemory"}));
  if (result.Exited && result.ExitCode == 77)
    GTEST_SKIP() << "address space cannot be limited here";
  EXPECT_EQ(result.Out,
            "Graphics error: Not enough memory to load driver\n\n"
            "  It seems as though your computer does not support VGA\n");
  EXPECT_TRUE(result.Exited) << result.Describe();
  EXPECT_EQ(result.ExitCode, 1) << result.Describe();
}

// Any standard input that has something to read, has ended or is not there ends the demo
// after its first frame.
TEST(DemoStartTest, HeadlessDemoEndsWhenStandardInputHasAKeyOrHasEnded) {
  struct Case {
    const char* name;
    Input input;
    std::string bytes;
  };
  const Case cases[] = {
      {"at its end", Input::Empty, ""},
      {"a key waiting", Input::Bytes, "x"},
      {"an empty pipe, closed", Input::Bytes, ""},
      {"closed", Input::Closed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = Headless({WIREDEMO_DEMO});
    options.Directory = WIREDEMO_DATA;
    options.Stdin = c.input;
    options.InputBytes = c.bytes;
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(result.Exited) << result.Describe();
    EXPECT_EQ(result.ExitCode, 0) << result.Describe();
  }
}

// With no display forced, no desktop and no terminal, the demo runs headless and says so on
// standard error, once; standard output stays as quiet as ever. In a session of its own it has
// no controlling terminal either, and a byte of input ends it.
TEST(DemoStartTest, WithoutDesktopOrTerminalTheDemoRunsHeadlessAndSaysSo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // on a pipe, closed after it
  };
  const Case cases[] = {
      {"input at its end", {WIREDEMO_DEMO}, ""},
      {"no controlling terminal, a byte of input", {"/usr/bin/setsid", WIREDEMO_DEMO}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.Args = c.args;
    options.Directory = WIREDEMO_DATA;
    options.Unset = {"WIREDEMO_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.Stdin = Input::Bytes;
    options.InputBytes = c.input;
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "no display: running headless; press Enter or Ctrl+D to stop\n");
    EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  }
}

// The key is only tested: a byte in a file given as standard input is still unread afterwards,
// since the file's offset, shared with the demo, has not moved.
TEST(DemoStartTest, TheKeyIsLeftUnread) {
  TempDirectory dir;
  const auto keys = dir.WriteFile("keys", "q");
  const int fd = open(keys.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  RunOptions options = Headless({WIREDEMO_DEMO});
  options.Directory = WIREDEMO_DATA;
  options.Stdin = Input::Descriptor;
  options.InputDescriptor = fd;
  const RunResult result = RunProgram(options);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  close(fd);
}

TEST(DemoStartTest, ExitHooksRunInOrderOnEveryWayOut) {
  struct Case {
    const char* mode;
    Input input;
    int status;
  };
  const Case cases[] = {
      {"wait", Input::Empty, 0},  // return from main after the key
      {"exit", Input::OpenPipe, 3},
      {"halt", Input::OpenPipe, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RunOptions options = Headless({Probes + "/probe_hooks", c.mode});
    options.Stdin = c.input;
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.Out, "ready\nhook: graphics closed\n");
    EXPECT_TRUE(result.Exited) << result.Describe();
    EXPECT_EQ(result.ExitCode, c.status) << result.Describe();
  }
}

TEST(DemoStartTest, TerminationSignalsRunTheExitHooksAndEndAsTheSignal) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    RunOptions options = Headless({Probes + "/probe_hooks", "wait"});
    options.Stdin = Input::OpenPipe;  // no key ever comes
    ChildProcess child(options);
    ASSERT_TRUE(child.WaitForOutput("ready\n")) << child.Out();
    child.Signal(signal);
    const RunResult result = child.Wait();
    EXPECT_EQ(result.Out, "ready\nhook: graphics closed\n");
    EXPECT_EQ(result.Signal, signal) << result.Describe();
    EXPECT_EQ(result.ShellStatus(), 128 + signal);
  }
}

// A program that never pauses or tests the keyboard still ends on the signal, within a second,
// though without its hooks.
TEST(DemoStartTest, ASignalIsNotLostWhileTheProgramIsBusy) {
  RunOptions options = Headless({Probes + "/probe_hooks", "busy"});
  options.Stdin = Input::OpenPipe;
  ChildProcess child(options);
  ASSERT_TRUE(child.WaitForOutput("ready\n")) << child.Out();
  child.Signal(SIGTERM);
  const RunResult result = child.Wait();
  EXPECT_EQ(result.Out, "ready\n");
  EXPECT_EQ(result.ShellStatus(), 143) << result.Describe();
}

}  // namespace
