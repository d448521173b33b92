// The demo's entry: graphics on, the banner, the scene until a key is pressed, graphics off.
// Arguments are ignored. Started in a folder without models, the installed demo runs on the
// user's own copies of the installed ones.
#include "Graph.h"
#include "InstalledModels.h"
#include "Scene.h"
#include "Start.h"

#ifndef WIREDEMO_MODELS_DIR
#define WIREDEMO_MODELS_DIR ""
#endif

int main() {
  ReadEnvironment();
  EnterUserModelsWhenNoneHere(WIREDEMO_MODELS_DIR);
  StartGraphics();
  ShowBanner();
  RunScene("OBJ1.3DD", "OBJ2.3DD");
  CloseGraph();
  return 0;
}
