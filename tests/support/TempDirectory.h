// A fresh directory under the system's temporary directory for a test's files, removed with
// all it holds: the one helper every test folder uses for real files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of the named file in the directory, as a string.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // Writes the bytes to the named file in the directory and returns its path.
  std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) const;
  // The bytes of the named file in the directory; empty when it is missing.
  std::string ReadFile(const std::string& name) const;
  // The names in the directory (not in its subdirectories), sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

// Every name under the folder, in its subfolders too, as a path from it, sorted, without
// following links.
std::vector<std::string> NamesUnder(const std::filesystem::path& folder);
