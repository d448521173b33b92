// Telling inputs apart by their first bytes and their first element.
#include "InputKind.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "TextLines.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// UTF-16 without a mark: text in the Latin letters has a zero byte in every other place.
bool LooksLikeUtf16(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) return true;
  const size_t n = std::min<size_t>(bytes.size(), 512) & ~size_t{1};
  if (n < 4) return false;
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < n; i += 2) {
    evenZeros += bytes[i] == '\0';
    oddZeros += bytes[i + 1] == '\0';
  }
  const size_t pairs = n / 2;
  return (evenZeros == 0 && oddZeros * 10 >= pairs * 9) ||
         (oddZeros == 0 && evenZeros * 10 >= pairs * 9);
}

// No control character but tab, line feed, carriage return, vertical tab and form feed (and
// a DOS end-of-file mark). Bytes above ASCII are UTF-8, or letters of an 8-bit code page as
// older exporters write a material's or a group's name ("usemtl Terraind\xE6k"): only the
// control characters tell binary data.
bool IsText(std::string_view bytes) {
  // The bytes of plain ASCII text, passed over in a tight loop: a model of a million faces
  // is tens of megabytes of them.
  static constexpr std::array<bool, 256> Plain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<size_t>(c)] = true;
    for (const char c : {'\t', '\n', '\r', '\v', '\f'}) plain[static_cast<uint8_t>(c)] = true;
    return plain;
  }();
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && Plain[static_cast<uint8_t>(bytes[i])]) ++i;
    if (i == bytes.size()) break;
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' &&
           c != 0x1A) ||
          c == 0x7F) {
        return false;
      }
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 && c <= 0xF4  ? 4
                          : c >= 0xE0             ? 3
                          : c >= 0xC2 && c < 0xE0 ? 2
                                                  : 0;
    bool utf8 = length > 0 && !(length == 3 && c > 0xEF) && i + length <= bytes.size();
    for (size_t k = 1; utf8 && k < length; ++k) {
      utf8 = (static_cast<uint8_t>(bytes[i + k]) & 0xC0) == 0x80;
    }
    i += utf8 ? length : 1;
  }
  return true;
}

// The kind of text by its first line that holds a word: an OBJ element or the "vertices"
// that opens a model text.
InputKind KindOfText(std::string_view text) {
  static constexpr std::string_view ObjElements[] = {
      "v",      "vt",     "vn",     "vp",  "f",    "l",     "p",    "o",    "g",    "s",
      "mtllib", "usemtl", "cstype", "deg", "curv", "curv2", "surf", "bmat", "step", "mg"};
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    Words words(line);
    std::string_view first;
    if (!words.Next(first)) continue;
    if (first == "vertices") return InputKind::ModelText;
    if (std::find(std::begin(ObjElements), std::end(ObjElements), first) != std::end(ObjElements)) {
      return InputKind::WavefrontObj;
    }
    if (StartsWith(first, "<?xml") || StartsWith(first, "<svg")) {
      return text.find("<svg") != std::string_view::npos ? InputKind::SvgPicture
                                                         : InputKind::OtherText;
    }
    return InputKind::OtherText;
  }
  return InputKind::OtherText;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  return StartsWith(bytes, Utf8Mark) ? bytes.substr(Utf8Mark.size()) : bytes;
}

InputKind KindOfInput(std::string_view bytes) {
  if (bytes.empty()) return InputKind::Empty;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return InputKind::PngPicture;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return InputKind::GifPicture;
  if (LooksLikeUtf16(bytes)) return InputKind::Utf16Text;
  const std::string_view text = WithoutByteOrderMark(bytes);
  if (!IsText(text)) return InputKind::Binary;
  if (text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos) {
    return InputKind::CrOnlyText;
  }
  return KindOfText(text);
}

std::string WrongInput(InputKind kind, WantedInput wanted) {
  if (wanted == WantedInput::AnyModel && kind != InputKind::ModelText) return {};
  if (wanted == WantedInput::ModelByContent) {
    if (kind == InputKind::Binary) return {};
    wanted = WantedInput::WavefrontObj;
  }
  switch (kind) {
    case InputKind::Empty:
      return {};
    case InputKind::Binary:
      if (wanted == WantedInput::ObjectFile) return {};
      if (wanted == WantedInput::ModelText) return "is binary data, not the text of an object file";
      return "is binary data, not a Wavefront OBJ model (a model of another format is read by "
             "its extension, or with --reader assimp)";
    case InputKind::WavefrontObj:
      if (wanted == WantedInput::WavefrontObj) return {};
      return "looks like a Wavefront OBJ model: use 'wire3dd import'";
    case InputKind::ModelText:
      if (wanted == WantedInput::ModelText) return {};
      return "looks like the text of an object file: use 'wire3dd build'";
    case InputKind::OtherText:
      if (wanted != WantedInput::ObjectFile) return {};
      return "is text, not an object file";
    case InputKind::Utf16Text:
      return "is UTF-16 text: save it as UTF-8";
    case InputKind::CrOnlyText:
      return "has lines that end in a carriage return alone (old Mac line ends): save it with "
             "LF or CR LF line ends";
    case InputKind::PngPicture:
      return "is a PNG picture";
    case InputKind::GifPicture:
      return "is a GIF picture";
    case InputKind::SvgPicture:
      return "is an SVG picture";
  }
  return {};
}
