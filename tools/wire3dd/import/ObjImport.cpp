// Reading Wavefront OBJ text into the vertices and edges of a wireframe.
#include "ObjImport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TextLines.h"

namespace {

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
  ObjReader(const ImportOptions& options, ImportError& error) : options_(options), error_(error) {}

  bool Line(int number, std::string_view line) {
    lineNumber_ = number;
    Words words(line);
    std::string_view element;
    if (!words.Next(element)) return true;
    if (element == "v") return Vertex(words);
    if (element == "f") return Chain(words, true);
    if (element == "l") return Chain(words, false);
    if (element == "o" || element == "g") return Name(words, element == "o");
    ++mesh_.IgnoredLines[Shortened(element, 20)];
    return true;
  }

  bool Finish(Mesh& mesh) {
    lineNumber_ = 0;
    if (!options_.Object.empty() && !named_) {
      return Fail("the model has no object or group named " + Quote(options_.Object) +
                  " (see --list)");
    }
    // Entries made of the same runs have the same counts (every name of one g line), so each
    // set of runs is counted once; a run is in at most MaxObjGroupNames + 1 sets, so all of
    // it is linear in the corners.
    std::map<std::vector<size_t>, NamedObject> counted;
    std::vector<uint32_t> seen(mesh_.Points.size(), 0);
    uint32_t stamp = 0;
    for (const Listed& listed : listed_) {
      const auto [at, added] = counted.try_emplace(listed.Runs);
      NamedObject& counts = at->second;
      if (added) {
        ++stamp;
        for (const size_t r : listed.Runs) {
          const Run& run = runs_[r];
          counts.Faces += run.Faces;
          counts.Lines += run.Lines;
          for (const uint32_t point : run.Points) {
            if (seen[point] == stamp) continue;
            seen[point] = stamp;
            ++counts.Points;
          }
        }
      }
      mesh_.Objects.push_back(
          {listed.Name, listed.Depth, counts.Points, counts.Faces, counts.Lines});
    }
    mesh_.HasLoosePoints = usedPoints_ < mesh_.Points.size();
    mesh = std::move(mesh_);
    return true;
  }

 private:
  const ImportOptions& options_;
  ImportError& error_;
  int lineNumber_ = 0;
  Mesh mesh_;
  std::vector<bool> used_;
  size_t usedPoints_ = 0;
  std::vector<uint32_t> corners_;  // of the face or line being read

  // The faces and lines read under one o or g line, counted once for every name they belong
  // to, and the points they use, each once.
  struct Run {
    std::vector<uint32_t> Points;
    size_t Faces = 0, Lines = 0;
  };
  std::vector<Run> runs_;
  size_t run_ = SIZE_MAX;        // the run of the current names, once an element is counted
  std::vector<uint32_t> inRun_;  // for each point, 1 + the last run it was counted in

  // Objects ("o") and groups ("g") for listing and picking: a group within an object is
  // listed below it. Their counts are those of their runs.
  struct Listed {
    std::string Name;
    int Depth = 0;
    std::vector<size_t> Runs;
  };
  std::vector<Listed> listed_;
  std::unordered_map<std::string, size_t> listedAt_;
  size_t object_ = SIZE_MAX;    // the listing of the current object
  std::vector<size_t> groups_;  // and of the current groups
  bool picked_ = true;          // whether the current elements are the ones asked for
  bool named_ = false;          // whether the name asked for was met

  bool Fail(std::string message) {
    error_.Line = lineNumber_;
    error_.Message = std::move(message);
    return false;
  }

  size_t ListingOf(const std::string& name, int depth) {
    // Appended, not joined with +, which GCC 12 misreads as an overlapping copy.
    std::string key = std::to_string(depth);
    if (depth > 0) key += listed_[object_].Name;
    key += '\n';
    key += name;
    const auto [at, added] = listedAt_.try_emplace(key, listed_.size());
    if (added) listed_.push_back({name, depth, {}});
    return at->second;
  }

