// The user's folder of copies over POSIX descriptors: every step below the base is taken from
// the descriptor of the folder above it, so no link planted on the way is followed.
#include "UserCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "WriteAll.h"

namespace {

// Owns one descriptor and closes it when destroyed; -1 stands for none, so a failed open can be
// held and tested with Open().
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Swapping hands the old descriptor to the source object, whose destructor closes it: in
  // PrepareUserCopies the parent folder is closed as `next` goes out of scope.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool Refuse(std::string& error, const std::string& what, int errorNumber) {
  error = what + ": " + std::strerror(errorNumber);
  return false;
}

// The copy is written under a hidden name and linked to its own at the end, which fails
// rather than replace a file that another run has made in the meantime.
bool CopyInto(int folderFd, const std::string& folder, const std::string& sourcePath,
              const std::string& name, std::string& error) {
  const Descriptor source(open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.Open()) return Refuse(error, sourcePath, errno);
  // The process id keeps runs apart: "a.cfg" in process 412 is written as ".a.cfg.412.part".
  // O_EXCL then refuses a name that is already there, a link included.
  const std::string temporary = "." + name + "." + std::to_string(getpid()) + ".part";
  const Descriptor copy(openat(folderFd, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!copy.Open()) return Refuse(error, folder + "/" + temporary, errno);
  bool written = true;
  // Keeps the errno of the step that failed, since the unlinkat below may overwrite it before the
  // reason is reported.
  int failure = 0;
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(source.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = errno;
      written = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(copy.Get(), buffer, static_cast<size_t>(got))) {
      failure = errno;
      written = false;
      break;
    }
  }
  // Flushed before linking, so the final name is not given to content that the disk has not taken.
  if (written && fsync(copy.Get()) != 0) {
    failure = errno;
    written = false;
  }
  // EEXIST counts as success: the file already under that name stays, and this copy is dropped.
  if (written && linkat(folderFd, temporary.c_str(), folderFd, name.c_str(), 0) != 0 &&
      errno != EEXIST) {
    failure = errno;
    written = false;
  }
  // Reached on success and failure alike. After a successful linkat the content lives on under its
  // own name, and only the temporary one goes.
  unlinkat(folderFd, temporary.c_str(), 0);
  if (!written) return Refuse(error, folder + "/" + name, failure);
  return true;
}

}  // namespace

std::string UserCopies::Folder() const {
  std::string folder = Base;
  for (const std::string& part : Below) folder += "/" + part;
  return folder;
}

bool PrepareUserCopies(const UserCopies& copies, bool enter, std::string& error) {
  Descriptor folder(open(copies.Base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Open()) return Refuse(error, copies.Base, errno);
  std::string path = copies.Base;
  for (const std::string& part : copies.Below) {
    path += "/" + part;
    // EEXIST says only that something has the name; the openat below finds out whether it is a
    // folder.
    if (mkdirat(folder.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
      return Refuse(error, path, errno);
    }
    Descriptor next(
        openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.Open()) {
      // With O_NOFOLLOW and O_DIRECTORY together, a link may be reported as either code, so both
      // give the same reason.
      if (errno == ELOOP || errno == ENOTDIR) {
        error = path + ": is a link or no folder, and is not followed";
        return false;
      }
      return Refuse(error, path, errno);
    }
    folder = std::move(next);
  }
  // Asked of the open descriptor, not the path, so the folder checked is the very one the copies
  // go into. With Below empty, that is Base itself.
  struct stat info {};
  if (fstat(folder.Get(), &info) != 0) return Refuse(error, path, errno);
  if (info.st_uid != geteuid()) {
    error = path + ": belongs to another user";
    return false;
  }
  // Mode 0755 passes; 0775 is refused for its group write bit.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = path + ": may be written by other users";
    return false;
  }
  for (const std::string& name : copies.Names) {
    struct stat held {};
    // Not following links makes a dangling one count as held, so it is left alone.
    if (fstatat(folder.Get(), name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (errno != ENOENT) return Refuse(error, path + "/" + name, errno);
    if (!CopyInto(folder.Get(), path, copies.Source + "/" + name, name, error)) return false;
  }
  if (enter && fchdir(folder.Get()) != 0) return Refuse(error, path, errno);
  return true;
}
