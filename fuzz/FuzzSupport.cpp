// The fuzz targets' shared checks, files and screen.
#include "FuzzSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "Graph.h"
#include "ObjectFile.h"
#include "Start.h"
#include "WriteAll.h"

namespace {

// Failed checks all end in one abort that names the condition and, when one is set, this input
// name. File helpers share a lazily made folder: bytes are written to a path there, then loaded
// through a real object file. The model check first validates counts and edges in memory, then
// sends the model's bytes down that same load path and compares the counts again.
std::string inputName;

class FuzzFolder {
 public:
  FuzzFolder() {
    // tmpfs where there is one: a file per run must not cost a disk write.
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/wiredemo-fuzz-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern holds the real folder name only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) FuzzFailed("mkdtemp", __FILE__, __LINE__);
    path_ = pattern;
  }
  // Runs at normal exit as the static folder is destroyed; abort skips it, so a failed check
  // leaves its files behind. The error_code form keeps a failed removal from throwing here.
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void FuzzFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s%s%s\n", file, line, condition,
               inputName.empty() ? "" : " for ", inputName.c_str());
  std::abort();
}

void SetFuzzInputName(std::string name) { inputName = std::move(name); }

std::string FuzzFilePath(const std::string& name) {
  static const FuzzFolder folder;
  return folder.Path() + "/" + name;
}

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  // O_TRUNC matters because paths are reused: without it a shorter input would keep the tail of
  // the previous one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(WriteAll(fd, reinterpret_cast<const char*>(data), size));
  FUZZ_CHECK(::close(fd) == 0);
}

void StartFuzzGraphics() {
  static const bool started = [] {
    StartHeadlessGraphics();
    return true;
  }();
  (void)started;
}

FileResult LoadObjectBytes(const uint8_t* data, size_t size, WireObject& object) {
  static const std::string path = FuzzFilePath("OBJ1.3DD");
  WriteFuzzFile(path, data, size);
  object.FileName.Assign(path);
  return object.Load();
}

void CheckImportedModel(const ModelText& model) {
  const int32_t vertices = model.VertexCount.Trunc();
  const int32_t edges = model.EdgeCount.Trunc();
  // A count of 2.5 truncates to 2 and fails this comparison.
  FUZZ_CHECK(model.VertexCount == Float48(vertices) && model.EdgeCount == Float48(edges));
  FUZZ_CHECK(vertices >= 2 && vertices <= MaxVertices);
  FUZZ_CHECK(edges >= 1 && edges <= MaxEdges);
  FUZZ_CHECK(model.Vertices.size() == static_cast<size_t>(vertices));
  FUZZ_CHECK(model.Edges.size() == static_cast<size_t>(edges));
  std::set<std::pair<int32_t, int32_t>> seen;
  // Vertices are numbered from 1, so slot 0 stays unused and the final count skips it.
  std::vector<bool> used(static_cast<size_t>(vertices) + 1, false);
  for (const auto& edge : model.Edges) {
    const int32_t from = edge[0].Trunc();
    const int32_t to = edge[1].Trunc();
    FUZZ_CHECK(edge[0] == Float48(from) && edge[1] == Float48(to));
    FUZZ_CHECK(from >= 1 && from <= vertices && to >= 1 && to <= vertices);
    FUZZ_CHECK(from != to);
    // Ends are ordered first, so 3-1 and 1-3 give the same key and the second insert fails.
    FUZZ_CHECK(seen.insert({std::min(from, to), std::max(from, to)}).second);
    used[static_cast<size_t>(from)] = used[static_cast<size_t>(to)] = true;
  }
  FUZZ_CHECK(std::count(used.begin() + 1, used.end(), true) == vertices);

  const std::vector<uint8_t> file = ModelFileBytes(model);
  WireObject object("", 15);
  FUZZ_CHECK(LoadObjectBytes(file.data(), file.size(), object) == FileOk);
  FUZZ_CHECK(object.VertexCount == vertices && object.EdgeCount == edges);
}
