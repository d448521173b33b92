// Reading and writing the text form of an object file, and turning it into the file's bytes
// and back.
#include "ModelText.h"

namespace {

// The capacities of a wireframe object's tables.
constexpr int32_t MaxVertexCount = 40;
constexpr int32_t MaxEdgeCount = 70;

std::vector<std::string_view> Words(std::string_view line) {
  const auto comment = line.find('#');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r\f\v", at);
    if (at == std::string_view::npos) break;
    const size_t end = line.find_first_of(" \t\r\f\v", at);
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return words;
}

bool Fail(ModelTextError& error, int line, std::string message) {
  error.Line = line;
  error.Message = std::move(message);
  return false;
}

// Built by appending: GCC 12 warns falsely about prepending to a temporary string.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '"');
  quoted.append(word);
  quoted += '"';
  return quoted;
}

bool Number(std::string_view word, Float48& value, std::string& problem) {
  switch (Float48::Parse(word, value)) {
    case Float48::ParseStatus::Ok:
      return true;
    case Float48::ParseStatus::OutOfRange:
      problem = Quoted(word) + " is beyond the largest number";
      return false;
    case Float48::ParseStatus::Syntax:
      break;
  }
  problem = Quoted(word) + " is not a number";
  return false;
}

// The checks a load makes, with the reason when a value fails them.
bool CountFits(const char* what, Float48 count, int32_t capacity, int32_t& whole,
               std::string& problem) {
  whole = count.Trunc();
  if (whole >= 0 && whole <= capacity) return true;
  problem = std::string("a ") + what + " count of " + count.ToString() + " is outside 0 to " +
            std::to_string(capacity);
  return false;
}

bool EndFits(Float48 end, int32_t vertices, std::string& problem) {
  const int32_t whole = end.Trunc();
  if (whole >= 1 && whole <= vertices) return true;
  problem =
      "edge end " + end.ToString() + " is not one of the " + std::to_string(vertices) + " vertices";
  return false;
}

}  // namespace

bool ParseModelText(std::string_view text, ModelText& model, ModelTextError& error) {
  model = {};
  enum class Expect { VertexHeader, Vertex, EdgeHeader, Edge, Nothing };
  Expect expect = Expect::VertexHeader;
  int32_t vertices = 0, edges = 0;
  std::string problem;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string_view line =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    const auto words = Words(line);
    if (words.empty()) continue;

    switch (expect) {
      case Expect::VertexHeader:
      case Expect::EdgeHeader: {
        const bool forVertices = expect == Expect::VertexHeader;
        const char* keyword = forVertices ? "vertices" : "edges";
        if (words.size() != 2 || words[0] != keyword) {
          return Fail(error, lineNumber, std::string("expected \"") + keyword + " COUNT\"");
        }
        Float48 count;
        int32_t& whole = forVertices ? vertices : edges;
        if (!Number(words[1], count, problem) ||
            !CountFits(forVertices ? "vertex" : "edge", count,
                       forVertices ? MaxVertexCount : MaxEdgeCount, whole, problem)) {
          return Fail(error, lineNumber, problem);
        }
        if (forVertices) {
          model.VertexCount = count;
          expect = whole > 0 ? Expect::Vertex : Expect::EdgeHeader;
        } else {
          model.EdgeCount = count;
          expect = whole > 0 ? Expect::Edge : Expect::Nothing;
        }
        break;
      }
      case Expect::Vertex: {
        if (words.size() != 3) return Fail(error, lineNumber, "expected a vertex \"x y z\"");
        Point3D p;
        if (!Number(words[0], p.X, problem) || !Number(words[1], p.Y, problem) ||
            !Number(words[2], p.Z, problem)) {
          return Fail(error, lineNumber, problem);
        }
        model.Vertices.push_back(p);
        if (static_cast<int32_t>(model.Vertices.size()) == vertices) expect = Expect::EdgeHeader;
        break;
      }
      case Expect::Edge: {
        if (words.size() != 2) return Fail(error, lineNumber, "expected an edge \"from to\"");
        std::array<Float48, 2> edge;
        for (int i = 0; i < 2; ++i) {
          if (!Number(words[i], edge[i], problem) || !EndFits(edge[i], vertices, problem)) {
            return Fail(error, lineNumber, problem);
          }
        }
        model.Edges.push_back(edge);
        if (static_cast<int32_t>(model.Edges.size()) == edges) expect = Expect::Nothing;
        break;
      }
      case Expect::Nothing:
        return Fail(error, lineNumber, "nothing may follow the last edge");
    }
  }

  switch (expect) {
    case Expect::VertexHeader:
      return Fail(error, lineNumber, "the text ends before \"vertices COUNT\"");
    case Expect::Vertex:
      return Fail(error, lineNumber,
                  "the text ends after " + std::to_string(model.Vertices.size()) + " of " +
                      std::to_string(vertices) + " vertices");
    case Expect::EdgeHeader:
      return Fail(error, lineNumber, "the text ends before \"edges COUNT\"");
    case Expect::Edge:
      return Fail(error, lineNumber,
                  "the text ends after " + std::to_string(model.Edges.size()) + " of " +
                      std::to_string(edges) + " edges");
    case Expect::Nothing:
      break;
  }
  return true;
}

