// What wire3dd's commands share: their arguments, whole-file reading and writing, and the
// texts of load results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framebuffer.h"
#include "RecordFile.h"

// The words of a command line after the command's name.
using Arguments = std::vector<std::string>;

// Larger files are refused unread: every object file that loads is at most 1572 bytes
// long (plus whatever follows its last record), text and OBJ models only some megabytes.
constexpr uint64_t MaxInputBytes = 64ull << 20;

// The whole file. False, with the reason, for a file that cannot be read, a folder, or one
// larger than `limit` bytes.
bool ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// Writes the bytes to a file beside `target` and renames it into place when complete.
bool WriteWholeFile(const std::string& target, const std::vector<uint8_t>& bytes,
                    std::string& error);

// "2, file not found", "140, the model does not fit a wireframe object", ...
std::string DescribeFileResult(FileResult code);

// An object's FileName holds at most 255 characters, so the commands that load through the
// demo's own objects refuse longer paths rather than load a file of the cut name.
bool FitsObjectFileName(const std::string& path, std::string& error);

// Why loading `path` gives `code`: the code, its meaning and, for a file that could be read,
// the record where the content fails.
std::string LoadFailure(const std::string& path, FileResult code);

// The screen as an indexed PNG, written beside `target` and renamed into place when complete.
bool WritePngFile(const std::string& target, const Framebuffer& frame, std::string& error);

// A count of frames: a whole number from 1 to 1000000.
bool ParseFrameCount(const std::string& text, int32_t& frames);
