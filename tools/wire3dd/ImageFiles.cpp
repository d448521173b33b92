// PNG and GIF writers for the screen's colour numbers.
#include "ImageFiles.h"

#include <gif_lib.h>
#include <png.h>

#include <array>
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

bool WritePngRows(png_structp png, png_infop info, std::FILE* out, const Framebuffer& frame) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, Framebuffer::Width, Framebuffer::Height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[VgaPalette.size()];
  for (size_t i = 0; i < VgaPalette.size(); ++i) {
    palette[i] = {VgaPalette[i].Red, VgaPalette[i].Green, VgaPalette[i].Blue};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(VgaPalette.size()));
  // Filters do not help indexed pictures; plain rows compress best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < Framebuffer::Height; ++y) {
    png_write_row(png, &frame.Pixels[static_cast<size_t>(y) * Framebuffer::Width]);
  }
  png_write_end(png, info);
  return true;
}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), out));
}

}  // namespace

bool WritePng(std::FILE* out, const Framebuffer& frame, std::string& error) {
  PngFailure failure{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
  if (png == nullptr) {
    error = "out of memory for the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WritePngRows(png, info, out, frame);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (!written)
    error = std::string("PNG: ") + (failure.Message[0] ? failure.Message : "out of memory");
  return written;
}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifAnimation::Failed(const char* what, int code, std::string& error) {
  const char* reason = GifErrorString(code);
  error = std::string("GIF: ") + what + ": " + (reason != nullptr ? reason : "failed");
  return false;
}

bool GifAnimation::Start(std::FILE* out, std::string& error) {
  int code = 0;
  gif_ = EGifOpen(out, GifWrite, &code);
  if (gif_ == nullptr) return Failed("cannot start", code, error);
  // Graphics control and application blocks are GIF89a.
  EGifSetGifVersion(gif_, true);

  std::array<GifColorType, VgaPalette.size()> colors;
  for (size_t i = 0; i < VgaPalette.size(); ++i) {
    colors[i] = {VgaPalette[i].Red, VgaPalette[i].Green, VgaPalette[i].Blue};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
  if (map == nullptr) return Failed("palette", E_GIF_ERR_NOT_ENOUGH_MEM, error);
  const int screen = EGifPutScreenDesc(gif_, Framebuffer::Width, Framebuffer::Height, 4, 0, map);
  GifFreeMapObject(map);
  if (screen == GIF_ERROR) return Failed("header", gif_->Error, error);

  // The NETSCAPE2.0 block with a loop count of 0: play for ever.
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return Failed("loop block", gif_->Error, error);
  }
  return true;
}

bool GifAnimation::AddFrame(const Framebuffer& frame, std::string& error) {
  if (gif_ == nullptr) {
    error = "GIF: not started";
    return false;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = FrameDelay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const size_t length = EGifGCBToExtension(&control, block);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif_, 0, 0, Framebuffer::Width, Framebuffer::Height, false, nullptr) ==
          GIF_ERROR) {
    return Failed("frame", gif_->Error, error);
  }
  // giflib takes rows as writable memory.
  std::array<GifPixelType, Framebuffer::Width> row;
  for (int y = 0; y < Framebuffer::Height; ++y) {
    const uint8_t* pixels = &frame.Pixels[static_cast<size_t>(y) * Framebuffer::Width];
    for (int x = 0; x < Framebuffer::Width; ++x) row[x] = pixels[x] & 0x0F;
    if (EGifPutLine(gif_, row.data(), Framebuffer::Width) == GIF_ERROR) {
      return Failed("frame", gif_->Error, error);
    }
  }
  ++frames_;
  return true;
}

bool GifAnimation::Finish(std::string& error) {
  if (gif_ == nullptr) {
    error = "GIF: not started";
    return false;
  }
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed == GIF_ERROR) return Failed("trailer", code, error);
  return true;
}
