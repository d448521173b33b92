// The record file on real files in a temporary folder: transfers, the pending result, the
// codes for failures to open, and replacements that take the old file's place only on commit.
#include "RecordFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "InChild.h"
#include "TempDirectory.h"

namespace fs = std::filesystem;

namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.Path();
    ASSERT_FALSE(dir_.empty());
    // Open to everyone, so the unprivileged child below can reach the files in it.
    fs::permissions(dir_, fs::perms::all);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const { return temp_.Names(); }

  TempDirectory temp_;
  fs::path dir_;
};

const RecordFile::Record One{0x81, 0, 0, 0, 0, 0};
const RecordFile::Record Two{0x82, 0, 0, 0, 0, 0};

TEST_F(RecordFileTest, RecordsWrittenByAReplacementReadBackAndTheEndGives100Once) {
  RecordFile out;
  ASSERT_EQ(out.CreateReplacement(Path("a.3dd")), FileOk);
  EXPECT_TRUE(out.Write(One));
  EXPECT_TRUE(out.Write(Two));
  EXPECT_EQ(out.TakeResult(), FileOk);
  ASSERT_EQ(out.Commit(), FileOk);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.3dd"});
  EXPECT_EQ(ReadBytes("a.3dd").size(), 12u);

  RecordFile in;
  ASSERT_EQ(in.OpenExisting(Path("a.3dd")), FileOk);
  RecordFile::Record record{};
  ASSERT_TRUE(in.Read(record));
  EXPECT_EQ(record, One);
  ASSERT_TRUE(in.Read(record));
  EXPECT_EQ(record, Two);
  EXPECT_EQ(in.TakeResult(), FileOk);
  EXPECT_FALSE(in.Read(record));
  EXPECT_EQ(in.TakeResult(), ReadPastEnd);
  EXPECT_EQ(in.TakeResult(), FileOk) << "collecting the result clears it";
}

TEST_F(RecordFileTest, ARecordCutShortIsNotReadAndALaterSuccessDoesNotClearTheFailure) {
  WriteBytes("short", {0x81, 0, 0, 0, 0, 0, 0x82, 0, 0});
  RecordFile in;
  ASSERT_EQ(in.OpenExisting(Path("short")), FileOk);
  in.Fail(140);
  RecordFile::Record record{};
  EXPECT_TRUE(in.Read(record));
  EXPECT_EQ(in.TakeResult(), 140) << "a success leaves the pending failure";
  in.Fail(140);
  EXPECT_FALSE(in.Read(record)) << "three bytes are not a record";
  EXPECT_EQ(in.TakeResult(), ReadPastEnd) << "a later failure replaces the pending one";
}

// A device with the full device's numbers, made in the test's folder.
TEST_F(RecordFileTest, AWriteThatFindsNoRoomGives101) {
  if (::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device nodes can be made here";
  }
  RecordFile out;
  ASSERT_EQ(out.OpenExisting(Path("full")), FileOk);
  EXPECT_FALSE(out.Write(One));
  EXPECT_EQ(out.TakeResult(), WriteIncomplete);
  ASSERT_EQ(out.CreateReplacement(Path("full")), FileOk);
  EXPECT_FALSE(out.Write(One));
  EXPECT_EQ(out.TakeResult(), WriteIncomplete);
}

TEST_F(RecordFileTest, OpeningGivesTheCodesOfItsFailures) {
  WriteBytes("file", {});
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    std::string path;
    FileResult expected;
  } cases[] = {
      {"missing file", Path("missing"), FileNotFound},
      {"missing folder", Path("nowhere/file"), PathNotFound},
      {"a file used as a folder", Path("file/file"), PathNotFound},
      {"a folder", Path("folder"), AccessDenied},
      {"an empty name", "", FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile file;
    EXPECT_EQ(file.OpenExisting(c.path), c.expected);
    EXPECT_FALSE(file.IsOpen());
  }
}

