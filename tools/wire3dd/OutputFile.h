// An output of the tool: a name written through the system's one safe replacement, which keeps
// whatever the name stands for (a file with its mode, owner and other names, a link, a device,
// a pipe) and leaves the old content when the output fails; or standard output, for "-".
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FileReplacement.h"

class OutputFile {
 public:
  // "-" is standard output.
  explicit OutputFile(std::string target);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the output. False, with the reason in one line, for a folder, a folder on the way
  // that does not exist, a name that may not be written, a target that is one of the
  // command's `inputs` (the same file by any name or link; for "-", the file standard output
  // was opened on), and standard output on a terminal, where the binary output would only
  // garble the screen.
  bool Open(std::string& error, const std::vector<std::string>& inputs = {});

  // For writers made for stdio streams; nullptr before Open.
  std::FILE* Stream() { return replacement_.Stream(); }
  bool Write(const void* data, size_t size);

  // Where a writer gave up: the reason its write failed, when one did, in place of the
  // writer's own. The output is then not committed.
  void ExplainFailure(std::string& error) const;

  // Makes the output the target's. False, with the reason; the old content is then what the
  // target holds.
  bool Commit(std::string& error);

  const std::string& Target() const { return target_; }
  bool IsStandardOutput() const { return target_ == "-"; }

 private:
  std::string target_;
  FileReplacement replacement_;
};

// The file the name stands for as an input: standard input for "-".
std::optional<FileIdentity> InputIdentity(const std::string& name);

// Names as messages show them: "standard output" and "standard input" for "-".
std::string ShownOutput(const std::string& target);
std::string ShownInput(const std::string& name);
