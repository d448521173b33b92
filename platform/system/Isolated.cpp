// A child process under rlimits, its result sent back through a pipe.
#include "Isolated.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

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

void RunChild(const std::function<std::vector<uint8_t>()>& work, const IsolationLimits& limits,
              int out) {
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
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("no process for the work: ") + std::strerror(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    RunChild(work, limits, pipeEnds[1]);
  }
  close(pipeEnds[1]);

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
    pollfd wait{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    uint8_t chunk[65536];
    const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.insert(received.end(), chunk, chunk + got);
  }
  close(pipeEnds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}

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
