// The demo's entry: graphics on, the banner, the scene until a key is pressed, graphics off.
// Arguments are ignored.
#include "Graph.h"
#include "Scene.h"
#include "Start.h"

int main() {
  ReadEnvironment();
  SetObjectFileNames();
  StartGraphics();
  ShowBanner();
  RunScene();
  CloseGraph();
  return 0;
}
