// Text taken apart as the model text and the OBJ reader take it: line by line, word by word up
// to a comment, words quoted for messages, and the extensions of names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text, split at '\n' and counted from 1; a last line without a line end is a
// line too, and an empty text has none.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  bool Next(std::string_view& line);
  // The number of the line Next gave last; after the last line, the number of lines.
  int Number() const { return number_; }
  bool AtEnd() const { return at_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int number_ = 0;
};

// The words of a line up to its comment ('#'), between spaces, tabs, carriage returns, form
// feeds and vertical tabs. They are given one by one and not collected, so a line of any
// length needs no memory of its own.
class Words {
 public:
  explicit Words(std::string_view line);

  bool Next(std::string_view& word);

 private:
  std::string_view line_;
  size_t at_ = 0;
};

// All the words of a line, for a line that is short by its nature.
std::vector<std::string_view> SplitWords(std::string_view line);

// "word", in double quotes.
std::string Quoted(std::string_view word);

// A count with its noun, "1 edge" or "2 edges".
std::string Counted(size_t count, std::string_view one, std::string_view many);

// The word cut to its first `most` characters, with "..." after a cut one, so that a hostile
// word cannot make a message huge.
std::string Shortened(std::string_view word, size_t most = 40);

// Whether the name ends in the extension (given in lower case, with its dot), in any case:
// "M.PNG" is a PNG as much as "m.png".
bool HasExtension(std::string_view name, std::string_view extension);
