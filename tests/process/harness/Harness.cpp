// Starting a program with pipes for its standard streams, reading them without blocking until
// it ends.
#include "Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

// Starts a program by fork and execve with pipes on its standard streams, and gathers its output
// and the way it ended in result_. The constructor does what allocates before the fork; ExecChild
// then arranges the child's signals, descriptors and directory. No thread reads in the background:
// output and queued input move while a caller waits or asks, through Pump, which polls, drains,
// writes and then tries waitpid. Reap records the status and clears running_, which guards the use
// of the pid.
extern char** environ;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

void CloseDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The map keeps one value per name, and erasing before setting means a name in both Unset and Env
// ends up set. An entry A=b=c splits at its first equals sign into A and b=c; an entry without one
// is dropped.
std::vector<std::string> BuildEnvironment(const RunOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const std::string& name : options.Unset) variables.erase(name);
  for (const auto& [name, value] : options.Env) variables[name] = value;
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

// The pointers lead into the strings themselves, so the vector passed in must stay alive and
// unchanged until execve, which finds the end by the null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls from here on: the child of a fork.
[[noreturn]] void ExecChild(const RunOptions& options, pid_t parent, int stdinFd, int outFd,
                            int errFd, const char* directory, char* const* argv,
                            char* const* envp) {
  // Ended with the test, however the test ends, so that no program outlives it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the test died before prctl took effect, no death signal will come; a changed parent shows
  // this.
  if (getppid() != parent) _exit(127);
  // Ignored signals stay ignored across execve, SIGPIPE from the constructor among them. The calls
  // for SIGKILL and SIGSTOP fail, which does no harm as those cannot be changed.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (options.Stdin == Input::Closed) {
    close(STDIN_FILENO);
  } else if (dup2(stdinFd, STDIN_FILENO) < 0) {
    _exit(127);
  }
  if (dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0) _exit(127);
  // After the standard streams, whose pipes may have been descriptor 3; already 3, it only
  // loses its close-on-exec.
  if (options.PassDescriptor == 3) {
    fcntl(3, F_SETFD, 0);
  } else if (options.PassDescriptor >= 0 && dup2(options.PassDescriptor, 3) < 0) {
    _exit(127);
  }
  // Standard error is already the pipe here, so the message reaches RunResult::Err. A relative
  // path in Args[0] is resolved from the new directory.
  if (directory[0] != '\0' && chdir(directory) != 0) {
    constexpr char message[] = "harness: cannot enter the working directory\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  execve(argv[0], argv, envp);
  constexpr char message[] = "harness: cannot start the program\n";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  // Reached only if execve failed. Unlike exit, _exit does not run the exit handlers or flush the
  // stdio buffers copied from the test.
  _exit(127);
}

}  // namespace

// SIGTERM, 15, gives 143. A program that was never started keeps the initial ExitCode and gives
// -1.
int RunResult::ShellStatus() const { return Signal != 0 ? 128 + Signal : ExitCode; }

std::string RunResult::Describe() const {
  std::ostringstream text;
  // Tested first because a timeout ends in SIGKILL, so Signal is normally set as well.
  if (TimedOut) {
    text << "timed out";
  } else if (Signal != 0) {
    text << "ended by signal " << Signal << " (" << strsignal(Signal) << ")";
  } else if (Exited) {
    text << "exited with " << ExitCode;
  } else {
    text << "did not start";
  }
  text << "; standard error: \"" << Err << "\"";
  return text.str();
}

ChildProcess::ChildProcess(const RunOptions& options)
    : endSignal_(options.EndSignal), deadline_(steady_clock::now() + options.Timeout) {
  // A program that stops reading must not take the test down with it.
  signal(SIGPIPE, SIG_IGN);
  if (options.Args.empty()) {
    ADD_FAILURE() << "no program to run";
    return;
  }

  std::vector<std::string> args = options.Args;
  std::vector<std::string> environment = BuildEnvironment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);
  const std::string directory = options.Directory.string();

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int inPipe[2] = {-1, -1};
  int childIn = -1;
  // Close-on-exec keeps the program from holding the far ends of its own pipes: with a copy of its
  // input's writing end it would never read the end of that input.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  switch (options.Stdin) {
    case Input::Empty:
      // Its writing end closed at once: the program reads the end of its input.
      if (pipe2(inPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
      childIn = inPipe[0];
      CloseDescriptor(inPipe[1]);
      break;
    case Input::Bytes:
    case Input::OpenPipe:
      if (pipe2(inPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
      childIn = inPipe[0];
      in_ = inPipe[1];
      break;
    case Input::Descriptor:
      childIn = options.InputDescriptor;
      break;
    case Input::Closed:
      break;
  }

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    ExecChild(options, parent, childIn, outPipe[1], errPipe[1], directory.c_str(), argv.data(),
              envp.data());
  }
  // The program now has its own copies. While the test held these open, read would never report
  // the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  // Closed only when a pipe was made here; a descriptor given through InputDescriptor stays open
  // for its owner.
  if (inPipe[0] >= 0) CloseDescriptor(childIn);
  out_ = outPipe[0];
  err_ = errPipe[0];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    CloseDescriptor(out_);
    CloseDescriptor(err_);
    CloseDescriptor(in_);
    return;
  }
  running_ = true;
  SetNonBlocking(out_);
  SetNonBlocking(err_);
  if (in_ >= 0) SetNonBlocking(in_);
  if (options.Stdin == Input::Bytes) {
    pendingInput_ = options.InputBytes;
    closeInputWhenWritten_ = true;
    if (pendingInput_.empty()) CloseDescriptor(in_);
  }
}

