// The tool's command lines on their own: the forms an option's value comes in, operands and
// "--", --help wherever it stands, every refusal with its words, the layout of the options'
// help, the "did you mean" guess, and the names as messages show them.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A null first field means the option has no short letter, and a null third field means it takes
// no value. So --fit has neither, and "--fit=yes" is refused.
const OptionRule Rules[] = {
    {"o", "output", "FILE", "where the result goes"},
    {nullptr, "fit", nullptr, "reduces a model that is too large"},
    {"s", "size", "N", "the model's size"},
};

TEST(CommandLineTest, OptionsOperandsAndHelpInEveryForm) {
  using Values = std::map<std::string, std::string>;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> operands;
    // Keyed by the long name without dashes, whichever form was typed, so "-oF" and "--output=F"
    // both give {"output", "F"}. An option without a value is present with an empty string, the
    // same entry "--output=" makes.
    Values values;
    bool help;
  } cases[] = {
      {{"-o", "F"}, {}, {{"output", "F"}}, false},
      {{"-oF"}, {}, {{"output", "F"}}, false},
      {{"--output", "F"}, {}, {{"output", "F"}}, false},
      {{"--output=F"}, {}, {{"output", "F"}}, false},
      {{"--output="}, {}, {{"output", ""}}, false},
      {{"--output", "-s"}, {}, {{"output", "-s"}}, false},
      {{"--fit"}, {}, {{"fit", ""}}, false},
      {{"a", "--fit", "b", "-s", "3", "c"}, {"a", "b", "c"}, {{"fit", ""}, {"size", "3"}}, false},
      // A lone dash is standard input or output, an operand.
      {{"-", "-o", "-"}, {"-"}, {{"output", "-"}}, false},
      {{"--", "-o", "--fit", "--help"}, {"-o", "--fit", "--help"}, {}, false},
      {{"a", "--help", "-o", "F"}, {"a"}, {{"output", "F"}}, true},
      {{"-h"}, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine line;
    // Filled beforehand to show that parsing replaces the operands of an earlier use instead of
    // adding to them.
    line.Operands = {"left over"};
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, Rules, line, error)) << error;
    EXPECT_EQ(line.Operands, c.operands);
    EXPECT_EQ(line.Values, c.values);
    EXPECT_EQ(line.Help, c.help);
  }
}

TEST(CommandLineTest, BadOptionsAreRefusedWithTheReason) {
  // The message names the option as it was typed: "-o a --output=b" counts as one option given
  // twice and is reported under the second spelling, --output. An escape character in an unknown
  // option comes out as '?', so it can't reach the terminal.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--outptu", "F"}, "unknown option --outptu, did you mean '--output'?"},
      {{"--sizes=3"}, "unknown option --sizes=3, did you mean '--size'?"},
      {{"-x"}, "unknown option -x"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--\x1b[2J"}, "unknown option --?[2J"},
      {{"--fit=yes"}, "option --fit takes no value"},
      {{"a", "-o"}, "option -o needs a value"},
      {{"--size"}, "option --size needs a value"},
      {{"-o", "a", "--output=b"}, "option --output is given twice"},
      {{"--fit", "--fit"}, "option --fit is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, Rules, line, error));
    EXPECT_EQ(error, c.error);
  }
}

// The help column is as wide as the widest head needs, within 24 to 28 characters; a head too
// wide for it stands on a line of its own, and help is wrapped at 92 between words.
TEST(CommandLineTest, OptionsHelpLinesUpAndWrapsTheHelp) {
  // The widest head, "  -o, --output FILE", is 19 characters, so the lower bound of 24 sets the
  // column.
  EXPECT_EQ(OptionsHelp(Rules),
            "  -o, --output FILE     where the result goes\n"
            "  --fit                 reduces a model that is too large\n"
            "  -s, --size N          the model's size\n");
  // The rule below is given a pointer into this string, so the string has to live as long as the
  // rule is used.
  const std::string words =
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen";
  const OptionRule wide[] = {{"p", "preview-picture", "FILE", words.c_str()},
                             {nullptr, "up", "AXIS", "the model's up"}};
  // "  -p, --preview-picture FILE" is exactly 28 characters, which leaves no gap before the
  // column, so its help starts on the next line. The words up to "twelve" take 62 characters and
  // end at 90; "thirteen" would end at 99, past 92, and so wraps.
  const std::string column(28, ' ');
  EXPECT_EQ(OptionsHelp(wide),
            "  -p, --preview-picture FILE\n" + column +
                "one two three four five six seven eight nine ten eleven twelve\n" + column +
                "thirteen fourteen fifteen\n" + "  --up AXIS                 the model's up\n");
}

TEST(CommandLineTest, TheNearestWordIsAGoodGuessOrNone) {
  const std::vector<std::string> commands = {"info",   "dump",   "build", "import",
                                             "render", "record", "play",  "export"};
  // An empty nearest means no guess is made. Two swapped letters still find their word, as "buidl"
  // does, while a lone "d" is too short to point at "dump".
  struct Case {
    const char* word;
    const char* nearest;
  } cases[] = {
      {"inf", "info"},
      {"buidl", "build"},
      {"imprt", "import"},
      {"reocrd", "record"},
      {"exprot", "export"},
      {"render", "render"},
      {"frobnicate", ""},
      {"xy", ""},
      {"d", ""},
      {"impotr", "import"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(NearestWord(c.word, commands), c.nearest);
  }
  // Dashes do not count towards the edits a word may be off by.
  const std::vector<std::string> options = {"--fit", "--frames"};
  EXPECT_EQ(NearestWord("--fti", options), "--fit");
  // All three letters differ from "fit"; the two dashes they share must not make it look close.
  EXPECT_EQ(NearestWord("--xyz", options), "");
  // The result is a ready tail with its own comma, or nothing, so a caller can append it to a
  // message without a test.
  EXPECT_EQ(DidYouMean("plya", commands), ", did you mean 'play'?");
  EXPECT_EQ(DidYouMean("zzzz", commands), "");
}

TEST(CommandLineTest, NamesAreShownOnOneLine) {
  EXPECT_EQ(Shown("plain name.3DD"), "plain name.3DD");
  // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
  // the 'e' would become part of it.
  EXPECT_EQ(Shown("a\nb\rc\td\x7F"
                  "e\x01"),
            "a?b?c?d?e?");
  // The two bytes of a UTF-8 letter are above the control characters and pass through unchanged.
  EXPECT_EQ(Shown("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(CommandLineTest, MessagesGoToStandardErrorWithTheirExitCodes) {
  std::ostringstream captured;
  // The old buffer has to be put back before captured goes out of scope, or std::cerr would keep
  // writing to a destroyed buffer.
  std::streambuf* const saved = std::cerr.rdbuf(captured.rdbuf());
  const int usage = UsageError("render", "no output given");
  const int failure = Failure("M.3DD: cannot be read");
  std::cerr.rdbuf(saved);
  EXPECT_EQ(usage, ExitUsage);
  EXPECT_EQ(failure, ExitFailure);
  EXPECT_EQ(captured.str(),
            "wire3dd render: no output given (see 'wire3dd render --help')\n"
            "wire3dd: M.3DD: cannot be read\n");
  std::string error;
  // Refuse stores the reason and returns false, so a parser can end with "return Refuse(...)", as
  // ParseProbe does in the command table's tests.
  EXPECT_FALSE(Refuse(error, "give exactly one object file"));
  EXPECT_EQ(error, "give exactly one object file");
}

}  // namespace
