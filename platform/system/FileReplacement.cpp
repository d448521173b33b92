// Replacing what a name holds over POSIX descriptors: beside and renamed, in place with a copy
// to put back, or straight into a device or a pipe; and the table the exit and signal paths
// use to undo what is not finished.
#include "FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <sys/random.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "EndByDefaultAction.h"
#include "WriteAll.h"

struct FileReplacement::Old {
  struct stat Info;
};

namespace {

// A replacement the exit and signal paths can undo: its temporary file, or the file written in
// place with the copy of its old content. Filled before Live is set, emptied after it is
// cleared, so a handler never sees half an entry.
// For a file written in place, Temporary is its backup beside it, where there is one.
struct Slot {
  volatile std::sig_atomic_t Live = 0;
  int FolderFd = -1;
  std::array<char, NAME_MAX + 1> Temporary{};
  int TargetFd = -1;
  int BackupFd = -1;
  off_t BackupStart = 0;  // where the old content starts in the backup
  off_t OldSize = 0;
};

ReplacementStepHook stepHook = nullptr;

// Before each step that changes a file on the disk.
void Step() {
  if (stepHook != nullptr) stepHook();
}

std::array<Slot, 16> slots;

constexpr std::array<int, 3> TerminationSignalNumbers{SIGINT, SIGTERM, SIGHUP};

// Blocks every signal for the few steps between making a temporary file and entering it in
// the table, so none can end the process with the file made but unknown.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

int TakeSlot() {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].Live == 0) return static_cast<int>(i);
  }
  return -1;
}

void SetLive(int slot, bool live) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slots[static_cast<size_t>(slot)].Live = live ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The slot names a file just made in the folder, which a signal's handler removes.
void RegisterMadeFile(int slot, int folderFd, const std::string& name) {
  Slot& entry = slots[static_cast<size_t>(slot)];
  entry.FolderFd = folderFd;
  std::snprintf(entry.Temporary.data(), entry.Temporary.size(), "%s", name.c_str());
  entry.TargetFd = -1;
  entry.BackupFd = -1;
  entry.BackupStart = 0;
  SetLive(slot, true);
}

// Async-signal-safe: the whole buffer, retrying interrupted writes, never waiting for a full
// descriptor.
bool WriteFully(int fd, const char* data, size_t size) {
  Step();
  return WriteAll(fd, data, size, 0);
}

// Async-signal-safe: the old content written back over the file from its start, and the file
// cut to its old length. Writing over blocks the file already had needs no new room, so this
// works on a full disk too.
bool PutBack(int target, int backup, off_t start, off_t size) {
  if (::lseek(backup, start, SEEK_SET) != start || ::lseek(target, 0, SEEK_SET) != 0) return false;
  char buffer[4096];
  off_t left = size;
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<off_t>(left, sizeof buffer));
    const ssize_t n = ::read(backup, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteFully(target, buffer, static_cast<size_t>(n))) return false;
    left -= n;
  }
  Step();
  if (::ftruncate(target, size) != 0) return false;
  Step();
  return ::fsync(target) == 0;
}

// The temporary file removed; for a file written in place, the old content put back first
// (unless nothing was written over it) and its backup removed only once it is.
void UndoSlot(Slot& slot, bool putBack) {
  if (slot.TargetFd >= 0 && putBack &&
      !PutBack(slot.TargetFd, slot.BackupFd, slot.BackupStart, slot.OldSize)) {
    return;
  }
  if (slot.FolderFd >= 0 && slot.Temporary[0] != '\0') {
    Step();
    ::unlinkat(slot.FolderFd, slot.Temporary.data(), 0);
  }
}

// A termination signal that meets a replacement in a process with no handler of its own
// undoes it and then ends the process as the signal would have.
void OnTerminationSignal(int signal) {
  AbandonOpenReplacements();
  EndByDefaultAction(signal);
}

void UndoAtExit() { AbandonOpenReplacements(); }

