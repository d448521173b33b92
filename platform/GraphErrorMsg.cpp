// The texts of the graphics library's result codes.
#include <string>

#include "Graph.h"

namespace {

// The name of the font built into the library, for the font-file texts.
constexpr const char* DefaultFontFileName = "DEFAULT.FNT";

}  // namespace

// Depends on nothing but its argument and never touches the stored result. Since reading
// GraphResult resets it to grOk, a caller that both tests and prints a code must keep it in a
// variable first.
std::string GraphErrorMsg(int16_t errorCode) {
  // A std::string, so that + can join it to the literals below.
  const std::string driverFile = BuiltInVgaDriver.FileName;
  switch (errorCode) {
    case 0:
      return "No error";
    case -1:
      return "Graphics not installed";
    case -2:
      return "Graphics hardware not detected";
    case -3:
      return "Device driver file not found (" + driverFile + ")";
    case -4:
      return "Invalid device driver file (" + driverFile + ")";
    case -5:
      return "Not enough memory to load driver";
    case -6:
      return "Out of memory in scan fill";
    case -7:
      return "Out of memory in flood fill";
    case -8:
      // The first literal is wrapped because two plain char pointers cannot be added.
      return std::string("Font file not found (") + DefaultFontFileName + ")";
    case -9:
      return "Not enough memory to load font";
    case -10:
      return "Invalid graphics mode for selected driver";
    case -11:
      return "Graphics error";
    case -12:
      return "Graphics I/O error";
    case -13:
      return std::string("Invalid font file (") + DefaultFontFileName + ")";
    case -14:
      return "Invalid font number";
    case -18:
      return "Invalid version";
    default:
      // Positive codes and the gaps from -15 to -17 land here too: -16 gives "Graphics error
      // (-16)".
      return "Graphics error (" + std::to_string(errorCode) + ")";
  }
}
