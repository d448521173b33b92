// Small helpers of the tool's unit tests: a temporary folder and whole-file access.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Commands.h"
#include "Float48.h"
#include "Float48Testing.h"
#include "TempDirectory.h"

// The tests' shared temporary directory, by the name these tests know it by.
using TempFolder = TempDirectory;

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of an object file, one value each.
inline std::vector<uint8_t> Records(const std::vector<Float48>& values) {
  std::vector<uint8_t> bytes;
  for (const Float48& value : values) {
    const Float48::Bytes record = value.ToBytes();
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// A command line given to a command's parser: a refusal must give exactly the expected reason
// (nullptr for none). True when the line parsed as expected, for the caller to check the
// options it gave.
template <typename Options>
bool ParsesAsExpected(bool (*parse)(const Arguments&, Options&, std::string&),
                      const Arguments& args, const char* expectedError, Options& options) {
  std::string error;
  const bool parsed = parse(args, options, error);
  EXPECT_EQ(parsed, expectedError == nullptr);
  EXPECT_EQ(error, expectedError ? expectedError : "");
  return parsed && expectedError == nullptr;
}