// Once per process, before the first replacement: its undoing at exit, at a termination signal
// nothing else handles, and a file size limit reported as a failed write (EFBIG) rather than
// ending the process in the middle of it.
void PrepareProcess() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  std::atexit(UndoAtExit);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : TerminationSignalNumbers) sigaddset(&action.sa_mask, signal);
  for (int signal : TerminationSignalNumbers) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    sigaction(signal, &action, nullptr);
  }
  struct sigaction sizeLimit {};
  if (sigaction(SIGXFSZ, nullptr, &sizeLimit) == 0 && sizeLimit.sa_handler == SIG_DFL) {
    std::signal(SIGXFSZ, SIG_IGN);
  }
}

// The name of the file a chain of links finally leads to, through at most 40 links as the
// system itself allows. A relative link is read from the folder of the link, and the path is
// left for the system to resolve, so ".." after a linked folder goes where the system would go.
int FollowLinks(const std::string& name, std::string& path, bool& exists, struct stat& info) {
  path = name;
  std::string link(256, '\0');
  for (int hop = 0; hop <= 40;) {
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return 0;
    }
    link.resize(link.capacity());
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= link.size()) {
      if (link.size() >= (1u << 20)) return ENAMETOOLONG;
      link.resize(link.size() * 2);
      continue;
    }
    link.resize(static_cast<size_t>(length));
    if (link.empty()) return ENOENT;
    if (link[0] == '/') {
      path = link;
    } else {
      const auto slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
    ++hop;
  }
  return ELOOP;
}

// A symbolic link that a stranger may have planted: in a sticky folder that anyone may write
// to, owned neither by the writer nor by the folder's owner.
bool IsStrangersLink(const std::string& link, const struct stat& info) {
  const auto slash = link.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : link.substr(0, slash);
  struct stat folderInfo {};
  return ::stat(folder.c_str(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
         (folderInfo.st_mode & S_IWOTH) != 0 && info.st_uid != ::geteuid() &&
         info.st_uid != folderInfo.st_uid;
}

// Whether the name leads through a stranger's link, as the system's protection judges each
// link where it lies: a folder on the way that is one, or one on the chain of links the name
// finally leads through (and the folders on the way of each).
bool ChainHasStrangersLink(const std::string& name) {
  std::string path = name;
  std::string link(4096, '\0');
  for (int hop = 0; hop <= 40; ++hop) {
    // The folders on the way, each as the path spells it.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      struct stat info {};
      if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
          IsStrangersLink(folder, info)) {
        return true;
      }
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    if (IsStrangersLink(path, info)) return true;
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size()) return false;
    const std::string target(link.data(), static_cast<size_t>(length));
    const auto slash = path.rfind('/');
    path = target[0] == '/' || slash == std::string::npos ? target
                                                          : path.substr(0, slash + 1) + target;
  }
  return false;
}

void SplitName(const std::string& path, std::string& folder, std::string& leaf) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    // Assigned by count: GCC 12 warns falsely (-Wrestrict) of a literal assigned here.
    folder.assign(1, '.');
    leaf = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    leaf = path.substr(slash + 1);
  }
}

int OpenFolder(const std::string& folder) {
#if defined(O_PATH)
  // A folder that may be written and searched but not listed is still one to write in.
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// A name for a file of this process beside the one it replaces, that nobody can guess and so
// plant beforehand: ".wiredemo-PID-RANDOM.KIND". The process number tells a later save or
// load whether the process that left it is still at work.
std::string TemporaryName(const char* kind) {
  uint64_t random = 0;
#if defined(__linux__)
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) random = 0;
#endif
  if (random == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    static uint64_t mixed = 0x9E3779B97F4A7C15u;
    mixed ^= static_cast<uint64_t>(now.tv_nsec) * 0xBF58476D1CE4E5B9u +
             static_cast<uint64_t>(now.tv_sec) + reinterpret_cast<uintptr_t>(&now);
    random = mixed = mixed * 0x94D049BB133111EBu + 1;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  return ".wiredemo-" + std::to_string(::getpid()) + "-" + hex + "." + kind;
}

// A file with no name, for the old content of a file written in place where no backup can be
// made beside it.
int MakeBackupFile() {
#if defined(__linux__)
  const int memory = ::memfd_create("wiredemo-old-content", MFD_CLOEXEC);
  if (memory >= 0 || errno != ENOSYS) return memory;
#endif
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return -1;
  const int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
  std::fclose(file);
  return fd;
}

// The whole of `from` into `to`; the bytes copied, or -1 with errno set.
off_t CopyAll(int from, int to) {
  char buffer[65536];
  off_t total = 0;
  while (true) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return total;
    if (!WriteFully(to, buffer, static_cast<size_t>(n))) {
      if (errno == 0) errno = ENOSPC;
      return -1;
    }
    total += n;
  }
}

