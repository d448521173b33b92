// The graphics library: a 640 x 480 16-colour screen with lines, text, mode switching and
// error texts, under the names and codes its callers have always used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Framebuffer.h"
#include "TextRuns.h"

// Driver and mode numbers: VGA, 640 x 480 with 16 colours.
constexpr int16_t VGA = 9;
constexpr int16_t VGAHi = 2;

// Result codes of GraphResult.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grFileNotFound = -3;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grNoLoadMem = -5;
constexpr int16_t grInvalidMode = -10;

// The driver built into the program, so that InitGraph never looks for a driver file.
struct GraphDriver {
  const char* FileName;
};
extern const GraphDriver BuiltInVgaDriver;

// Registers a built-in driver; returns its driver number (or a negative code).
int16_t RegisterDriver(const GraphDriver& driver);

// Which display the next InitGraph opens: a name from the table of displays ("headless",
// "terminal", "window"), or empty for the automatic choice, where the library starts. A display
// chosen by name never falls back: where it cannot start, InitGraph fails with grNotDetected.
void ChooseDisplay(std::string_view name);

// Enters graphics mode. On failure the display is untouched and GraphResult tells why.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& pathToDriver);

// The result of the last graphics operation; reading it resets it to grOk.
int16_t GraphResult();
std::string GraphErrorMsg(int16_t errorCode);

uint16_t GetMaxColor();
int16_t GetMaxX();
int16_t GetMaxY();

void SetColor(uint16_t color);
void OutTextXY(int16_t x, int16_t y, const std::string& text);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Back to text mode with a blank screen; only CloseGraph may follow.
void RestoreCrtMode();
// Text mode back and the library released; harmless when graphics is not active.
void CloseGraph();

// The screen as the library holds it, for tests and tools; nullptr when graphics is closed.
const Framebuffer* GraphFramebuffer();
// The text written with OutTextXY since InitGraph, beside the screen; empty when closed.
std::span<const TextRun> GraphText();
// The name of the display graphics runs on ("headless", "terminal", "window", "web"); empty
// when graphics is not active.
std::string_view GraphDisplayName();
