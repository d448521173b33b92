// The demo's own frames for the programs the demo is measured against: the shipped models from
// the current folder, set up, turned and drawn as the demo draws them on the headless screen,
// each frame noted in the frame log and followed by the demo's 8 ms pause.
#pragma once

#include <cstdint>

#include "Framebuffer.h"

// Headless graphics with the banner, then the scene from OBJ1.3DD and OBJ2.3DD, as the demo
// sets it up after opening its display. The frame log is named by WIREDEMO_FRAME_LOG. False
// when the models do not load.
bool StartPeerScene();

// The next frame: both objects turned, erased and drawn anew.
const Framebuffer& NextPeerFrame();

// Notes the frame in the frame log, as the demo's pause begins, and returns the moment the
// pause ends (on the monotonic clock, in nanoseconds).
int64_t BeginPeerPause();

// Sleeps until then; a termination signal ends the process through the exit-hook chain, as it
// ends the demo.
void EndPeerPause(int64_t until);

// The VGA default palette as 0x00RRGGBB.
uint32_t PeerColor(uint8_t color);
