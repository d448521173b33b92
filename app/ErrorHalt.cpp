// The failure report: an empty line, the kind of error and its code, then exit code 1.
#include "Start.h"

#include <string>

#include "Crt.h"
#include "ExitProc.h"
#include "Graph.h"

void ErrorHalt(bool isFileError, uint16_t code) {
  // The text screen is blank afterwards, so the report starts on its top line.
  RestoreCrtMode();
  std::string report = "\n";
  report += isFileError ? "I/O error #" : "General error #";
  if (code != 0) {
    report += std::to_string(code);
    // Only the missing file's report ends its line; the others stop right after the number.
    if (code == 2) report += ">  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n";
  } else {
    report += "\n";
  }
  WriteText(report);
  CloseGraph();
  Halt(1);
}