ChildProcess::~ChildProcess() {
  // WaitForExit goes on draining the pipes, so a program with much left to print is not stuck on a
  // full one. If it outlasts this, running_ is still true and SIGKILL follows.
  if (running_ && endSignal_ != SIGKILL) {
    kill(pid_, endSignal_);
    WaitForExit(milliseconds(2000));
  }
  if (running_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  }
  CloseDescriptor(in_);
  CloseDescriptor(out_);
  CloseDescriptor(err_);
}

void ChildProcess::DrainOutput() {
  char buffer[65536];
  for (auto [fd, text] : {std::pair{&out_, &result_.Out}, std::pair{&err_, &result_.Err}}) {
    while (*fd >= 0) {
      const ssize_t got = read(*fd, buffer, sizeof buffer);
      if (got > 0) {
        text->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR)) {
        // At its end (or nothing more for now, when someone else still holds the pipe).
        if (got == 0) CloseDescriptor(*fd);
        break;
      }
    }
  }
}

void ChildProcess::Reap(int status) {
  // From here the number in pid_ may belong to another process, so nothing may signal it.
  running_ = false;
  if (WIFEXITED(status)) {
    result_.Exited = true;
    result_.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.Signal = WTERMSIG(status);
  }
  // What it wrote before it ended is all in the pipes now.
  DrainOutput();
  CloseDescriptor(in_);
}

bool ChildProcess::Pump(milliseconds slice) {
  if (!running_) return false;
  pollfd fds[3];
  nfds_t count = 0;
  if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
  if (in_ >= 0 && !pendingInput_.empty()) fds[count++] = {in_, POLLOUT, 0};
  // Short slices: the end of the program is noticed by waitpid, not by the pipes, which a
  // program it started may still hold open.
  const int wait = static_cast<int>(std::min<milliseconds::rep>(slice.count(), 20));
  poll(fds, count, wait);

  DrainOutput();
  if (in_ >= 0 && !pendingInput_.empty()) {
    // The pipe may take just a part: of 100000 pending bytes, 65536 accepted leave 34464 for the
    // next round. A full pipe gives EAGAIN and keeps them all.
    const ssize_t written = write(in_, pendingInput_.data(), pendingInput_.size());
    if (written > 0) {
      pendingInput_.erase(0, static_cast<size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      pendingInput_.clear();  // the program has closed its input
    }
    if (pendingInput_.empty() && closeInputWhenWritten_) CloseDescriptor(in_);
  }

  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    Reap(status);
    return false;
  }
  return true;
}

bool ChildProcess::WaitForOutput(std::string_view marker, milliseconds timeout) {
  const auto until = steady_clock::now() + timeout;
  while (result_.Out.find(marker) == std::string::npos) {
    const auto now = steady_clock::now();
    if (now >= until) return false;
    if (!Pump(std::chrono::duration_cast<milliseconds>(until - now))) {
      // The end of the program brings a last drain in Reap, which may have delivered the marker.
      return result_.Out.find(marker) != std::string::npos;
    }
  }
  return true;
}

bool ChildProcess::Running() { return Pump(milliseconds(0)); }

std::optional<int> ChildProcess::WaitForExit(milliseconds patience) {
  const auto until = steady_clock::now() + patience;
  while (running_) {
    const auto now = steady_clock::now();
    if (now >= until) return std::nullopt;
    Pump(std::chrono::duration_cast<milliseconds>(until - now));
  }
  return result_.ShellStatus();
}

void ChildProcess::Signal(int signal) {
  if (running_) kill(pid_, signal);
}

void ChildProcess::WriteInput(std::string_view bytes) {
  if (in_ < 0) {
    ADD_FAILURE() << "the program's standard input is not an open pipe";
    return;
  }
  // Only queued: the bytes go out in later Pump calls, so a wait or Running must follow.
  pendingInput_.append(bytes);
}

void ChildProcess::CloseInput() {
  if (pendingInput_.empty()) {
    CloseDescriptor(in_);
  } else {
    // Bytes still queued go out first; Pump closes the input after the last.
    closeInputWhenWritten_ = true;
  }
}

RunResult ChildProcess::Wait() {
  while (running_) {
    const auto now = steady_clock::now();
    if (now >= deadline_) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
      // Also collects what was printed before the kill, so a timed-out result still shows it.
      // Signal is then usually 9 and ShellStatus 137.
      Reap(status);
      result_.TimedOut = true;
      break;
    }
    Pump(std::chrono::duration_cast<milliseconds>(deadline_ - now));
  }
  return result_;
}

RunResult RunProgram(const RunOptions& options) { return ChildProcess(options).Wait(); }
