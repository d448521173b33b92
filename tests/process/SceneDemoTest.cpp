// The demo run as a user runs it, headless, in a temporary directory that holds the object
// files the test chooses: its reports byte for byte, its exit codes, and how a key ends it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "Harness.h"

namespace {

using namespace std::chrono_literals;

const std::string NotFound = "\nI/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n";

std::string Shipped(const std::string& name) {
  std::ifstream in(std::string(WIREDEMO_DATA) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Object-file records of small whole numbers: exponent byte 129 + k for 2^k <= n < 2^(k+1),
// then the 39 fraction bits below the leading 1, least significant byte first.
std::string Records(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (const unsigned n : values) {
    if (n == 0) {
      bytes.append(6, '\0');
      continue;
    }
    const int k = 31 - __builtin_clz(n);
    const uint64_t fraction = (uint64_t{n} - (uint64_t{1} << k)) << (39 - k);
    bytes += static_cast<char>(129 + k);
    for (int i = 0; i < 5; ++i) bytes += static_cast<char>((fraction >> (8 * i)) & 0xFF);
  }
  return bytes;
}

RunOptions Demo(const TempDirectory& dir) {
  RunOptions options;
  options.Args = {WIREDEMO_DEMO};
  options.Env = {{"WIREDEMO_DISPLAY", "headless"}};
  options.Directory = dir.Path();
  return options;
}

TEST(SceneDemoTest, FilesThatCannotBeLoadedEndTheDemoWithTheFirstFilesReport) {
  const std::string cube = Shipped("OBJ1.3DD");
  // Only the vertex count and the vertices: the edge count is missing.
  const std::string tooShort = Records({1, 0, 0, 0});
  const std::string tooBig = Records({41});
  struct Case {
    const char* name;
    const char* obj1;  // nullptr: no such file
    const char* obj2;
    std::string out;
  } cases[] = {
      {"both missing", nullptr, nullptr, NotFound},
      {"OBJ2 missing", "cube", nullptr, NotFound},
      {"OBJ1 too short, OBJ2 missing", "short", nullptr, "\nI/O error #100"},
      {"OBJ1 fine, OBJ2 too short", "cube", "short", "\nI/O error #100"},
      {"OBJ1 refused, OBJ2 missing", "big", nullptr, "\nI/O error #140"},
      {"OBJ2 refused", "cube", "big", "\nI/O error #140"},
      {"OBJ1 a folder", "folder", "cube", "\nI/O error #5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    for (const auto& [file, kind] :
         {std::pair{"OBJ1.3DD", c.obj1}, std::pair{"OBJ2.3DD", c.obj2}}) {
      if (kind == nullptr) continue;
      const std::string k = kind;
      if (k == "folder") {
        std::filesystem::create_directory(dir.Path() / file);
      } else {
        dir.WriteFile(file, k == "cube" ? cube : k == "short" ? tooShort : tooBig);
      }
    }
    const RunResult result = RunProgram(Demo(dir));
    EXPECT_EQ(result.Out, c.out);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
  }
}

// Standard input at its end counts as a key, so the demo stops after its first frame.
TEST(SceneDemoTest, TheShippedModelsRunUntilAKeyAndEndWith0) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", Shipped("OBJ1.3DD"));
  dir.WriteFile("OBJ2.3DD", Shipped("OBJ2.3DD"));
  const RunResult ended = RunProgram(Demo(dir));
  EXPECT_EQ(ended.Out, "");
  EXPECT_EQ(ended.ShellStatus(), 0) << ended.Describe();

  // With no key it keeps turning; a key ends it, and the key is left unread.
  RunOptions options = Demo(dir);
  options.Stdin = Input::OpenPipe;
  ChildProcess demo(options);
  EXPECT_FALSE(demo.WaitForOutput("\n", 300ms));
  EXPECT_EQ(::kill(demo.Pid(), 0), 0) << "ended before a key was pressed";
  demo.WriteInput("k");
  const RunResult result = demo.Wait();
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
}

TEST(SceneDemoTest, AKeyPressedBeforeTheStartIsLeftUnread) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", Shipped("OBJ1.3DD"));
  dir.WriteFile("OBJ2.3DD", Shipped("OBJ2.3DD"));
  const auto keys = dir.WriteFile("keys", "k");
  const int fd = ::open(keys.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  RunOptions options = Demo(dir);
  options.Stdin = Input::Descriptor;
  options.InputDescriptor = fd;
  const RunResult result = RunProgram(options);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "the key was read";
  ::close(fd);
}

TEST(SceneDemoTest, ObjectsWithoutEdgesLoad) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", Records({2, 0, 0, 0, 10, 20, 30, 0}));
  dir.WriteFile("OBJ2.3DD", Records({0, 0}));
  const RunResult result = RunProgram(Demo(dir));
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
}

}  // namespace
