// The record file over POSIX descriptors, and the mapping of the system's failures to the
// result codes the program reports.
#include "RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Codes for failures that are not about a name: the same for opening and for transfers.
FileResult CodeOfError(int error) {
  switch (error) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
      return PathNotFound;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return AccessDenied;
    default:
      return static_cast<FileResult>(error);
  }
}

// The folder part of a name, "." when it has none.
std::string FolderOf(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A name with a NUL in it cannot reach the system; it names no file.
bool Representable(const std::string& name) { return name.find('\0') == std::string::npos; }

}  // namespace

FileResult FileResultOfError(int error, const std::string& name) {
  // The system says ENOENT both for a missing file and for a missing folder on its way.
  if (error == ENOENT && !IsFolder(FolderOf(name))) return PathNotFound;
  return CodeOfError(error);
}

RecordFile::~RecordFile() { Close(); }

FileResult RecordFile::OpenExisting(const std::string& name) {
  Close();
  pending_ = FileOk;
  if (!Representable(name)) return FileNotFound;
  const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileResultOfError(errno, name);
  fd_ = fd;
  return FileOk;
}

FileResult RecordFile::CreateReplacement(const std::string& name) {
  Close();
  pending_ = FileOk;
  if (!Representable(name)) return FileNotFound;

  // An existing file must be one we could overwrite, as truncating it in place would need.
  bool replacing = false;
  mode_t mode = 0;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return AccessDenied;
    const int probe = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return FileResultOfError(errno, name);
    ::close(probe);
    replacing = true;
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return FileResultOfError(errno, name);
  }

  // The new file lives in the target's folder, so the rename never crosses file systems. A
  // name left behind by an earlier process of the same number is passed over.
  const std::string folder = FolderOf(name);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string path =
        folder + "/.wiredemo-save-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // Creating a file fails with ENOENT only when its folder is missing.
      return errno == ENOENT ? PathNotFound : CodeOfError(errno);
    }
    if (replacing) (void)::fchmod(fd, mode);
    fd_ = fd;
    replacementPath_ = path;
    targetPath_ = name;
    return FileOk;
  }
  return CodeOfError(EEXIST);
}

bool RecordFile::Read(Record& record) {
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::read(fd_, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(CodeOfError(errno));
      return false;
    }
    if (n == 0) {
      Fail(ReadPastEnd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool RecordFile::Write(const Record& record) {
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      const bool noRoom = error == ENOSPC || error == EFBIG || error == EDQUOT;
      Fail(noRoom ? WriteIncomplete : CodeOfError(error));
      return false;
    }
    if (n == 0) {
      Fail(WriteIncomplete);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void RecordFile::Fail(FileResult code) { pending_ = code; }

FileResult RecordFile::TakeResult() {
  const FileResult result = pending_;
  pending_ = FileOk;
  return result;
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  Discard();
}

void RecordFile::Discard() {
  if (!replacementPath_.empty()) ::unlink(replacementPath_.c_str());
  replacementPath_.clear();
  targetPath_.clear();
}

FileResult RecordFile::Commit() {
  if (fd_ < 0) return CodeOfError(EBADF);
  // Only a file that is wholly on the disk may take the old one's place.
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed) {
    Discard();
    return WriteIncomplete;
  }
  if (replacementPath_.empty()) return FileOk;
  if (::rename(replacementPath_.c_str(), targetPath_.c_str()) != 0) {
    const FileResult result = FileResultOfError(errno, targetPath_);
    Discard();
    return result;
  }
  replacementPath_.clear();
  targetPath_.clear();
  return FileOk;
}
