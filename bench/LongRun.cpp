// The demo's scene for a long run: a million frames (or as many as the first argument says)
// of the shipped models on the headless screen, without the pause. It shows that nothing
// grows while it runs, and measures how far the matrices drift: nothing re-normalises them,
// so every frame's one-degree turn in 48-bit arithmetic adds its rounding to their rows.
//
//   long_run [FRAMES [DATA_FOLDER]]
//
// Ends with 1 when the resident memory grew after the first 10,000 frames, by which time
// every page the frames use has been touched.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Graph.h"
#include "Scene.h"
#include "Start.h"

namespace {

long ResidentKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long pages = 0, resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The lengths of the images of the unit X, Y and Z vectors: the matrix's scale along each
// model axis.
std::array<long double, 3> RowLengths(const TransformMatrix& m) {
  std::array<long double, 3> lengths{};
  for (int row = 0; row < 3; ++row) {
    long double sum = 0;
    for (int column = 0; column < 3; ++column) {
      const long double v = m.M[static_cast<size_t>(3 * row + column)].ToLongDouble();
      sum += v * v;
    }
    lengths[static_cast<size_t>(row)] = std::sqrt(sum);
  }
  return lengths;
}

// The largest cosine between two rows: 0 while the matrix only turns and scales along its
// axes, growing as rounding shears it.
long double Shear(const TransformMatrix& m) {
  const auto row = [&m](int r, int c) {
    return m.M[static_cast<size_t>(3 * r + c)].ToLongDouble();
  };
  const std::array<long double, 3> lengths = RowLengths(m);
  long double largest = 0;
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      long double dot = 0;
      for (int c = 0; c < 3; ++c) dot += row(a, c) * row(b, c);
      const long double cosine =
          std::fabs(dot / (lengths[static_cast<size_t>(a)] * lengths[static_cast<size_t>(b)]));
      largest = std::max(largest, cosine);
    }
  }
  return largest;
}

// The worst relative change of a row's length since the start.
long double ScaleDrift(const TransformMatrix& m, const std::array<long double, 3>& start) {
  const std::array<long double, 3> now = RowLengths(m);
  long double worst = 0;
  for (size_t row = 0; row < 3; ++row) {
    const long double drift = now[row] / start[row] - 1;
    if (std::fabs(drift) > std::fabs(worst)) worst = drift;
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string data = argc > 2 ? argv[2] : WIREDEMO_DATA;
  if (frames < 1 || chdir(data.c_str()) != 0) {
    std::fprintf(stderr, "usage: long_run [FRAMES [DATA_FOLDER]]\n");
    return 2;
  }

  StartHeadlessGraphics();
  ShowBanner();
  DemoScene scene("OBJ1.3DD", "OBJ2.3DD", MaxColor);
  if (const FileResult result = scene.SetUp(); result != FileOk) {
    std::fprintf(stderr, "the models in %s cannot be loaded: %u\n", data.c_str(), result);
    return 2;
  }
  const std::array<long double, 3> start1 = RowLengths(scene.Object1.Transform);
  const std::array<long double, 3> start2 = RowLengths(scene.Object2.Transform);

  std::printf("%10s %9s %9s %15s %15s %12s %12s\n", "frames", "seconds", "RSS KiB", "OBJ1 scale",
              "OBJ2 scale", "OBJ1 shear", "OBJ2 shear");
  const auto began = std::chrono::steady_clock::now();
  long baseline = -1, largest = 0;
  long next = 1000;
  for (long frame = 1; frame <= frames; ++frame) {
    scene.Frame();
    // Memory every 10,000 frames; the table at every power of ten and at the end.
    if (frame % 10000 == 0) {
      const long rss = ResidentKiB();
      if (frame == 10000) baseline = rss;
      largest = std::max(largest, rss);
    }
    if (frame == next || frame == frames) {
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
      std::printf("%10ld %9.2f %9ld %+15.3Le %+15.3Le %12.3Le %12.3Le\n", frame, elapsed.count(),
                  ResidentKiB(), ScaleDrift(scene.Object1.Transform, start1),
                  ScaleDrift(scene.Object2.Transform, start2), Shear(scene.Object1.Transform),
                  Shear(scene.Object2.Transform));
      std::fflush(stdout);
      if (frame == next) next *= 10;
    }
  }
  CloseGraph();

  std::printf(
      "scale: the largest relative change of a matrix row's length since the start\n"
      "shear: the largest cosine between two rows (0 for an exact turn)\n");
  if (baseline > 0 && largest > baseline) {
    std::printf("memory grew: %ld KiB after 10,000 frames, %ld KiB at most later\n", baseline,
                largest);
    return 1;
  }
  std::printf("memory: %ld KiB after 10,000 frames, never more later\n", baseline);
  return 0;
}
