// What the subcommands share: whole-file reading and writing and the texts of load results.
#include "Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CommandLine.h"
#include "ImageFiles.h"
#include "ObjectFileReport.h"
#include "OutputFile.h"
#include "SceneObject.h"
#include "WireObject.h"

bool ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  bytes.clear();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a folder";
    return false;
  }
  errno = 0;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  // Read in pieces, so that a file that is not a regular file (a pipe) is read as well.
  uint8_t piece[65536];
  bool tooLarge = false;
  while (true) {
    const size_t got = std::fread(piece, 1, sizeof piece, in);
    if (bytes.size() + got > limit) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), piece, piece + got);
    if (got < sizeof piece) break;
  }
  const bool failed = std::ferror(in) != 0;
  const int readError = errno;
  std::fclose(in);
  if (tooLarge) {
    error = "is larger than " + std::to_string(limit >> 20) + " MiB";
    return false;
  }
  if (failed) {
    error = std::string("cannot be read: ") + std::strerror(readError);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& target, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  OutputFile out(target);
  if (!out.Open(error)) return false;
  if (!out.Write(bytes.data(), bytes.size())) {
    error = std::string("could not be written in full: ") + std::strerror(errno);
    return false;
  }
  return out.Commit(error);
}

std::string DescribeFileResult(FileResult code) {
  const std::string number = std::to_string(code) + ", ";
  switch (code) {
    case FileOk:
      return number + "success";
    case FileNotFound:
      return number + "file not found";
    case PathNotFound:
      return number + "path not found";
    case TooManyOpenFiles:
      return number + "too many open files";
    case AccessDenied:
      return number + "access denied (the demo opens its object files for writing too)";
    case ReadPastEnd:
      return number + "the file ends before a value is read in full";
    case WriteIncomplete:
      return number + "a value was not written in full";
    case BadObjectFile:
      return number + "the model does not fit a wireframe object";
    default:
      return number + std::strerror(code);
  }
}

bool FitsObjectFileName(const std::string& path, std::string& error) {
  if (path.size() <= ShortString::Capacity) return true;
  error = "the path is longer than the 255 characters an object's file name holds";
  return false;
}

std::string LoadFailure(const std::string& path, FileResult code) {
  std::string text = "cannot be loaded (" + DescribeFileResult(code) + ")";
  if (code != ReadPastEnd && code != BadObjectFile) return text;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, MaxInputBytes, bytes, error)) return text;
  const std::string refusal = ExamineObjectFile(bytes).FirstRefusal();
  return refusal.empty() ? text : text + ": " + refusal;
}

bool WritePngFile(const std::string& target, const Framebuffer& frame, std::string& error) {
  OutputFile out(target);
  if (!out.Open(error)) return false;
  if (!WritePng(out.Stream(), frame, error)) return false;
  return out.Commit(error);
}

bool ParseFrameCount(const std::string& text, int32_t& frames) {
  constexpr int32_t MaxFrames = 1'000'000;
  Float48 value;
  if (Float48::Parse(text, value) != Float48::ParseStatus::Ok || Float48(value.Trunc()) != value ||
      value.Trunc() < 1 || value.Trunc() > MaxFrames) {
    return false;
  }
  frames = value.Trunc();
  return true;
}