// Opening asks for write access too, so a file that may only be read is refused; the child
// gives up root's permission override first so the check is the one a user meets.
TEST_F(RecordFileTest, AReadOnlyFileIsRefusedWith5) {
  WriteBytes("readonly", {0, 0, 0, 0, 0, 0});
  fs::permissions(Path("readonly"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string path = Path("readonly");
  EXPECT_EQ(InChild([&] {
              if (!BecomeNobody()) return 254;
              RecordFile file;
              return static_cast<int>(file.OpenExisting(path));
            }),
            AccessDenied);
}

TEST_F(RecordFileTest, TooManyOpenFilesGives4) {
  WriteBytes("file", {});
  const std::string path = Path("file");
  EXPECT_EQ(InChild([&] {
              const rlimit none{0, 0};
              if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return 254;
              RecordFile file;
              return static_cast<int>(file.OpenExisting(path));
            }),
            TooManyOpenFiles);
}

TEST_F(RecordFileTest, AReplacementNotCommittedLeavesTheOldFileAndNoTrace) {
  WriteBytes("target", {1, 2, 3});
  {
    RecordFile out;
    ASSERT_EQ(out.CreateReplacement(Path("target")), FileOk);
    EXPECT_TRUE(out.Write(One));
    EXPECT_EQ(Names().size(), 2u) << "the new file is written beside the old one";
  }
  EXPECT_EQ(ReadBytes("target"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(RecordFileTest, ACommittedReplacementKeepsThePermissionsOfTheFileItReplaces) {
  WriteBytes("target", {1, 2, 3});
  ::chmod(Path("target").c_str(), 0640);
  RecordFile out;
  ASSERT_EQ(out.CreateReplacement(Path("target")), FileOk);
  EXPECT_TRUE(out.Write(Two));
  ASSERT_EQ(out.Commit(), FileOk);
  struct stat info {};
  ASSERT_EQ(::stat(Path("target").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes("target"), std::vector<uint8_t>(Two.begin(), Two.end()));
}

TEST_F(RecordFileTest, CreatingGivesTheCodesOfItsFailures) {
  fs::create_directory(dir_ / "folder");
  WriteBytes("readonly", {1});
  fs::permissions(Path("readonly"), fs::perms::owner_read);
  const std::string readOnly = Path("readonly");
  struct Case {
    const char* name;
    std::string path;
    FileResult expected;
  } cases[] = {
      {"missing folder", Path("nowhere/file"), PathNotFound},
      {"a folder", Path("folder"), AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile file;
    EXPECT_EQ(file.CreateReplacement(c.path), c.expected);
  }
  EXPECT_EQ(InChild([&] {
              if (!BecomeNobody()) return 254;
              RecordFile file;
              return static_cast<int>(file.CreateReplacement(readOnly));
            }),
            AccessDenied)
      << "a file that may not be written is not replaced either";
  EXPECT_EQ(ReadBytes("readonly"), std::vector<uint8_t>{1});
}

// A commit that cannot take the target's place is reported, not passed off as success.
TEST_F(RecordFileTest, ACommitThatCannotRenameIsReportedAndLeavesNoTrace) {
  RecordFile out;
  ASSERT_EQ(out.CreateReplacement(Path("target")), FileOk);
  EXPECT_TRUE(out.Write(One));
  fs::create_directory(dir_ / "target");
  WriteBytes("target/inside", {});
  EXPECT_EQ(out.Commit(), AccessDenied);
  EXPECT_EQ(Names(), std::vector<std::string>{"target"});
  EXPECT_TRUE(fs::is_directory(dir_ / "target"));
}

// A pipe read as an object file never waits for ever: it ends when its writer closes it, and
// at once, or after a short wait for a writer to come, when there is none. Each case runs in a
// child with an alarm, so a read that hangs fails the case instead of the whole run.
TEST_F(RecordFileTest, APipeEndsWhenItsWriterClosesItOrNeverComes) {
  const std::vector<uint8_t> sevenBytes{0x81, 0, 0, 0, 0, 0, 0x82};
  struct Case {
    const char* name;
    // Sets up the pipe in the child and gives the name to read.
    std::function<std::string()> prepare;
    int records;  // read before the end (100)
  } cases[] = {
      {"a named pipe nobody opens",
       [&] {
         ::mkfifo(Path("nobody").c_str(), 0600);
         return Path("nobody");
       },
       0},
      {"a named pipe whose writer writes a record and a byte and closes it",
       [&] {
         ::mkfifo(Path("short").c_str(), 0600);
         if (::fork() == 0) {
           const int writer = ::open(Path("short").c_str(), O_WRONLY);
           (void)!::write(writer, sevenBytes.data(), sevenBytes.size());
           ::_exit(0);
         }
         return Path("short");
       },
       1},
      {"a pipe reached through an open descriptor, its writer gone",
       [&] {
         int ends[2];
         if (::pipe(ends) != 0) ::_exit(254);
         (void)!::write(ends[1], sevenBytes.data(), sevenBytes.size());
         ::close(ends[1]);
         return "/proc/self/fd/" + std::to_string(ends[0]);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InChild([&] {
                ::alarm(10);
                RecordFile in;
                const FileResult opened = in.OpenExisting(c.prepare());
                if (opened != FileOk) return static_cast<int>(opened);
                RecordFile::Record record{};
                int records = 0;
                while (in.Read(record)) ++records;
                return in.TakeResult() == ReadPastEnd ? records : 250;
              }),
              c.records);
  }
}

}  // namespace
