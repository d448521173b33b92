// Names resolved beneath a folder by the kernel itself (openat2 with RESOLVE_BENEATH), so that
// no name or link can be swapped between the check and the open.
#include "FolderFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The kernel's own files: their contents are the reader's process and the machine, never a
// model's.
bool IsSystemFileSystem(int fd) {
  struct statfs system {};
  if (fstatfs(fd, &system) != 0) return true;
  return system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC;
}

}  // namespace

FolderFileResult ReadFileInFolder(const std::string& folder, const std::string& name,
                                  uint64_t limit, std::vector<uint8_t>& bytes, int& error) {
  bytes.clear();
  error = 0;
  if (name.empty() || name.front() == '/') return FolderFileResult::Outside;
  const Descriptor base(
      open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (base.Get() < 0) {
    error = errno;
    return FolderFileResult::Failed;
  }
  // Not blocking, so that a pipe's open returns at once and a device is only looked at.
  open_how how{};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const Descriptor file(
      static_cast<int>(syscall(SYS_openat2, base.Get(), name.c_str(), &how, sizeof how)));
  if (file.Get() < 0) {
    error = errno;
    if (error == EXDEV) return FolderFileResult::Outside;
    if (error == ENOSYS || error == EPERM) return FolderFileResult::Unsupported;
    return FolderFileResult::Failed;
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      IsSystemFileSystem(file.Get())) {
    return FolderFileResult::NotRegular;
  }
  if (static_cast<uint64_t>(status.st_size) > limit) {
    error = EFBIG;
    return FolderFileResult::Failed;
  }
  // Read to its end, not to the size it had: a file that grows meanwhile stops at the limit.
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(file.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      bytes.clear();
      return FolderFileResult::Failed;
    }
    if (got == 0) return FolderFileResult::Read;
    if (bytes.size() + static_cast<size_t>(got) > limit) {
      error = EFBIG;
      bytes.clear();
      return FolderFileResult::Failed;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}
