// What wire3dd's commands share: their arguments, the set-up a command needs, whole-file
// reading and writing, and the texts of load results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framebuffer.h"
#include "InputKind.h"
#include "RecordFile.h"

// The words of a command line after the command's name.
using Arguments = std::vector<std::string>;

// What the dispatcher sets up before a command runs and takes down after it.
enum class CommandNeeds {
  Nothing,
  // The demo's graphics library on its headless display, closed again when the command ends.
  HeadlessGraphics,
};

// Sets up what a command needs, for as long as it lives.
class CommandSetUp {
 public:
  explicit CommandSetUp(CommandNeeds needs);
  ~CommandSetUp();
  CommandSetUp(const CommandSetUp&) = delete;
  CommandSetUp& operator=(const CommandSetUp&) = delete;

 private:
  CommandNeeds needs_;
};

// Larger files are refused unread: every object file that loads is at most 1572 bytes
// long (plus whatever follows its last record), text and OBJ models only some megabytes.
constexpr uint64_t MaxInputBytes = 64ull << 20;

// The whole file, or all of standard input for "-". False, with the reason, for a file that
// cannot be read, a folder, or one larger than `limit` bytes.
bool ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// Writes the bytes as the new content of `target` (standard output for "-"), complete or not
// at all (see OutputFile). A target that is one of the command's `inputs` is refused before
// anything is written.
bool WriteWholeFile(const std::string& target, const std::vector<uint8_t>& bytes,
                    const std::vector<std::string>& inputs, std::string& error);

// "2, file not found", "140, the model does not fit a wireframe object", ...
std::string DescribeFileResult(FileResult code);

// An object's FileName holds at most 255 characters, so the commands that load through the
// demo's own objects refuse longer paths rather than load a file of the cut name.
bool FitsObjectFileName(const std::string& path, std::string& error);

// The name the demo's objects load `name` by: for "-", a copy of what standard input holds,
// which can be loaded again to find which of two models failed, and why.
std::string ObjectFileName(const std::string& name);

// The one sentence for content the demo refuses, whichever command finds it: "the demo
// refuses it (100, the file ends before a value is read in full): record 3: ...".
std::string DemoRefusal(FileResult code, const std::string& firstRefusal);

// Why loading `path` gives `code`, in the words every command uses: the system's message for
// a name that cannot be read ("cannot be read: No such file or directory"), and for content
// the demo refuses, DemoRefusal with the record where it fails.
std::string LoadFailure(const std::string& path, FileResult code);

// The screen as an indexed PNG, the new content of `target` (see OutputFile) when complete; a
// target that is one of the command's `inputs` is refused.
bool WritePngFile(const std::string& target, const Framebuffer& frame,
                  const std::vector<std::string>& inputs, std::string& error);

// Empty when the bytes can be the input a command wants; otherwise why not, told by their
// content ("looks like a Wavefront OBJ model: use 'wire3dd import'"). Text given where an
// object file is wanted is refused, as are a text command's binary data and UTF-16 or CR-only
// text for any command.
std::string InputProblem(const std::vector<uint8_t>& bytes, WantedInput wanted);

// The same for a command that loads an object file by its name: the file's content judged
// when it is a regular file, which can be read again; empty for anything else.
std::string ObjectFileInputProblem(const std::string& name);

// For an output whose extension names a kind of file other than the one written (x.png for an
// object file): why it is refused; empty for any other name. `what` is what is written.
std::string OutputNameProblem(const std::string& name, std::string_view what);

// A count of frames: a whole number from 1 to 1000000.
bool ParseFrameCount(const std::string& text, int32_t& frames);
