// Inputs told apart by their content: the kinds of text, pictures and binary data people give.
#include "InputKind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf16(std::string_view text, bool bigEndian, bool mark) {
  std::string wide = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : text) wide += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return wide;
}

TEST(InputKindTest, TellsTextsPicturesAndBinaryDataApart) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;
  } cases[] = {
      {"empty", "", InputKind::Empty},
      {"an OBJ model", "v 0 0 0\nv 1 0 0\nl 1 2\n", InputKind::WavefrontObj},
      {"an OBJ model after comments and blank lines", "# made by hand\n\n  \no cube\nv 1 2 3\n",
       InputKind::WavefrontObj},
      {"an OBJ model with CR LF line ends", "mtllib a.mtl\r\nv 0 0 0\r\n", InputKind::WavefrontObj},
      {"an OBJ model after a byte-order mark", "\xEF\xBB\xBFv 0 0 0\n", InputKind::WavefrontObj},
      {"a model text", "# dumped\nvertices 1\n0 0 0\nedges 0\n", InputKind::ModelText},
      {"other text, in UTF-8", "Größe: 3 × 4\n", InputKind::OtherText},
      {"UTF-16 little-endian with its mark", Utf16("v 0 0 0\n", false, true), InputKind::Utf16Text},
      {"UTF-16 big-endian with its mark", Utf16("v 0 0 0\n", true, true), InputKind::Utf16Text},
      {"UTF-16 without a mark", Utf16("v 0 0 0\nv 1 0 0\n", false, false), InputKind::Utf16Text},
      {"CR-only line ends", "v 0 0 0\rv 1 0 0\rl 1 2\r", InputKind::CrOnlyText},
      {"one line without a line end", "v 0 0 0", InputKind::WavefrontObj},
      {"a PNG picture", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, InputKind::PngPicture},
      {"a GIF picture", "GIF89a\x80\x02", InputKind::GifPicture},
      {"an SVG picture", "<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 640 480\">",
       InputKind::SvgPicture},
      {"an object file", "\x84\0\0\0\0\0"s, InputKind::Binary},
      {"a NUL in text", "v 0 0 0\n\0"s, InputKind::Binary},
      // Older exporters name materials in their code page (assimp-testmodels' regr01.obj).
      {"an OBJ model in Latin-1", "v 0 0 0\nusemtl Terraind\xE6k\n", InputKind::WavefrontObj},
      {"a cut UTF-8 sequence", "v 0 0 0 \xC3", InputKind::WavefrontObj},
      {"binary data above ASCII", "\xC3\x28\x01\xFF\xFE\x00\x10"s, InputKind::Binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOfInput(c.bytes), c.kind);
  }
}

// Each command takes its own kind and the kinds it cannot tell from it; the rest are refused.
TEST(InputKindTest, EachCommandRefusesTheKindsItDoesNotRead) {
  EXPECT_EQ(WrongInput(InputKind::Binary, WantedInput::ObjectFile), "");
  EXPECT_EQ(WrongInput(InputKind::Empty, WantedInput::ObjectFile), "");
  EXPECT_EQ(WrongInput(InputKind::ModelText, WantedInput::ModelText), "");
  EXPECT_EQ(WrongInput(InputKind::WavefrontObj, WantedInput::WavefrontObj), "");
  // An OBJ model may open with an element the reader passes over.
  EXPECT_EQ(WrongInput(InputKind::OtherText, WantedInput::WavefrontObj), "");
  EXPECT_EQ(WrongInput(InputKind::WavefrontObj, WantedInput::ModelText),
            "looks like a Wavefront OBJ model: use 'wire3dd import'");
  // Assimp alone can judge its formats, but not the text of an object file.
  for (const InputKind kind :
       {InputKind::Binary, InputKind::OtherText, InputKind::Utf16Text, InputKind::PngPicture}) {
    EXPECT_EQ(WrongInput(kind, WantedInput::AnyModel), "");
  }
  EXPECT_NE(WrongInput(InputKind::ModelText, WantedInput::AnyModel), "");
  // A name that says nothing of its format: its text is read as OBJ, binary data by Assimp.
  EXPECT_EQ(WrongInput(InputKind::Binary, WantedInput::ModelByContent), "");
  EXPECT_EQ(WrongInput(InputKind::WavefrontObj, WantedInput::ModelByContent), "");
  EXPECT_EQ(WrongInput(InputKind::OtherText, WantedInput::ObjectFile),
            "is text, not an object file");
  for (const WantedInput wanted : {WantedInput::ObjectFile, WantedInput::ModelText,
                                   WantedInput::WavefrontObj, WantedInput::ModelByContent}) {
    EXPECT_EQ(WrongInput(InputKind::Utf16Text, wanted), "is UTF-16 text: save it as UTF-8");
    EXPECT_NE(WrongInput(InputKind::CrOnlyText, wanted), "");
    EXPECT_EQ(WrongInput(InputKind::GifPicture, wanted), "is a GIF picture");
  }
}

}  // namespace
