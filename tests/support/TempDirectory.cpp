// Temporary directories for tests: made with mkdtemp, so that two test programs running at
// once never share one.
#include "TempDirectory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

// Creates a uniquely named directory, reads and writes test files inside it and removes it when
// the object goes. An empty path_ means that creation failed, and the destructor then has nothing
// to remove.
TempDirectory::TempDirectory() {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
  // holds the final name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "wiredemo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  if (path_.empty()) return;
  // The error code keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDirectory::WriteFile(const std::string& name,
                                               std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file;
}

std::string TempDirectory::ReadFile(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A file that did not open gives an iterator equal to the end one, hence the empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDirectory::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so tests can compare the list only once it is sorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // The relative path is worked out from the text alone: "a/b/c" under "a" becomes "b/c".
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
