// Reading Wavefront OBJ text into the vertices and edges of a wireframe.
#include "ObjImport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "TextLines.h"

namespace {

// Limits that keep memory bounded whatever the text holds; real models a wireframe can show
// are far below them.
constexpr size_t MaxObjVertices = 1'000'000;
constexpr size_t MaxCountedEdges = 1'000'000;

std::string Quote(std::string_view word) { return Quoted(Shortened(word)); }

// An OBJ integer: optional sign and digits. Values beyond any vertex count are clamped, which
// keeps them beyond it.
bool ParseInteger(std::string_view word, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i == word.size()) return false;
  constexpr int64_t Clamp = int64_t{1} << 40;
  int64_t magnitude = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    magnitude = std::min(magnitude * 10 + (word[i] - '0'), Clamp);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

class ObjReader {
 public:
  explicit ObjReader(ImportError& error) : error_(error) {}

  bool Line(int number, std::string_view line) {
    lineNumber_ = number;
    Words words(line);
    std::string_view element;
    if (!words.Next(element)) return true;
    if (element == "v") return Vertex(words);
    if (element == "f") return Chain(words, true);
    if (element == "l") return Chain(words, false);
    return true;
  }

  bool Finish(Wireframe& wireframe) {
    lineNumber_ = 0;
    if (edges_.empty()) return Fail("the model has no faces or lines, so no edges to draw");
    wireframe = {};
    wireframe.CountsAreLowerBounds = edges_.size() >= MaxCountedEdges;
    // The vertices keep the order of their v lines, so a model numbers its vertices as the
    // tool that wrote it did; those no edge uses are left out.
    size_t numbered = 0;
    for (size_t index = 0; index < vertices_.size(); ++index) {
      if (number_[index] == 0) continue;
      number_[index] = ++numbered;
      wireframe.Vertices.push_back(vertices_[index]);
    }
    for (auto& [from, to] : edges_) {
      from = number_[from] - 1;
      to = number_[to] - 1;
    }
    wireframe.Edges = std::move(edges_);
    return true;
  }

 private:
  ImportError& error_;
  int lineNumber_ = 0;
  std::vector<Point3D> vertices_;
  // Per OBJ vertex, 0 while no edge uses it; at the end its number in the wireframe, counted
  // from 1.
  std::vector<size_t> number_;
  std::vector<std::pair<size_t, size_t>> edges_;
  std::unordered_set<uint64_t> seen_;

  bool Fail(std::string message) {
    error_.Line = lineNumber_;
    error_.Message = std::move(message);
    return false;
  }

  bool Vertex(Words& words) {
    if (vertices_.size() >= MaxObjVertices) {
      return Fail("more than " + std::to_string(MaxObjVertices) + " vertices");
    }
    Point3D p;
    for (Float48* coordinate : {&p.X, &p.Y, &p.Z}) {
      std::string_view word;
      if (!words.Next(word)) return Fail("a vertex needs three coordinates \"v x y z\"");
      switch (Float48::Parse(word, *coordinate)) {
        case Float48::ParseStatus::Ok:
          break;
        case Float48::ParseStatus::OutOfRange:
          return Fail("the coordinate " + Quote(word) +
                      " is beyond the largest number an object file holds");
        case Float48::ParseStatus::Syntax:
          return Fail("the coordinate " + Quote(word) + " is not a number");
      }
    }
    vertices_.push_back(p);
    number_.push_back(0);
    return true;
  }

  // One corner "v", "v/vt", "v/vt/vn" or "v//vn" to the index of its vertex; only the vertex
  // is used, the others are checked for their form.
  bool Corner(std::string_view word, size_t& index) {
    std::string_view parts[3];
    int count = 0;
    size_t at = 0;
    while (true) {
      const size_t slash = word.find('/', at);
      if (count == 3) return Fail("the corner " + Quote(word) + " has more than three parts");
      parts[count++] = word.substr(at, slash == std::string_view::npos ? slash : slash - at);
      if (slash == std::string_view::npos) break;
      at = slash + 1;
    }
    int64_t value = 0;
    for (int i = 1; i < count; ++i) {
      if (!parts[i].empty() && !ParseInteger(parts[i], value)) {
        return Fail("the corner " + Quote(word) + " is not of the form v, v/vt, v/vt/vn or v//vn");
      }
    }
    if (!ParseInteger(parts[0], value)) {
      return Fail("the corner " + Quote(word) + " is not of the form v, v/vt, v/vt/vn or v//vn");
    }
    const auto defined = static_cast<int64_t>(vertices_.size());
    if (value == 0) return Fail("vertex number 0 in " + Quote(word) + ": vertices count from 1");
    const int64_t resolved = value > 0 ? value - 1 : defined + value;
    if (resolved < 0 || resolved >= defined) {
      return Fail("vertex " + Shortened(parts[0]) + " is not defined; " + std::to_string(defined) +
                  " vertices so far");
    }
    index = static_cast<size_t>(resolved);
    return true;
  }

  // A face (closed) or a line (open) through its corners.
  bool Chain(Words& words, bool closed) {
    size_t corners = 0, first = 0, previous = 0;
    std::string_view word;
    while (words.Next(word)) {
      size_t index = 0;
      if (!Corner(word, index)) return false;
      if (++corners == 1) {
        first = index;
      } else {
        AddEdge(previous, index);
      }
      previous = index;
    }
    if (closed && corners < 3) return Fail("a face needs at least three corners");
    if (!closed && corners < 2) return Fail("a line needs at least two points");
    if (closed) AddEdge(previous, first);
    return true;
  }

  // Past the counting limit the model is refused anyway, so further edges are not kept.
  void AddEdge(size_t from, size_t to) {
    if (from == to || edges_.size() >= MaxCountedEdges) return;
    const uint64_t key = (uint64_t{std::min(from, to)} << 32) | std::max(from, to);
    if (!seen_.insert(key).second) return;
    edges_.emplace_back(from, to);
    number_[from] = number_[to] = 1;
  }
};

}  // namespace

bool ParseObj(std::string_view text, const ImportOptions&, Wireframe& wireframe,
              ImportError& error) {
  ObjReader reader(error);
  // A backslash at the end of a line joins the next one to it; the joined line is reported by
  // the number of its first line.
  std::string joined;
  int joinedFrom = 0;
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    const int lineNumber = lines.Number();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool continues = !line.empty() && line.back() == '\\';
    if (continues || !joined.empty()) {
      if (joined.empty()) joinedFrom = lineNumber;
      joined.append(line.substr(0, line.size() - (continues ? 1 : 0)));
      joined += ' ';
      if (continues && !lines.AtEnd()) continue;
      if (!reader.Line(joinedFrom, joined)) return false;
      joined.clear();
      continue;
    }
    if (!reader.Line(lineNumber, line)) return false;
  }
  return reader.Finish(wireframe);
}
