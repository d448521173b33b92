// The demo's entry: graphics on, the banner, the scene until a key is pressed, graphics off.
// Arguments are ignored.
#include "Graph.h"
#include "Scene.h"
#include "Start.h"

int main() {
  SetObjectFileNames();
  StartGraphics();
  SetColor(15);
  OutTextXY(10, 10, "Press a key to stop...");
  RunScene();
  CloseGraph();
  return 0;
}
