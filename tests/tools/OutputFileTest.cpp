// Output files take their target's place only when complete.
#include "OutputFile.h"

#include <gtest/gtest.h>

#include "ToolTesting.h"

namespace {

// Takes an OutputFile through its order of calls, Open, Write, then Commit or destruction, in a
// real temporary folder, and reads the folder back to see what each stage left. The target's old
// bytes must survive until Commit, and the folder's list of names shows whether a second file
// exists or has been cleaned up. Refusals must come from Open, with the exact reason.
TEST(OutputFileTest, CommitReplacesTheTargetAndLeavesNothingElse) {
  TempFolder folder;
  const std::string target = folder / "out.3DD";
  WriteBytes(target, {9, 9, 9});
  OutputFile out(target);
  std::string error;
  ASSERT_TRUE(out.Open(error)) << error;
  ASSERT_TRUE(out.Write("abc", 3));
  // Until the commit the old file is what the target holds.
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{9, 9, 9}));
  ASSERT_TRUE(out.Commit(error)) << error;
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.3DD"});
}

TEST(OutputFileTest, AnOutputNeverCommittedLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder / "out.png";
  WriteBytes(target, {1, 2});
  {
    OutputFile out(target);
    std::string error;
    ASSERT_TRUE(out.Open(error)) << error;
    ASSERT_TRUE(out.Write("half", 4));
    // The second name is the unfinished output, kept beside the target. Leaving this block
    // destroys the uncommitted OutputFile, after which only out.png may remain.
    EXPECT_EQ(folder.Names().size(), 2u);
  }
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.png"});
}

TEST(OutputFileTest, TargetsThatCannotBeWrittenAreRefusedAtOpen) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "sub");
  struct Case {
    std::string target;
    std::string error;
  } cases[] = {
      {folder / "sub", "is a folder"},
      {folder / "missing/out.png",
       "cannot be written: the folder " + (folder / "missing") + " does not exist"},
      {folder / "sub/../missing/out.png",
       "cannot be written: the folder " + (folder / "sub/../missing") + " does not exist"},
      {"", "not a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    OutputFile out(c.target);
    std::string error;
    EXPECT_FALSE(out.Open(error));
    EXPECT_EQ(error, c.error);
  }
  // A refused Open must leave no file behind, so only the folder made above is found.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"sub"});
}

}  // namespace
