// Test entry: the demo's own entry with a SIGUSR1 handler installed first that does not
// restart interrupted calls, as a library or a debugger may install one, so that every pause
// and key test the demo makes can be cut short by a signal. At the end it writes how many of
// the signals arrived to standard error: "signals N".
#include <signal.h>

#include <cstdio>

#include "Graph.h"
#include "Scene.h"
#include "Start.h"

namespace {

volatile sig_atomic_t signalsSeen = 0;
void CountSignal(int) { signalsSeen = signalsSeen + 1; }

}  // namespace

int main() {
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGUSR1, &action, nullptr);

  ReadEnvironment();
  StartGraphics();
  ShowBanner();
  RunScene("OBJ1.3DD", "OBJ2.3DD");
  CloseGraph();
  std::fprintf(stderr, "signals %d\n", static_cast<int>(signalsSeen));
  return 0;
}
