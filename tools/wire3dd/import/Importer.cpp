// The table of importers, and the outlines, checks and fitting every import shares.
#include "Importer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AssimpImport.h"
#include "DenseReduction.h"
#include "Isolated.h"
#include "ObjImport.h"
#include "TextLines.h"

namespace {

// A new format is one parser in a file of its own and one row here. The rows for Assimp name
// the formats people ask for most; every other extension Assimp reads finds its row too.
constexpr Importer ImporterTable[] = {
    {".obj", "Wavefront OBJ", ParseObj},
    {".stl", "STL, text or binary", ParseWithAssimp, {2, 1}},
    {".ply", "PLY, text or binary", ParseWithAssimp},
    {".off", "Object File Format", ParseWithAssimp},
    {".gltf", "glTF 2.0", ParseWithAssimp},
    {".glb", "glTF 2.0, binary", ParseWithAssimp},
    {".3ds", "3D Studio", ParseWithAssimp},
    {".dae", "Collada", ParseWithAssimp},
    {".fbx", "Autodesk FBX", ParseWithAssimp},
    {".lwo", "LightWave", ParseWithAssimp},
};

// It has no extension of its own and stands outside the table, so the extension search in
// ImporterFor never meets it and Importers() does not list it.
constexpr Importer AnyAssimpFormat = {"", "a format Assimp reads", ParseWithAssimp};

// Loose points count as geometry although they give no edges: a point cloud is thereby accepted as
// read, and NoEdges can later say what it is.
bool HasGeometry(const Mesh& mesh) {
  return mesh.FaceCount() > 0 || !mesh.Lines.empty() || mesh.HasLoosePoints;
}

// A name that says nothing of its format (standard input, "model", "model.txt") is read as
// Wavefront OBJ when it holds OBJ's geometry, as the tool has always read such names, and
// otherwise by Assimp after its content (a binary STL, a glTF). When neither finds anything,
// OBJ's refusal is kept if it had one, else Assimp's.
bool ParseByContent(std::string_view bytes, const ImportOptions& options, Mesh& mesh,
                    ImportError& error) {
  // Each attempt gets a mesh and an error of its own, so whatever a failed OBJ parse leaves behind
  // cannot mix with what Assimp reads.
  Mesh obj;
  ImportError objError;
  const bool objRead = ParseObj(bytes, options, obj, objError);
  if (objRead && HasGeometry(obj)) {
    mesh = std::move(obj);
    return true;
  }
  Mesh other;
  ImportError otherError;
  if (!bytes.empty() && ParseWithAssimp(bytes, options, other, otherError) && HasGeometry(other)) {
    mesh = std::move(other);
    return true;
  }
  // An OBJ read that succeeded but found nothing is still returned as a success when Assimp gave
  // no message; ImportModel then refuses the empty mesh through NoEdges.
  if (!objRead || bytes.empty() || otherError.Message.empty()) {
    mesh = std::move(obj);
    error = objError;
    return objRead;
  }
  error = otherError;
  return false;
}

constexpr Importer ByContent = {"", "Wavefront OBJ, else what Assimp finds it to be",
                                ParseByContent};

bool Fail(ImportError& error, std::string message) {
  error.Line = 0;
  error.Message = std::move(message);
  return false;
}

std::string Counts(size_t vertices, size_t edges) {
  return Counted(vertices, "vertex", "vertices") + " and " + Counted(edges, "edge", "edges");
}

// The share is a fraction of one: 0.034 gives "3.4 %".
std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
  return text;
}

// Why a mesh gives no edges at all.
std::string NoEdges(const Mesh& parsed, const Mesh& clean, const CleanCounts& counts) {
  // These tests rely on the caller having found the cleaned mesh without faces and lines. Whatever
  // the parsed mesh had was therefore dropped by the cleaning, and its kinds tell which reason
  // applies.
  if (parsed.FaceCount() > 0 && parsed.Lines.empty()) {
    return "every face of the model is degenerate (its corners lie on one line), so there are "
           "no edges to draw";
  }
  if (parsed.FaceCount() == 0 && !parsed.Lines.empty()) {
    return "every line of the model runs from a point to itself, so there are no edges to draw";
  }
  if (counts.DegenerateFaces > 0) {
    return "every face and line of the model is degenerate (a face's corners on one line, a "
           "line's ends on one point), so there are no edges to draw";
  }
  if (parsed.HasLoosePoints || clean.HasLoosePoints) {
    return "the model is a point cloud: it has vertices but no faces or lines, so no edges "
           "to draw";
  }
  return "the model has no faces or lines, so no edges to draw";
}

