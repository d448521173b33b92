// Importers: one parser per model format, picked by the input's extension, and what every
// import shares: the model's faces turned into outlines, the object file's limits checked or
// the model fitted into them, the model fitted to size, and the wireframe turned into an
// object file's values.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Fit.h"
#include "Mesh.h"
#include "ModelText.h"
#include "ObjectFile.h"
#include "Outline.h"
#include "Upright.h"

// How an import is asked for. Every parser is given it, so a format can read choices of its
// own from it.
struct ImportOptions {
  // When set, the model is centred (the middle of its bounding box at the origin) and scaled
  // evenly so that its largest extent along an axis is Size model units.
  bool Fit = false;
  long double Size = 0;
  // When set, a wireframe of more than FitVertices vertices or FitEdges edges is reduced to
  // them (see FitWireframe) instead of refused.
  bool FitLimits = false;
  size_t FitVertices = MaxVertices;
  size_t FitEdges = MaxEdges;
  // Faces that meet at a smaller angle, in degrees, count as one flat region.
  double FlatAngle = DefaultFlatAngle;
  // The name of the one object, group or node to read; empty for the whole model.
  std::string Object;
  // The model file's name, for formats whose files name others beside them; empty when the
  // bytes come from nowhere else.
  std::string Path;
  // The model's up, when it is not the one its format gives (see Importer::Up), and the turns
  // about X, Y and Z after it, in degrees; both before the model is sized.
  std::optional<ModelUp> Up;
  std::array<double, 3> Turn{};
};

// Line is 0 for a failure that belongs to the model as a whole (too many vertices, no edges).
struct ImportError {
  int Line = 0;
  std::string Message;
};

// A whole model file's bytes into a mesh; false, with the reason, for bytes that are not a
// model of the parser's format. Any bytes may be given: memory and time must be bounded by
// their length.
using ImportParser = bool (*)(std::string_view bytes, const ImportOptions& options, Mesh& mesh,
                              ImportError& error);

struct Importer {
  std::string_view Extension;  // lower case, with its dot: ".obj"
  std::string_view Format;     // for people: "Wavefront OBJ"
  ImportParser Parse;
  // The up of the format's models, where the format says nothing and almost every model of it
  // has the same (an STL's is +Z).
  ModelUp Up{};
};

// Every importer; the first is the default.
std::span<const Importer> Importers();

// The importer of the file name's extension, whatever its case: a row of the table, else
// Assimp's when Assimp reads files of that extension. A name that nothing claims is read by
// its content: as Wavefront OBJ, the first row, when it holds OBJ's faces, lines or points,
// as the tool has always read such names, else as whatever Assimp finds it to be.
const Importer& ImporterFor(std::string_view fileName);

// The importer that reads every format through Assimp, OBJ too.
const Importer& AssimpImporter();

// What an import found and did, for the tool to tell and to draw.
struct ImportReport {
  size_t Vertices = 0, Edges = 0;  // of the model's outlines
  size_t DegenerateFaces = 0;
  // The lines the reader passed over, by their first word.
  std::map<std::string, size_t> IgnoredLines;
  // The up the model was read with, and where it came from when it was not asked for.
  ModelUp Up{};
  bool UpOfFile = false;    // named by the model's file (an FBX file's UpAxis)
  bool UpOfFormat = false;  // the one its format's models almost always have (an STL's)
  bool Fitted = false;      // reduced by FitWireframe
  FitReport Fit;
  // The model as read and cleaned, and how its coordinates became the object file's: each
  // coordinate c became (c - Centre) x Factor.
  Mesh Model;
  std::array<long double, 3> Centre{};
  long double Factor = 1;
  // The wireframe in the model's coordinates, as it was before that.
  Wireframe Drawn;
  // The wireframe's largest extent along an axis before that, in the model's units.
  long double Extent = 0;
};

// The parser's mesh as an object file's values: its outlines (see OutlineOf), refused unless
// they fit an object file (at most 40 vertices and 70 edges, at least one edge) or reduced to
// fit when asked, fitted to size when asked.
bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportReport& report, ImportError& error);
bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportError& error);

// "1839 vertices, 5511 edges -> 40 vertices, 70 edges; largest deviation 2.1 % of the model's
// size" for a fitted import.
std::string DescribeFit(const ImportReport& report, size_t vertices, size_t edges);
