// The frame log, for measuring the demo's pacing and start-up from outside: when the
// environment variable WIREDEMO_FRAME_LOG names a file, the moment of every pause is kept in
// memory and written to that file when the process ends. Unset or empty, nothing is done.
#pragma once

// Notes the moment a pause begins, when a frame has just been drawn, as a CLOCK_MONOTONIC
// reading. The file holds one reading a line, in nanoseconds, in the order they were taken; it
// is written by exit (a return from main, exit or Halt), not when a signal ends the process.
void NoteFrame();
