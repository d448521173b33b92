// Reading a file that another file names (a model's buffers beside it), only from inside the
// folder of the file that names it, so that a hostile file cannot have others read for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FolderFileResult {
  Read,
  // The name leaves the folder: an absolute name, a `..` above it, or a link that points out
  // of it. Told without a look at what lies outside, so that whether it exists is never known.
  Outside,
  // A folder, a device, a pipe, a socket, or a file of the system's own (/proc, /sys).
  NotRegular,
  // Inside the folder but not there, or not readable: the system's error number in `error`.
  Failed,
  // The system cannot open a name within a folder, so nothing is read.
  Unsupported,
};

// The whole of `name`, a relative name resolved inside `folder` (its `..` and links
// included, none allowed to leave it), when it is a regular file of at most `limit` bytes
// (EFBIG beyond it). A pipe is never waited for and a device never opened for long: both are
// refused as not regular.
FolderFileResult ReadFileInFolder(const std::string& folder, const std::string& name,
                                  uint64_t limit, std::vector<uint8_t>& bytes, int& error);
