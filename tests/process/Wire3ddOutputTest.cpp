// wire3dd's outputs as a user gets them: after `build -o` the name is what it was and holds the
// new object file, or the old content where the build failed, with nothing else left in the
// folder (the full table of what a name stands for is FileReplacement's, in
// tests/platform/FileReplacementTest.cpp); a dash for the standard streams; no binary output to
// a terminal; a full disk, a file size limit and a rename into place that fails, each reported
// with exit 1 and leaving the old file; and a recording ended by a signal leaving no file.
//
// The full device is made in the test's folder with the numbers of the machine's; the
// machine's own nodes are never written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "InChild.h"
#include "Wire3ddRun.h"

namespace {

namespace fs = std::filesystem;

mode_t Kind(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & S_IFMT;
}

const char ModelText[] = "vertices 2\n0 0 0\n10 0 0\nedges 1\n1 2\n";
const char OldContent[] = "old content";

TEST(Wire3ddOutputTest, BuildKeepsWhatTheOutputNameStandsFor) {
  TempDirectory dir;
  const fs::path& root = dir.Path();
  dir.WriteFile("m.txt", ModelText);
  RunOptions reference;
  reference.Args = {WIREDEMO_TOOL, "build", "m.txt", "-o", "reference.3DD"};
  reference.Directory = root;
  ASSERT_EQ(RunProgram(reference).ShellStatus(), 0);
  const std::string model = dir.ReadFile("reference.3DD");
  ASSERT_EQ(model.size(), 6u * (2 + 3 * 2 + 2 * 1));
  fs::remove(root / "reference.3DD");

  struct Case {
    const char* name;
    std::function<bool()> prepare;  // false: cannot be made here
    std::string target;
    std::vector<std::string> wrapper;  // runs the tool: under a size limit
    int status;
    std::string err;  // standard error, or its start ending in "*"
    std::function<void()> check;
    std::vector<std::string> names;  // besides m.txt
  } cases[] = {
      {"a link",
       [&] {
         dir.WriteFile("real.3DD", OldContent);
         fs::create_symlink("real.3DD", root / "link.3DD");
         return true;
       },
       "link.3DD",
       {},
       0,
       "",
       [&] {
         EXPECT_EQ(Kind(root / "link.3DD"), S_IFLNK);
         EXPECT_EQ(dir.ReadFile("real.3DD"), model);
       },
       {"link.3DD", "real.3DD"}},
      {"a full device",
       [&] { return ::mknod((root / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
       "full",
       {},
       1,
       "wire3dd: full: could not be written in full: No space left on device\n",
       [&] { EXPECT_EQ(Kind(root / "full"), S_IFCHR); },
       {"full"}},
      {"a file on a disk with no room left",
       [&] {
         dir.WriteFile("M.3DD", OldContent);
         return true;
       },
       "M.3DD",
       {"/bin/sh", "-c", "ulimit -f 0; exec \"$@\"", "sh"},
       1,
       "wire3dd: M.3DD: could not be written in full: File too large\n",
       [&] { EXPECT_EQ(dir.ReadFile("M.3DD"), OldContent); },
       {"M.3DD"}},
      {"the input through a link",
       [&] {
         fs::create_symlink("m.txt", root / "text.link");
         return true;
       },
       "text.link",
       {},
       1,
       "wire3dd: text.link: is also an input (m.txt); write the output to another file\n",
       [&] { EXPECT_EQ(dir.ReadFile("m.txt"), ModelText); },
       {"text.link"}},
      {"another user's link in a folder anyone may write to",
       [&] {
         if (::geteuid() != 0 || !fs::create_directory(root / "pub")) return false;
         fs::permissions(root / "pub", fs::perms::all | fs::perms::sticky_bit);
         dir.WriteFile("victim", OldContent);
         fs::create_symlink("../victim", root / "pub/M.3DD");
         return ::lchown((root / "pub/M.3DD").c_str(), NobodyUid(), NobodyGid()) == 0;
       },
       "pub/M.3DD",
       {},
       1,
       "wire3dd: pub/M.3DD: cannot be written: it is a link of another user in a folder that "
       "anyone may write to, which is not followed\n",
       [&] { EXPECT_EQ(dir.ReadFile("victim"), OldContent); },
       {"pub", "pub/M.3DD", "victim"}},
      {"a folder",
       [&] { return fs::create_directory(root / "folder"); },
       "folder",
       {},
       1,
       "wire3dd: folder: is a folder\n",
       [] {},
       {"folder"}},
      {"the name of a missing folder",
       [] { return true; },
       "missing/",
       {},
       1,
       "wire3dd: missing/: names a folder, which does not exist\n",
       [] {},
       {}},
      {"a missing folder",
       [] { return true; },
       "missing/M.3DD",
       {},
       1,
       "wire3dd: missing/M.3DD: cannot be written: the folder missing does not exist\n",
       [] {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : NamesUnder(root)) {
      if (name != "m.txt") fs::remove_all(root / name);
    }
    if (!c.prepare()) {
      std::cout << "not made here: " << c.name << "\n";
      continue;
    }
    RunOptions options;
    options.Args = c.wrapper;
    for (const char* word : {WIREDEMO_TOOL, "build", "m.txt", "-o"}) options.Args.push_back(word);
    options.Args.push_back(c.target);
    options.Directory = root;
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.ShellStatus(), c.status) << result.Describe();
    EXPECT_EQ(result.Err, c.err);
    EXPECT_EQ(result.Out, "");
    c.check();
    std::vector<std::string> names = c.names;
    names.push_back("m.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(NamesUnder(root), names);
  }
}

TEST(Wire3ddOutputTest, StandardStreamsStandForADash) {
  TempDirectory dir;
  dir.WriteFile("m.txt", ModelText);
  RunOptions build;
  build.Args = {WIREDEMO_TOOL, "build", "m.txt", "-o", "M.3DD"};
  build.Directory = dir.Path();
  ASSERT_EQ(RunProgram(build).ShellStatus(), 0);
  const std::string model = dir.ReadFile("M.3DD");

  // Text in on standard input, the object file out on standard output.
  RunOptions piped;
  piped.Args = {WIREDEMO_TOOL, "build", "-", "-o", "-"};
  piped.Directory = dir.Path();
  piped.Stdin = Input::Bytes;
  piped.InputBytes = ModelText;
  const RunResult result = RunProgram(piped);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(result.Out, model);

  // Standard output opened on an input by the shell is refused as the input's own name is,
  // and the input is left as it was; the same file as standard input too.
  const struct {
    const char* command;
    const char* err;
  } overInputs[] = {
      {" build m.txt -o - 1<>m.txt",
       "wire3dd: standard output: is also an input (m.txt); write the output to another file\n"},
      {" build - -o - <m.txt 1<>m.txt",
       "wire3dd: standard output: is also an input (standard input); write the output to "
       "another file\n"},
  };
  for (const auto& c : overInputs) {
    SCOPED_TRACE(c.command);
    RunOptions over;
    over.Args = {"/bin/sh", "-c", std::string(WIREDEMO_TOOL) + c.command};
    over.Directory = dir.Path();
    const RunResult refused = RunProgram(over);
    EXPECT_EQ(refused.ShellStatus(), 1) << refused.Describe();
    EXPECT_EQ(refused.Err, c.err);
    EXPECT_EQ(dir.ReadFile("m.txt"), ModelText);
  }

  // info reads a pipe once and judges those bytes.
  RunOptions info;
  info.Args = {WIREDEMO_TOOL, "info", "-"};
  info.Directory = dir.Path();
  info.Stdin = Input::Bytes;
  info.InputBytes = model;
  const RunResult told = RunProgram(info);
  EXPECT_EQ(told.ShellStatus(), 0) << told.Describe();
  EXPECT_NE(told.Out.find("  size      60 bytes"), std::string::npos) << told.Out;
  EXPECT_NE(told.Out.find("  loads     yes\n"), std::string::npos) << told.Out;
  info.InputBytes = model.substr(0, 20);
  const RunResult short_ = RunProgram(info);
  EXPECT_EQ(short_.ShellStatus(), 1);
  EXPECT_NE(short_.Out.find("  loads     no (100, "), std::string::npos) << short_.Out;

  // A model on standard input is read once and can still be loaded again, to tell which of
  // the two models failed, and why.
  RunOptions record;
  record.Args = {WIREDEMO_TOOL, "record", "--obj1", "-", "--frames", "2", "-o", "R.gif"};
  record.Directory = dir.Path();
  record.Stdin = Input::Bytes;
  record.InputBytes = model;
  const RunResult other = RunProgram(record);
  EXPECT_EQ(other.ShellStatus(), 1) << other.Describe();
  EXPECT_EQ(other.Err, "wire3dd: OBJ2.3DD: cannot be read: No such file or directory\n");
  record.Args = {WIREDEMO_TOOL, "record", "--obj1", "-", "--obj2", "M.3DD", "-o", "R.gif"};
  record.InputBytes = model.substr(0, 20);
  const RunResult cut = RunProgram(record);
  EXPECT_EQ(cut.ShellStatus(), 1) << cut.Describe();
  EXPECT_EQ(cut.Err,
            "wire3dd: standard input: the demo refuses it (100, the file ends before a value is "
            "read in full): record 3: vertex 1 Z is cut short: the file is 20 bytes long\n");

  // An import's counts go to standard error when the model goes to standard output.
  dir.WriteFile("line.obj", "v 0 0 0\nv 10 0 0\nl 1 2\n");
  RunOptions import;
  import.Args = {WIREDEMO_TOOL, "import", "line.obj", "-o", "-"};
  import.Directory = dir.Path();
  const RunResult imported = RunProgram(import);
  EXPECT_EQ(imported.ShellStatus(), 0) << imported.Describe();
  EXPECT_EQ(imported.Out.size(), model.size());
  EXPECT_EQ(imported.Err, "standard output: 2 vertices, 1 edge\n");
  EXPECT_EQ(NamesUnder(dir.Path()), (std::vector<std::string>{"M.3DD", "line.obj", "m.txt"}));
}

// Binary output is not sent to a terminal: script runs the tool on a pty of its own.
TEST(Wire3ddOutputTest, ABinaryOutputIsNotSentToATerminal) {
  TempDirectory dir;
  dir.WriteFile("m.txt", ModelText);
  RunOptions options;
  options.Args = {"/usr/bin/script", "-qfec", std::string(WIREDEMO_TOOL) + " build m.txt -o -",
                  "/dev/null"};
  options.Directory = dir.Path();
  const RunResult result = RunProgram(options);
  EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
  EXPECT_NE(result.Out.find("wire3dd: standard output: is a terminal"), std::string::npos)
      << result.Out;
}

// A small file system of its own, mounted for the test and unmounted with it.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& path) : path_(path) {
    fs::create_directory(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=32k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

  // Fills what room is left with a file of its own.
  void Fill() const {
    const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {}
    if (fd >= 0) ::close(fd);
  }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// On a disk that is full, a recording (several pages of GIF, where an existing file's own
// page holds the small outputs) cannot be written in full: a file with one name and one with
// two both keep the old content, and nothing is left beside them.
TEST(Wire3ddOutputTest, AFullDiskLeavesTheOldContent) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  const SmallDisk disk(dir.Path() / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  dir.WriteFile("disk/one.gif", OldContent);
  dir.WriteFile("disk/a.gif", OldContent);
  fs::create_hard_link(dir.Path() / "disk/a.gif", dir.Path() / "disk/b.gif");
  disk.Fill();
  for (const char* target : {"disk/one.gif", "disk/a.gif"}) {
    SCOPED_TRACE(target);
    RunOptions options;
    options.Args = {WIREDEMO_TOOL, "record", "--frames", "2", "-o", target};
    options.Directory = dir.Path();
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_EQ(result.Err, std::string("wire3dd: ") + target +
                              ": could not be written in full: No space left on device\n");
    EXPECT_EQ(dir.ReadFile("disk/one.gif"), OldContent);
    EXPECT_EQ(dir.ReadFile("disk/a.gif"), OldContent);
    EXPECT_EQ(dir.ReadFile("disk/b.gif"), OldContent);
    EXPECT_EQ(NamesUnder(dir.Path() / "disk"),
              (std::vector<std::string>{"a.gif", "b.gif", "filler", "one.gif"}));
  }
}

// A recording ended by a signal leaves no temporary file and ends as the signal would have.
TEST(Wire3ddOutputTest, ARecordingEndedByASignalLeavesNoFile) {
  struct Case {
    int signal;
    const char* output;
  } cases[] = {
      {SIGINT, "M.gif"},
      {SIGTERM, "M.gif"},
      {SIGHUP, "M.gif"},
      {SIGTERM, "M.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.output);
    TempDirectory dir;
    dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
    dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
    RunOptions options;
    options.Args = {WIREDEMO_TOOL, "record", "--frames", "1000000", "-o", c.output};
    options.Directory = dir.Path();
    ChildProcess tool(options);
    // The recording is under way once its temporary file is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (NamesUnder(dir.Path()).size() < 3 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(NamesUnder(dir.Path()).size(), 3u) << "the recording never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tool.Signal(c.signal);
    const RunResult result = tool.Wait();
    EXPECT_EQ(result.ShellStatus(), 128 + c.signal) << result.Describe();
    EXPECT_EQ(NamesUnder(dir.Path()), (std::vector<std::string>{"OBJ1.3DD", "OBJ2.3DD"}));
  }
}

// A file size limit of 1 KiB (with SIGXFSZ ignored, so writes fail rather than kill) makes
// every picture fail part-way; the old targets stay and nothing half-written is left.
TEST(Wire3ddOutputTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  dir.WriteFile("M.gif", "old gif");
  dir.WriteFile("M.png", "old png");
  const auto before = NamesUnder(dir.Path());
  const std::vector<std::vector<std::string>> commands = {
      {"record", "--frames", "3", "-o", "M.gif"},
      {"record", "--frames", "3", "-o", "M.png"},
      {"render", "OBJ2.3DD", "-o", "M.png"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(::testing::PrintToString(command));
    RunOptions options;
    options.Args = {"/bin/bash", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"",
                    WIREDEMO_TOOL};
    options.Args.insert(options.Args.end(), command.begin(), command.end());
    options.Directory = dir.Path();
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_EQ(result.Err.rfind("wire3dd: " + command[command.size() - 1] + ": ", 0), 0u)
        << result.Err;
  }
  EXPECT_EQ(NamesUnder(dir.Path()), before);
  EXPECT_EQ(dir.ReadFile("M.gif"), "old gif");
  EXPECT_EQ(dir.ReadFile("M.png"), "old png");
}

// Whether this machine lets a mount namespace of our own be made (root, or a user namespace).
bool CanMountPrivately() {
  RunOptions options;
  options.Args = {"/usr/bin/unshare", "-m", "--propagation", "private", "true"};
  options.Stdin = Input::Bytes;
  return RunProgram(options).ShellStatus() == 0;
}

// The target is made a mount point, in a mount namespace of the tool's own, by binding
// another file over it: every write succeeds, but renaming the finished file over the target
// fails (EBUSY). That failure is the tool's to report; the old file stays and no temporary
// file is left in the folder.
TEST(Wire3ddOutputTest, ARenameIntoPlaceThatFailsIsReportedAndLeavesNothing) {
  if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace can be made here";
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  dir.WriteFile("model.txt", "vertices 2\n0 0 0\n10 0 0\nedges 1\n1 2\n");
  dir.WriteFile("line.obj", "v 0 0 0\nv 1 2 3\nl 1 2\n");
  dir.WriteFile("cover", "what the mount shows");
  struct Case {
    std::vector<std::string> command;
    const char* target;
  };
  const Case cases[] = {
      {{"build", "model.txt", "-o", "M.3DD"}, "M.3DD"},
      {{"import", "line.obj", "-o", "M.3DD"}, "M.3DD"},
      {{"render", "OBJ1.3DD", "-o", "M.png"}, "M.png"},
      {{"record", "--frames", "2", "-o", "M.gif"}, "M.gif"},
      {{"record", "--frames", "2", "-o", "M.png"}, "M.png"},
  };
  dir.WriteFile("M.3DD", "old model");
  dir.WriteFile("M.png", "old png");
  dir.WriteFile("M.gif", "old gif");
  const auto before = NamesUnder(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.command));
    RunOptions options;
    options.Args = {"/usr/bin/unshare",
                    "-m",
                    "--propagation",
                    "private",
                    "/bin/sh",
                    "-c",
                    "mount --bind cover \"$1\" || exit 77; shift; exec \"$@\"",
                    "sh",
                    c.target,
                    WIREDEMO_TOOL};
    options.Args.insert(options.Args.end(), c.command.begin(), c.command.end());
    options.Directory = dir.Path();
    options.Stdin = Input::Bytes;
    const RunResult result = RunProgram(options);
    ASSERT_NE(result.ShellStatus(), 77) << result.Describe();
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_EQ(result.Err.rfind(std::string("wire3dd: ") + c.target + ": ", 0), 0u) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(NamesUnder(dir.Path()), before);
  }
  EXPECT_EQ(dir.ReadFile("M.3DD"), "old model");
  EXPECT_EQ(dir.ReadFile("M.png"), "old png");
  EXPECT_EQ(dir.ReadFile("M.gif"), "old gif");
}

}  // namespace
