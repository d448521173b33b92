// PNG and GIF writers for the screen's colour numbers.
#include "ImageFiles.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "Palette.h"

namespace {

// libpng reports failures by a long jump back to the setjmp in WritePngRows; the message is
// kept in plain storage, because nothing with a destructor may live across that jump.
struct PngFailure {
  char Message[128];
};

void PngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->Message, sizeof failure->Message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool WritePngRows(png_structp png, png_infop info, std::FILE* out, const uint8_t* pixels, int width,
                  int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[VgaPalette.size()];
  for (size_t i = 0; i < VgaPalette.size(); ++i) {
    palette[i] = {VgaPalette[i].Red, VgaPalette[i].Green, VgaPalette[i].Blue};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(VgaPalette.size()));
  // Filters do not help indexed pictures; plain rows compress best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)]);
  }
  png_write_end(png, info);
  return true;
}

// GIF's variable-length LZW codes, packed from the lowest bit up.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Put(unsigned code, int size) {
    pending_ |= static_cast<uint32_t>(code) << filled_;
    filled_ += size;
    while (filled_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }
  void Flush() {
    if (filled_ > 0) bytes_.push_back(static_cast<uint8_t>(pending_));
    pending_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<uint8_t>& bytes_;
  uint32_t pending_ = 0;
  int filled_ = 0;
};

constexpr int ColorBits = 4;
constexpr unsigned MaxCodes = 4096;

// The LZW codes of colour numbers below 16. Once the table is full it is kept as it is (a
// decoder simply stops adding codes): on a screen that is mostly one colour its long runs
// stay cheap to the last row, where starting over would learn them again.
std::vector<uint8_t> LzwCodes(const std::vector<uint8_t>& pixels) {
  constexpr unsigned clear = 1u << ColorBits;
  constexpr unsigned end = clear + 1;
  // next[code * 16 + colour]: the code of that string followed by the colour, 0 for none.
  std::vector<uint16_t> next(MaxCodes << ColorBits, 0);
  std::vector<uint8_t> bytes;
  CodeWriter writer(bytes);
  int size = ColorBits + 1;
  unsigned free = clear + 2;
  writer.Put(clear, size);
  unsigned string = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const unsigned color = pixels[i];
    const unsigned longer = next[(string << ColorBits) | color];
    if (longer != 0) {
      string = longer;
      continue;
    }
    writer.Put(string, size);
    if (free < MaxCodes) {
      next[(string << ColorBits) | color] = static_cast<uint16_t>(free);
      if (free == (1u << size) && size < 12) ++size;
      ++free;
    }
    string = color;
  }
  writer.Put(string, size);
  writer.Put(end, size);
  writer.Flush();
  return bytes;
}

// The coder's output grows with the number of runs it sees, so each unchanged pixel is
// stored as itself or as transparent, whichever gives the fewest runs over the whole
// rectangle, found exactly: the cheapest way to store each pixel given each way the pixel
// before may be stored. A transparent run counts as ClearRunCost runs of colour: the coder
// learns the long runs of black around moving lines far better than a mix of black and
// transparent, so transparency is taken where it hides a stretch of lines that stayed put,
// and the pixels around moving lines are stored as they are. On a whole turn of the demo,
// where every line moves, that makes the file 7 % smaller than at cost 1 and as small as
// storing each rectangle whole.
constexpr uint32_t ClearRunCost = 10;

std::vector<uint8_t> FewestRuns(const std::vector<uint8_t>& colors,
                                const std::vector<bool>& unchanged, uint8_t transparent) {
  const size_t count = colors.size();
  constexpr uint32_t None = UINT32_MAX / 2;
  // runs[s]: the cost of the runs up to this pixel when it is stored as s.
  std::array<uint32_t, 16> runs;
  runs.fill(None);
  // For each pixel, what the one before is stored as when this one is stored as its own
  // colour, and when transparent.
  std::vector<uint8_t> beforeColor(count), beforeClear(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t color = colors[i];
    const auto fewest = std::min_element(runs.begin(), runs.end());
    const uint32_t least = i == 0 ? 0 : *fewest;
    const auto leastAt = static_cast<uint8_t>(fewest - runs.begin());
    std::array<uint32_t, 16> next;
    next.fill(None);
    const auto choose = [&](uint8_t stored, uint8_t& before) {
      const uint32_t start = stored == transparent ? ClearRunCost : 1;
      if (i > 0 && runs[stored] <= least + start) {
        next[stored] = runs[stored];
        before = stored;
      } else {
        next[stored] = least + start;
        before = leastAt;
      }
    };
    choose(color, beforeColor[i]);
    if (unchanged[i]) choose(transparent, beforeClear[i]);
    runs = next;
  }
  std::vector<uint8_t> stored(count);
  uint8_t s = static_cast<uint8_t>(std::min_element(runs.begin(), runs.end()) - runs.begin());
  for (size_t i = count; i-- > 0;) {
    stored[i] = s;
    s = s == colors[i] ? beforeColor[i] : beforeClear[i];
  }
  return stored;
}

