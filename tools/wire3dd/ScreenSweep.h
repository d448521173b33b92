// Where a model goes on the demo's screen over a whole turn in one of the demo's two slots, and
// the size at which a model fills its slot as the shipped model of that slot does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ModelText.h"
#include "Scene.h"
#include "WireObject.h"

// A turn: the demo turns each model by one degree a frame.
constexpr int TurnFrames = 360;

// The rectangle of screen pixels that every frame's picture lies in over a whole turn.
struct ScreenSweep {
  int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
  // Some vertex came to the eye's plane or behind it, or so far out that its screen coordinate
  // no longer fits the screen's 16 bits: the picture then shoots across the screen wherever the
  // rectangle is.
  bool Wild = false;

  // False for a model without edges, which never draws.
  bool Drawn() const { return Right >= Left; }
  // Across, in pixels from the first to the last column or row it reaches.
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  // Every frame wholly on the screen, 0 to MaxX and 0 to MaxY.
  bool OnScreen() const;
};

// "obj1" or "obj2", as the tool's options name the slots.
const char* SlotName(DemoSlot slot);
std::optional<DemoSlot> ParseSlot(std::string_view name);

// The slot a file name goes in when the demo loads it: OBJ1.3DD or OBJ2.3DD in any case and
// folder; none for any other name.
std::optional<DemoSlot> SlotOfFileName(std::string_view name);

// The model of a file that loads, as Load leaves it: tables filled and the centre computed.
WireObject ObjectOfModel(const ModelText& model);

// The object, loaded, placed in the slot and turned frame by frame as the demo does, projected
// after every turn. Needs the screen limits, that is, graphics started.
ScreenSweep SweepOfTurn(WireObject object, DemoSlot slot);

// The width and height of the shipped model's sweep in its own slot.
ScreenSweep ShippedSweep(DemoSlot slot);

// Scales the model, centred at the origin, about the origin so that its sweep in the slot is as
// wide or as high as the shipped model's and nowhere larger. False, with the reason, for a
// model that cannot be made to fit.
bool SizeForSlot(ModelText& model, DemoSlot slot, std::string& error);

// The largest extent of the model's vertices along an axis, in model units.
long double ModelExtent(const ModelText& model);

// The largest extent as people read it: "163.9".
std::string UnitsAcross(const ModelText& model);

// For a model imported at its own size: a warning when it is less than 10 or more than 1000
// units across, so that it would be a few pixels or larger than the screen; empty otherwise.
std::string SizeWarning(const ModelText& model);

// What info tells of a model that loads, for the slot its file name gives or for both: where
// it goes over a turn ("as obj1", "x 210 to 428, y 152 to 326 over a turn (the screen: ...)") and a warning when it
// would leave the screen or be a few pixels small ("warning", "as obj1 it leaves ..."). Needs
// the screen limits.
std::vector<std::pair<std::string, std::string>> DescribeSweeps(std::string_view fileName,
                                                                const ModelText& model);
