// The frame log, for measuring the demo's pacing and start-up from outside: when the program
// names a file for it, the moment of every pause is kept in memory and written to that file
// a few seconds' worth at a time and whichever way the process ends. With no file named,
// nothing is done.
#pragma once

#include <string_view>

// Names the file the log is written to; empty keeps the log off. Takes effect when given
// before the first pause.
void SetFrameLog(std::string_view path);

// Notes the moment a pause begins, when a frame has just been drawn, as a CLOCK_MONOTONIC
// reading. The file holds one reading a line, in nanoseconds, in the order they were taken; it
// is made at the first reading, and complete after exit (a return from main, exit or Halt) or
// a signal that the exit-hook chain's signal path ends the process with.
void NoteFrame();

// Writes the readings not yet in the file. Async-signal-safe: the signal path calls it just
// before the process ends.
void WriteFrameLogNow() noexcept;