// A backup beside a file written in place starts with what a later save or load needs to put
// it back: "wiredemo old content\n", the file's device, inode and old size, the length of its
// name, then the name and a line end; the old content follows.
constexpr std::string_view BackupMagic = "wiredemo old content\n";

std::string BackupHeader(const struct stat& info, const std::string& leaf) {
  return std::string(BackupMagic) + std::to_string(info.st_dev) + " " +
         std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
         std::to_string(leaf.size()) + "\n" + leaf + "\n";
}

struct BackupInfo {
  uint64_t Device = 0, Inode = 0;
  off_t Size = 0, Start = 0;
  std::string Leaf;
};

bool ReadBackupHeader(int fd, BackupInfo& backup) {
  char head[NAME_MAX + 128];
  ssize_t got = 0;
  while ((got = ::pread(fd, head, sizeof head, 0)) < 0 && errno == EINTR) {}
  if (got <= 0) return false;
  const std::string_view text(head, static_cast<size_t>(got));
  if (text.substr(0, BackupMagic.size()) != BackupMagic) return false;
  unsigned long long device = 0, inode = 0, size = 0, length = 0;
  int used = 0;
  const std::string numbers(text.substr(BackupMagic.size()));
  if (std::sscanf(numbers.c_str(), "%llu %llu %llu %llu\n%n", &device, &inode, &size, &length,
                  &used) != 4 ||
      used == 0 || length == 0 || length > NAME_MAX) {
    return false;
  }
  const size_t leafAt = BackupMagic.size() + static_cast<size_t>(used);
  if (leafAt + length + 1 > text.size() || text[leafAt + length] != '\n') return false;
  backup.Device = device;
  backup.Inode = inode;
  backup.Size = static_cast<off_t>(size);
  backup.Leaf = std::string(text.substr(leafAt, length));
  backup.Start = static_cast<off_t>(leafAt + length + 1);
  return backup.Leaf.find('/') == std::string::npos && backup.Leaf != "." && backup.Leaf != "..";
}

bool ProcessIsGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// What a process that was killed outright left in the folder: a temporary file, which is
// removed (the file it was to replace was never touched), or the backup of a file it was
// writing in place, whose old content is put back before the backup is removed. Only this
// user's own files of processes that are gone are touched.
void RecoverFolder(const std::string& folder) {
  const int folderFd = OpenFolder(folder);
  if (folderFd < 0) return;
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* list = listFd < 0 ? nullptr : ::fdopendir(listFd);
  if (list == nullptr) {
    if (listFd >= 0) ::close(listFd);
    ::close(folderFd);
    return;
  }
  constexpr std::string_view prefix = ".wiredemo-";
  while (const dirent* entry = ::readdir(list)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const bool part = name.size() > 5 && name.substr(name.size() - 5) == ".part";
    const bool old = name.size() > 4 && name.substr(name.size() - 4) == ".old";
    if (!part && !old) continue;
    const long pid = std::strtol(std::string(name.substr(prefix.size())).c_str(), nullptr, 10);
    if (!ProcessIsGone(static_cast<pid_t>(pid))) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    if (old) {
      const int backup = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (backup < 0) continue;
      BackupInfo header;
      // A backup cut short was still being made: the file it was for is untouched.
      bool keep = false;
      if (ReadBackupHeader(backup, header) && info.st_size == header.Start + header.Size) {
        const int target = ::openat(folderFd, header.Leaf.c_str(),
                                    O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        struct stat now {};
        if (target >= 0 && ::fstat(target, &now) == 0 &&
            static_cast<uint64_t>(now.st_dev) == header.Device &&
            static_cast<uint64_t>(now.st_ino) == header.Inode) {
          keep = !PutBack(target, backup, header.Start, header.Size);
        }
        if (target >= 0) ::close(target);
      }
      ::close(backup);
      if (keep) continue;
    }
    Step();
    ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(list);
  ::close(folderFd);
}

std::optional<FileIdentity> IdentityOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> DescriptorIdentity(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const std::string& name) {
  struct stat info {};
  if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return IdentityOf(info);
}

std::optional<FileIdentity> StandardInputIdentity() { return DescriptorIdentity(STDIN_FILENO); }
std::optional<FileIdentity> StandardOutputIdentity() { return DescriptorIdentity(STDOUT_FILENO); }

void AbandonOpenReplacements() noexcept {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.Live == 0) continue;
    UndoSlot(slot, true);
    slot.Live = 0;
  }
  errno = savedErrno;
}

