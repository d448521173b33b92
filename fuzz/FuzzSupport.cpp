// The fuzz targets' shared checks, files and screen.
#include "FuzzSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "Graph.h"
#include "Start.h"
#include "WriteAll.h"

namespace {

std::string inputName;

class FuzzFolder {
 public:
  FuzzFolder() {
    // tmpfs where there is one: a file per run must not cost a disk write.
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/wiredemo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) FuzzFailed("mkdtemp", __FILE__, __LINE__);
    path_ = pattern;
  }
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
