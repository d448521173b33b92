// Parsing the tool's options and writing its messages.
#include "CommandLine.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

// One pass over the arguments, each of which is an operand, "--", a request for help or an option
// looked up in the rules. It stops at the first error, when `line` may already hold what came
// before.
bool ParseCommandLine(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                      CommandLine& line, std::string& error) {
  line = {};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Tested before the rules, so no rule can take these names. Parsing goes on, and a later
    // mistake is still an error.
    if (arg == "-h" || arg == "--help") {
      line.Help = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    std::string value;
    bool inline_ = false;
    // The first rule that matches wins, in its exact form, as "--long=value" or as its letter with
    // the value joined on.
    for (const OptionRule& s : rules) {
      const std::string longForm = std::string("--") + s.Long;
      if (arg == longForm || (s.Short != nullptr && arg == std::string("-") + s.Short)) {
        rule = &s;
      } else if (arg.rfind(longForm + "=", 0) == 0) {
        rule = &s;
        value = arg.substr(longForm.size() + 1);
        inline_ = true;
      } else if (s.Short != nullptr && std::strlen(s.Short) == 1 && arg.size() > 2 &&
                 arg[1] == s.Short[0]) {
        // "-oFILE", as other tools take it.
        rule = &s;
        // "-oa.bin" gives "a.bin". An equals sign is not cut off here, so "-o=x" gives "=x".
        value = arg.substr(2);
        inline_ = true;
      }
      if (rule != nullptr) break;
    }
    if (rule == nullptr) {
      std::vector<std::string> known = {"--help"};
      for (const OptionRule& r : rules) known.push_back(std::string("--") + r.Long);
      // The suggestion looks only at the part before '=', so a long value does not count as typing
      // mistakes.
      error = "unknown option " + Shown(arg) + DidYouMean(arg.substr(0, arg.find('=')), known);
      return false;
    }
    if (rule->Flag()) {
      // This covers joined letters too: "-ab", where "a" is a flag, is refused and not read as two
      // flags.
      if (inline_) {
        error = std::string("option --") + rule->Long + " takes no value";
        return false;
      }
    } else if (!inline_) {
      if (i + 1 == args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, even with a leading dash, and steps over
      // it so that it is not parsed again.
      value = args[++i];
    }
    // The key is the long name whichever form was used, so "-o a --output b" counts as the same
    // option twice.
    if (!line.Values.emplace(rule->Long, value).second) {
      error = std::string("option --") + rule->Long + " is given twice";
      return false;
    }
  }
  return true;
}

namespace {

// The width of the usage texts, and the farthest their help column goes to the right.
constexpr size_t UsageWidth = 92;
// Keeps the help column from moving further left when the options are short.
constexpr size_t NarrowestHelpColumn = 24;
constexpr size_t WidestHelpColumn = 28;

std::string OptionHead(const OptionRule& rule) {
  std::string head = "  ";
  if (rule.Short != nullptr) head += std::string("-") + rule.Short + ", ";
  head += std::string("--") + rule.Long;
  if (rule.Argument != nullptr) head += std::string(" ") + rule.Argument;
  return head;
}

}  // namespace

// Measures all the heads first, to find one column for the help texts, and then writes each option
// with its help wrapped by words.
std::string OptionsHelp(std::span<const OptionRule> rules) {
  size_t column = 0;
  for (const OptionRule& rule : rules) column = std::max(column, OptionHead(rule).size() + 2);
  // The longest head plus two spaces, kept within 24 to 28. A longest head of 30 would ask for 32
  // and gets 28.
  column = std::clamp(column, NarrowestHelpColumn, WidestHelpColumn);
  std::string text;
  for (const OptionRule& rule : rules) {
    std::string line = OptionHead(rule);
    // A head without room for two spaces before the column gets a line of its own. At column 28, a
    // head of 26 stays beside its help and one of 27 does not.
    if (line.size() + 2 > column) {
      text += line + "\n";
      line.clear();
    }
    line.append(column - line.size(), ' ');
    std::string_view help = rule.Help;
    bool firstWord = true;
    while (!help.empty()) {
      const size_t space = help.find(' ');
      const std::string_view word = help.substr(0, space);
      // The last word needs its own case: npos + 1 wraps to 0, and the loop would start the text
      // over without end.
      help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
      // The first word is never wrapped, so no line is left with a head or padding alone; a word
      // wider than the space stays whole.
      if (!firstWord && line.size() + 1 + word.size() > UsageWidth) {
        text += line + "\n";
        line.assign(column, ' ');
      } else if (!firstWord) {
        line += ' ';
      }
      line.append(word);
      firstWord = false;
    }
    text += line + "\n";
  }
  return text;
}

std::string NearestWord(std::string_view word, std::span<const std::string> candidates) {
  // The edits between the two, with a swap of neighbours counted as one.
  const auto distance = [](std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits that turn the first i characters of `a` into the first j of
    // `b`.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
        // The last two characters are the same pair crossed over. "hlep" against "help" costs 1
        // this way, where two changes would cost 2.
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    return d[a.size()][b.size()];
  };
  // Dashes are not letters a person mistypes a word by.
  const size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  // "--ouput" has 5 letters and allows 1 edit; 9 letters allow 3.
  const size_t limit = std::max<size_t>(1, letters / 3);
  std::string nearest;
  size_t best = limit + 1;
  for (const std::string& candidate : candidates) {
    const size_t edits = distance(word, candidate);
    // The strict comparison keeps the earlier candidate on a tie. Needing fewer edits than the
    // word has characters stops a one-letter word from matching any other letter.
    if (edits < best && edits < word.size()) {
      best = edits;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view word, std::span<const std::string> candidates) {
  const std::string nearest = NearestWord(word, candidates);
  return nearest.empty() ? "" : ", did you mean '" + nearest + "'?";
}

bool Refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

int UsageError(std::string_view command, const std::string& message) {
  std::cerr << "wire3dd " << command << ": " << message << " (see 'wire3dd " << command
            << " --help')\n";
  return ExitUsage;
}

int Failure(const std::string& message) {
  std::cerr << "wire3dd: " << message << "\n";
  return ExitFailure;
}

std::string Shown(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control characters
    // without the cast, turning UTF-8 names into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}
