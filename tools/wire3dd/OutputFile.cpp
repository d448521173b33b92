// The tool's outputs over FileReplacement, and the one-line reasons they fail with.
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "CommandLine.h"
#include "IsTerminal.h"

namespace {

// Turns the errno value of a failed open into the words that Open hands back as its error. The
// target's name is left out, except for the folder under ENOENT, because the callers in this tool
// put the shown name and a colon in front.
std::string ReasonNotOpened(const std::string& target, int error) {
  switch (error) {
    case EISDIR: {
      // "name/" names a folder whether there is one or not.
      std::error_code ec;
      return std::filesystem::exists(target, ec) ? "is a folder"
                                                 : "names a folder, which does not exist";
    }
    case ENOENT: {
      std::error_code ec;
      // is_symlink looks at the link itself and not at what it points to, so it still answers true
      // for a dangling link. Without this case the message below would name the link's own folder
      // as missing, though that folder holds the link.
      if (std::filesystem::is_symlink(target, ec)) {
        return "cannot be written: it is a link into a folder that does not exist";
      }
      const std::string folder = std::filesystem::path(target).parent_path().string();
      return "cannot be written: the folder " + Shown(folder) + " does not exist";
    }
    case ENOTDIR:
      return "cannot be written: a part of its path is not a folder";
    default:
      return std::string("cannot be written: ") + std::strerror(error);
  }
}

std::string ReasonNotWritten(int error) {
  // These three mean that the disk, the quota or the file size limit ran out, so part of the
  // output may already have been taken. The wording says so, where other errors say just that the
  // write failed.
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
    return std::string("could not be written in full: ") + std::strerror(error);
  }
  return std::string("could not be written: ") + std::strerror(error);
}

// Written over, an input would be lost before it was read in full, or at all.
bool IsAnInput(const std::optional<FileIdentity>& output, const std::vector<std::string>& inputs,
               std::string& error) {
  // With no identity for the output there is no existing file that an input could be the same as.
  if (!output) return false;
  for (const std::string& input : inputs) {
    // The output has a value here, so an input without an identity compares unequal and is passed
    // over.
    if (InputIdentity(input) == output) {
      error = "is also an input (" + ShownInput(input) + "); write the output to another file";
      return true;
    }
  }
  return false;
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {}

bool OutputFile::Open(std::string& error, const std::vector<std::string>& inputs) {
  // Open may be called again on the same object, so whatever an earlier call left unfinished is
  // given up before the new target is looked at.
  replacement_.Abandon();
  if (target_.empty()) {
    error = "not a file name";
    return false;
  }
  if (IsStandardOutput()) {
    if (StandardOutputIsTerminal()) {
      error = "is a terminal; the output is binary, so send it to a file or a pipe";
      return false;
    }
    // A file opened for writing by the shell (1<>m.txt) is written over as any named one.
    if (IsAnInput(StandardOutputIdentity(), inputs, error)) return false;
    const int opened = replacement_.OpenStandardOutput();
    if (opened != 0) error = ReasonNotOpened(target_, opened);
    return opened == 0;
  }
  // The comparison comes before the replacement is opened, so a clash with an input is refused
  // while nothing has been started for the target.
  if (IsAnInput(RegularFileIdentity(target_), inputs, error)) return false;
  const int opened = replacement_.Open(target_);
  // The refusal is asked for only after a failed open. Success is mapped to None, whose branch
  // then leaves error alone, and a failure without a link refusal takes its reason from the errno
  // value.
  switch (opened == 0 ? FileReplacement::LinkRefusal::None : replacement_.Refusal()) {
    case FileReplacement::LinkRefusal::StrangersLink:
      error =
          "cannot be written: it is a link of another user in a folder that anyone may write "
          "to, which is not followed";
      break;
    case FileReplacement::LinkRefusal::StrangersHardLink:
      error =
          "cannot be written: it is another name of a file of another user, which is not "
          "written through it";
      break;
    case FileReplacement::LinkRefusal::None:
      if (opened != 0) error = ReasonNotOpened(target_, opened);
      break;
  }
  return opened == 0;
}

bool OutputFile::Write(const void* data, size_t size) {
  return replacement_.Write(data, size) == 0;
}

void OutputFile::ExplainFailure(std::string& error) const {
  // With no failed write recorded, error keeps the reason the writer itself gave, such as one
  // about the content and not the file.
  if (replacement_.WriteError() != 0) error = ReasonNotWritten(replacement_.WriteError());
}

bool OutputFile::Commit(std::string& error) {
  const int committed = replacement_.Commit();
  if (committed != 0) error = ReasonNotWritten(committed);
  return committed == 0;
}

std::optional<FileIdentity> InputIdentity(const std::string& name) {
  // RegularFileIdentity would take "-" for a file of that name, so standard input is told apart
  // first.
  return name == "-" ? StandardInputIdentity() : RegularFileIdentity(name);
}

std::string ShownOutput(const std::string& target) {
  return target == "-" ? "standard output" : Shown(target);
}

std::string ShownInput(const std::string& name) {
  return name == "-" ? "standard input" : Shown(name);
}
