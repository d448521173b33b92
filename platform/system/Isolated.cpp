// A child process under rlimits, its result sent back through a pipe.
#include "Isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ExitProc.h"
#include "WriteAll.h"

namespace {

// The address space the process holds now, in bytes; 0 where it cannot be told.
size_t AddressSpaceNow() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  return read ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The descriptor the child's result goes through, alone of the caller's.
constexpr int ResultDescriptor = 3;

// The child holds nothing of its caller's but the pipe: no terminal, no output a pipeline waits
// on to end, no file being replaced. Its standard streams read and write nothing.
void KeepOnlyThePipe(int out) {
  if (out != ResultDescriptor) {
    dup2(out, ResultDescriptor);
    close(out);
  }
  fcntl(ResultDescriptor, F_SETFD, FD_CLOEXEC);
  if (close_range(ResultDescriptor + 1, ~0U, 0) != 0) {
    for (long fd = ResultDescriptor + 1, last = sysconf(_SC_OPEN_MAX); fd < last; ++fd) {
      close(static_cast<int>(fd));
    }
  }
  const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd < 3; ++fd) {
    if (nothing >= 0) {
      dup2(nothing, fd);
    } else {
      close(fd);
    }
  }
  if (nothing >= 3 && nothing != ResultDescriptor) close(nothing);
}

[[noreturn]] void RunChild(const std::function<std::vector<uint8_t>()>& work,
                           const IsolationLimits& limits, int out, pid_t parent) {
  // The child dies with its caller, whatever ends the caller (SIGKILL too); a caller that
  // ended before this was set is caught by the check after it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(5);
  // A group of its own, which the caller ends whole on every way out, and which a Ctrl+C at the
  // terminal does not reach: the caller's handler ends the child.
  setpgid(0, 0);
  KeepOnlyThePipe(out);
  out = ResultDescriptor;
  // A fault ends the child as the signal's default does, for the caller to tell; the
  // caller's own handlers (a terminal to restore, a fuzzer's report) are not the child's.
  for (const int signal :
       {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    std::signal(signal, SIG_DFL);
  }
  const size_t bytes = limits.MemoryBytes + AddressSpaceNow();
  const rlimit memory{bytes, bytes};
  const rlimit cpu{static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds)};
  setrlimit(RLIMIT_AS, &memory);
  setrlimit(RLIMIT_CPU, &cpu);
  // The bytes are handed over with their length first, so that a child that dies half way
  // is told from one that finished.
  int status = 3;
  try {
    const std::vector<uint8_t> result = work();
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
      length[i] = static_cast<uint8_t>(uint64_t{result.size()} >> (8 * i));
    }
    status = WriteAll(out, reinterpret_cast<const char*>(length), sizeof length) &&
                     WriteAll(out, reinterpret_cast<const char*>(result.data()), result.size())
                 ? 0
                 : 4;
  } catch (const std::bad_alloc&) {
    status = 2;
  } catch (...) {
    status = 3;
  }
  close(out);
  _exit(status);
}

// The child and its group, ended on every way out of the caller's wait for them.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (!reaped_) Kill();
  }

  // Ends it now, then reaps it.
  int Kill() {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    return Reap();
  }

  // Waits for it to end, then ends whatever is left of its group (nothing, unless the work
  // started processes of its own) while the child, not yet reaped, still holds the group's
  // number, so that no other process can have taken it.
  int Reap() {
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {}
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// The read end of the pipe, closed on every way out.
class ReadEnd {
 public:
  explicit ReadEnd(int fd) : fd_(fd) {}
  ReadEnd(const ReadEnd&) = delete;
  ReadEnd& operator=(const ReadEnd&) = delete;
  ~ReadEnd() { close(fd_); }
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool RunIsolated(const std::function<std::vector<uint8_t>()>& work, const IsolationLimits& limits,
                 std::vector<uint8_t>& result, std::string& error) {
  result.clear();
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    error = std::string("no pipe for the work: ") + std::strerror(errno);
    return false;
  }
  // What is buffered now would be written twice, once by each process.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("no process for the work: ") + std::strerror(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (pid == 0) {
    close(pipeEnds[0]);
    RunChild(work, limits, pipeEnds[1], parent);
  }
  close(pipeEnds[1]);
  const ReadEnd in(pipeEnds[0]);
  // Set on both sides, so that the group exists before either goes on.
  setpgid(pid, pid);
  ChildProcess child(pid);

  std::vector<uint8_t> received;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.WallSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wait{in.Get(), POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) {
      // Ended by a signal, the caller takes its child with it.
      if (TerminationSignalPending()) {
        child.Kill();
        HonourTerminationSignal();
      }
      continue;
    }
    if (ready <= 0) continue;
    uint8_t chunk[65536];
    const ssize_t got = read(in.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.insert(received.end(), chunk, chunk + got);
  }
  const int status = timedOut ? child.Kill() : child.Reap();

  if (timedOut) {
    error = "it took longer than " + std::to_string(limits.WallSeconds) + " s in all";
    return false;
  }
  if (WIFSIGNALED(status)) {
    error = WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                ? "it worked longer than " + std::to_string(limits.CpuSeconds) + " s"
                : "it stopped on signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  if (code == 2) {
    error = "it needed more than " + std::to_string(limits.MemoryBytes >> 20) + " MiB of memory";
    return false;
  }
  uint64_t length = 0;
  if (code == 0 && received.size() >= 8) {
    for (int i = 0; i < 8; ++i) length |= uint64_t{received[i]} << (8 * i);
  }
  if (code != 0 || received.size() < 8 || received.size() - 8 != length) {
    error = "it ended without its result";
    return false;
  }
  result.assign(received.begin() + 8, received.end());
  return true;
}
