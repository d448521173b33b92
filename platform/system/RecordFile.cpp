// The record file over POSIX descriptors, and the mapping of the system's failures to the
// result codes the program reports.
#include "RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "SaveRecovery.h"
#include "WriteAll.h"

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
  // A save killed half-way in place is put back before the file is read.
  RecoverSavesBeforeLoad(name);
  const int error = input_.Open(name, true);
  return error == 0 ? FileOk : FileResultOfError(error, name);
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
    int error = 0;
    const long n = input_.Read(record.data() + done, record.size() - done, error);
    if (n < 0) {
      Fail(CodeOfError(error));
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
  // A write that takes nothing is told as ENOSPC, which is WriteIncomplete as a full disk is.
  size_t written = 0;
  const int error = WriteAllOrError(
      input_.Descriptor(), reinterpret_cast<const char*>(record.data()), record.size(), 0, written);
  if (error != 0) Fail(CodeOfWriteError(error));
  return error == 0;
}

void RecordFile::Fail(FileResult code) { pending_ = code; }

FileResult RecordFile::TakeResult() {
  const FileResult result = pending_;
  pending_ = FileOk;
  return result;
}

void RecordFile::Close() {
  input_.Close();
  replacement_.Abandon();
}

FileResult RecordFile::Commit() {
  if (replacement_.IsOpen()) {
    const int error = replacement_.Commit();
    return error == 0 ? FileOk : CodeOfWriteError(error);
  }
  if (!input_.IsOpen()) return CodeOfError(EBADF);
  // A file opened as it was is only flushed and closed.
  const bool flushed = ::fsync(input_.Descriptor()) == 0;
  input_.Close();
  return flushed ? FileOk : WriteIncomplete;
}
