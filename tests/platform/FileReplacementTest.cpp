// Replacing what a name holds, over every kind of name, on real files in a temporary folder:
// what the name stands for afterwards, its content, the old content where the write failed,
// and that nothing else is left in the folder, also when the process ends half-way.
#include "FileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "InChild.h"
#include "RecordFile.h"
#include "TempDirectory.h"

namespace fs = std::filesystem;

namespace {

const std::string OldContent = "old content";
// At 36 bytes against the 11 of OldContent, a write over the old bytes leaves no tail behind.
// Cutting a longer file therefore needs the tests that start from NewContent.
const std::string NewContent = "the new content, longer than the old";

// Each test gets a temporary folder of its own, and the helpers take names relative to it. Several
// tests change owners, make device nodes or become another user in a child, which needs root's
// rights.
class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.Path();
    ASSERT_FALSE(dir_.empty());
    // Open to everyone, so the unprivileged children below can reach the files in it.
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override {
    // With an error code the call does not throw, so a test that made no "locked" folder passes
    // through here and the failure is dropped.
    std::error_code ec;
    // Unlocked again, so that the folder can be removed with all it holds.
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next line of the test runs.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder and its subfolders, sorted.
  std::vector<std::string> Names() const { return NamesUnder(dir_); }
  // Uses lstat, so a link is described as a link and not as the file it leads to; the S_ISLNK
  // checks depend on that. If the name is missing, the test fails but goes on with a zeroed
  // struct.
  struct stat Stat(const std::string& name) const {
    struct stat info {};
    EXPECT_EQ(::lstat(Path(name).c_str(), &info), 0) << name;
    return info;
  }

  // Declared before dir_ and destroyed only after TearDown has run, so the folder is unlocked by
  // the time the fixture's members go.
  TempDirectory temp_;
  fs::path dir_;
};

// Open, write, commit: the first failure, 0 when all went well.
int Replace(const std::string& name, const std::string& bytes,
            FileReplacement::Way* way = nullptr) {
  FileReplacement out;
  // A failed Open returns before way is set, which is why callers start theirs at Way::Closed. A
  // failed Write returns without Commit, and the name must then still hold its old content.
  if (const int error = out.Open(name)) return error;
  if (way != nullptr) *way = out.HowWritten();
  if (const int error = out.Write(bytes.data(), bytes.size())) return error;
  return out.Commit();
}

using Way = FileReplacement::Way;

// Every kind of name a replacement may be given, each in a fresh folder: how it is written, what
// it stands for afterwards, its content (the old one where the write failed) and the folder's
// names. Devices are made in the folder with the numbers of the null and the full device; the
// machine's own nodes are never written. A file size limit stands in for a full disk; nothing
// handles SIGXFSZ in the child, so a limit that ended the process instead of failing the write
// would show as 128 + SIGXFSZ. The rows as nobody have no root's override of permissions.
TEST_F(FileReplacementTest, EveryKindOfNameKeepsWhatItIsAndGetsTheNewContent) {
  // The result of a row written another way than its own.
  constexpr int WrittenAnotherWay = 250;
  std::string piped;
  std::thread reader;
  struct Case {
    const char* name;
    std::function<bool()> prepare;  // false: cannot be made here
    const char* target;             // the name written
    bool asNobody;
    rlim_t sizeLimit;  // 0: none
    int error;         // what the replacement gives: 0, or the first failure
    Way way;           // how it was written; Closed where Open refused
    std::function<void()> check;
    std::vector<std::string> names;  // the folder's names afterwards
  } cases[] = {
      {"a new file",
       [] { return true; },
       "new.3dd",
       false,
       0,
       0,
       Way::Beside,
       [&] {
         EXPECT_EQ(Read("new.3dd"), NewContent);
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(Stat("new.3dd").st_mode & 07777, 0666u & ~mask);
       },
       {"new.3dd"}},
      {"a private file of another owner",
       [&] {
         Write("private.3dd", OldContent);
         return ::chmod(Path("private.3dd").c_str(), 0600) == 0 &&
                ::chown(Path("private.3dd").c_str(), NobodyUid(), NobodyGid()) == 0;
       },
       "private.3dd",
       false,
       0,
       0,
       Way::Beside,
       [&] {
         EXPECT_EQ(Read("private.3dd"), NewContent);
         const struct stat info = Stat("private.3dd");
         EXPECT_EQ(info.st_mode & 07777, 0600u);
         EXPECT_EQ(info.st_uid, NobodyUid());
         EXPECT_EQ(info.st_gid, NobodyGid());
       },
       {"private.3dd"}},
      {"a link",
       [&] {
         Write("real.3dd", OldContent);
         fs::create_symlink("real.3dd", dir_ / "link.3dd");
         return true;
       },
       "link.3dd",
       false,
       0,
       0,
       Way::Beside,
       [&] {
         EXPECT_TRUE(S_ISLNK(Stat("link.3dd").st_mode));
         EXPECT_EQ(fs::read_symlink(dir_ / "link.3dd"), "real.3dd");
         EXPECT_EQ(Read("real.3dd"), NewContent);
       },
       {"link.3dd", "real.3dd"}},
      {"a link to a link in another folder",
       [&] {
         fs::create_directory(dir_ / "sub");
         Write("sub/real.3dd", OldContent);
         fs::create_symlink("real.3dd", dir_ / "sub/inner");
         fs::create_symlink("sub/inner", dir_ / "outer");
         return true;
       },
       "outer",
       false,
       0,
       0,
       Way::Beside,
       [&] { EXPECT_EQ(Read("sub/real.3dd"), NewContent); },
       {"outer", "sub", "sub/inner", "sub/real.3dd"}},
      {"a link that leads nowhere",
       [&] {
         fs::create_symlink("made.3dd", dir_ / "dangling");
         return true;
       },
       "dangling",
       false,
       0,
       0,
       Way::Beside,
       [&] {
         EXPECT_TRUE(S_ISLNK(Stat("dangling").st_mode));
         EXPECT_EQ(Read("made.3dd"), NewContent);
       },
       {"dangling", "made.3dd"}},
      {"a file with two names",
       [&] {
         Write("one.3dd", OldContent);
         fs::create_hard_link(dir_ / "one.3dd", dir_ / "two.3dd");
         return true;
       },
       "one.3dd",
       false,
       0,
       0,
       Way::InPlace,
       [&] {
         EXPECT_EQ(Read("one.3dd"), NewContent);
         EXPECT_EQ(Read("two.3dd"), NewContent);
         EXPECT_EQ(Stat("one.3dd").st_ino, Stat("two.3dd").st_ino);
       },
       {"one.3dd", "two.3dd"}},
      // Without root's override a folder that may not be written still lets its files be
      // written, in place, as truncating them would.
      {"a writable file in a folder that is not",
       [&] {
         fs::create_directory(dir_ / "locked");
         Write("locked/file", OldContent);
         return ::chown(Path("locked/file").c_str(), NobodyUid(), NobodyGid()) == 0 &&
                ::chmod(Path("locked").c_str(), 0555) == 0;
       },
       "locked/file",
       true,
       0,
       0,
       Way::InPlace,
       [&] { EXPECT_EQ(Read("locked/file"), NewContent); },
       {"locked", "locked/file"}},
      {"a null device",
       [&] { return ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "null",
       false,
       0,
       0,
       Way::Straight,
       [&] { EXPECT_TRUE(S_ISCHR(Stat("null").st_mode)); },
       {"null"}},
      {"a full device",
       [&] { return ::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
       "full",
       false,
       0,
       ENOSPC,
       Way::Straight,
       [&] { EXPECT_TRUE(S_ISCHR(Stat("full").st_mode)); },
       {"full"}},
      {"a pipe with a reader",
       [&] {
         if (::mkfifo(Path("fifo").c_str(), 0600) != 0) return false;
         reader = std::thread([&] {
           std::ifstream in(Path("fifo"), std::ios::binary);
           piped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
         });
         return true;
       },
       "fifo",
       false,
       0,
       0,
       Way::Straight,
       [&] {
         reader.join();
         EXPECT_EQ(piped, NewContent);
         EXPECT_TRUE(S_ISFIFO(Stat("fifo").st_mode));
       },
       {"fifo"}},
      {"a file that may not be written",
       [&] {
         Write("readonly", OldContent);
         return ::chmod(Path("readonly").c_str(), 0444) == 0;
       },
       "readonly",
       true,
       0,
       EACCES,
       Way::Closed,
       [&] { EXPECT_EQ(Read("readonly"), OldContent); },
       {"readonly"}},
      {"a file with no room for the new content",
       [&] {
         Write("single", OldContent);
         return true;
       },
       "single",
       false,
       1024,
       EFBIG,
       Way::Beside,
       [&] { EXPECT_EQ(Read("single"), OldContent); },
       {"single"}},
      {"a file with two names and no room for the new content",
       [&] {
         Write("linked", OldContent);
         fs::create_hard_link(dir_ / "linked", dir_ / "other");
         return true;
       },
       "linked",
       false,
       1024,
       EFBIG,
       Way::InPlace,
       [&] {
         EXPECT_EQ(Read("linked"), OldContent);
         EXPECT_EQ(Read("other"), OldContent);
       },
       {"linked", "other"}},
  };
  const std::string big(4096, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    fs::permissions(dir_, fs::perms::all);
    if (!c.prepare()) {
      std::cout << "not made here: " << c.name << "\n";
      continue;
    }
    const std::string target = Path(c.target);
    const std::string& content = c.sizeLimit == 0 ? NewContent : big;
    const auto replace = [&] {
      Way way = Way::Closed;
      const int result = Replace(target, content, &way);
      return way != c.way ? WrittenAnotherWay : result;
    };
    const int result = !c.asNobody && c.sizeLimit == 0 ? replace() : InChild([&] {
      const rlimit limit{c.sizeLimit, c.sizeLimit};
      if (c.sizeLimit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 254;
      if (c.asNobody && !BecomeNobody()) return 254;
      return replace();
    });
    EXPECT_EQ(result, c.error);
    c.check();
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(FileReplacementTest, AShorterContentInPlaceCutsTheFile) {
  Write("one", NewContent);
  fs::create_hard_link(dir_ / "one", dir_ / "two");
  ASSERT_EQ(Replace(Path("one"), "short"), 0);
  // Read through the other name, which shows that the shared file itself was changed. Without the
  // cut it would read "shortew content, longer than the old".
  EXPECT_EQ(Read("two"), "short");
}

// Writers made for stdio streams go through the replacement too: the content written in place
// is cut to what the stream wrote, and a failure the stream met is Commit's.
TEST_F(FileReplacementTest, AStreamWritesThroughTheReplacement) {
  Write("one", NewContent);
  fs::create_hard_link(dir_ / "one", dir_ / "two");
  FileReplacement out;
  ASSERT_EQ(out.Open(Path("one")), 0);
  ASSERT_NE(out.Stream(), nullptr);
  // Nothing flushes the stream here, so Commit has to bring its buffered bytes into the file
  // before cutting it from 36 bytes to 12.
  std::fputs("via a stream", out.Stream());
  ASSERT_EQ(out.Commit(), 0);
  EXPECT_EQ(Read("two"), "via a stream");

  // Where device nodes cannot be made, the test ends here with its first half already checked.
  if (::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return;
  // The same object is opened again after a Commit, so one replacement can serve several names in
  // turn.
  ASSERT_EQ(out.Open(Path("full")), 0);
  std::fputs("no room", out.Stream());
  EXPECT_EQ(out.Commit(), ENOSPC);
}

// The links the system makes up, as /dev/stdout is one, lead to a pipe no name spells out.
TEST_F(FileReplacementTest, ALinkToAnOpenPipeWritesIntoThePipe) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(pipeFds[1]), dir_ / "out");
  Way way = Way::Closed;
  // Three bytes fit in the pipe's buffer, so the write finishes although nobody reads until
  // afterwards.
  EXPECT_EQ(Replace(Path("out"), "abc", &way), 0);
  EXPECT_EQ(way, Way::Straight);
  ::close(pipeFds[1]);
  char got[8] = {};
  EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 3);
  ::close(pipeFds[0]);
  EXPECT_STREQ(got, "abc");
  EXPECT_TRUE(S_ISLNK(Stat("out").st_mode));
}

TEST_F(FileReplacementTest, NamesThatCannotBeWrittenAreRefusedBeforeAnythingIsMade) {
  fs::create_directory(dir_ / "folder");
  Write("file", OldContent);
  struct Case {
    const char* name;
    std::string target;
    int error;
  } cases[] = {
      {"a folder", Path("folder"), EISDIR},
      {"a folder that does not exist yet", Path("newfolder/"), EISDIR},
      {"a missing folder", Path("missing/out"), ENOENT},
      {"a file used as a folder", Path("file/out"), ENOTDIR},
      {"an empty name", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileReplacement out;
    EXPECT_EQ(out.Open(c.target), c.error);
    EXPECT_FALSE(out.IsOpen());
  }
  EXPECT_EQ(Read("file"), OldContent);
  EXPECT_EQ(Names(), (std::vector<std::string>{"file", "folder"}));
}

// Links a stranger may plant in a folder anyone may write to are not written through, as a
// system that protects links would refuse them; the writer's own and the folder owner's are.
TEST_F(FileReplacementTest, LinksAreFollowedOnlyAsProtectedLinksWouldBe) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another user can be made only by root";
  using Refusal = FileReplacement::LinkRefusal;
  // Sticky and open to all, owned by root, and one owned by nobody; and one not sticky.
  for (const char* folder : {"pub", "nobodys", "plain"}) fs::create_directory(Path(folder));
  ASSERT_EQ(::chmod(Path("pub").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(Path("nobodys").c_str(), 01777), 0);
  ASSERT_EQ(::chown(Path("nobodys").c_str(), NobodyUid(), NobodyGid()), 0);
  ASSERT_EQ(::chmod(Path("plain").c_str(), 0777), 0);
  const auto link = [&](const std::string& name, const std::string& to, bool byNobody) {
    ASSERT_EQ(::symlink(to.c_str(), Path(name).c_str()), 0);
    if (byNobody) {
      ASSERT_EQ(::lchown(Path(name).c_str(), NobodyUid(), NobodyGid()), 0);
    }
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* output;
    Refusal refusal;
  } cases[] = {
      {"a stranger's link in a sticky folder", [&] { link("pub/out", "../victim", true); },
       "pub/out", Refusal::StrangersLink},
      {"a stranger's link that leads nowhere", [&] { link("pub/out", "../made", true); }, "pub/out",
       Refusal::StrangersLink},
      {"a stranger's link further on the chain",
       [&] {
         link("pub/far", "../victim", true);
         link("mine", "pub/far", false);
       },
       "mine", Refusal::StrangersLink},
      {"a stranger's link to a folder, on the way", [&] { link("pub/dir", "..", true); },
       "pub/dir/victim", Refusal::StrangersLink},
      {"the writer's own link", [&] { link("pub/out", "../victim", false); }, "pub/out",
       Refusal::None},
      {"the folder owner's link", [&] { link("nobodys/out", "../victim", true); }, "nobodys/out",
       Refusal::None},
      {"a stranger's link in a folder that is not sticky",
       [&] { link("plain/out", "../victim", true); }, "plain/out", Refusal::None},
      {"another name of a stranger's file",
       [&] {
         ASSERT_EQ(::chown(Path("victim").c_str(), NobodyUid(), NobodyGid()), 0);
         ASSERT_EQ(::link(Path("victim").c_str(), Path("pub/out").c_str()), 0);
       },
       "pub/out", Refusal::StrangersHardLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name :
         {"victim", "made", "mine", "pub/out", "pub/far", "pub/dir", "nobodys/out", "plain/out"}) {
      ::unlink(Path(name).c_str());
    }
    Write("victim", OldContent);
    c.make();
    FileReplacement out;
    const int opened = out.Open(Path(c.output));
    EXPECT_EQ(out.Refusal(), c.refusal);
    if (c.refusal != Refusal::None) {
      EXPECT_EQ(opened, EACCES);
      EXPECT_EQ(Read("victim"), OldContent);
      EXPECT_FALSE(fs::exists(Path("made")));
      continue;
    }
    ASSERT_EQ(opened, 0);
    ASSERT_EQ(out.Write(NewContent.data(), NewContent.size()), 0);
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(Read("victim"), NewContent);
    EXPECT_TRUE(fs::is_symlink(Path(c.output)));
  }
}

TEST_F(FileReplacementTest, AReplacementNotCommittedLeavesTheOldContent) {
  Write("single", OldContent);
  Write("linked", OldContent);
  fs::create_hard_link(dir_ / "linked", dir_ / "other");
  for (const char* name : {"single", "linked"}) {
    SCOPED_TRACE(name);
    FileReplacement out;
    ASSERT_EQ(out.Open(Path(name)), 0);
    ASSERT_EQ(out.Write(NewContent.data(), NewContent.size()), 0);
    // Write has already succeeded here. For "linked" there is no separate file to throw away, so
    // its old content must be intact in the shared file after Abandon.
    out.Abandon();
    EXPECT_EQ(Read(name), OldContent);
  }
  EXPECT_EQ(Read("other"), OldContent);
  EXPECT_EQ(Names(), (std::vector<std::string>{"linked", "other", "single"}));
}

// The process ends in the middle of a replacement: by a termination signal, which ends it as
// the signal would, and by exit.
TEST_F(FileReplacementTest, AProcessThatEndsHalfWayLeavesTheOldContentAndNoTemporaryFile) {
  Write("single", OldContent);
  Write("linked", OldContent);
  fs::create_hard_link(dir_ / "linked", dir_ / "other");
  struct Ending {
    const char* name;
    std::function<void()> end;
    int status;
  } endings[] = {
      {"SIGINT", [] { ::raise(SIGINT); }, 128 + SIGINT},
      {"SIGTERM", [] { ::raise(SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [] { ::raise(SIGHUP); }, 128 + SIGHUP},
      {"exit", [] { std::exit(7); }, 7},
  };
  for (const Ending& ending : endings) {
    for (const char* name : {"single", "linked"}) {
      SCOPED_TRACE(std::string(ending.name) + " " + name);
      const std::string target = Path(name);
      EXPECT_EQ(InChild([&] {
                  FileReplacement out;
                  if (out.Open(target) != 0) return 254;
                  if (out.Write(NewContent.data(), NewContent.size()) != 0) return 253;
                  ending.end();
                  // Reached only if the ending returned, for example if a signal was swallowed;
                  // 252 then differs from each expected status, such as 130 for SIGINT.
                  return 252;
                }),
                ending.status);
      EXPECT_EQ(Read(name), OldContent);
      EXPECT_EQ(Names(), (std::vector<std::string>{"linked", "other", "single"}));
    }
  }
}

// A save killed outright at each of its steps in turn, of a file with one name (replaced
// beside it) and of one with two (written in place). The load that follows finds the old or
// the new content whole under every name, and after the next save nothing else is left.
int stepsLeft = 0;

TEST_F(FileReplacementTest, ASaveKilledAtAnyStepLeavesTheOldOrTheNewContentWhole) {
  const std::string content = NewContent + std::string(5000, 'n');
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "two names" : "one name");
    const std::vector<std::string> names =
        linked ? std::vector<std::string>{"other", "out"} : std::vector<std::string>{"out"};
    const std::string target = Path("out");
    int killedAt = 0;
    for (int killAt = 1; killAt < 100; ++killAt) {
      SCOPED_TRACE(killAt);
      for (const std::string& name : Names()) fs::remove(dir_ / name);
      Write("out", OldContent);
      if (linked) fs::create_hard_link(dir_ / "out", dir_ / "other");
      const int ended = InChild([&] {
        stepsLeft = killAt;
        SetReplacementStepHook([] {
          if (--stepsLeft == 0) ::raise(SIGKILL);
        });
        FileReplacement out;
        if (out.Open(target) != 0) return 1;
        for (size_t at = 0; at < content.size(); at += 2000) {
          out.Write(content.data() + at, std::min<size_t>(2000, content.size() - at));
        }
        return out.Commit() == 0 ? 0 : 2;
      });
      if (ended == 0) break;
      ASSERT_EQ(ended, 128 + SIGKILL);
      killedAt = killAt;
      RecordFile load;
      EXPECT_EQ(load.OpenExisting(target), FileOk);
      load.Close();
      for (const std::string& name : names) {
        const std::string held = Read(name);
        EXPECT_TRUE(held == OldContent || held == content) << name << ": " << held.size();
      }
      ASSERT_EQ(Replace(target, "the next save"), 0);
      EXPECT_EQ(Names(), names);
      for (const std::string& name : names) EXPECT_EQ(Read(name), "the next save");
    }
    // The save has steps to be killed at, and one that is not killed makes the new content.
    EXPECT_GT(killedAt, 3);
    EXPECT_EQ(Read("out"), content);
  }
}

TEST_F(FileReplacementTest, IdentitiesFollowLinksAndKnowOnlyRegularFiles) {
  Write("file", OldContent);
  fs::create_symlink("file", dir_ / "link");
  fs::create_directory(dir_ / "folder");
  // Checked first because two empty optionals compare equal, and the comparisons below would then
  // pass without any identity at all.
  ASSERT_TRUE(RegularFileIdentity(Path("file")).has_value());
  EXPECT_EQ(RegularFileIdentity(Path("link")), RegularFileIdentity(Path("file")));
  EXPECT_EQ(RegularFileIdentity(Path("folder/../file")), RegularFileIdentity(Path("file")));
  EXPECT_FALSE(RegularFileIdentity(Path("folder")).has_value());
  EXPECT_FALSE(RegularFileIdentity(Path("missing")).has_value());
}

}  // namespace
