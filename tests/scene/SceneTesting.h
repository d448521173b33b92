// What the scene tests share: a recorder standing in for the graphics library, a temporary
// folder for object files, a way to write a file of given values, and a cube saved under a
// file size limit.
//
// Scene objects reach the graphics library only through SetColor and Line, so this program
// defines those two itself (in SceneObjectTest.cpp) and the library's own are never linked in.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Float48.h"
#include "Float48Testing.h"
#include "InChild.h"
#include "Projection.h"
#include "TempDirectory.h"
#include "WireObject.h"

struct LineCall {
  uint16_t Color;
  int16_t X1, Y1, X2, Y2;
  friend bool operator==(const LineCall&, const LineCall&) = default;
};

// Every Line since the last Clear, with the colour it was drawn in.
struct GraphRecorder {
  static std::vector<LineCall> Lines;
  static uint16_t Color;
  static void Clear() {
    Lines.clear();
    Color = 0xFFFF;
  }
};

inline void PrintTo(const LineCall& c, std::ostream* out) {
  *out << "colour " << c.Color << " (" << c.X1 << ", " << c.Y1 << ")-(" << c.X2 << ", " << c.Y2
       << ")";
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MaxX = 639;
    MaxY = 479;
    GraphRecorder::Clear();
    dir_ = temp_.Path();
    ASSERT_FALSE(dir_.empty());
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void WriteValues(const std::string& name, std::initializer_list<Float48> values) const {
    std::vector<uint8_t> bytes;
    for (const Float48 v : values) {
      const auto record = v.ToBytes();
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    WriteBytes(name, bytes);
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const { return temp_.Names(); }

  TempDirectory temp_;
  std::filesystem::path dir_;
};

// A cube of side 200 about (0, 0, 0) with its twelve edges.
inline void MakeCube(WireObject& object) {
  object.VertexCount = 8;
  for (int i = 0; i < 8; ++i) {
    object.Vertices[i] = {(i & 1) ? 100 : -100, (i & 2) ? 100 : -100, (i & 4) ? 100 : -100};
  }
  const Edge edges[12] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 3}, {2, 4},
                          {5, 7}, {6, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  object.EdgeCount = 12;
  for (int i = 0; i < 12; ++i) object.Edges[i] = edges[i];
}

// Saves a cube to the path in a child process under a file size limit of that many bytes, with
// SIGXFSZ ignored so a write past the limit fails instead of ending the child: the save's
// result, or 254 when the limit cannot be set.
inline int SaveCubeUnderSizeLimit(const std::string& path, rlim_t limit) {
  return InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 254;
    WireObject object(path, 15);
    MakeCube(object);
    return static_cast<int>(object.Save());
  });
}
