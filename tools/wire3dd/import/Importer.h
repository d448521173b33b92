// Importers: one parser per model format, picked by the input's extension, and what every
// import shares: the object file's limits checked, the model fitted to size, and the wireframe
// turned into an object file's values.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Geometry.h"
#include "ModelText.h"

// How an import is asked for. Every parser is given it, so a format can read choices of its
// own from it.
struct ImportOptions {
  // When set, the model is centred (the middle of its bounding box at the origin) and scaled
  // evenly so that its largest extent along an axis is Size model units.
  bool Fit = false;
  long double Size = 0;
};

// Line is 0 for a failure that belongs to the model as a whole (too many vertices, no edges).
struct ImportError {
  int Line = 0;
  std::string Message;
};

// A model's wireframe as its parser reads it, before the object file's limits are checked.
struct Wireframe {
  // In the order the object file will number them, vertex 1 first.
  std::vector<Point3D> Vertices;
  // Indices into Vertices, counted from 0: each edge once in either direction, none from a
  // vertex to itself, every vertex used by one.
  std::vector<std::pair<size_t, size_t>> Edges;
  // Set by a parser that stopped counting on a huge model: the counts are then lower bounds.
  bool CountsAreLowerBounds = false;
};

// A whole model file's bytes into a wireframe; false, with the reason, for bytes that are not
// a model of the parser's format. Any bytes may be given: memory and time must grow with
// their length only.
using ImportParser = bool (*)(std::string_view bytes, const ImportOptions& options,
                              Wireframe& wireframe, ImportError& error);

struct Importer {
  std::string_view Extension;  // lower case, with its dot: ".obj"
  std::string_view Format;     // for people: "Wavefront OBJ"
  ImportParser Parse;
};

// Every importer; the first is the default.
std::span<const Importer> Importers();

// The importer of the file name's extension, whatever its case. A name that no importer
// claims is read as Wavefront OBJ, the first, as the tool has always read every model.
const Importer& ImporterFor(std::string_view fileName);

// The parser's wireframe, refused unless it fits an object file (at most 40 vertices and 70
// edges, at least one edge), fitted to size when asked, as the values of an object file.
bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportError& error);
