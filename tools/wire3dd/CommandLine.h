// The tool's command lines: options with values in the usual forms, operands, --help, and the
// one-line messages and exit codes every command shares.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Exit codes of every command.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// An option of a command, stated once: the parse, the usage text and the documentation's checks
// all read it. With an Argument it takes a value, as "-o FILE", "-oFILE", "--output FILE" or
// "--output=FILE"; without one it stands alone ("--fit") and is held with an empty value.
struct OptionRule {
  const char* Short;     // nullptr when there is no one-letter form
  const char* Long;      // without its dashes
  const char* Argument;  // what the value is, as the usage names it ("FILE"); nullptr for none
  const char* Help;      // what it does, as the usage text says it (wrapped there)

  bool Flag() const { return Argument == nullptr; }
};

struct CommandLine {
  std::vector<std::string> Operands;
  // By long name, without the dashes.
  std::map<std::string, std::string> Values;
  bool Help = false;

  bool Has(const std::string& name) const { return Values.count(name) != 0; }
  const std::string& Value(const std::string& name) const { return Values.at(name); }
};

// False, with the reason, for an unknown option, a missing value or an option given twice.
// "--" ends the options; "-h" and "--help" ask for the usage text wherever they stand.
bool ParseCommandLine(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                      CommandLine& line, std::string& error);

// The options as a usage text lists them: "  -o, --output FILE" and its help beside it,
// wrapped to the width of the usage texts, one option after the other.
std::string OptionsHelp(std::span<const OptionRule> rules);

// The candidate nearest the mistyped word, by the edits that turn one into the other (a
// letter added, left out, changed or two swapped), for a "did you mean" that is a good guess:
// empty when none is within a third of the word's length (at least one edit).
std::string NearestWord(std::string_view word, std::span<const std::string> candidates);

// ", did you mean 'WORD'?" for the nearest candidate; empty when there is none.
std::string DidYouMean(std::string_view word, std::span<const std::string> candidates);

// For parse functions: the reason for bad usage put in `error`, and false.
bool Refuse(std::string& error, std::string message);

// "wire3dd COMMAND: message" on standard error, and ExitUsage, with a pointer to --help.
int UsageError(std::string_view command, const std::string& message);

// "wire3dd: message" on standard error; returns ExitFailure.
int Failure(const std::string& message);

// A file name as messages show it: control characters are shown as '?', so a name cannot
// break a message's line.
std::string Shown(std::string_view name);
