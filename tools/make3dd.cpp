// make3dd SOURCE.txt OUT.3DD: makes an object file from its text form.
#include <fstream>
#include <iostream>
#include <sstream>

#include "ModelText.h"

// Exit code 2 means wrong usage, 1 a source that cannot be read or parsed or an output that cannot
// be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make3dd SOURCE.txt OUT.3DD\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  ModelText model;
  ModelTextError error;
  if (!ParseModelText(text.str(), model, error)) {
    std::cerr << argv[1] << ":" << error.Line << ": " << error.Message << "\n";
    return 1;
  }
  const std::vector<uint8_t> bytes = ModelFileBytes(model);
  // Opening truncates the output, so it waits until the source has parsed: a bad source leaves an
  // existing file as it was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test after it also catches a write that fails
  // only then.
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
