// Temporary files beside their targets, renamed into place when complete.
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Open(std::string& error) {
  Discard();
  std::error_code ec;
  const fs::path target(target_);
  if (target_.empty() || !target.has_filename()) {
    error = "not a file name";
    return false;
  }
  if (fs::is_directory(target, ec)) {
    error = "is a folder";
    return false;
  }
  // A hidden name in the same folder, so the rename never crosses file systems; "x" creates
  // it only if no such file exists, so no other file is ever overwritten on the way.
  std::random_device random;
  int lastError = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden(1, '.');
    hidden += target.filename().string();
    hidden += '.';
    hidden += std::to_string(random());
    hidden += ".part";
    const fs::path name = target.parent_path() / hidden;
    errno = 0;
    stream_ = std::fopen(name.c_str(), "wbx");
    if (stream_ != nullptr) {
      temporary_ = name.string();
      return true;
    }
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  error = std::string("cannot be written: ") + std::strerror(lastError);
  return false;
}

bool OutputFile::Write(const void* data, size_t size) {
  return stream_ != nullptr && std::fwrite(data, 1, size, stream_) == size;
}

bool OutputFile::Commit(std::string& error) {
  if (stream_ == nullptr) {
    error = "cannot be written";
    return false;
  }
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  int writeError = errno;
  const bool closed = std::fclose(stream_) == 0;
  if (writeError == 0) writeError = errno;
  stream_ = nullptr;
  if (!flushed || !closed) {
    error = std::string("could not be written in full: ") +
            (writeError != 0 ? std::strerror(writeError) : "write error");
    Discard();
    return false;
  }
  std::error_code ec;
  fs::rename(temporary_, target_, ec);
  if (ec) {
    error = "could not take its place: " + ec.message();
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}