std::string FormatModelText(const ModelText& model, const std::vector<std::string>& comments) {
  std::string text;
  for (const std::string& comment : comments) text += "# " + comment + "\n";
  text += "vertices " + model.VertexCount.ToString() + "\n";
  for (const Point3D& p : model.Vertices) {
    text += p.X.ToString() + " " + p.Y.ToString() + " " + p.Z.ToString() + "\n";
  }
  text += "edges " + model.EdgeCount.ToString() + "\n";
  for (const auto& edge : model.Edges) {
    text += edge[0].ToString() + " " + edge[1].ToString() + "\n";
  }
  return text;
}

std::vector<uint8_t> ModelFileBytes(const ModelText& model) {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](Float48 value) {
    for (const uint8_t byte : value.ToBytes()) bytes.push_back(byte);
  };
  put(model.VertexCount);
  for (const Point3D& p : model.Vertices) {
    put(p.X);
    put(p.Y);
    put(p.Z);
  }
  put(model.EdgeCount);
  for (const auto& edge : model.Edges) {
    put(edge[0]);
    put(edge[1]);
  }
  return bytes;
}

bool ModelFromFileBytes(const std::vector<uint8_t>& bytes, ModelText& model,
                        ModelTextError& error) {
  model = {};
  size_t record = 0;
  std::string problem;
  const auto take = [&](Float48& value) {
    if ((record + 1) * 6 > bytes.size()) {
      problem = "the file ends before record " + std::to_string(record);
      return false;
    }
    Float48::Bytes raw;
    for (size_t i = 0; i < 6; ++i) raw[i] = bytes[record * 6 + i];
    value = Float48::FromBytes(raw);
    ++record;
    return true;
  };

  int32_t vertices = 0, edges = 0;
  if (!take(model.VertexCount) ||
      !CountFits("vertex", model.VertexCount, MaxVertexCount, vertices, problem)) {
    return Fail(error, 0, problem);
  }
  model.Vertices.resize(static_cast<size_t>(vertices));
  for (Point3D& p : model.Vertices) {
    if (!take(p.X) || !take(p.Y) || !take(p.Z)) return Fail(error, 0, problem);
  }
  if (!take(model.EdgeCount) || !CountFits("edge", model.EdgeCount, MaxEdgeCount, edges, problem)) {
    return Fail(error, 0, problem);
  }
  model.Edges.resize(static_cast<size_t>(edges));
  for (auto& edge : model.Edges) {
    for (Float48& end : edge) {
      if (!take(end) || !EndFits(end, vertices, problem)) return Fail(error, 0, problem);
    }
  }
  return true;
}
