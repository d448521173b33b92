// Examining an object file's records as loading reads them, noting every problem on the way.
#include "ObjectFileReport.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ObjectFile.h"

namespace {

// Walks the records once from the front, with `next_` as its cursor, and fills the caller's report
// as it goes. It holds references to the bytes and the report, so both must outlive it. Run is
// meant for one call per object, since the cursor and the report's lists are not reset.
class Examiner {
 public:
  Examiner(const std::vector<uint8_t>& bytes, ObjectFileReport& report)
      : bytes_(bytes), report_(report) {
    report_.Size = bytes.size();
  }

  // Stops at the first record the file does not hold in full, as nothing after it can be read.
  // Values out of range are only noted and the walk goes on, except for a negative count. A count
  // above the capacity is therefore still followed to the end of the file.
  void Run() {
    if (!TakeCount("vertex", MaxVertices, report_.VertexCountValue, report_.Model.VertexCount,
                   report_.VertexCount)) {
      return;
    }
    const int32_t vertices = report_.VertexCount;
    // A negative count gives no layout to follow.
    if (vertices < 0) return;

    Point3D sum = Origin;
    // Counts from 1 because the index appears in messages. It has 64 bits because a 32-bit counter
    // could not step past a count of 2147483647.
    for (int64_t i = 1; i <= vertices; ++i) {
      Point3D p;
      if (!Take(p.X, {"vertex", i, "X"}) || !Take(p.Y, {"vertex", i, "Y"}) ||
          !Take(p.Z, {"vertex", i, "Z"})) {
        return;
      }
      // Low and High are empty until the first vertex, which becomes both bounds; later ones widen
      // the box axis by axis.
      report_.Low = report_.Low
                        ? Point3D{std::min(report_.Low->X, p.X), std::min(report_.Low->Y, p.Y),
                                  std::min(report_.Low->Z, p.Z)}
                        : p;
      report_.High = report_.High
                         ? Point3D{std::max(report_.High->X, p.X), std::max(report_.High->Y, p.Y),
                                   std::max(report_.High->Z, p.Z)}
                         : p;
      // Reached only when X, Y and Z were all read, so a vertex cut off by the end of the file
      // enters neither the model, the sums nor VerticesRead.
      report_.Model.Vertices.push_back(p);
      sum.X += p.X;
      sum.Y += p.Y;
      sum.Z += p.Z;
      ++report_.VerticesRead;
    }
    if (VertexCountFits(vertices)) {
      // As loading computes it; the centre of no vertices is the origin.
      if (vertices == 0) {
        report_.Centre = Origin;
      } else {
        // Divides by the whole part and not by the stored count: a stored 3.9 divides by 3, the
        // number of vertices summed.
        const Float48 count = vertices;
        report_.Centre = Point3D{sum.X / count, sum.Y / count, sum.Z / count};
      }
    }

    if (!TakeCount("edge", MaxEdges, report_.EdgeCountValue, report_.Model.EdgeCount,
                   report_.EdgeCount)) {
      return;
    }
    const int32_t edges = report_.EdgeCount;
    if (edges < 0) return;
    // Set only now that both counts are known to be zero or more, so the casts keep their values.
    // Take adds this size to its message for a file that ends among the edges.
    report_.AnnouncedSize =
        FileBytes(static_cast<uint64_t>(vertices), static_cast<uint64_t>(edges));

    for (int64_t i = 1; i <= edges; ++i) {
      std::array<Float48, 2> edge;
      if (!Take(edge[0], {"edge", i, "from"})) return;
      // Has to run before the next Take, because CheckEnd files its note under the record read
      // last.
      CheckEnd(i, "from", edge[0], vertices);
      if (!Take(edge[1], {"edge", i, "to"})) return;
      CheckEnd(i, "to", edge[1], vertices);
      report_.Model.Edges.push_back(edge);
    }

    // Every announced record has been read here, so `next_` is their number. With 8 vertices and
    // 12 edges it is 50, and a file of 310 bytes gets a note of 10 bytes from byte 300.
    const uint64_t used = next_ * RecordBytes;
    if (bytes_.size() > used) {
      Note(-1,
           std::to_string(bytes_.size() - used) + " bytes after the last record, from byte " +
               std::to_string(used) + "; loading ignores them",
           false, true);
    }
  }

 private:
  const std::vector<uint8_t>& bytes_;
  ObjectFileReport& report_;
  // The index of the record to read next; it moves on only when Take succeeds.
  uint64_t next_ = 0;

  // What a record holds, put into words only when a message needs them: "the edge count",
  // "vertex 3 Y", "edge 2 to".
  struct RecordName {
    // Not owned: the text must live as long as the name is in use.
    const char* Kind;
    int64_t Index = 0;
    const char* Part = nullptr;

    std::string Text() const {
      // A count has no index or part; its Kind is already the full phrase.
      if (Part == nullptr) return Kind;
      return std::string(Kind) + " " + std::to_string(Index) + " " + Part;
    }
  };

  // Sets the code for a model that does not fit on any refused problem; Take replaces it when the
  // file ends early.
  void Note(int64_t record, std::string text, bool refused, bool lostInText = false) {
    report_.Problems.push_back(
        {record, std::move(text), refused, lostInText, refused ? BadObjectFile : FileOk});
  }

