// Text taken apart as the model text and the OBJ reader take it: lines counted from 1 with or
// without a last line end, words up to a comment between every kind of blank, the words of
// messages quoted, counted and cut short, and names' extensions in any case.
#include "TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(TextLinesTest, LinesAreSplitAtLineEndsAndCountedFromOne) {
  struct Case {
    const char* name;
    // A view carries its own length, which the row with a zero byte needs: made from the bare
    // literal, the text would stop after "a" instead of holding all 5 characters.
    std::string_view text;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"no text", "", {}},
      {"a last line without a line end", "a\nb", {"a", "b"}},
      {"a last line with one", "a\nb\n", {"a", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"carriage returns kept for the words to drop", "v 1\r\nf 2\r\n", {"v 1\r", "f 2\r"}},
      {"a zero byte inside a line",
       std::string_view("a\0b\nc", 5),
       {std::string_view("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines(c.text);
    std::vector<std::string_view> got;
    std::string_view line;
    while (lines.Next(line)) {
      got.push_back(line);
      // The number belongs to the line just handed out, so a message written while working on that
      // line can use it as it stands.
      EXPECT_EQ(lines.Number(), static_cast<int>(got.size()));
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_TRUE(lines.AtEnd());
    // The loop ended on a call to Next that found nothing; that call must not have counted, so the
    // number stays at the last line, or at 0 for an empty text.
    EXPECT_EQ(lines.Number(), static_cast<int>(c.lines.size()));
    EXPECT_FALSE(lines.Next(line));
  }
}

TEST(TextLinesTest, WordsStopAtTheCommentAndAnyBlank) {
  struct Case {
    std::string_view line;
    std::vector<std::string_view> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"v 1 2 3", {"v", "1", "2", "3"}},
      {" \tv\t1\r\f2\v3\r", {"v", "1", "2", "3"}},
      {"f 1 2 3 # the first face", {"f", "1", "2", "3"}},
      {"a#b c", {"a"}},
      {"# all comment", {}},
      {"f 1//1 2/1/1", {"f", "1//1", "2/1/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    // SplitWords and the step-by-step Words are held to the same expected list, so the two cannot
    // drift apart on blanks or on where a comment starts.
    EXPECT_EQ(SplitWords(c.line), c.words);
    Words words(c.line);
    std::string_view word;
    size_t count = 0;
    while (words.Next(word)) {
      // Stops before a surplus word would index past the end of the expected list; too few words
      // are caught by the count after the loop.
      ASSERT_LT(count, c.words.size());
      EXPECT_EQ(word, c.words[count]);
      ++count;
    }
    EXPECT_EQ(count, c.words.size());
  }
}

TEST(TextLinesTest, MessageWordsAreQuotedCountedAndCutShort) {
  EXPECT_EQ(Quoted("vn"), "\"vn\"");
  EXPECT_EQ(Quoted(""), "\"\"");
  EXPECT_EQ(Counted(0, "edge", "edges"), "0 edges");
  EXPECT_EQ(Counted(1, "edge", "edges"), "1 edge");
  EXPECT_EQ(Counted(2, "vertex", "vertices"), "2 vertices");
  const std::string forty(40, 'x');
  EXPECT_EQ(Shortened(forty), forty);
  // The limit without a second argument is 40 characters of the text itself, with the dots added
  // on top: 41 characters become 40 and three dots. A result can thus be longer than the limit,
  // and a text of exactly the limit stays whole.
  EXPECT_EQ(Shortened(forty + "y"), forty + "...");
  EXPECT_EQ(Shortened("abcdef", 3), "abc...");
  EXPECT_EQ(Shortened("abc", 3), "abc");
}

// The dot is part of the extension, so "png" has none while ".png" alone has one, and only the end
// of the name counts, which rules out "m.png.txt". A name shorter than the extension, even an
// empty one, gives false.
TEST(TextLinesTest, ExtensionsReadInAnyCase) {
  struct Case {
    const char* name;
    const char* extension;
    bool has;
  } cases[] = {
      {"m.png", ".png", true}, {"M.PNG", ".png", true}, {"m.PnG", ".png", true},
      {"png", ".png", false},  {".png", ".png", true},  {"m.png.txt", ".png", false},
      {"", ".obj", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasExtension(c.name, c.extension), c.has);
  }
}

}  // namespace
