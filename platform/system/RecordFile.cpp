// The record file over POSIX descriptors, and the mapping of the system's failures to the
// result codes the program reports.
#include "RecordFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

// A write that found no room, whether the disk is full, a quota or a file size limit is
// reached, or the flush finds the disk failing, is a value not written in full.
FileResult CodeOfWriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EIO:
      return WriteIncomplete;
    default:
      return CodeOfError(error);
  }
}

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
  // Without blocking, so that a named pipe with nobody writing to it cannot hold the open.
  const int fd = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileResultOfError(errno, name);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
    // Open for writing, the pipe would have a writer in us and never end, so it is read
    // through a descriptor of its own. That one is opened before the first is closed: a pipe
    // whose writer has already gone keeps its data only while somebody holds it open.
    const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int error = errno;
    struct stat same {};
    const bool samePipe = reader >= 0 && ::fstat(reader, &same) == 0 &&
                          same.st_dev == info.st_dev && same.st_ino == info.st_ino;
    ::close(fd);
    if (!samePipe) {
      if (reader >= 0) ::close(reader);
      return reader < 0 ? FileResultOfError(error, name) : FileNotFound;
    }
    fd_ = reader;
    pipe_ = true;
    // A pipe with a name may have its writer still to come; one reached through an open
    // descriptor (/dev/stdin) has its writer already or never will.
    char* real = ::realpath(name.c_str(), nullptr);
    struct stat named {};
    writerDue_ = real != nullptr && ::lstat(real, &named) == 0 && S_ISFIFO(named.st_mode);
    std::free(real);
    writerDeadline_ = std::chrono::steady_clock::now() + WriterWait;
    return FileOk;
  }
  // Everything else is read as it always was, each read waiting for its data.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return FileOk;
}

FileResult RecordFile::CreateReplacement(const std::string& name) {
  Close();
  pending_ = FileOk;
  if (name.empty() || !Representable(name)) return FileNotFound;
  const int error = replacement_.Open(name);
  if (error == 0) return FileOk;
  // Making a file fails with ENOENT only when a folder on the way is missing.
  return error == ENOENT ? PathNotFound : CodeOfError(error);
}

bool RecordFile::Read(Record& record) {
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::read(fd_, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && pipe_ && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The writer is there but has not written yet: its data, or its closing, wakes us.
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
    if (n > 0) writerDue_ = false;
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
  if (replacement_.IsOpen()) {
    const int error = replacement_.Write(record.data(), record.size());
    if (error != 0) Fail(CodeOfWriteError(error));
    return error == 0;
  }
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(CodeOfWriteError(errno));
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
  pipe_ = false;
  writerDue_ = false;
  replacement_.Abandon();
}

FileResult RecordFile::Commit() {
  if (replacement_.IsOpen()) {
    const int error = replacement_.Commit();
    return error == 0 ? FileOk : CodeOfWriteError(error);
  }
  if (fd_ < 0) return CodeOfError(EBADF);
  // A file opened as it was is only flushed and closed.
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  pipe_ = false;
  return flushed && closed ? FileOk : WriteIncomplete;
}