// Faces of more corners than this are cut into triangles before the fit: a fan from one
// corner, as the fit would make of a polygon, gives that corner as many neighbours as the
// polygon has corners, and the simplifier's time grows with the square of them.
constexpr size_t LargestFitPolygon = 16;

// The mesh with every face of more than LargestFitPolygon corners cut into triangles by
// halving: the triangle of the chain's two ends and its middle corner, then each half the same
// way, so that no corner has more than twice the logarithm of the corners as neighbours and a
// round polygon's triangles stay round; the lines keep their places among the faces.
Mesh WithLargeFacesCut(const Mesh& mesh) {
  Mesh cut;
  cut.Points = mesh.Points;
  cut.HasLoosePoints = mesh.HasLoosePoints;
  // For each face of the mesh, the number of faces of the cut mesh before it.
  std::vector<uint32_t> before(mesh.FaceCount() + 1, 0);
  std::vector<std::pair<size_t, size_t>> chains;
  for (size_t face = 0; face < mesh.FaceCount(); ++face) {
    before[face] = static_cast<uint32_t>(cut.FaceCount());
    const std::span<const uint32_t> c = mesh.Face(face);
    if (c.size() <= LargestFitPolygon) {
      cut.AddFace(c);
      continue;
    }
    chains.assign(1, {0, c.size() - 1});
    while (!chains.empty()) {
      const auto [low, high] = chains.back();
      chains.pop_back();
      if (high - low < 2) continue;
      const size_t middle = low + (high - low) / 2;
      cut.AddFace(std::array<uint32_t, 3>{c[low], c[middle], c[high]});
      chains.push_back({middle, high});
      chains.push_back({low, middle});
    }
  }
  before[mesh.FaceCount()] = static_cast<uint32_t>(cut.FaceCount());
  for (const MeshLine& line : mesh.Lines) {
    cut.Lines.push_back(
        {line.From, line.To, before[std::min<size_t>(line.After, mesh.FaceCount())]});
  }
  return cut;
}

