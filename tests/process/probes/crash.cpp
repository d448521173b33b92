// Test entry: starts graphics as the demo does, shows the banner, then fails the way its
// argument names, as a fault in the program would end it:
//   segv   SIGSEGV, as from a stray pointer      abort  std::abort, as from a failed check
#include <signal.h>

#include <cstdlib>
#include <string_view>

#include "Crt.h"
#include "Graph.h"
#include "Start.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string_view how = argv[1];
  ReadEnvironment();
  StartGraphics();
  ShowBanner();
  // The pause shows the screen, so the display has written to the terminal before the crash.
  Delay(8);
  if (how == "segv") raise(SIGSEGV);
  if (how == "abort") std::abort();
  return 2;
}
