// Inputs over POSIX descriptors, opened without blocking so that a pipe with nobody writing to
// it cannot hold the open, and read with a wait where a pipe has nothing yet.
#include "InputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "WriteAll.h"

namespace {

// Whether the name leads, through links the system can spell out, to a pipe in a folder: one
// whose writer may still come.
bool IsNamedPipe(const std::string& name) {
  char* real = ::realpath(name.c_str(), nullptr);
  struct stat info {};
  const bool named = real != nullptr && ::lstat(real, &info) == 0 && S_ISFIFO(info.st_mode);
  std::free(real);
  return named;
}

int ReadAll(InputFile& in, uint64_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint8_t piece[65536];
  while (true) {
    int error = 0;
    const long got = in.Read(piece, sizeof piece, error);
    if (got < 0) return error;
    if (got == 0) return 0;
    if (bytes.size() + static_cast<uint64_t>(got) > limit) return EFBIG;
    bytes.insert(bytes.end(), piece, piece + got);
  }
}

}  // namespace

int InputFile::Open(const std::string& name, bool writeAccess) {
  Close();
  if (name.find('\0') != std::string::npos) return ENOENT;
  const int fd =
      ::open(name.c_str(), (writeAccess ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  if (!S_ISFIFO(info.st_mode) || !writeAccess) {
    Prepare(fd, S_ISFIFO(info.st_mode) && IsNamedPipe(name));
    return 0;
  }
  // Open for writing, the pipe would have a writer in us and never end, so it is read through
  // a descriptor of its own. That one is opened before the first is closed: a pipe whose
  // writer has already gone keeps its data only while somebody holds it open.
  const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  const int error = errno;
  struct stat same {};
  const bool samePipe = reader >= 0 && ::fstat(reader, &same) == 0 && same.st_dev == info.st_dev &&
                        same.st_ino == info.st_ino;
  ::close(fd);
  if (!samePipe) {
    if (reader >= 0) ::close(reader);
    return reader < 0 ? error : ENOENT;
  }
  Prepare(reader, IsNamedPipe(name));
  return 0;
}

int InputFile::OpenStandardInput() {
  Close();
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  fd_ = STDIN_FILENO;
  owned_ = false;
  return 0;
}

void InputFile::Prepare(int fd, bool named) {
  fd_ = fd;
  owned_ = true;
  struct stat info {};
  const bool pipe = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
  if (!pipe) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  writerDue_ = pipe && named;
  writerDeadline_ = std::chrono::steady_clock::now() + WriterWait;
}

long InputFile::Read(void* data, size_t size, int& error) {
  while (true) {
    const ssize_t n = ::read(fd_, data, size);
    if (n > 0) {
      writerDue_ = false;
      return static_cast<long>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The writer is there but has not written yet (or standard input was left without
      // blocking): its data, or its closing, wakes us.
      writerDue_ = false;
      pollfd ready{fd_, POLLIN, 0};
      (void)::poll(&ready, 1, -1);
      continue;
    }
    if (n == 0 && writerDue_ && std::chrono::steady_clock::now() < writerDeadline_) {
      // Nobody has opened the pipe for writing yet: a writer started at the same time as we
      // were gets a moment to come. The pipe itself cannot be waited on, as it reports its
      // end until then.
      (void)::poll(nullptr, 0, 10);
      continue;
    }
    if (n == 0) return 0;
    error = errno;
    return -1;
  }
}

void InputFile::Close() {
  if (fd_ >= 0 && owned_) ::close(fd_);
  fd_ = -1;
  owned_ = true;
  writerDue_ = false;
}

std::string StandardInputPath([[maybe_unused]] uint64_t limit) {
  static std::string path;
  if (!path.empty()) return path;
  path = "/dev/stdin";
#if defined(__linux__)
  // The copy is kept open for the rest of the process, and reached by its descriptor's name.
  const int copy = ::memfd_create("wiredemo-standard-input", MFD_CLOEXEC);
  if (copy < 0) return path;
  const std::string name = "/proc/self/fd/" + std::to_string(copy);
  // Without a way back to the copy, standard input is left unread for its own name.
  const int probe = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) {
    ::close(copy);
    return path;
  }
  ::close(probe);
  InputFile in;
  if (in.OpenStandardInput() == 0) {
    char piece[65536];
    uint64_t left = limit;
    int error = 0;
    long got = 0;
    while (left > 0 &&
           (got = in.Read(piece, static_cast<size_t>(std::min<uint64_t>(left, sizeof piece)),
                          error)) > 0) {
      // A copy that cannot be written in full reads as a file that ends early.
      if (!WriteAll(copy, piece, static_cast<size_t>(got))) break;
      left -= static_cast<uint64_t>(got);
    }
  }
  path = name;
#endif
  return path;
}

int ReadFileBytes(const std::string& name, uint64_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  InputFile in;
  if (const int error = in.Open(name, false)) return error;
  return ReadAll(in, limit, bytes);
}

int ReadStandardInputBytes(uint64_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  InputFile in;
  if (const int error = in.OpenStandardInput()) return error;
  return ReadAll(in, limit, bytes);
}
