// The PNG and GIF writers, read back through libpng and giflib: indices, palette, frames.
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <memory>

#include "ImageDecoding.h"
#include "ToolTesting.h"

namespace {

// The 16 colours a VGA card starts with, written out rather than taken from the code: bits 2,
// 1 and 0 of a colour number are red, green and blue at 0xAA, bit 3 adds 0x55 to all three, and
// brown (6) has its green halved to 0x55.
const std::vector<DecodedColor> Vga = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Every colour, in a pattern that differs from frame to frame.
std::unique_ptr<Framebuffer> Pattern(int seed) {
  auto frame = std::make_unique<Framebuffer>();
  for (int y = 0; y < Framebuffer::Height; ++y) {
    for (int x = 0; x < Framebuffer::Width; ++x) {
      frame->At(x, y) = static_cast<uint8_t>(((x / 7) ^ (y / 5) ^ seed) & 0x0F);
    }
  }
  return frame;
}

TEST(ImageFilesTest, PngHoldsTheColourNumbersAsIndicesIntoTheVgaPalette) {
  TempFolder folder;
  const auto frame = Pattern(3);
  const std::string path = folder / "screen.png";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string error;
  EXPECT_TRUE(WritePng(out, *frame, error)) << error;
  std::fclose(out);

  const DecodedImage image = DecodePng(path);
  EXPECT_EQ(image.Width, 640);
  EXPECT_EQ(image.Height, 480);
  EXPECT_EQ(image.BitDepth, 8);
  EXPECT_EQ(image.ColorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(image.Palette, Vga);
  ASSERT_EQ(image.Pixels.size(), frame->Pixels.size());
  EXPECT_TRUE(std::equal(image.Pixels.begin(), image.Pixels.end(), frame->Pixels.begin()));
}

// A screen of one colour with a square of another, for frames that change only a little.
std::unique_ptr<Framebuffer> Square(int left, int top, int size, uint8_t color) {
  auto frame = std::make_unique<Framebuffer>();
  for (int y = top; y < top + size; ++y) {
    for (int x = left; x < left + size; ++x) frame->At(x, y) = color;
  }
  return frame;
}

// The frames as one animation in a file of that name.
void WriteGif(const std::string& path, const std::vector<std::unique_ptr<Framebuffer>>& frames) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string error;
  GifAnimation gif;
  bool written = gif.Start(out, error);
  for (size_t i = 0; written && i < frames.size(); ++i) written = gif.AddFrame(*frames[i], error);
  written = written && gif.Finish(error);
  std::fclose(out);
  ASSERT_TRUE(written) << error;
}

// The frames a GIF is made of, read back and shown one over the other as a viewer does.
struct GifCase {
  const char* name;
  std::vector<std::unique_ptr<Framebuffer>> frames;
};

TEST(ImageFilesTest, GifShowsEveryScreenExactlyWithItsDelayAndLoopsForEver) {
  std::vector<GifCase> cases;
  {
    GifCase c{"every colour in every frame", {}};
    for (int i = 0; i < 3; ++i) c.frames.push_back(Pattern(i));
    cases.push_back(std::move(c));
  }
  {
    GifCase c{"a moving square, an unchanged frame, the last row and column", {}};
    c.frames.push_back(Square(10, 10, 20, 15));
    c.frames.push_back(Square(12, 11, 20, 15));
    c.frames.push_back(Square(12, 11, 20, 15));
    c.frames.push_back(Square(620, 460, 20, 9));
    c.frames.push_back(Pattern(5));
    c.frames.push_back(Square(0, 0, 1, 3));
    cases.push_back(std::move(c));
  }
  for (const GifCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "screen.gif";
    ASSERT_NO_FATAL_FAILURE(WriteGif(path, c.frames));

    const DecodedGif decoded = DecodeGif(path);
    ASSERT_TRUE(decoded.Read);
    EXPECT_EQ(decoded.Width, 640);
    EXPECT_EQ(decoded.Height, 480);
    EXPECT_EQ(decoded.Palette, Vga);
    EXPECT_EQ(decoded.LoopCount, 0);
    ASSERT_EQ(decoded.Frames.size(), c.frames.size());
    const auto screens = ShownScreens(decoded);
    ASSERT_EQ(screens.size(), c.frames.size());
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      // Viewers slow delays of 0 and 1 down to a tenth of a second; 2 is the shortest kept.
      EXPECT_EQ(decoded.Frames[i].Delay, 2);
      EXPECT_TRUE(std::equal(screens[i].begin(), screens[i].end(), c.frames[i]->Pixels.begin()));
    }
    // The first frame is the whole screen.
    EXPECT_EQ(decoded.Frames[0].Width * decoded.Frames[0].Height, 640 * 480);
  }
}

TEST(ImageFilesTest, GifStoresOnlyTheRectangleThatChanged) {
  TempFolder folder;
  const std::string path = folder / "screen.gif";
  std::vector<std::unique_ptr<Framebuffer>> frames;
  frames.push_back(Square(100, 50, 10, 15));
  frames.push_back(Square(103, 52, 10, 15));
  ASSERT_NO_FATAL_FAILURE(WriteGif(path, frames));

  const DecodedGif decoded = DecodeGif(path);
  ASSERT_EQ(decoded.Frames.size(), 2u);
  const DecodedGif::Frame& second = decoded.Frames[1];
  // The old square at 100..109 x 50..59 and the new one at 103..112 x 52..61.
  EXPECT_EQ(second.Left, 100);
  EXPECT_EQ(second.Top, 50);
  EXPECT_EQ(second.Width, 13);
  EXPECT_EQ(second.Height, 12);
  EXPECT_NE(second.Transparent, -1);
  EXPECT_NE(second.Transparent, 0);
  EXPECT_NE(second.Transparent, 15);
}

}  // namespace
