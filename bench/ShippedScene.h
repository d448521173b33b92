// The demo's scene with the shipped models of the source tree on the headless screen, for the
// benchmarks that measure the demo's own frames.
#pragma once

#include <optional>

#include "Graph.h"
#include "Scene.h"
#include "Start.h"

// Headless graphics with the banner, then the scene from the shipped OBJ1.3DD and OBJ2.3DD,
// set up as the demo sets it up after opening its display. False when the models do not load.
inline bool StartShippedScene(std::optional<DemoScene>& scene) {
  StartHeadlessGraphics();
  ShowBanner();
  scene.emplace(WIREDEMO_DATA "/OBJ1.3DD", WIREDEMO_DATA "/OBJ2.3DD", MaxColor);
  return scene->SetUp() == FileOk;
}
