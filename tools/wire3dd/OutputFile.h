// Output that takes its target's place only when it is complete: it is written beside the
// target under a temporary name and renamed over it, so a failure at any point leaves the
// target as it was and no half-written file behind.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string target);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();

  // Creates the temporary file in the target's folder. False, with the reason, when the
  // target is a folder or the folder cannot be written.
  bool Open(std::string& error);

  // The temporary file, open for binary writing; nullptr before Open.
  std::FILE* Stream() const { return stream_; }

  bool Write(const void* data, size_t size);

  // Flushes and closes the temporary file and renames it over the target. False, with the
  // reason, when any write failed or the rename did; the temporary file is removed then.
  bool Commit(std::string& error);

  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;

  void Discard();
};