#if !defined(__EMSCRIPTEN__)
// The fit's result as bytes, to come back from the process it ran in: whether it fitted, its
// reason, its report and the wireframe.
std::vector<uint8_t> FitBytes(bool fits, const std::string& why, const FitReport& report,
                              const Wireframe& wire) {
  std::vector<uint8_t> bytes;
  const auto whole = [&bytes](uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const auto number = [&whole](double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    whole(bits);
  };
  whole(fits ? 1 : 0);
  whole(why.size());
  bytes.insert(bytes.end(), why.begin(), why.end());
  whole(report.Parts);
  whole(report.PartsKept);
  number(report.Deviation.Mean);
  number(report.Deviation.Largest);
  whole(wire.Vertices.size());
  for (const Vec3& p : wire.Vertices) {
    for (const double c : p) number(c);
  }
  whole(wire.Edges.size());
  for (const auto& edge : wire.Edges) {
    whole(edge[0]);
    whole(edge[1]);
  }
  return bytes;
}

bool FitFromBytes(const std::vector<uint8_t>& bytes, bool& fits, std::string& why,
                  FitReport& report, Wireframe& wire) {
  size_t at = 0;
  bool ok = true;
  const auto whole = [&]() -> uint64_t {
    if (bytes.size() - at < 8) {
      ok = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
    at += 8;
    return value;
  };
  const auto number = [&]() {
    const uint64_t bits = whole();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  // A count no larger than the bytes left can hold, each item `each` bytes.
  const auto count = [&](size_t each) -> size_t {
    const uint64_t n = whole();
    if (n > (bytes.size() - at) / each) ok = false;
    return ok ? static_cast<size_t>(n) : 0;
  };
  fits = whole() == 1;
  const size_t length = count(1);
  why.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
  at += length;
  report.Parts = static_cast<size_t>(whole());
  report.PartsKept = static_cast<size_t>(whole());
  report.Deviation.Mean = number();
  report.Deviation.Largest = number();
  wire.Vertices.resize(count(24));
  for (Vec3& p : wire.Vertices) {
    for (double& c : p) c = number();
  }
  wire.Edges.resize(count(16));
  for (auto& edge : wire.Edges) {
    edge[0] = static_cast<uint32_t>(whole());
    edge[1] = static_cast<uint32_t>(whole());
    if (edge[0] >= wire.Vertices.size() || edge[1] >= wire.Vertices.size()) ok = false;
  }
  return ok && at == bytes.size();
}
#endif

// The fit, within the limits a reader of a hostile file has (a process of its own, 30 s of
// work, 60 s in all), so that no model makes the tool work for ever; where there are no
// processes (a web page), as it is.
bool FitWithinLimits(const Mesh& clean, const FitOptions& fit, Wireframe& fitted, FitReport& report,
                     std::string& why) {
#if defined(__EMSCRIPTEN__)
  return FitWireframe(clean, fit, fitted, report, why);
#else
  std::vector<uint8_t> result;
  std::string limit;
  const bool done = RunIsolated(
      [&] {
        Wireframe wire;
        FitReport fitReport;
        std::string reason;
        const bool fits = FitWireframe(clean, fit, wire, fitReport, reason);
        return FitBytes(fits, reason, fitReport, wire);
      },
      IsolationLimits{}, result, limit);
  bool fits = false;
  if (!done || !FitFromBytes(result, fits, why, report, fitted)) {
    fitted = {};
    report = {};
    why = "the fit could not be made within its limits: " +
          (done ? std::string("its result did not come back whole") : limit);
    return false;
  }
  return fits;
#endif
}

// In long double, which holds every double exactly; only the results are rounded.
bool ToModel(const Wireframe& wire, const ImportOptions& options, ModelText& model,
             ImportReport& report, ImportError& error) {
  std::array<long double, 3> low{}, high{};
  // The bounds start from the first vertex and not from zero; otherwise a model reaching from 5 to
  // 7 on an axis would measure 7 there instead of 2.
  bool first = true;
  for (const Vec3& p : wire.Vertices) {
    for (int axis = 0; axis < 3; ++axis) {
      const long double c = p[axis];
      low[axis] = first ? c : std::min(low[axis], c);
      high[axis] = first ? c : std::max(high[axis], c);
    }
    first = false;
  }
  // Centre 0 and factor 1 make the conversion below leave coordinates as they are when no scaling
  // is asked for.
  report.Centre = {0, 0, 0};
  report.Factor = 1;
  long double extent = 0;
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, high[axis] - low[axis]);
  report.Extent = extent;
  if (options.Fit) {
    // An extent of zero would be a division by zero in the factor. Without scaling it does no harm
    // and is let through.
    if (extent == 0) {
      return Fail(error, "the model's vertices all lie on one point, so it has no size");
    }
    // The longest side becomes Size and the others keep their proportion. With Size 2 and x from
    // 10 to 14 as the longest side, the factor is 0.5 and the centre 12, so x runs from -1 to 1.
    report.Factor = options.Size / extent;
    for (int axis = 0; axis < 3; ++axis) report.Centre[axis] = (low[axis] + high[axis]) / 2;
  } else {
    // Every coordinate lies between low and high, so testing these two per axis covers all
    // vertices.
    const long double largest = Float48::Largest().ToLongDouble();
    for (int axis = 0; axis < 3; ++axis) {
      if (std::fabs(low[axis]) > largest || std::fabs(high[axis]) > largest) {
        return Fail(error,
                    "the model's coordinates go beyond the largest number an object file "
                    "holds; --size S scales it");
      }
    }
  }
  // Cleared only after the last check that can fail, so a refused import leaves the caller's model
  // as it was.
  model = {};
  for (const Vec3& p : wire.Vertices) {
    Point3D& v = model.Vertices.emplace_back();
    Float48* c[3] = {&v.X, &v.Y, &v.Z};
    for (int axis = 0; axis < 3; ++axis) {
      *c[axis] = Float48::FromLongDouble((p[axis] - report.Centre[axis]) * report.Factor);
    }
  }
  model.VertexCount = static_cast<int32_t>(model.Vertices.size());
  for (const auto& [from, to] : wire.Edges) {
    // Wireframe edges count vertices from 0, the object file from 1: the edge 0 to 3 is stored as
    // 1 to 4.
    model.Edges.push_back(
        {Float48(static_cast<int32_t>(from + 1)), Float48(static_cast<int32_t>(to + 1))});
  }
  model.EdgeCount = static_cast<int32_t>(model.Edges.size());
  return true;
}

}  // namespace

std::span<const Importer> Importers() { return ImporterTable; }

// The table goes first, so .obj reaches ParseObj whether or not Assimp reads it too. The result
// refers to a constant of this file and stays valid for the whole run.
const Importer& ImporterFor(std::string_view fileName) {
  for (const Importer& importer : ImporterTable) {
    if (HasExtension(fileName, importer.Extension)) return importer;
  }
  // Only the part after the last slash is searched for a dot, so "v1.2/model" counts as a name
  // without extension and is read by content.
  const size_t slash = fileName.find_last_of('/');
  const std::string_view base =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos && AssimpReadsExtension(std::string(base.substr(dot + 1)))) {
    return AnyAssimpFormat;
  }
  return ByContent;
}

