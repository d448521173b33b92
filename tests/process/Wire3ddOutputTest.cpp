// wire3dd's outputs as a user gets them: `import --size` fits the largest extent whichever
// axis it lies along, and an output whose rename into place fails is reported with exit 1
// and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Wire3ddRun.h"

namespace {

// A 6-byte record by its layout: byte 0 the exponent biased by 129 (0 for zero), bytes 1 to 5
// the 39-bit fraction from its low byte up, the sign in the top bit of byte 5.
long double Record(const std::string& bytes, size_t index) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes.at(index * 6 + i)); };
  if (byte(0) == 0) return 0;
  uint64_t fraction = byte(5) & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = fraction << 8 | byte(i);
  const long double magnitude = std::ldexp(1 + std::ldexp(static_cast<long double>(fraction), -39),
                                           static_cast<int>(byte(0)) - 129);
  return byte(5) & 0x80 ? -magnitude : magnitude;
}

// The smallest and largest coordinate along X, Y and Z of the vertices in an object file.
std::array<std::array<long double, 2>, 3> Box(const std::string& bytes) {
  const auto n = static_cast<size_t>(Record(bytes, 0));
  std::array<std::array<long double, 2>, 3> box{};
  for (size_t v = 0; v < n; ++v) {
    for (size_t axis = 0; axis < 3; ++axis) {
      const long double c = Record(bytes, 1 + 3 * v + axis);
      box[axis][0] = v == 0 ? c : std::min(box[axis][0], c);
      box[axis][1] = v == 0 ? c : std::max(box[axis][1], c);
    }
  }
  return box;
}

// Four corners of a box off the origin, joined in a loop. The largest extent becomes 100
// units, and the others shrink or grow by the same factor: 40 is scaled by 2.5, 50 by 2 and
// 80 by 1.25, all exactly.
TEST(Wire3ddOutputTest, SizeFitsTheLargestExtentAlongAnyAxis) {
  struct Case {
    const char* name;
    int x, y, z;                      // the box's extents
    std::array<long double, 3> half;  // half its extents once fitted
  };
  const Case cases[] = {
      {"largest along X", 40, 10, 20, {50, 12.5, 25}},
      {"largest along Y", 10, 50, 20, {10, 50, 20}},
      {"largest along Z", 10, 20, 80, {6.25, 12.5, 50}},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = [](int x, int y, int z) {
      return "v " + std::to_string(x - 7) + " " + std::to_string(y + 3) + " " +
             std::to_string(z + 11) + "\n";
    };
    dir.WriteFile("box.obj",
                  v(0, 0, 0) + v(c.x, 0, 0) + v(0, c.y, 0) + v(0, 0, c.z) + "l 1 2 3 4 1\n");
    const RunResult result = Tool({"import", "box.obj", "-o", "BOX.3DD", "--size", "100"}, dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    const auto box = Box(dir.ReadFile("BOX.3DD"));
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE("axis " + std::to_string(axis));
      EXPECT_EQ(box[axis][0], -c.half[axis]);
      EXPECT_EQ(box[axis][1], c.half[axis]);
    }
  }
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
