// Every file of each fuzz target's seed corpus and of its kept findings, run through the
// target as the fuzzer runs it: a check that fails aborts the program, naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTargets.h"

// Test names show the target's name, not its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.Name; }

namespace {

namespace fs = std::filesystem;

// A folder that does not exist gives an empty list, not an error, so a target without kept
// findings needs no folder of its own. Subfolders are not searched.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // A folder holding nothing but .keep therefore counts as empty.
    if (entry.is_regular_file() && entry.path().filename() != ".keep") {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order; sorting makes each run take the files in the same
  // sequence.
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplayTest, CorpusAndKeptFindingsKeepEveryPromise) {
  const FuzzTarget& target = GetParam();
  const fs::path root = WIREDEMO_FUZZ_DIR;
  const std::vector<fs::path> corpus = FilesIn(root / "corpus" / target.Name);
  // Without this, a misspelt target name or a wrong root would run no files and still pass. The
  // findings below may be absent.
  ASSERT_FALSE(corpus.empty()) << "no seed corpus for " << target.Name;
  std::vector<fs::path> files = corpus;
  for (const fs::path& finding : FilesIn(root / "regressions" / target.Name)) {
    files.push_back(finding);
  }

  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // Set before the run, because an abort inside the target ends the process before GoogleTest
    // can print the scoped trace.
    SetFuzzInputName(file.string());
    // An empty file is run too, with size 0 and a pointer that may be null.
    EXPECT_EQ(target.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  SetFuzzInputName("");
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(FuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) {
                           // object_file -> ObjectFile
                           std::string name;
                           bool capital = true;
                           for (const char* c = target.param.Name; *c != '\0'; ++c) {
                             if (*c == '_') {
                               capital = true;
                               continue;
                             }
                             // Needs a lowercase ASCII letter at the start and after each
                             // underscore: 'o' (111) becomes 111 - 97 + 65 = 79, 'O'.
                             name += capital ? static_cast<char>(*c - 'a' + 'A') : *c;
                             capital = false;
                           }
                           return name;
                         });

}  // namespace
