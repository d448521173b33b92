// Pictures read back through libpng and giflib themselves, for checking what the tool writes.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DecodedColor {
  uint8_t Red, Green, Blue;
  friend bool operator==(const DecodedColor&, const DecodedColor&) = default;
};

struct DecodedImage {
  int Width = 0, Height = 0;
  int BitDepth = 0, ColorType = -1;
  std::vector<DecodedColor> Palette;
  // One palette index per pixel, row by row.
  std::vector<uint8_t> Pixels;
};

// Empty Pixels when the file is not a PNG libpng reads.
inline DecodedImage DecodePng(const std::string& path) {
  DecodedImage image;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    image.Pixels.clear();
    return image;
  }
  png_init_io(png, in);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  image.Width = static_cast<int>(png_get_image_width(png, info));
  image.Height = static_cast<int>(png_get_image_height(png, info));
  image.BitDepth = png_get_bit_depth(png, info);
  image.ColorType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int colors = 0;
  if (png_get_PLTE(png, info, &palette, &colors) != 0) {
    for (int i = 0; i < colors; ++i) {
      image.Palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  png_bytepp rows = png_get_rows(png, info);
  if (image.BitDepth == 8) {
    for (int y = 0; y < image.Height; ++y) {
      image.Pixels.insert(image.Pixels.end(), rows[y], rows[y] + image.Width);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return image;
}

struct DecodedGif {
  bool Read = false;
  int Width = 0, Height = 0;
  std::vector<DecodedColor> Palette;
  // Each frame as its image descriptor says, with its delay in hundredths of a second.
  struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = -1;
    int Transparent = -1;  // the colour that leaves the screen as it was, -1 for none
    std::vector<uint8_t> Pixels;
  };
  std::vector<Frame> Frames;
  // The NETSCAPE2.0 loop count, -1 when the block is missing.
  int LoopCount = -1;
};

inline DecodedGif DecodeGif(const std::string& path) {
  DecodedGif result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return result;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return result;
  }
  result.Read = true;
  result.Width = gif->SWidth;
  result.Height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      result.Palette.push_back({c.Red, c.Green, c.Blue});
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    DecodedGif::Frame frame;
    frame.Left = saved.ImageDesc.Left;
    frame.Top = saved.ImageDesc.Top;
    frame.Width = saved.ImageDesc.Width;
    frame.Height = saved.ImageDesc.Height;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.Delay = control.DelayTime;
      frame.Transparent = control.TransparentColor;
    }
    frame.Pixels.assign(saved.RasterBits,
                        saved.RasterBits + static_cast<size_t>(frame.Width) * frame.Height);
    result.Frames.push_back(std::move(frame));
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = saved.ExtensionBlocks[e];
      const ExtensionBlock& next = saved.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          next.ByteCount == 3 && next.Bytes[0] == 1) {
        result.LoopCount = next.Bytes[1] | (next.Bytes[2] << 8);
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

// The screen after each frame, as a viewer shows it: every frame drawn over the screen the
// frames before left, its transparent pixels keeping what was there. Empty when a frame
// reaches outside the screen.
inline std::vector<std::vector<uint8_t>> ShownScreens(const DecodedGif& gif) {
  std::vector<std::vector<uint8_t>> screens;
  std::vector<uint8_t> screen(static_cast<size_t>(gif.Width) * gif.Height, 0);
  for (const DecodedGif::Frame& frame : gif.Frames) {
    if (frame.Left < 0 || frame.Top < 0 || frame.Left + frame.Width > gif.Width ||
        frame.Top + frame.Height > gif.Height) {
      return {};
    }
    for (int y = 0; y < frame.Height; ++y) {
      for (int x = 0; x < frame.Width; ++x) {
        const uint8_t pixel = frame.Pixels[static_cast<size_t>(y) * frame.Width + x];
        if (pixel == frame.Transparent) continue;
        screen[static_cast<size_t>(frame.Top + y) * gif.Width + frame.Left + x] = pixel;
      }
    }
    screens.push_back(screen);
  }
  return screens;
}
