// Reading what a name holds, a file, a device or a pipe, without ever waiting for ever on a
// pipe that nobody writes to.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One open input. A named pipe is read as its writer writes it and ends when the writer closes
// it; one that nobody opens for writing within WriterWait ends there, empty, instead of
// waiting for a writer that may never come. A pipe reached through an open descriptor
// (/dev/stdin) has its writer already or never will, so it ends as soon as it is empty and
// has none. Everything else is read as usual, each read waiting for its data.
class InputFile {
 public:
  static constexpr std::chrono::milliseconds WriterWait{2000};

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  // 0 or the system's error number. With `writeAccess` the name must be one that may be
  // written too (the demo opens its object files so), although only reading follows.
  int Open(const std::string& name, bool writeAccess);
  // Standard input, left open on Close.
  int OpenStandardInput();

  // Up to `size` bytes: how many were read, 0 at the end, -1 with `error` set.
  long Read(void* data, size_t size, int& error);

  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // For writing into a file opened with write access.
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  bool owned_ = true;
  // Until a writer shows itself, or the deadline passes, an empty read of a named pipe means
  // only that its writer has not opened it yet.
  bool writerDue_ = false;
  std::chrono::steady_clock::time_point writerDeadline_;

  void Prepare(int fd, bool named);
};

// A name that opens what standard input holds, for what can only take names (an object's
// FileName) and may open them more than once: the first call reads up to `limit` bytes of
// standard input into a file of no folder, and every call gives the name of that file. Where
// no such file can be made, the name of standard input itself, which can be read only once.
std::string StandardInputPath(uint64_t limit);

// The whole of what a name holds, or of standard input: 0, or the system's error number
// (EISDIR for a folder, EFBIG for more than `limit` bytes).
int ReadFileBytes(const std::string& name, uint64_t limit, std::vector<uint8_t>& bytes);
int ReadStandardInputBytes(uint64_t limit, std::vector<uint8_t>& bytes);
