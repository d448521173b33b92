// The PNG and GIF writers, read back through libpng and giflib: indices, palette, frames.
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <memory>

#include "ImageDecoding.h"
#include "ToolTesting.h"

namespace {

// The 16 colours a VGA card starts with.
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

TEST(ImageFilesTest, GifHasEveryFrameWholeWithItsDelayAndLoopsForEver) {
  TempFolder folder;
  const std::string path = folder / "screen.gif";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string error;
  GifAnimation gif;
  ASSERT_TRUE(gif.Start(out, error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(gif.AddFrame(*Pattern(i), error)) << error;
  ASSERT_TRUE(gif.Finish(error)) << error;
  std::fclose(out);

  const DecodedGif decoded = DecodeGif(path);
  ASSERT_TRUE(decoded.Read);
  EXPECT_EQ(decoded.Width, 640);
  EXPECT_EQ(decoded.Height, 480);
  EXPECT_EQ(decoded.Palette, Vga);
  EXPECT_EQ(decoded.LoopCount, 0);
  ASSERT_EQ(decoded.Frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const DecodedGif::Frame& frame = decoded.Frames[i];
    EXPECT_EQ(frame.Left, 0);
    EXPECT_EQ(frame.Top, 0);
    EXPECT_EQ(frame.Width, 640);
    EXPECT_EQ(frame.Height, 480);
    EXPECT_EQ(frame.Delay, GifAnimation::FrameDelay);
    const auto expected = Pattern(i);
    EXPECT_TRUE(std::equal(frame.Pixels.begin(), frame.Pixels.end(), expected->Pixels.begin()));
  }
}

}  // namespace
