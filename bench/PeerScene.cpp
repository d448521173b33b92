// The peers' frames: the demo's scene on the headless screen, and its pause. The window display
// of the demo's own library is left out of the peers, so that each shows its pictures with
// nothing but what it names itself (Xlib alone, or SDL alone).
#include "PeerScene.h"

#include <memory>
#include <optional>

#include "Crt.h"
#include "Display.h"
#include "ExitProc.h"
#include "FrameLog.h"
#include "Graph.h"
#include "Palette.h"
#include "Scene.h"
#include "SleepUntil.h"
#include "Start.h"

// Taken instead of the library's window display, which would bring SDL into every peer.
std::unique_ptr<Display> MakeWindowDisplay() { return nullptr; }

namespace {

std::optional<DemoScene> scene;

}  // namespace

bool StartPeerScene() {
  ReadEnvironment();
  StartHeadlessGraphics();
  ShowBanner();
  scene.emplace("OBJ1.3DD", "OBJ2.3DD", MaxColor);
  return scene->SetUp() == FileOk;
}

const Framebuffer& NextPeerFrame() {
  scene->Frame();
  return *GraphFramebuffer();
}

int64_t BeginPeerPause() {
  NoteFrame();
  return MonotonicNanoseconds() + 8'000'000;
}

void EndPeerPause(int64_t until) {
  HonourTerminationSignal();
  while (!SleepUntil(until)) HonourTerminationSignal();
}

uint32_t PeerColor(uint8_t color) {
  const PaletteColor& c = VgaPalette[color & 0x0F];
  return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | uint32_t{c.Blue};
}