FileReplacement::~FileReplacement() { Abandon(); }

int FileReplacement::Open(const std::string& name) {
  Abandon();
  if (name.empty() || name.find('\0') != std::string::npos) return ENOENT;
  PrepareProcess();
  refusal_ = LinkRefusal::None;
  if (ChainHasStrangersLink(name)) {
    refusal_ = LinkRefusal::StrangersLink;
    return EACCES;
  }
  RecoverInterruptedSaves(name);

  // The system's own view first: links it makes up as it goes (those of /proc, behind
  // /dev/stdout) lead to pipes and terminals that no name spells out.
  Old old{};
  struct stat& info = old.Info;
  const bool reached = ::stat(name.c_str(), &info) == 0;
  if (!reached && errno != ENOENT) return errno;
  if (reached && S_ISDIR(info.st_mode)) return EISDIR;
  if (reached && !S_ISREG(info.st_mode)) return OpenStraight(name);
  std::string path;
  bool exists = false;
  struct stat found {};
  if (const int error = FollowLinks(name, path, exists, found)) return error;
  // A regular file whose name the links do not spell out (a file opened and since deleted) is
  // written where it is.
  if (reached && (!exists || found.st_dev != info.st_dev || found.st_ino != info.st_ino)) {
    return OpenInPlace(name);
  }
  if (!reached && exists) return EAGAIN;

  std::string folder;
  std::string leaf;
  SplitName(path, folder, leaf);
  // "name/" and "name/." name a folder, whether it exists or not.
  if (leaf.empty() || leaf == "." || leaf == "..") return EISDIR;
  if (exists) {
    // A file that may not be written is not replaced either, as truncating it would fail.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return errno;
    ::close(probe);
    if (old.Info.st_nlink > 1) {
      // Another name of a file that is not the writer's may be a stranger's, made to have it
      // written over.
      if (old.Info.st_uid != ::geteuid()) {
        refusal_ = LinkRefusal::StrangersHardLink;
        return EACCES;
      }
      return OpenInPlace(path);
    }
  }
  bool inPlace = false;
  const int error = OpenBeside(folder, leaf, exists ? &old : nullptr, inPlace);
  if (inPlace) return OpenInPlace(path);
  return error;
}

int FileReplacement::OpenBeside(const std::string& folder, const std::string& leaf, const Old* old,
                                bool& inPlace) {
  const int folderFd = OpenFolder(folder);
  if (folderFd < 0) return errno;
  if (old != nullptr) {
    // A file mounted over its name cannot be renamed over; it is written where it is.
    struct stat folderInfo {};
    if (::fstat(folderFd, &folderInfo) != 0 || folderInfo.st_dev != old->Info.st_dev) {
      ::close(folderFd);
      inPlace = true;
      return 0;
    }
  }
  const int slot = TakeSlot();
  if (slot < 0) {
    ::close(folderFd);
    return EMFILE;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName("part");
    // Private until it is complete; it gets the old file's mode just before it takes its place.
    int fd = -1;
    {
      SignalsHeld held;
      Step();
      fd = ::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    old != nullptr ? 0600 : 0666);
      if (fd >= 0) RegisterMadeFile(slot, folderFd, temporary);
    }
    if (fd < 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      ::close(folderFd);
      // A folder where no file can be made still lets its files be written.
      if (old != nullptr && (error == EACCES || error == EPERM || error == EROFS)) {
        inPlace = true;
        return 0;
      }
      return error;
    }
    fd_ = fd;
    folderFd_ = folderFd;
    slot_ = slot;
    temporaryName_ = temporary;
    leaf_ = leaf;
    way_ = Way::Beside;
    if (old != nullptr) {
      // Owner and group first: changing them clears the set-user and set-group bits.
      struct stat mine {};
      const bool owned = ::fstat(fd, &mine) == 0 &&
                         ((mine.st_uid == old->Info.st_uid && mine.st_gid == old->Info.st_gid) ||
                          ::fchown(fd, old->Info.st_uid, old->Info.st_gid) == 0);
      if (!owned || ::fchmod(fd, old->Info.st_mode & 07777) != 0) {
        // A file that would change hands is written in place, so it stays its owner's.
        Abandon();
        inPlace = true;
        return 0;
      }
    }
    return 0;
  }
  ::close(folderFd);
  return EEXIST;
}

