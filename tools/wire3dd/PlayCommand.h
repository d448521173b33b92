// play: the demo's own scene and frame loop on the demo's displays, with any two object
// files in its two slots, so a model maker sees a model live without touching the shipped
// ones.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "CommandLine.h"
#include "Commands.h"

extern const char PlayUsage[];
extern const std::span<const OptionRule> PlayOptionRules;

struct PlayCommandOptions {
  bool Help = false;
  // Empty for the shipped model of the slot.
  std::string Object1;
  std::string Object2;
  // "window", "terminal", "headless"; empty for the demo's own choice.
  std::string Display;
  // 0: until a key is pressed.
  int32_t Frames = 0;
  // Where to write the screen as it is when the demo ends; empty for nowhere.
  std::string Screenshot;
};
bool ParsePlayCommand(const Arguments& args, PlayCommandOptions& options, std::string& error);
int RunPlayCommand(const PlayCommandOptions& options);

// The shipped model of that name (OBJ1.3DD, OBJ2.3DD) for a slot given no file: the user's
// copy of the installed one (made on first use, as the installed demo makes it), else the one
// beside the sources the tool was built from (not for a package's tool), else the name itself,
// in the current folder. False, with the reason, when the user's copy cannot be had.
bool ShippedModel(const std::string& name, std::string& path, std::string& error);
