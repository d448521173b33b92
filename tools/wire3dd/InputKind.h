// What a command's input is by its content, whatever its name says, so that each command can
// refuse the wrong kind with a word on the right command instead of reading, say, an OBJ model
// as the records of an object file.
#pragma once

#include <string>
#include <string_view>

enum class InputKind {
  Empty,
  // Not text: an object file's records, or any other binary data.
  Binary,
  WavefrontObj,
  ModelText,  // the text form of an object file ("vertices N" first)
  OtherText,
  Utf16Text,
  CrOnlyText,  // text whose lines end in a carriage return alone
  PngPicture,
  GifPicture,
  SvgPicture,
};

// The kind, told from the bytes: a picture by its signature, UTF-16 by its byte-order mark or
// by a zero byte beside every other byte, text as UTF-8 (after a byte-order mark, if any)
// without control characters other than tab, line and page ends, then which text by its first
// element.
InputKind KindOfInput(std::string_view bytes);

// The bytes after a UTF-8 byte-order mark, or all of them.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// What the commands take. AnyModel is a model of a format Assimp reads, text or binary, which
// only Assimp can judge. ModelByContent is a model whose name says nothing of its format (or
// standard input): Wavefront OBJ when its text is OBJ's, else whatever Assimp finds it to be,
// so its text is judged as OBJ's and binary data is left to Assimp.
enum class WantedInput { ObjectFile, ModelText, WavefrontObj, AnyModel, ModelByContent };

// Empty when the kind can be what the command wants (an object file may be any binary data:
// loading judges it); otherwise why not, with the command to use where there is one:
// "looks like a Wavefront OBJ model: use 'wire3dd import'".
std::string WrongInput(InputKind kind, WantedInput wanted);
