// Whole inputs read by name: files, folders, limits and pipes, on real files in a temporary
// folder. How a pipe ends is shown at the record file's level in RecordFileTest.
#include "InputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"

namespace fs = std::filesystem;

namespace {

TEST(InputFileTest, ReadFileBytesGivesTheWholeInputOrWhyNot) {
  const TempDirectory temp;
  const fs::path dir = temp.Path();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "file") << "12345";
  fs::permissions(dir / "file", fs::perms::owner_read);
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The writer opens the pipe only after the reader, as a writer started beside it may.
  std::thread writer([&] {
    const int fd = ::open((dir / "pipe").c_str(), O_WRONLY);
    (void)!::write(fd, "abc", 3);
    ::close(fd);
  });
  // And one that comes half a second late, well within the wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "late").c_str(), 0600), 0);
  std::thread lateWriter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int fd = ::open((dir / "late").c_str(), O_WRONLY);
    (void)!::write(fd, "late", 4);
    ::close(fd);
  });

  struct Case {
    const char* name;
    fs::path path;
    uint64_t limit;
    int error;
    std::string bytes;
  } cases[] = {
      {"a file that may only be read", dir / "file", 100, 0, "12345"},
      {"a file larger than the limit", dir / "file", 4, EFBIG, ""},
      {"a folder", dir / "folder", 100, EISDIR, ""},
      {"a missing file", dir / "missing", 100, ENOENT, ""},
      {"a pipe whose writer writes and closes", dir / "pipe", 100, 0, "abc"},
      {"a pipe whose writer comes half a second late", dir / "late", 100, 0, "late"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadFileBytes(c.path.string(), c.limit, bytes), c.error);
    if (c.error == 0) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    }
  }
  writer.join();
  lateWriter.join();
}

}  // namespace
