// Reading and writing the text form of an object file, and turning it into the file's bytes
// and back.
#include "ModelText.h"

#include "ObjectFile.h"
#include "TextLines.h"

namespace {

// Returns false in every case, so a parse step can record the line and the reason and leave in one
// statement, `return Fail(...)`.
bool Fail(ModelTextError& error, int line, std::string message) {
  error.Line = line;
  error.Message = std::move(message);
  return false;
}

// Writes `problem` only on failure. A syntax error breaks out of the switch to the message at the
// end; a number too large gets its own message, because its spelling is right.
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
  // The whole part decides how many rows follow, so 3.9 asks for 3 rows. It is stored before the
  // range check, so the caller may use it only when the result is true.
  whole = count.Trunc();
  if (whole >= 0 && whole <= capacity) return true;
  problem = std::string("a ") + what + " count of " + count.ToString() + " is outside 0 to " +
            std::to_string(capacity);
  return false;
}

// Tests the whole part, as a load does, so 2.99 stands for vertex 2; the message shows the value
// as it was written.
bool EndFits(Float48 end, int32_t vertices, std::string& problem) {
  if (EdgeEndFits(end.Trunc(), vertices)) return true;
  problem =
      "edge end " + end.ToString() + " is not one of the " + std::to_string(vertices) + " vertices";
  return false;
}

}  // namespace

// A state machine over the lines: `expect` names what the next line with words must be, and the
// two counts decide when a table is full. The model is cleared first and then filled in place, so
// after a failure it may hold the rows read so far. `error` is written only on failure.
bool ParseModelText(std::string_view text, ModelText& model, ModelTextError& error) {
  model = {};
  enum class Expect { VertexHeader, Vertex, EdgeHeader, Edge, Nothing };
  Expect expect = Expect::VertexHeader;
  int32_t vertices = 0, edges = 0;
  std::string problem;
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    const int lineNumber = lines.Number();
    const auto words = SplitWords(line);
    // A line with only a comment also has no words. Skipping it before the switch leaves the state
    // as it is, so such lines may stand anywhere, even after the last edge.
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
        // CountFits writes through this reference into `vertices` or `edges`, which later lines
        // need to find the end of each table and to check the edge ends.
        int32_t& whole = forVertices ? vertices : edges;
        if (!Number(words[1], count, problem) ||
            !CountFits(forVertices ? "vertex" : "edge", count, forVertices ? MaxVertices : MaxEdges,
                       whole, problem)) {
          return Fail(error, lineNumber, problem);
        }
        if (forVertices) {
          model.VertexCount = count;
          // A count of 0 must pass over the table's state. That state is left only after a row is
          // added, so "vertices 0" would otherwise demand a vertex, reach a size of 1 and never
          // match 0.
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
        // The tests stop at the first bad coordinate, whose message is then reported; the vertex
        // is added only when all three have been read.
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
          // Number has to come first, as EndFits reads the value it stores. `vertices` is final by
          // now, since the vertex table comes before any edge.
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

  // The lines are used up, so this is the number of the last one, or 0 for an empty text.
  const int lineNumber = lines.Number();
  // Only Nothing is a finished model. In any other state the text stopped early, and the state
  // tells which part is lacking.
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

// The counts come from their own fields and not from the table sizes, which keeps a fraction such
// as 3.9. The caller must keep both in step, or ParseModelText will not accept the text. A comment
// must be a single line, because "# " is put only before its start.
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

// Writes the vertex count, the vertices, the edge count and the edges, the order in which Examiner
// reads them. With 8 vertices and 12 edges that is 2 + 24 + 24 = 50 values, or 300 bytes. The
// tables are written as they stand, without a check against the counts.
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