void PutWord(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The smallest rectangle that holds every pixel in which two screens differ; Right < Left
// when they are the same.
struct Rectangle {
  int Left = Framebuffer::Width, Top = Framebuffer::Height, Right = -1, Bottom = -1;
};

Rectangle ChangedRectangle(const Framebuffer& before, const Framebuffer& after) {
  Rectangle changed;
  for (int y = 0; y < Framebuffer::Height; ++y) {
    const uint8_t* old = &before.Pixels[static_cast<size_t>(y) * Framebuffer::Width];
    const uint8_t* now = &after.Pixels[static_cast<size_t>(y) * Framebuffer::Width];
    if (std::memcmp(old, now, Framebuffer::Width) == 0) continue;
    int first = 0, last = Framebuffer::Width - 1;
    while (old[first] == now[first]) ++first;
    while (old[last] == now[last]) --last;
    changed.Left = std::min(changed.Left, first);
    changed.Right = std::max(changed.Right, last);
    changed.Top = std::min(changed.Top, y);
    changed.Bottom = y;
  }
  return changed;
}

}  // namespace

bool WritePng(std::FILE* out, const Framebuffer& frame, std::string& error) {
  return WritePng(out, std::vector<uint8_t>(frame.Pixels.begin(), frame.Pixels.end()),
                  Framebuffer::Width, Framebuffer::Height, error);
}

bool WritePng(std::FILE* out, const std::vector<uint8_t>& pixels, int width, int height,
              std::string& error) {
  PngFailure failure{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
  if (png == nullptr) {
    error = "out of memory for the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  const bool written =
      info != nullptr && WritePngRows(png, info, out, pixels.data(), width, height);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (!written)
    error = std::string("PNG: ") + (failure.Message[0] ? failure.Message : "out of memory");
  return written;
}

GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;

bool GifAnimation::Put(const std::vector<uint8_t>& bytes, std::string& error) {
  if (out_ == nullptr) {
    error = "GIF: not started";
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    error = std::string("GIF: could not be written in full: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool GifAnimation::Start(std::FILE* out, std::string& error) {
  out_ = out;
  // GIF89a, for the graphics control and application blocks.
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(bytes, Framebuffer::Width);
  PutWord(bytes, Framebuffer::Height);
  // A global colour table of 2^4 entries of 8 bits a primary, background colour 0.
  bytes.push_back(0x80 | 7 << 4 | (ColorBits - 1));
  bytes.push_back(0);
  bytes.push_back(0);
  for (const auto& color : VgaPalette) {
    bytes.insert(bytes.end(), {color.Red, color.Green, color.Blue});
  }
  // The NETSCAPE2.0 block with a loop count of 0: play for ever.
  bytes.insert(bytes.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                             3, 1, 0, 0, 0});
  return Put(bytes, error);
}

bool GifAnimation::AddFrame(const Framebuffer& frame, std::string& error, int delay) {
  Rectangle area{0, 0, Framebuffer::Width - 1, Framebuffer::Height - 1};
  int transparent = -1;
  if (shown_ != nullptr) {
    area = ChangedRectangle(*shown_, frame);
    // A frame that changes nothing still takes its time on screen: one unchanged pixel.
    if (area.Right < area.Left) area = {0, 0, 0, 0};
    // Unchanged pixels take a colour the rectangle does not use; where it uses all 16, the
    // rectangle is stored as it is.
    std::array<bool, 16> used{};
    for (int y = area.Top; y <= area.Bottom; ++y) {
      for (int x = area.Left; x <= area.Right; ++x) used[frame.At(x, y) & 0x0F] = true;
    }
    const auto unused = std::find(used.begin(), used.end(), false);
    if (unused != used.end()) transparent = static_cast<int>(unused - used.begin());
  } else {
    shown_ = std::make_unique<Framebuffer>();
  }
  const int width = area.Right - area.Left + 1;
  const int height = area.Bottom - area.Top + 1;

  std::vector<uint8_t> pixels;
  std::vector<bool> unchanged;
  pixels.reserve(static_cast<size_t>(width) * height);
  unchanged.reserve(pixels.capacity());
  for (int y = area.Top; y <= area.Bottom; ++y) {
    for (int x = area.Left; x <= area.Right; ++x) {
      const uint8_t pixel = frame.At(x, y) & 0x0F;
      pixels.push_back(pixel);
      unchanged.push_back(transparent >= 0 && (shown_->At(x, y) & 0x0F) == pixel);
    }
  }
  if (transparent >= 0) pixels = FewestRuns(pixels, unchanged, static_cast<uint8_t>(transparent));

  // Graphics control: leave the frame in place, its delay, its transparent colour.
  std::vector<uint8_t> bytes = {0x21, 0xF9, 4,
                                static_cast<uint8_t>(1 << 2 | (transparent >= 0 ? 1 : 0))};
  PutWord(bytes, delay);
  bytes.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
  bytes.push_back(0);
  bytes.push_back(0x2C);
  PutWord(bytes, area.Left);
  PutWord(bytes, area.Top);
  PutWord(bytes, width);
  PutWord(bytes, height);
  bytes.push_back(0);
  bytes.push_back(ColorBits);
  const std::vector<uint8_t> codes = LzwCodes(pixels);
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t length = std::min<size_t>(255, codes.size() - at);
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), codes.begin() + static_cast<long>(at),
                 codes.begin() + static_cast<long>(at + length));
  }
  bytes.push_back(0);
  if (!Put(bytes, error)) return false;
  *shown_ = frame;
  ++frames_;
  return true;
}

bool GifAnimation::Finish(std::string& error) {
  if (!Put({0x3B}, error)) return false;
  out_ = nullptr;
  return true;
}