const Importer& AssimpImporter() { return AnyAssimpFormat; }

bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportReport& report, ImportError& error) {
  report = {};
  Mesh parsed;
  if (!importer.Parse(bytes, options, parsed, error)) return false;
  // The up asked for, else the one the file names, else its format's.
  const ModelUp ofFile = parsed.UpAxis >= 0 ? ModelUp{parsed.UpAxis, parsed.UpSign} : importer.Up;
  report.Up = options.Up.value_or(ofFile);
  report.UpOfFile = !options.Up && parsed.UpAxis >= 0;
  report.UpOfFormat = !options.Up && parsed.UpAxis < 0 && importer.Up != ModelUp{};
  const Turn3 turn = UprightTurn(report.Up, options.Turn);
  if (!IsIdentity(turn)) TurnMesh(turn, parsed);
  CleanCounts counts;
  report.Model = CleanMesh(parsed, counts);
  report.DegenerateFaces = counts.DegenerateFaces;
  report.IgnoredLines = parsed.IgnoredLines;
  const Mesh& clean = report.Model;
  if (clean.FaceCount() == 0 && clean.Lines.empty())
    return Fail(error, NoEdges(parsed, clean, counts));

  Wireframe wire = OutlineOf(clean, options.FlatAngle);
  report.Vertices = wire.Vertices.size();
  report.Edges = wire.Edges.size();
  if (wire.Edges.empty()) return Fail(error, "the model has no edges to draw");
  const size_t maxVertices =
      options.FitLimits ? std::min<size_t>(options.FitVertices, MaxVertices) : MaxVertices;
  const size_t maxEdges =
      options.FitLimits ? std::min<size_t>(options.FitEdges, MaxEdges) : MaxEdges;
  if (wire.Vertices.size() > maxVertices || wire.Edges.size() > maxEdges) {
    FitOptions fit;
    fit.MaxVertices = maxVertices;
    fit.MaxEdges = maxEdges;
    fit.FlatAngle = options.FlatAngle;
    Wireframe fitted;
    std::string why;
    // A dense model is fitted from its reduction, whose points are the model's own; the
    // fit's deviation is then that of the points the reduction keeps.
    Mesh lighter;
    const Mesh& toFit = ReduceDenseMesh(clean, lighter) ? lighter : clean;
    bool large = false;
    for (size_t face = 0; face < toFit.FaceCount() && !large; ++face) {
      large = toFit.Face(face).size() > LargestFitPolygon;
    }
    const bool fits =
        FitWithinLimits(large ? WithLargeFacesCut(toFit) : toFit, fit, fitted, report.Fit, why);
    if (!options.FitLimits) {
      std::string message = "the wireframe has " + Counts(wire.Vertices.size(), wire.Edges.size()) +
                            "; an object file holds at most " + Counts(MaxVertices, MaxEdges);
      if (fits) {
        message += "; --fit makes it " + Counts(fitted.Vertices.size(), fitted.Edges.size()) +
                   " with a largest deviation of " + Percent(report.Fit.Deviation.Largest) +
                   " of the model's size";
      }
      return Fail(error, message);
    }
    if (!fits) return Fail(error, why);
    report.Fitted = true;
    wire = std::move(fitted);
  }
  if (!ToModel(wire, options, model, report, error)) return false;
  report.Drawn = std::move(wire);
  return true;
}

bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportError& error) {
  ImportReport report;
  return ImportModel(importer, bytes, options, model, report, error);
}

// The report supplies the counts before fitting, the caller those after it. The deviation means
// something only once FitWireframe has filled report.Fit.
std::string DescribeFit(const ImportReport& report, size_t vertices, size_t edges) {
  return Counted(report.Vertices, "vertex", "vertices") + ", " +
         Counted(report.Edges, "edge", "edges") + " \u2192 " +
         Counted(vertices, "vertex", "vertices") + ", " + Counted(edges, "edge", "edges") +
         "; largest deviation " + Percent(report.Fit.Deviation.Largest) + " of the model's size";
}
