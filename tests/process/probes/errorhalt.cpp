// Test entry: starts graphics, then ends through ErrorHalt(isFileError, code) from its two
// arguments, as the scene does when an object file cannot be loaded.
#include <cstdlib>

#include "Start.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool isFileError = std::atoi(argv[1]) != 0;
  const auto code = static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 10));
  ReadEnvironment();
  StartGraphics();
  ErrorHalt(isFileError, code);
}
