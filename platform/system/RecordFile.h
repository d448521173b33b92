// Files of 6-byte records, as the object files use them, with the result codes the program has
// always reported (2 not found, 3 path not found, 4 too many open files, 5 access denied, 100
// and 101 for a record not read or not written in full, other codes as the system gives them).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "FileReplacement.h"
#include "InputFile.h"

// 0 is success.
using FileResult = uint16_t;

constexpr FileResult FileOk = 0;
constexpr FileResult FileNotFound = 2;
constexpr FileResult PathNotFound = 3;
constexpr FileResult TooManyOpenFiles = 4;
constexpr FileResult AccessDenied = 5;
constexpr FileResult ReadPastEnd = 100;
constexpr FileResult WriteIncomplete = 101;

// One open file of records. Every transfer that fails leaves its code as the pending result;
// a later failure replaces it and a success does not clear it, so the code collected is that
// of the last failed transfer. The descriptor is closed on every way out, and a replacement
// that was never committed is undone.
class RecordFile {
 public:
  using Record = std::array<uint8_t, 6>;

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Opens an existing file for reading and writing, positioned at its first record. Write
  // access is asked for although the caller may only read, so a file that may not be written
  // is refused (5), and so is a directory. A pipe never makes it wait for ever (see
  // InputFile): one that nobody writes to gives 100 at the first read. What a save killed
  // outright left beside the file is finished first (RecoverInterruptedSaves).
  FileResult OpenExisting(const std::string& name);

  // Starts new content for the name `name`, which takes its place only when Commit succeeds,
  // so a save that fails part-way leaves the old content as it was. Whatever the name stands
  // for stays what it is (see FileReplacement): a file keeps its mode, owner, group and other
  // names, a link stays a link, a device gets the records written into it. A file that exists
  // but may not be written is refused (5) as if it were being overwritten.
  FileResult CreateReplacement(const std::string& name);

  // False when the record was not read in full; the pending result tells why (100 at the end
  // of the file). The record's contents are then undefined.
  bool Read(Record& record);
  // False when the record was not written in full (101, also for a full disk or a file size
  // limit) or the system refused the transfer (its own code).
  bool Write(const Record& record);

  // Sets the pending result, as a failed transfer would: for callers that refuse what they
  // read.
  void Fail(FileResult code);

  // The pending result; collecting it clears it.
  FileResult TakeResult();

  // Closes the file. A replacement that has not been committed is undone and the old content
  // left alone. Failures are not reported: what was read is already read.
  void Close();

  // Makes the new content the file's, flushed to the disk. 101 when the flush or the close
  // finds no room or fails, the system's code when the new file cannot take the old one's
  // place; on any failure the old content is what the name holds.
  FileResult Commit();

  bool IsOpen() const { return input_.IsOpen() || replacement_.IsOpen(); }

 private:
  InputFile input_;
  FileResult pending_ = FileOk;
  FileReplacement replacement_;
};

// The result code for a failure the system reported as errno `error` while opening or
// creating `name`.
FileResult FileResultOfError(int error, const std::string& name);
