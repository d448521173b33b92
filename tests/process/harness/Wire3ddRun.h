// What the tool's process tests share: the shipped files, wire3dd run in a test's folder as a
// user runs it, and reading back what it left there. For the programs that
// wiredemo_add_process_test makes, which know where the tool and the data are.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Harness.h"

// The path of a file in the shipped data folder.
inline std::string Data(const std::string& name) { return std::string(WIREDEMO_DATA) + "/" + name; }

// wire3dd with these arguments in the folder, its standard input an empty pipe: the tool reads
// no input. A tool still running after the time given is killed.
inline RunResult Tool(const std::vector<std::string>& args, const TempDirectory& dir,
                      std::chrono::milliseconds timeout = RunOptions{}.Timeout) {
  RunOptions options;
  options.Args = {WIREDEMO_TOOL};
  options.Args.insert(options.Args.end(), args.begin(), args.end());
  options.Directory = dir.Path();
  options.Timeout = timeout;
  return RunProgram(options);
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