  // The next record, or a note of where and how the file ended before it.
  bool Take(Float48& value, const RecordName& name) {
    const uint64_t start = next_ * RecordBytes;
    // Record 2 starts at byte 12 and needs 18 bytes. A file of 15 bytes has it cut short, one of
    // 12 bytes lacks it altogether.
    if (start + RecordBytes > bytes_.size()) {
      std::string text = name.Text() + (bytes_.size() > start ? " is cut short" : " is missing") +
                         ": the file is " + std::to_string(bytes_.size()) + " bytes long";
      if (report_.AnnouncedSize) {
        text += ", the counts announce " + std::to_string(*report_.AnnouncedSize);
      }
      // The cursor has not moved, so `next_` itself is the lacking record, where the other notes
      // use Current().
      Note(static_cast<int64_t>(next_), std::move(text), true);
      // Must directly follow the Note above, whose entry is the last in the list.
      report_.Problems.back().Code = ReadPastEnd;
      return false;
    }
    Float48::Bytes record;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), RecordBytes, record.begin());
    value = Float48::FromBytes(record);
    ++next_;
    // Comes after the cursor has moved, so that Current() names this record.
    if (record[0] == 0 &&
        std::any_of(record.begin() + 1, record.end(), [](uint8_t b) { return b != 0; })) {
      Note(Current(),
           name.Text() +
               " is a zero with non-zero bytes after its first; loading reads 0, and its text "
               "builds back to six zero bytes",
           false, true);
    }
    return true;
  }

  // The record Take read last. Before any successful Take it is -1, which a problem uses for the
  // whole file.
  int64_t Current() const { return static_cast<int64_t>(next_) - 1; }

  // A value loading takes the whole part of; true when that part is the value itself.
  static bool IsWhole(Float48 value) { return Float48(value.Trunc()) == value; }

  // A count record: its value as written, for the report and the model's text, and the whole
  // part loading takes, checked against the model's capacity.
  bool TakeCount(const char* what, int32_t capacity, std::optional<Float48>& value,
                 Float48& textValue, int32_t& whole) {
    const std::string name = std::string("the ") + what + " count";
    Float48 count;
    // `name` lives until the function returns, so the pointer stays valid throughout Take.
    if (!Take(count, {name.c_str()})) return false;
    // Stored before the check, so the report shows a refused count too. The result is false only
    // when the record could not be read; a count out of range still gives true.
    value = count;
    textValue = count;
    whole = count.Trunc();
    CheckCount(what, count, capacity);
    return true;
  }

  // Adds at most one note, with the refusals tested first. For a capacity of 40, 41 is refused,
  // while 40.5 has the whole part 40 and is only noted as a fraction.
  void CheckCount(const char* what, Float48 value, int32_t capacity) {
    const int32_t whole = value.Trunc();
    const std::string name = std::string("the ") + what + " count " + value.ToString();
    if (whole < 0) {
      Note(Current(), name + " is negative", true);
    } else if (whole > capacity) {
      Note(Current(), name + " is more than " + std::to_string(capacity), true);
    } else if (!IsWhole(value)) {
      Note(Current(), name + " is not a whole number; loading takes it as " + std::to_string(whole),
           false);
    }
  }

  // With 8 vertices, an end of 9 is refused, while 8.5 is accepted as vertex 8 with a note.
  void CheckEnd(int64_t edge, const char* end, Float48 value, int32_t vertices) {
    const int32_t whole = value.Trunc();
    const std::string name = "edge " + std::to_string(edge) + " " + end + " " + value.ToString();
    if (!EdgeEndFits(whole, vertices)) {
      Note(Current(), name + " is not one of the vertices 1 to " + std::to_string(vertices), true);
    } else if (!IsWhole(value)) {
      Note(Current(),
           name + " is not a whole number; loading takes it as vertex " + std::to_string(whole),
           false);
    }
  }
};

}  // namespace

ObjectFileReport ExamineObjectFile(const std::vector<uint8_t>& bytes) {
  ObjectFileReport report;
  Examiner(bytes, report).Run();
  return report;
}

bool ObjectFileReport::Refused() const {
  return std::any_of(Problems.begin(), Problems.end(),
                     [](const ObjectFileProblem& p) { return p.Refused; });
}

// Problems are stored in the order of the records, so the first refused one is the one a load
// meets first. Notes of what loading accepts are passed over.
FileResult ObjectFileReport::LoadResult() const {
  for (const ObjectFileProblem& problem : Problems) {
    if (problem.Refused) return problem.Code;
  }
  return FileOk;
}

// Picks by the same rule as LoadResult, so the text and the code speak of the same problem.
std::string ObjectFileReport::FirstRefusal() const {
  for (const ObjectFileProblem& problem : Problems) {
    if (problem.Refused) return DescribeProblem(problem);
  }
  return {};
}

std::string DescribeProblem(const ObjectFileProblem& problem) {
  if (problem.Record < 0) return problem.Text;
  return "record " + std::to_string(problem.Record) + ": " + problem.Text;
}

// The report reads the records exactly as loading does; a model it finds nothing to refuse in
// is complete.
bool ModelFromFileBytes(const std::vector<uint8_t>& bytes, ModelText& model,
                        ModelTextError& error) {
  ObjectFileReport report = ExamineObjectFile(bytes);
  if (report.Refused()) {
    // Leaves no partly read model with the caller, though the report may hold one.
    model = {};
    error.Line = 0;
    error.Message = report.FirstRefusal();
    return false;
  }
  model = std::move(report.Model);
  return true;
}
