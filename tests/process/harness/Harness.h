// Runs programs as a user runs them, for the process tests: arguments, environment, working
// directory and standard input chosen by the test; standard output and standard error
// captured byte for byte; and how the program ended. Plus temporary directories with files.
//
//   RunOptions options;
//   options.Args = {WIREDEMO_DEMO};
//   options.Env = {{"WIREDEMO_DISPLAY", "headless"}};
//   options.Directory = dir.Path();
//   RunResult result = RunProgram(options);
//   EXPECT_EQ(result.Out, "...");  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
//
// For a program that must be reached while it runs (a signal, a key typed later), start a
// ChildProcess, WaitForOutput a marker it prints, then Signal / WriteInput, then Wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TempDirectory.h"

// What the program's standard input is.
enum class Input {
  Empty,       // an empty pipe, at its end from the start (never the machine's /dev/null)
  Bytes,       // a pipe carrying RunOptions::InputBytes, closed after them
  OpenPipe,    // a pipe kept open, empty until ChildProcess::WriteInput; never at its end by itself
  Closed,      // descriptor 0 not open at all
  Descriptor,  // RunOptions::InputDescriptor (say, an open file whose offset the test inspects)
};

struct RunOptions {
  // Args[0] is the program's path; it is not looked up in PATH.
  std::vector<std::string> Args;
  // Set over the test's own environment, which the program otherwise inherits.
  std::vector<std::pair<std::string, std::string>> Env;
  // Removed from the inherited environment (say, DISPLAY).
  std::vector<std::string> Unset;
  // Empty: the test's own working directory.
  std::filesystem::path Directory;
  Input Stdin = Input::Empty;
  std::string InputBytes;
  int InputDescriptor = -1;
  // From the start; a program still running then is killed with SIGKILL.
  std::chrono::milliseconds Timeout{20000};
  // Handed to the program as its descriptor 3 (say, the pipe Xvfb's -displayfd writes to).
  int PassDescriptor = -1;
  // What ends a program still running when its ChildProcess goes: SIGTERM lets it leave by
  // its own exit path (Xvfb takes its lock file away), with SIGKILL 2 s later if it does not.
  int EndSignal = SIGKILL;
};

struct RunResult {
  std::string Out;
  std::string Err;
  bool Exited = false;  // ended through exit; ExitCode holds its code
  int ExitCode = -1;
  int Signal = 0;         // ended by this signal
  bool TimedOut = false;  // killed by the harness after RunOptions::Timeout

  // What a shell reports as $?: the exit code, or 128 + the signal's number.
  int ShellStatus() const;
  // The way it ended and its standard error, for failure messages.
  std::string Describe() const;
};

// A started program. The program is set apart from the test process's signal setup: every
// signal has its default action and none is blocked, as from a fresh shell.
class ChildProcess {
 public:
  explicit ChildProcess(const RunOptions& options);
  ~ChildProcess();  // kills and reaps a program still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // What the program has written to standard output and standard error so far.
  const std::string& Out() const { return result_.Out; }
  const std::string& Err() const { return result_.Err; }

  // Takes in what the program has written; false once it has ended.
  bool Running();
  // The program's end, as a shell reports it ($?), once it comes within the time given;
  // std::nullopt while it still runs. RunOptions::Timeout does not apply here.
  std::optional<int> WaitForExit(std::chrono::milliseconds patience);

  // Reads the program's output until its standard output contains the marker (true), or it
  // ends or the time is up (false).
  bool WaitForOutput(std::string_view marker,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  void Signal(int signal);
  // Input::OpenPipe only.
  void WriteInput(std::string_view bytes);
  void CloseInput();

  // Until the program ends or RunOptions::Timeout has passed since it started.
  RunResult Wait();

 private:
  // Reads what is there, for at most the given time; false once the program has been reaped.
  bool Pump(std::chrono::milliseconds slice);
  void Reap(int status);
  void DrainOutput();

  pid_t pid_ = -1;
  int endSignal_ = SIGKILL;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool running_ = false;
  std::string pendingInput_;
  bool closeInputWhenWritten_ = false;
  std::chrono::steady_clock::time_point deadline_;
  RunResult result_;
};

// Starts the program and waits for it to end.
RunResult RunProgram(const RunOptions& options);
