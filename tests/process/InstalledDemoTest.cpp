// The installed demo started where there are no models: it runs on the user's own copies of
// the installed ones, made once in the user's data folder, and a folder with models of its own
// is used as ever. The demo here is built with the shipped models as its installed ones.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Harness.h"

namespace {

namespace fs = std::filesystem;

const std::string Data = WIREDEMO_DATA;
const std::string FilesNotFound = "\nI/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The installed demo in `folder`, HOME `home`, ended by a byte of input on the headless display.
RunResult RunInstalledDemo(const fs::path& folder, const fs::path& home,
                           const std::string& dataHome = "") {
  RunOptions options;
  options.Args = {WIREDEMO_INSTALLED_DEMO};
  options.Directory = folder;
  options.Env = {{"WIREDEMO_DISPLAY", "headless"}, {"HOME", home.string()}};
  if (dataHome.empty()) {
    options.Unset = {"XDG_DATA_HOME"};
  } else {
    options.Env.emplace_back("XDG_DATA_HOME", dataHome);
  }
  options.Stdin = Input::Bytes;
  options.InputBytes = "x";
  return RunProgram(options);
}

class InstalledDemoTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.Path() / "here");
    fs::create_directory(home);
  }
  TempDirectory dir;
  const fs::path here = dir.Path() / "here";
  const fs::path home = dir.Path() / "home";
  const fs::path copies = home / ".local/share/wiredemo";
};

TEST_F(InstalledDemoTest, AFolderWithoutModelsRunsOnTheUsersCopiesMadeOnFirstUse) {
  const RunResult result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_TRUE(fs::is_empty(here));
  for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Bytes(copies / name), Bytes(fs::path(Data) / name));
  }
  EXPECT_EQ(NamesUnder(copies), (std::vector<std::string>{"OBJ1.3DD", "OBJ2.3DD"}));
  for (const fs::path& made : {home / ".local", home / ".local/share", copies}) {
    SCOPED_TRACE(made.string());
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// The copy is the user's to change: a second run uses it as it stands and never puts the
// installed model back, here a copy cut short, which the demo reports as it reports any.
TEST_F(InstalledDemoTest, TheUsersCopyIsNeverReplacedAndAMissingOneIsMadeAgain) {
  fs::create_directories(copies);
  fs::permissions(copies, fs::perms::owner_all);
  std::ofstream(copies / "OBJ1.3DD", std::ios::binary) << "short";
  const RunResult result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, "\nI/O error #100");
  EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
  EXPECT_EQ(Bytes(copies / "OBJ1.3DD"), "short");
  EXPECT_EQ(Bytes(copies / "OBJ2.3DD"), Bytes(fs::path(Data) / "OBJ2.3DD"));
}

TEST_F(InstalledDemoTest, XdgDataHomeHoldsTheCopiesWhenItIsAnAbsoluteName) {
  const fs::path dataHome = dir.Path() / "data";
  fs::create_directory(dataHome);
  EXPECT_EQ(RunInstalledDemo(here, home, dataHome.string()).ShellStatus(), 0);
  EXPECT_TRUE(fs::is_regular_file(dataHome / "wiredemo/OBJ1.3DD"));
  EXPECT_FALSE(fs::exists(home / ".local"));
  // A relative name is no folder of the user's: HOME's is used instead.
  EXPECT_EQ(RunInstalledDemo(here, home, "relative/data").ShellStatus(), 0);
  EXPECT_TRUE(fs::is_regular_file(copies / "OBJ2.3DD"));
}

// A link planted where the folder goes is not followed, and a folder others may write is not
// used: the demo says why on standard error and reports the missing models as ever.
TEST_F(InstalledDemoTest, APlantedLinkOrAFolderOthersMayWriteIsRefused) {
  const fs::path elsewhere = dir.Path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directories(copies.parent_path());
  fs::create_directory_symlink(elsewhere, copies);
  RunResult result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, FilesNotFound);
  EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
  EXPECT_NE(result.Err.find("wiredemo: " + copies.string() + ": is a link"), std::string::npos)
      << result.Err;
  EXPECT_TRUE(fs::is_empty(elsewhere));

  fs::remove(copies);
  fs::create_directory(copies);
  fs::permissions(copies, fs::perms::all);
  result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, FilesNotFound);
  EXPECT_NE(result.Err.find("may be written by other users"), std::string::npos) << result.Err;
  EXPECT_TRUE(fs::is_empty(copies));
}

// Where the folder holds either model, it is the user's own: the demo loads there, as ever,
// and makes no copies.
TEST_F(InstalledDemoTest, AFolderWithModelsOfItsOwnIsUsedAsEver) {
  std::ofstream(here / "OBJ2.3DD", std::ios::binary) << Bytes(fs::path(Data) / "OBJ2.3DD");
  RunResult result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, FilesNotFound);
  EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();

  std::ofstream(here / "OBJ1.3DD", std::ios::binary) << Bytes(fs::path(Data) / "OBJ1.3DD");
  result = RunInstalledDemo(here, home);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_FALSE(fs::exists(home / ".local"));
}

// The frame log's name is taken from the folder the demo was started in.
TEST_F(InstalledDemoTest, ARelativeFrameLogIsWrittenWhereTheDemoStarted) {
  RunOptions options;
  options.Args = {WIREDEMO_INSTALLED_DEMO};
  options.Directory = here;
  options.Env = {{"WIREDEMO_DISPLAY", "headless"},
                 {"HOME", home.string()},
                 {"WIREDEMO_FRAME_LOG", "frames.log"}};
  options.Unset = {"XDG_DATA_HOME"};
  options.Stdin = Input::Bytes;
  options.InputBytes = "x";
  EXPECT_EQ(RunProgram(options).ShellStatus(), 0);
  EXPECT_TRUE(fs::is_regular_file(here / "frames.log"));
  EXPECT_FALSE(fs::exists(copies / "frames.log"));
}

}  // namespace
