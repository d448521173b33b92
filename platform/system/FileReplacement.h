// One safe way to write over a name, for the object files and for every output of the tools:
// whatever the name stands for keeps what it is, and a write that fails leaves the old content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// A file as the system knows it, whatever name or link leads to it.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The regular file a name finally leads to, through any links; nothing for a name that leads
// nowhere or to something else (a folder, a device, a pipe), which writing over cannot lose.
std::optional<FileIdentity> RegularFileIdentity(const std::string& name);
// The same for what standard input reads from, and for where standard output goes.
std::optional<FileIdentity> StandardInputIdentity();
std::optional<FileIdentity> StandardOutputIdentity();

// Writes new content for a name and puts it in place on Commit. How depends on what the name
// stands for, so that it stays what it was:
//   - a regular file with one name, or no file yet: the content is written to a temporary file
//     beside it with the old file's mode, owner and group, flushed, and renamed over it, and
//     the folder is flushed. Until then the old file is untouched;
//   - a link: the same at the file it finally leads to; the link stays a link, and a link that
//     leads nowhere gets its file made;
//   - a regular file with several names, one whose owner could not be kept, one mounted over
//     its name, or one in a folder where no file can be made: the content is written into the
//     file itself, so every name sees it, after a copy of the old content was taken; a write
//     or a flush that fails puts the old content back;
//   - a device, a pipe or a socket: the content goes straight into it, as to standard output.
// Every call reports 0 or the system's error number. ENOENT from Open means a folder on the
// way does not exist (a missing file is simply made); EISDIR that the name is a folder.
//
// A replacement not committed is undone by its destructor, by Abandon, and also when the
// process ends by exit or by a signal: the temporary file is removed, or the old content put
// back, so nothing half-written is ever left under the name or beside it. The first Open
// therefore handles SIGINT, SIGTERM and SIGHUP where nothing else does (they undo the open
// replacements and end the process as the signal would), and ignores SIGXFSZ, so that a file
// size limit fails the write (EFBIG) instead of ending the process in the middle of it. A
// process killed outright (SIGKILL) can leave a temporary file, or a file written in place
// half-way with its backup beside it (flushed before the write starts, removed once the new
// content is flushed): the next save or load beside it finishes the work (see
// RecoverInterruptedSaves). Temporary names hold a random part, so none can be planted.
//
// Links are followed only as a system that protects them would (fs.protected_symlinks and
// fs.protected_hardlinks), also where it does not: a symbolic link in a folder anyone may
// write to and only owners may delete from (/tmp) is refused unless it belongs to the writer
// or to the folder's owner, and a file with several names that the writer does not own is not
// written through them. Open then gives EACCES, and Refusal says which it was.
class FileReplacement {
 public:
  enum class Way { Closed, Beside, InPlace, Straight };
  enum class LinkRefusal { None, StrangersLink, StrangersHardLink };

  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // A file that exists but may not be written is refused (EACCES), as truncating it would be.
  // A pipe with a reader to come waits for it, as a shell's redirection does.
  int Open(const std::string& name);
  // Standard output as the target: written straight, left open on Commit.
  int OpenStandardOutput();

  // All of the bytes, or the error that stopped them (ENOSPC also for a write that made no
  // progress).
  int Write(const void* data, size_t size);

  // A stdio stream whose bytes go through Write, for writers made for streams; nullptr before
  // Open or where none can be made. Commit flushes it; Commit and Abandon close it.
  std::FILE* Stream();

  // Makes the new content the file's. On a failure nothing is left of it and the old content
  // is what the name holds.
  int Commit();
  void Abandon();

  // The error of the write that failed, 0 while none has.
  int WriteError() const { return failed_; }
  Way HowWritten() const { return way_; }
  // Why the last Open refused the name as a protected system would, None when it did not.
  LinkRefusal Refusal() const { return refusal_; }
  bool IsOpen() const { return way_ != Way::Closed; }

 private:
  Way way_ = Way::Closed;
  int fd_ = -1;
  int folderFd_ = -1;
  int backupFd_ = -1;
  bool ownsFd_ = true;
  int failed_ = 0;
  LinkRefusal refusal_ = LinkRefusal::None;
  int64_t written_ = 0;
  int slot_ = -1;
  std::FILE* stream_ = nullptr;
  std::string temporaryName_;
  std::string leaf_;

  // What was under the name when the replacement was opened.
  struct Old;
  int OpenBeside(const std::string& folder, const std::string& leaf, const Old* old, bool& inPlace);
  int OpenInPlace(const std::string& path);
  int OpenStraight(const std::string& path);
  void Release();
  void CloseStream();
};

// Finishes what a process killed outright (SIGKILL, a power cut) left beside the file `name`
// leads to: its temporary files are removed, and a file it was writing in place gets its old
// content back from the backup beside it, which is then removed. Only the files of this user's
// processes that are gone are touched. Open calls it; a load calls it before it reads.
void RecoverInterruptedSaves(const std::string& name);

// For tests: called before each step of a replacement that changes a file on the disk (a file
// made, a write, a flush, a cut, a rename, a removal), so that a test can end the process at
// each in turn. nullptr removes it.
using ReplacementStepHook = void (*)();
void SetReplacementStepHook(ReplacementStepHook hook);

// Undoes every replacement not yet committed. Async-signal-safe: the exit and signal paths
// call it on their way out.
void AbandonOpenReplacements() noexcept;
