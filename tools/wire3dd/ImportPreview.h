// The picture by which a person judges an import: the model as read, and the object file made
// of it drawn over it, as the demo shows a model, in three turns of its slot side by side.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Importer.h"
#include "ModelText.h"
#include "Scene.h"

// The turns shown, in frames (degrees) of the slot's turn from its start, each on a screen of
// its own beside the one before.
constexpr int PreviewTurns = 3;
constexpr std::array<int, PreviewTurns> PreviewTurnFrames = {0, 45, 90};
// Each screen is cut to the pixels any of the three shows and a margin around them, then
// enlarged by the largest whole factor that keeps it within PreviewHeight and PreviewWidest.
constexpr int PreviewMargin = 12;
constexpr int PreviewHeight = 480, PreviewWidest = 640;

// Draws the surface of the model as read in dark grey and the object file over it in white,
// both placed, stretched and turned as the demo places, stretches and turns the model of
// `slot`, at three turns, and writes the three screens side by side as a PNG to `picture`
// (a screen's part, see PreviewMargin).
// Starts the headless graphics for the picture and closes them again. `fitted` is the object
// file's model; the picture may not replace any of `inputs`.
bool WriteImportPreview(const std::string& picture, const ModelText& fitted,
                        const ImportReport& report, DemoSlot slot,
                        const std::vector<std::string>& inputs, std::string& error);