int FileReplacement::OpenInPlace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat info {};
  const int slot = ::fstat(fd, &info) == 0 ? TakeSlot() : -1;
  if (slot < 0) {
    const int error = errno != 0 ? errno : EMFILE;
    ::close(fd);
    return error;
  }
  // The old content goes into a backup beside the file, flushed before anything is written
  // over it, so that even a process killed outright leaves it for the next save or load to put
  // back; where no file can be made beside it, into a file of no name, which only the exit and
  // signal paths can put back.
  std::string folder, leaf;
  SplitName(path, folder, leaf);
  int folderFd = OpenFolder(folder);
  std::string backupName;
  int backup = -1;
  Slot& entry = slots[static_cast<size_t>(slot)];
  for (int attempt = 0; folderFd >= 0 && backup < 0 && attempt < 100; ++attempt) {
    backupName = TemporaryName("old");
    SignalsHeld held;
    Step();
    backup = ::openat(folderFd, backupName.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (backup >= 0) {
      RegisterMadeFile(slot, folderFd, backupName);
    } else if (errno != EEXIST) {
      break;
    }
  }
  // The backup beside it: its header, the old content, flushed with its name.
  off_t start = 0;
  off_t size = -1;
  if (backup >= 0) {
    const std::string header = BackupHeader(info, leaf);
    start = static_cast<off_t>(header.size());
    errno = 0;
    if (WriteFully(backup, header.data(), header.size())) size = CopyAll(fd, backup);
    bool flushed = size == info.st_size;
    if (flushed) {
      Step();
      flushed = ::fsync(backup) == 0;
    }
    const int folderFlush =
        flushed ? ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folderFlush >= 0) {
      Step();
      ::fsync(folderFlush);
      ::close(folderFlush);
    }
    if (!flushed) {
      // No room for it (a full disk) is no reason not to write: the old content is then kept
      // as it is where there is no folder to keep it in.
      UndoSlot(entry, false);
      SetLive(slot, false);
      ::close(backup);
      backup = -1;
      size = -1;
    }
  }
  if (backup < 0) {
    if (folderFd >= 0) ::close(folderFd);
    folderFd = -1;
    backupName.clear();
    start = 0;
    backup = MakeBackupFile();
    if (backup < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
      const int error = errno;
      if (backup >= 0) ::close(backup);
      ::close(fd);
      return error;
    }
    errno = 0;
    size = CopyAll(fd, backup);
  }
  if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    const int error = errno != 0 ? errno : EIO;
    if (folderFd >= 0) {
      UndoSlot(entry, false);
      SetLive(slot, false);
      ::close(folderFd);
    }
    ::close(backup);
    ::close(fd);
    return error;
  }
  // The target last, as a handler that meets the slot half filled in puts nothing back.
  entry.BackupFd = backup;
  entry.BackupStart = start;
  entry.OldSize = size;
  entry.FolderFd = folderFd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  entry.TargetFd = fd;
  SetLive(slot, true);
  fd_ = fd;
  backupFd_ = backup;
  folderFd_ = folderFd;
  temporaryName_ = backupName;
  slot_ = slot;
  way_ = Way::InPlace;
  return 0;
}

int FileReplacement::OpenStraight(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd_ = fd;
  way_ = Way::Straight;
  return 0;
}

int FileReplacement::OpenStandardOutput() {
  Abandon();
  if (::fcntl(STDOUT_FILENO, F_GETFL) < 0) return errno;
  fd_ = STDOUT_FILENO;
  ownsFd_ = false;
  way_ = Way::Straight;
  return 0;
}

