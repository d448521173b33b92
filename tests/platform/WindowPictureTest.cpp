// The window's picture, pixel for pixel: where the screen sits in windows of many sizes, and the
// demo's own frames (and frames of scattered changes) replayed into pixels of the window's
// size, a picture after every frame or, as the window shows them, after every other: after
// each picture the pixels are the screen scaled with black around it, every changed pixel lies
// in a rectangle sent, and the rectangles keep close to what changed.
#include "WindowPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "Graph.h"
#include "Raster.h"
#include "Scene.h"
#include "Start.h"

namespace {

TEST(WindowPictureTest, PlacesTheScreenAtTheLargestWholeScaleCentred) {
  struct Case {
    const char* name;
    int width, height;
    PicturePlacement place;
  };
  const Case cases[] = {
      {"exactly the screen", 640, 480, {1, 0, 0, 640, 480}},
      {"wider: borders left and right", 700, 480, {1, 30, 0, 640, 480}},
      {"odd border", 641, 481, {1, 0, 0, 640, 480}},
      {"just short of twice", 1279, 960, {1, 319, 240, 640, 480}},
      {"twice", 1280, 960, {2, 0, 0, 640, 480}},
      {"twice on a 1080p desktop", 1920, 1080, {2, 320, 60, 640, 480}},
      {"the height decides", 2000, 1000, {2, 360, 20, 640, 480}},
      {"three times", 1920, 1440, {3, 0, 0, 640, 480}},
      {"four times on 4K", 3840, 2160, {4, 640, 120, 640, 480}},
      {"narrower than the screen: cut at the right", 600, 480, {1, 0, 0, 600, 480}},
      {"lower than the screen: cut at the bottom", 640, 400, {1, 0, 0, 640, 400}},
      {"smaller both ways", 100, 50, {1, 0, 0, 100, 50}},
      {"empty", 0, 0, {1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceInWindow(c.width, c.height), c.place);
  }
}

// A colour number's pixel: distinct for every colour and unlike the row padding.
constexpr std::array<uint32_t, 16> PixelTable = [] {
  std::array<uint32_t, 16> table{};
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = 0xFF102030u + i * 0x00010101u;
  return table;
}();
constexpr uint32_t Padding = 0x00DEAD00u;

// Pixels of a window, with a few words of padding at the end of each row.
struct Window {
  Window(int width, int height)
      : Width(width),
        Height(height),
        Stride(width + 3),
        Words(static_cast<size_t>(Stride) * height, Padding) {}

  PictureTarget Target() {
    return {reinterpret_cast<unsigned char*>(Words.data()), Stride * 4, Width, Height};
  }
  const uint32_t* Row(int y) const { return Words.data() + static_cast<size_t>(y) * Stride; }

  int Width, Height, Stride;
  std::vector<uint32_t> Words;
};

// Where the pixels are not what a window shows of the screen at this placement: the screen's
// pixel (x, y) as a block of scale x scale pixels at (left + x * scale, top + y * scale), black
// everywhere else, the padding untouched. Empty when they are.
std::string Mismatch(const Window& window, const PicturePlacement& place,
                     const Framebuffer& frame) {
  // Plain loops over plain pointers, which the sanitizer build runs fast enough too.
  std::vector<uint32_t> expectedRow(static_cast<size_t>(window.Stride));
  uint32_t* expected = expectedRow.data();
  const uint32_t* table = PixelTable.data();
  int expectedFor = -2;  // the screen row expected holds, -1 for a row of black
  for (int y = 0; y < window.Height; ++y) {
    const int screenY = (y - place.Top) / place.Scale;
    const int rowFor = y >= place.Top && screenY < place.Rows ? screenY : -1;
    if (rowFor != expectedFor) {
      expectedFor = rowFor;
      for (int x = 0; x < window.Stride; ++x) expected[x] = x < window.Width ? table[0] : Padding;
      const uint8_t* colors =
          frame.Pixels.data() + static_cast<size_t>(std::max(rowFor, 0)) * Framebuffer::Width;
      for (int x = 0; rowFor >= 0 && x < place.Columns; ++x) {
        uint32_t* block = expected + place.Left + x * place.Scale;
        for (int copy = 0; copy < place.Scale; ++copy) block[copy] = table[colors[x]];
      }
    }
    const uint32_t* row = window.Row(y);
    if (std::memcmp(row, expected, expectedRow.size() * 4) == 0) continue;
    for (int x = 0; x < window.Stride; ++x) {
      if (row[x] != expected[x]) {
        return "first wrong pixel at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// Between two frames, what may change on the window and what must: exactly the blocks of the
// screen pixels that changed, each now in its new colour and inside a rectangle sent, and the
// rectangles lie inside the window. With Mismatch before the first frame this keeps the window
// the screen scaled after every frame, without comparing every pixel every time.
std::string ChangeMismatch(const Window& before, const Window& after, const Framebuffer& previous,
                           const Framebuffer& frame, const PicturePlacement& place,
                           const WindowPicture::Rects& rects, int count) {
  const PictureRect* sent = rects.data();
  for (int i = 0; i < count; ++i) {
    const PictureRect& r = sent[i];
    if (r.W <= 0 || r.H <= 0 || r.X < 0 || r.Y < 0 || r.X + r.W > after.Width ||
        r.Y + r.H > after.Height) {
      return "rectangle " + std::to_string(i) + " is empty or outside the window";
    }
  }
  const auto inside = [&](int x, int y) {
    for (int i = 0; i < count; ++i) {
      const PictureRect& r = sent[i];
      if (x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H) return true;
    }
    return false;
  };
  const auto where = [](const char* what, int x, int y) {
    return std::string(what) + " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  };
  const uint8_t* was = previous.Pixels.data();
  const uint8_t* now = frame.Pixels.data();
  const uint32_t* table = PixelTable.data();
  const int scale = place.Scale;
  for (int y = 0; y < place.Rows; ++y) {
    const size_t row = static_cast<size_t>(y) * Framebuffer::Width;
    if (std::memcmp(was + row, now + row, Framebuffer::Width) == 0) continue;
    for (int x = 0; x < place.Columns; ++x) {
      if (was[row + x] == now[row + x]) continue;
      const int left = place.Left + x * scale, top = place.Top + y * scale;
      if (!inside(left, top) || !inside(left + scale - 1, top + scale - 1)) {
        return where("unsent: screen pixel", x, y);
      }
      for (int dy = 0; dy < scale; ++dy) {
        const uint32_t* block = after.Row(top + dy) + left;
        for (int dx = 0; dx < scale; ++dx) {
          if (block[dx] != table[now[row + x]]) return where("unpainted: screen pixel", x, y);
        }
      }
    }
  }
  for (int y = 0; y < after.Height; ++y) {
    const uint32_t* a = before.Row(y);
    const uint32_t* b = after.Row(y);
    if (std::memcmp(a, b, static_cast<size_t>(after.Stride) * 4) == 0) continue;
    for (int x = 0; x < after.Stride; ++x) {
      // Compared a stretch at a time first: most of a changed row is as it was.
      constexpr int Stretch = 64;
      if (x % Stretch == 0 && x + Stretch <= after.Stride &&
          std::memcmp(a + x, b + x, Stretch * 4) == 0) {
        x += Stretch - 1;
        continue;
      }
      if (a[x] == b[x]) continue;
      const bool onScreen = x >= place.Left && x < place.Left + place.Columns * scale &&
                            y >= place.Top && y < place.Top + place.Rows * scale;
      if (!onScreen) return where("changed off the screen:", x, y);
      const size_t pixel = static_cast<size_t>((y - place.Top) / scale) * Framebuffer::Width +
                           static_cast<size_t>((x - place.Left) / scale);
      if (was[pixel] == now[pixel]) return where("changed, its screen pixel did not:", x, y);
    }
  }
  return "";
}

// The demo's screen on the headless display: the banner, then the scene frame by frame.
class DemoFrames {
 public:
  DemoFrames() {
    StartHeadlessGraphics();
    ShowBanner();
    // Made after the start, which sets MaxColor.
    scene_ = std::make_unique<DemoScene>(std::string(WIREDEMO_DATA) + "/OBJ1.3DD",
                                         std::string(WIREDEMO_DATA) + "/OBJ2.3DD", MaxColor);
    EXPECT_EQ(scene_->SetUp(), 0);
  }
  ~DemoFrames() { CloseGraph(); }

  void Next() { scene_->Frame(); }
  const Framebuffer& Screen() const { return *GraphFramebuffer(); }

 private:
  std::unique_ptr<DemoScene> scene_;
};

struct WindowSize {
  const char* Name;
  int Width, Height;
  // At most this share of the pixels that one rectangle around each band's changes of 16
  // rows would send, over the pictures.
  double MostOfBands;
  // Frames drawn between two pictures: the window shows one a refresh, about every other
  // frame, so a pixel may change and change back between two pictures.
  int FramesAPicture = 1;
};

int64_t SentPixels(const WindowPicture::Rects& rects, int count) {
  int64_t pixels = 0;
  for (int i = 0; i < count; ++i) {
    pixels += int64_t{rects[static_cast<size_t>(i)].W} * rects[static_cast<size_t>(i)].H;
  }
  return pixels;
}

// The screen pixels of one rectangle around the changes of each band of 16 rows.
int64_t BandPixels(const Framebuffer& before, const Framebuffer& after) {
  int64_t pixels = 0;
  for (int band = 0; band < Framebuffer::Height; band += 16) {
    int top = Framebuffer::Height, bottom = -1, left = Framebuffer::Width, right = -1;
    for (int y = band; y < band + 16; ++y) {
      for (int x = 0; x < Framebuffer::Width; ++x) {
        if (before.At(x, y) == after.At(x, y)) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    if (bottom >= 0) pixels += int64_t{right - left + 1} * (bottom - top + 1);
  }
  return pixels;
}

void PrintTo(const WindowSize& size, std::ostream* out) {
  *out << size.Width << " x " << size.Height;
}

class WindowPictureReplayTest : public ::testing::TestWithParam<WindowSize> {};

TEST_P(WindowPictureReplayTest, FramesPaintTheScaledScreenAndSendEveryChange) {
  constexpr int Frames = 240;
  const WindowSize& size = GetParam();
  DemoFrames demo;
  Window window(size.Width, size.Height);
  const PicturePlacement place = PlaceInWindow(size.Width, size.Height);
  WindowPicture picture;
  picture.SetPixelTable(PixelTable);
  picture.PaintWhole(window.Target(), demo.Screen().Pixels.data());
  ASSERT_EQ(Mismatch(window, place, demo.Screen()), "");

  WindowPicture::Rects rects{};
  Window before = window;
  int64_t sent = 0, bands = 0;
  for (int frame = size.FramesAPicture; frame <= Frames; frame += size.FramesAPicture) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Framebuffer previous = demo.Screen();
    std::memcpy(before.Words.data(), window.Words.data(), window.Words.size() * 4);
    for (int drawn = 0; drawn < size.FramesAPicture; ++drawn) demo.Next();
    const int count = picture.PaintChanges(window.Target(), demo.Screen().Pixels.data(), rects);
    ASSERT_EQ(ChangeMismatch(before, window, previous, demo.Screen(), place, rects, count), "");
    sent += SentPixels(rects, count);
    bands += BandPixels(previous, demo.Screen()) * place.Scale * place.Scale;
    if (frame % 40 < size.FramesAPicture) {
      ASSERT_EQ(Mismatch(window, place, demo.Screen()), "");
    }
    ASSERT_EQ(
        std::memcmp(demo.Screen().Pixels.data(), picture.Shown(), demo.Screen().Pixels.size()), 0);
  }
  // Painted whole again from what it shows, as after the window was uncovered.
  picture.PaintWhole(window.Target(), nullptr);
  EXPECT_EQ(Mismatch(window, place, demo.Screen()), "");
  // The rectangles keep closer to the changes than bands do where a pixel of the screen is
  // many of the window; at a scale of 1 fewer and larger rectangles cost less. (One rectangle
  // a band sends about 12 times the pixels that changed.)
  EXPECT_LE(static_cast<double>(sent), static_cast<double>(bands) * size.MostOfBands);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowPictureReplayTest,
                         ::testing::Values(WindowSize{"Scale1", 640, 480, 1.25},
                                           WindowSize{"Scale2WithBorders", 1300, 1000, 0.85},
                                           WindowSize{"Scale3", 1920, 1440, 0.65},
                                           WindowSize{"Scale4", 2560, 1920, 0.55},
                                           WindowSize{"CutOffRightAndBottom", 600, 400, 1.25},
                                           WindowSize{"Scale1TwoFramesAPicture", 640, 480, 1.25, 2},
                                           WindowSize{"Scale4TwoFramesAPicture", 2560, 1920, 0.55,
                                                      2}),
                         [](const auto& size) { return std::string(size.param.Name); });

// Changes the demo does not make, at the scales of 1 and 4: scattered dots, too many for a
// rectangle each, and lines of every direction, at 4 more than there are rectangles to send
// them in; the rectangles still hold every change.
TEST(WindowPictureTest, ScatteredChangesAreAllSent) {
  for (const int scale : {1, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Window window(640 * scale, 480 * scale);
    const PicturePlacement place = PlaceInWindow(window.Width, window.Height);
    Framebuffer screen;
    WindowPicture picture;
    picture.SetPixelTable(PixelTable);
    picture.PaintWhole(window.Target(), screen.Pixels.data());
    std::mt19937 random(7);
    WindowPicture::Rects rects{};
    Window before = window;
    for (int frame = 0; frame < 12; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const Framebuffer previous = screen;
      const int dots = frame % 3 == 0 ? 20000 : 40;
      for (int i = 0; i < dots; ++i) {
        screen.At(static_cast<int>(random() % 640), static_cast<int>(random() % 480)) =
            static_cast<uint8_t>(random() % 16);
      }
      for (int i = 0; i < 60; ++i) {
        const auto point = [&] { return static_cast<int16_t>(random() % 700) - 30; };
        DrawLine(screen, static_cast<int16_t>(point()), static_cast<int16_t>(point()),
                 static_cast<int16_t>(point()), static_cast<int16_t>(point()),
                 static_cast<uint8_t>(random() % 16));
      }
      std::memcpy(before.Words.data(), window.Words.data(), window.Words.size() * 4);
      const int count = picture.PaintChanges(window.Target(), screen.Pixels.data(), rects);
      ASSERT_EQ(ChangeMismatch(before, window, previous, screen, place, rects, count), "");
    }
    EXPECT_EQ(Mismatch(window, place, screen), "");
  }
}

// A picture kept while no window could take it is the one painted whole later.
TEST(WindowPictureTest, AKeptPictureIsPaintedWholeLater) {
  DemoFrames demo;
  for (int frame = 0; frame < 30; ++frame) demo.Next();
  Window window(1280, 960);
  WindowPicture picture;
  picture.SetPixelTable(PixelTable);
  picture.Keep(demo.Screen().Pixels.data());
  picture.PaintWhole(window.Target(), nullptr);
  EXPECT_EQ(Mismatch(window, PlaceInWindow(1280, 960), demo.Screen()), "");
}

}  // namespace
