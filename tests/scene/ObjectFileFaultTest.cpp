// Object files under faults injected from outside: limits the system enforces, reads that come
// in pieces and are interrupted by signals. Each case runs in a child process of its own, so
// its limits and signal handlers leave the test run alone.
//
// Covered elsewhere: a short file (100) and a folder (5) in WireObjectTest, a file size limit
// part-way through a record in SceneObjectTest, a full device (/dev/full) and too many open
// files at the record file's level in RecordFileTest.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "InChild.h"
#include "SameTables.h"
#include "SceneTesting.h"

namespace {

using ObjectFileFaultTest = SceneTest;

std::vector<uint8_t> CubeFileBytes() {
  WireObject cube("", 15);
  MakeCube(cube);
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](Float48 value) {
    const auto record = value.ToBytes();
    bytes.insert(bytes.end(), record.begin(), record.end());
  };
  put(cube.VertexCount);
  for (int i = 0; i < cube.VertexCount; ++i) {
    put(cube.Vertices[i].X);
    put(cube.Vertices[i].Y);
    put(cube.Vertices[i].Z);
  }
  put(cube.EdgeCount);
  for (int i = 0; i < cube.EdgeCount; ++i) {
    put(cube.Edges[i].From);
    put(cube.Edges[i].To);
  }
  return bytes;
}

volatile sig_atomic_t signalsSeen = 0;
void CountSignal(int) { signalsSeen = signalsSeen + 1; }

// The exit code of a child that loads the named file: its result, or 200 when the result was
// 0 but the tables are not the cube's, 201 when no signal reached it while interruptions
// were asked for.
int LoadCubeInChild(const std::string& path, bool interrupted) {
  if (interrupted) {
    // Without SA_RESTART, as a library or a shell may install a handler: a read that is
    // waiting returns EINTR instead of being restarted.
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, nullptr);
  }
  WireObject object(path, 15);
  const FileResult result = object.Load();
  if (result != FileOk) return result;
  WireObject cube("", 15);
  MakeCube(cube);
  if (!SameTables(object, cube)) return 200;
  if (interrupted && signalsSeen == 0) return 201;
  return 0;
}

TEST_F(ObjectFileFaultTest, LoadUnderInjectedFaults) {
  const std::vector<uint8_t> cube = CubeFileBytes();
  ASSERT_EQ(cube.size(), 300u);
  WriteBytes("cube.3dd", cube);

  struct Case {
    const char* name;
    // Prepares the child before it loads; false when that cannot be done here.
    std::function<bool()> inChild;
    bool throughPipe;  // the file is a FIFO fed a few bytes at a time, with signals between
    int expected;
  };
  const Case cases[] = {
      {"no descriptor left (RLIMIT_NOFILE 0): too many open files",
       [] {
         const rlimit none{0, 0};
         return ::setrlimit(RLIMIT_NOFILE, &none) == 0;
       },
       false, TooManyOpenFiles},
      {"every descriptor in use: too many open files",
       [] {
         const rlimit few{16, 16};
         if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return false;
         // Copies of a pipe's end, not a device node of the machine, one descriptor at a time.
         int ends[2];
         if (::pipe(ends) != 0) return false;
         while (::dup(ends[0]) >= 0) {}
         return errno == EMFILE;
       },
       false, TooManyOpenFiles},
      {"reads arriving in pieces, interrupted by signals", [] { return true; }, true, FileOk},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.throughPipe) {
      const std::string path = Path("cube.3dd");
      EXPECT_EQ(InChild([&] { return c.inChild() ? LoadCubeInChild(path, false) : 254; }),
                c.expected);
      continue;
    }

    const std::string fifo = Path("cube.fifo");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(c.inChild() ? LoadCubeInChild(fifo, true) : 254);

    // The child opens the FIFO for reading and writing, so opening it for writing succeeds
    // once the child has it open.
    int writer = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(writer, 0) << "the child never opened the FIFO";
    // Pieces of 1 to 5 bytes, so records arrive split; the child waits in read between them,
    // where each signal finds it.
    // A child that gave up early closes the FIFO: the write then fails instead of raising
    // SIGPIPE here, and the child's code tells why.
    const auto previousPipeAction = ::signal(SIGPIPE, SIG_IGN);
    size_t sent = 0;
    for (size_t piece = 1; sent < cube.size(); piece = piece % 5 + 1) {
      const size_t size = std::min(piece, cube.size() - sent);
      if (::write(writer, cube.data() + sent, size) != static_cast<ssize_t>(size)) break;
      sent += size;
      for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        ::kill(child, SIGUSR1);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(writer);
    ::signal(SIGPIPE, previousPipeAction);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.expected);
  }
}

// Under a file size limit the save stops wherever the limit cuts it: before the first record,
// at a record's end or inside one. Each time the old file stays byte for byte as it was and
// nothing is left beside it.
TEST_F(ObjectFileFaultTest, SaveUnderAFileSizeLimitLeavesTheOldFile) {
  const std::vector<uint8_t> old{0x81, 0, 0, 0, 0, 0, 0x7F, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0};
  for (const rlim_t limit : {rlim_t{0}, rlim_t{6}, rlim_t{96}, rlim_t{299}}) {
    SCOPED_TRACE(limit);
    WriteBytes("target.3dd", old);
    const std::string path = Path("target.3dd");
    EXPECT_EQ(SaveCubeUnderSizeLimit(path, limit), WriteIncomplete);
    EXPECT_EQ(ReadBytes("target.3dd"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"target.3dd"});
  }
}

}  // namespace