int FileReplacement::Write(const void* data, size_t size) {
  if (way_ == Way::Closed) return EBADF;
  if (failed_ != 0) return failed_;
  size_t written = 0;
  Step();
  const int error = WriteAllOrError(fd_, static_cast<const char*>(data), size, -1, written);
  written_ += static_cast<int64_t>(written);
  // A write that fails once spoils the content: nothing more is written and it is never
  // committed.
  failed_ = error;
  return failed_;
}

std::FILE* FileReplacement::Stream() {
  if (way_ == Way::Closed) return nullptr;
#if defined(__GLIBC__)
  if (stream_ == nullptr) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
      const int error = static_cast<FileReplacement*>(cookie)->Write(data, size);
      if (error == 0) return static_cast<ssize_t>(size);
      errno = error;
      return -1;
    };
    stream_ = ::fopencookie(this, "wb", functions);
  }
#endif
  return stream_;
}

void FileReplacement::CloseStream() {
  if (stream_ == nullptr) return;
  errno = 0;
  if (std::fflush(stream_) != 0 && failed_ == 0) failed_ = errno != 0 ? errno : EIO;
  std::fclose(stream_);
  stream_ = nullptr;
}

int FileReplacement::Commit() {
  if (way_ == Way::Closed) return EBADF;
  CloseStream();
  int error = failed_;
  switch (way_) {
    case Way::Beside: {
      Step();
      if (error == 0 && ::fsync(fd_) != 0) error = errno;
      if (::close(fd_) != 0 && error == 0) error = errno;
      fd_ = -1;
      if (error == 0) Step();
      if (error == 0 &&
          ::renameat(folderFd_, temporaryName_.c_str(), folderFd_, leaf_.c_str()) != 0) {
        error = errno;
      }
      if (error != 0) break;
      SetLive(slot_, false);
      slot_ = -1;
      // The rename itself is on the disk only when the folder is.
      const int flush = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (flush >= 0) {
        ::fsync(flush);
        ::close(flush);
      }
      break;
    }
    case Way::InPlace:
      if (error == 0) Step();
      if (error == 0 && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) error = errno;
      if (error == 0) Step();
      if (error == 0 && ::fsync(fd_) != 0) error = errno;
      if (error != 0) break;
      // The new content is on the disk: the backup goes, then the slot, so that a signal in
      // between still puts the old content back from the open backup, as the process then ends
      // before the save is reported.
      if (folderFd_ >= 0) {
        Step();
        ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
      }
      SetLive(slot_, false);
      slot_ = -1;
      break;
    case Way::Straight:
      if (ownsFd_ && ::close(fd_) != 0 && error == 0) error = errno;
      if (ownsFd_) fd_ = -1;
      break;
    case Way::Closed:
      break;
  }
  Abandon();
  return error;
}

void FileReplacement::Abandon() {
  if (stream_ != nullptr) {
    // What the stream still holds is not written any more.
    if (failed_ == 0) failed_ = ECANCELED;
    CloseStream();
  }
  if (slot_ >= 0) {
    Slot& entry = slots[static_cast<size_t>(slot_)];
    // A file written in place is put back only where something was written over it.
    UndoSlot(entry, way_ != Way::InPlace || written_ > 0);
    SetLive(slot_, false);
    slot_ = -1;
  }
  Release();
}

void FileReplacement::Release() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  if (backupFd_ >= 0) ::close(backupFd_);
  fd_ = -1;
  folderFd_ = -1;
  backupFd_ = -1;
  ownsFd_ = true;
  failed_ = 0;
  written_ = 0;
  temporaryName_.clear();
  leaf_.clear();
  way_ = Way::Closed;
}

void RecoverInterruptedSaves(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return;
  std::string path, folder, leaf;
  bool exists = false;
  struct stat info {};
  // A device or a pipe is written straight, so nothing is ever left beside it.
  if (FollowLinks(name, path, exists, info) != 0 || (exists && !S_ISREG(info.st_mode))) return;
  SplitName(path, folder, leaf);
  RecoverFolder(folder);
}

void SetReplacementStepHook(ReplacementStepHook hook) { stepHook = hook; }
