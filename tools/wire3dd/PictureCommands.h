// The commands that draw: render and record. Each has its usage text, the options its command
// line gives, the function that parses them (false, with the reason, for bad usage) and the
// one that runs it (the process's exit code) once the dispatcher has started the graphics.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "Float48.h"
#include "Scene.h"

extern const char RenderUsage[];
extern const std::span<const OptionRule> RenderOptionRules;
extern const char RecordUsage[];
extern const std::span<const OptionRule> RecordOptionRules;

struct RenderCommandOptions {
  bool Help = false;
  std::string File;
  std::string Output;
  // An SVG still rather than a PNG, told by the output's extension.
  bool Svg = false;
  // Degrees about X, then Y, then Z.
  std::optional<std::array<Float48, 3>> Turn;
  // --as: stretched as the demo stretches the slot's model before it turns.
  std::optional<DemoSlot> As;
};
bool ParseRenderCommand(const Arguments& args, RenderCommandOptions& options, std::string& error);
int RunRenderCommand(const RenderCommandOptions& options);

// What record writes, told by the output's name: an existing folder, then the extension.
enum class RecordOutput { Gif, Png, Folder };

// Which of a recording's frames are kept and how long a GIF shows each. Players show a
// picture for whole hundredths of a second and most show one of less than 2 for a tenth, so a
// GIF plays at most 50 pictures a second: faster, some frames are left out.
struct RecordPace {
  // The demo's frames a second the GIF is to play: the demo's own 125 by default.
  int32_t Fps = 125;
  // Keep every Nth frame (frames N, 2N, ...); 0 to keep, for a faster Fps than 50, the frame
  // each 1/50 s of the demo's time begins in, else every frame.
  int32_t Every = 0;

  bool Keeps(int32_t frame) const;
  // The hundredths of a second each kept picture is shown, 2 at least.
  int32_t Delay() const;
  // The demo's frames a second the GIF then plays, on average.
  double PlaysAt() const;
};

struct RecordCommandOptions {
  bool Help = false;
  std::string Output;
  RecordOutput Kind = RecordOutput::Gif;
  int32_t Frames = 360;
  std::string Object1 = "OBJ1.3DD";
  std::string Object2 = "OBJ2.3DD";
  RecordPace Pace;
  bool Banner = true;
  // Into a folder: remove the frame-*.png pictures of an earlier recording first.
  bool Force = false;
};
bool ParseRecordCommand(const Arguments& args, RecordCommandOptions& options, std::string& error);
int RunRecordCommand(const RecordCommandOptions& options);
