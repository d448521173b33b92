// Start-up, shutdown and failure reports: the largest colour number, the graphics start that
// ends the process with a report when graphics cannot be had, the exit hook that closes
// graphics, and the report that ends the process when the demo cannot go on.
#pragma once

#include <cstdint>

// The program's settings from its environment, read by an entry before anything else:
// WIREDEMO_DISPLAY chooses the display by name (unset or empty: the automatic choice) and
// WIREDEMO_FRAME_LOG names the frame log's file (unset or empty: no log).
void ReadEnvironment();

// The largest colour number, set by StartGraphics.
extern uint16_t MaxColor;

// Enters 640 x 480 16-colour graphics with GraphicsExitHook installed, and stores MaxColor,
// MaxX and MaxY. When graphics cannot be started, reports why and ends the process with 1.
void StartGraphics();

// StartGraphics on the headless display, whatever the environment asks for: for tools, tests
// and benchmarks that read the screen back and show nothing.
void StartHeadlessGraphics();

// The banner the demo shows for the whole run: "Press a key to stop..." at the top left, in
// colour 15 (the literal, not MaxColor).
void ShowBanner();

// Closes graphics when the process ends, by whatever way, after putting back the hook that
// was installed before StartGraphics.
void GraphicsExitHook();

// Back to text mode, a report on the console, exit code 1. A file error's code 2 is reported
// as the object files not being found; other codes are reported by number, with no line end.
[[noreturn]] void ErrorHalt(bool isFileError, uint16_t code);