  bool Name(Words& words, bool object) {
    std::vector<std::string> names;
    std::string_view word;
    while (words.Next(word)) {
      if (!object && names.size() == MaxObjGroupNames) {
        return Fail("a g line names more than " + std::to_string(MaxObjGroupNames) + " groups");
      }
      names.emplace_back(Shortened(word, 200));
    }
    run_ = SIZE_MAX;
    if (object) {
      // An object's name may hold spaces.
      std::string name;
      for (const std::string& part : names) name += (name.empty() ? "" : " ") + part;
      object_ = name.empty() ? SIZE_MAX : ListingOf(name, 0);
      groups_.clear();
    } else {
      groups_.clear();
      for (const std::string& name : names) {
        groups_.push_back(ListingOf(name, object_ == SIZE_MAX ? 0 : 1));
      }
    }
    picked_ = options_.Object.empty();
    if (object_ != SIZE_MAX && listed_[object_].Name == options_.Object) picked_ = true;
    for (const size_t group : groups_) {
      if (listed_[group].Name == options_.Object) picked_ = true;
    }
    named_ = named_ || (picked_ && !options_.Object.empty());
    return true;
  }

  bool Vertex(Words& words) {
    if (mesh_.Points.size() >= MaxObjVertices) {
      return Fail("more than " + std::to_string(MaxObjVertices) + " vertices");
    }
    Vec3 p;
    for (double& coordinate : p) {
      std::string_view word;
      if (!words.Next(word)) return Fail("a vertex needs three coordinates \"v x y z\"");
      Float48 value;
      switch (Float48::Parse(word, value)) {
        case Float48::ParseStatus::Ok:
          break;
        case Float48::ParseStatus::OutOfRange:
          return Fail("the coordinate " + Quote(word) +
                      " is beyond the largest number an object file holds");
        case Float48::ParseStatus::Syntax:
          return Fail("the coordinate " + Quote(word) + " is not a number");
      }
      coordinate = static_cast<double>(value.ToLongDouble());
    }
    mesh_.Points.push_back(p);
    used_.push_back(false);
    inRun_.push_back(0);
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
    const auto defined = static_cast<int64_t>(mesh_.Points.size());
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
    // One list for every face, so that a million faces take no million allocations.
    std::vector<uint32_t>& corners = corners_;
    corners.clear();
    std::string_view word;
    while (words.Next(word)) {
      size_t index = 0;
      if (!Corner(word, index)) return false;
      if (mesh_.Corners.size() + corners.size() >= MaxObjCorners) {
        return Fail("more than " + std::to_string(MaxObjCorners) +
                    " corners of faces and points of lines");
      }
      corners.push_back(static_cast<uint32_t>(index));
    }
    if (closed && corners.size() < 3) return Fail("a face needs at least three corners");
    if (!closed && corners.size() < 2) return Fail("a line needs at least two points");
    if (!picked_) return true;
    for (const uint32_t corner : corners) {
      if (!used_[corner]) {
        used_[corner] = true;
        ++usedPoints_;
      }
    }
    if (closed) {
      mesh_.AddFace(corners);
    } else {
      for (size_t i = 1; i < corners.size(); ++i) mesh_.AddLine(corners[i - 1], corners[i]);
    }
    if (object_ != SIZE_MAX || !groups_.empty()) Count(corners, closed);
    return true;
  }

  // Into the run of the current names, which every one of them lists from its first element.
  void Count(const std::vector<uint32_t>& corners, bool closed) {
    if (run_ == SIZE_MAX) {
      run_ = runs_.size();
      runs_.emplace_back();
      if (object_ != SIZE_MAX) listed_[object_].Runs.push_back(run_);
      for (const size_t group : groups_) listed_[group].Runs.push_back(run_);
    }
    Run& run = runs_[run_];
    const auto mark = static_cast<uint32_t>(run_ + 1);
    for (const uint32_t corner : corners) {
      if (inRun_[corner] == mark) continue;
      inRun_[corner] = mark;
      run.Points.push_back(corner);
    }
    if (closed) {
      ++run.Faces;
    } else {
      run.Lines += corners.size() - 1;
    }
  }
};

}  // namespace

bool ParseObj(std::string_view text, const ImportOptions& options, Mesh& mesh, ImportError& error) {
  ObjReader reader(options, error);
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
  return reader.Finish(mesh);
}
