// The pty session: a new pty, bash as its session leader, and the terminal's output read as it
// comes.
#include "PtySession.h"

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
#include <cerrno>
#include <stdexcept>
#include <thread>

// Opens a pty, forks bash onto its slave side and holds the master side, where the script's
// terminal output arrives. ReadSome is the one reader and appends to output_; WaitFor and
// WaitForExit call it in a loop, so output is taken in just while one of them runs. LimitReading
// slows those reads through a byte budget, and once the pty is full the script's writes block, as
// on a slow line.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

size_t FindBraille(const std::string& text, size_t from) {
  // Braille is E2 A0 80 to E2 A3 BF in UTF-8, so two bytes decide it. Asking for a third means a
  // character split between two reads is not found until it is whole; the sum, unlike size() - 2,
  // cannot wrap on short text.
  for (size_t i = from; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (lead == 0xE2 && next >= 0xA0 && next <= 0xA3) return i;
  }
  return std::string::npos;
}

PtySession::PtySession(const std::string& script, const std::filesystem::path& directory,
                       int columns, int rows,
                       const std::vector<std::pair<std::string, std::string>>& env,
                       const std::vector<std::string>& unset) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pty");
  }
  const std::string slaveName = ptsname(master_);
  // Set before bash exists, so the script sees the right size from its first command.
  Resize(columns, rows);

  // Everything the child needs is prepared before fork.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (entry.starts_with("WIREDEMO_") || entry.starts_with("TERM=") || entry.starts_with("TMUX")) {
      continue;
    }
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    environment.emplace_back(entry);
  }
  environment.emplace_back("TERM=xterm-256color");
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  // Taken after the last entry is added, since growth of the vector would move the strings.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string dir = directory.string();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // As from a fresh login: default actions, nothing blocked.
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A terminal can become the controlling one only for a session leader that has none, so setsid
    // comes before TIOCSCTTY. It also makes pid_ the number of the process group, which the
    // destructor kills.
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master_);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execle("/bin/bash", "bash", "--norc", "--noprofile", "-c", script.c_str(),
           static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  // Once WaitForExit has reaped bash its number may be reused, so nothing is killed then.
  if (pid_ > 0 && !exited_) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::WaitFor(const std::function<bool(const std::string&)>& condition) {
  const auto deadline = Clock::now() + Patience;
  while (!condition(output_)) {
    if (Clock::now() > deadline || !ReadSome(100)) return condition(output_);
  }
  return true;
}

bool PtySession::WaitForText(std::string_view text, size_t from) {
  return WaitFor([&](const std::string& out) { return out.find(text, from) != out.npos; });
}

bool PtySession::WaitForBraille(size_t from) {
  return WaitFor([&](const std::string& out) { return FindBraille(out, from) != out.npos; });
}

void PtySession::Type(std::string_view keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

int PtySession::WaitForExit() {
  const auto deadline = Clock::now() + Patience;
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      while (ReadSome(50)) {}
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Reading between checks keeps bash from blocking on a full pty, which would keep it from
    // ending.
    ReadSome(50);
  }
  return -1;
}

void PtySession::LimitReading(int bytesPerSecond) {
  bytesPerSecond_ = bytesPerSecond;
  budget_ = 0;
  budgetAt_ = Clock::now();
}

bool PtySession::ReadSome(int timeoutMs) {
  char buffer[65536];
  size_t most = sizeof buffer;
  if (bytesPerSecond_ > 0) {
    // What the link has carried since the last read, never more than 10 ms' worth at once.
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - budgetAt_).count();
    // At 10000 bytes a second, 4 ms add 40 bytes, and after an idle second the budget is 100, not
    // 10000, so no burst follows.
    budget_ = std::min(budget_ + seconds * bytesPerSecond_, bytesPerSecond_ / 100.0);
    budgetAt_ = now;
    // A wait longer than 10 ms would lose part of the rate to that cap.
    timeoutMs = std::min(timeoutMs, 5);
    if (budget_ < 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      return true;
    }
    most = std::min(most, static_cast<size_t>(budget_));
  }
  pollfd ready{master_, POLLIN, 0};
  const int polled = poll(&ready, 1, timeoutMs);
  if (polled == 0) return true;
  if (polled < 0) return errno == EINTR;
  const ssize_t got = read(master_, buffer, most);
  if (got > 0) {
    output_.append(buffer, static_cast<size_t>(got));
    budget_ -= static_cast<double>(got);
    return true;
  }
  // When the last holder of the slave side closes it, Linux fails this read with EIO, and the
  // false returned here ends the callers' loops.
  return got < 0 && errno == EINTR;
}
