// Splitting text into lines and words, and quoting words.
#include "TextLines.h"

#include <cctype>

namespace {

// Counting '\r' as space keeps it out of the last word when lines end in "\r\n". '\n' is not here
// because Lines has already split at it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// The line is a view into the text, which must outlive it. "a\n\nb" gives "a", an empty line and
// "b"; "a\n" gives one line, as the position then stands at the end.
bool Lines::Next(std::string_view& line) {
  if (AtEnd()) return false;
  const size_t end = text_.find('\n', at_);
  line = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
  at_ = end == std::string_view::npos ? text_.size() : end + 1;
  ++number_;
  return true;
}

// Without a '#', find gives npos and substr keeps the whole line.
Words::Words(std::string_view line) : line_(line.substr(0, line.find('#'))) {}

bool Words::Next(std::string_view& word) {
  while (at_ < line_.size() && IsSpace(line_[at_])) ++at_;
  const size_t start = at_;
  while (at_ < line_.size() && !IsSpace(line_[at_])) ++at_;
  word = line_.substr(start, at_ - start);
  // With only spaces left, both loops end at the same place, so the word is empty and the result
  // false.
  return at_ > start;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  Words each(line);
  std::string_view word;
  while (each.Next(word)) words.push_back(word);
  return words;
}

// Built by appending: GCC 12 warns falsely about prepending to a temporary string.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '"');
  quoted.append(word);
  quoted += '"';
  return quoted;
}

std::string Shortened(std::string_view word, size_t most) {
  std::string text(word.substr(0, most));
  if (word.size() > most) text += "...";
  return text;
}

std::string Counted(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < end.size(); ++i) {
    // Only the name's letters are lowered. The cast matters because tolower is undefined for
    // negative values other than EOF, which a plain char may hold.
    if (std::tolower(static_cast<unsigned char>(end[i])) != extension[i]) return false;
  }
  return true;
}
