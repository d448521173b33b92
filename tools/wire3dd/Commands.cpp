// What the subcommands share: their set-up, whole-file reading and writing and the texts of
// load results.
#include "Commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "CommandLine.h"
#include "FileReplacement.h"
#include "Graph.h"
#include "ImageFiles.h"
#include "InputFile.h"
#include "ObjectFile.h"
#include "ObjectFileReport.h"
#include "OutputFile.h"
#include "SceneObject.h"
#include "Start.h"
#include "TextLines.h"
#include "WireObject.h"

bool ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
  // Pipes are read as well as files: their writer's end, or a short wait for a writer that
  // does not come, ends them.
  const int failed =
      path == "-" ? ReadStandardInputBytes(limit, bytes) : ReadFileBytes(path, limit, bytes);
  switch (failed) {
    case 0:
      return true;
    case EISDIR:
      error = "is a folder";
      return false;
    case EFBIG:
      error = "is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    default:
      error = std::string("cannot be read: ") + std::strerror(failed);
      return false;
  }
}

bool WriteWholeFile(const std::string& target, const std::vector<uint8_t>& bytes,
                    const std::vector<std::string>& inputs, std::string& error) {
  OutputFile out(target);
  if (!out.Open(error, inputs)) return false;
  // A write that fails is the commit's to report.
  out.Write(bytes.data(), bytes.size());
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

std::string DemoRefusal(FileResult code, const std::string& firstRefusal) {
  return "the demo refuses it (" + DescribeFileResult(code) + ")" +
         (firstRefusal.empty() ? "" : ": " + firstRefusal);
}

std::string LoadFailure(const std::string& path, FileResult code) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (code != ReadPastEnd && code != BadObjectFile) {
    // The system's own words, from reading the name as every other command reads it; only a
    // name that is no file at all, a folder or a regular file is read, as a pipe read is gone.
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    if ((!there || std::filesystem::is_directory(path, ec) || RegularFileIdentity(path)) &&
        !ReadWholeFile(path, MaxInputBytes, bytes, error)) {
      return error;
    }
    return "cannot be loaded (" + DescribeFileResult(code) + ")";
  }
  // A pipe is not there to be read a second time.
  if (!RegularFileIdentity(path) || !ReadWholeFile(path, MaxInputBytes, bytes, error)) {
    return DemoRefusal(code, "");
  }
  return DemoRefusal(code, ExamineObjectFile(bytes).FirstRefusal());
}

bool WritePngFile(const std::string& target, const Framebuffer& frame,
                  const std::vector<std::string>& inputs, std::string& error) {
  OutputFile out(target);
  if (!out.Open(error, inputs)) return false;
  std::FILE* stream = out.Stream();
  if (stream == nullptr) {
    error = "cannot be written: no stream for it";
    return false;
  }
  if (!WritePng(stream, frame, error)) {
    out.ExplainFailure(error);
    return false;
  }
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

std::string ObjectFileName(const std::string& name) {
  // Loading never reads past the records of the largest model that fits.
  return name == "-" ? StandardInputPath(FileBytes(MaxVertices, MaxEdges)) : name;
}

std::string InputProblem(const std::vector<uint8_t>& bytes, WantedInput wanted) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const InputKind kind = KindOfInput(view);
  // An object file the demo loads as it is, with no problem at all and a vertex in it: random
  // bytes make a loadable but empty model now and then, but not that.
  const auto isObjectFile = [&bytes] {
    const ObjectFileReport report = ExamineObjectFile(bytes);
    return report.LoadResult() == FileOk && report.Problems.empty() && report.VertexCount > 0;
  };
  if (kind == InputKind::Binary && wanted != WantedInput::ObjectFile && isObjectFile()) {
    return "is an object file already: 'wire3dd dump' gives its text, 'wire3dd info' tells "
           "about it";
  }
  return WrongInput(kind, wanted);
}

std::string ObjectFileInputProblem(const std::string& name) {
  if (name == "-" || !RegularFileIdentity(name)) return {};
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(name, MaxInputBytes, bytes, error)) return {};
  return InputProblem(bytes, WantedInput::ObjectFile);
}

std::string OutputNameProblem(const std::string& name, std::string_view what) {
  static constexpr std::string_view Others[] = {".png", ".gif", ".svg", ".jpg", ".jpeg",
                                                ".txt", ".obj", ".stl", ".ply", ".html"};
  for (const std::string_view extension : Others) {
    if (HasExtension(name, std::string(extension))) {
      return "the output's name ends in " + std::string(extension) + ", but " + std::string(what) +
             " is written";
    }
  }
  return {};
}

CommandSetUp::CommandSetUp(CommandNeeds needs) : needs_(needs) {
  if (needs_ == CommandNeeds::HeadlessGraphics) StartHeadlessGraphics();
}

CommandSetUp::~CommandSetUp() {
  if (needs_ == CommandNeeds::HeadlessGraphics) CloseGraph();
}
