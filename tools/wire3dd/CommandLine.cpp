// Parsing the tool's options and writing its messages.
#include "CommandLine.h"

#include <cctype>
#include <cstring>
#include <iostream>
#include <utility>

// Goes through the arguments once. Each is an operand, "--", a request for help or an option; an
// option is matched to a rule, gets its value and is stored under its long name, whichever form
// was typed.
bool ParseCommandLine(const std::vector<std::string>& args, std::initializer_list<OptionRule> rules,
                      CommandLine& line, std::string& error) {
  line = {};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters and so counts as an operand, as does everything
    // after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after a request for help, so a later mistake still makes the whole call
      // return false.
      line.Help = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    std::string value;
    bool inline_ = false;
    for (const OptionRule& s : rules) {
      const std::string longForm = std::string("--") + s.Long;
      if (arg == longForm || (s.Short != nullptr && arg == std::string("-") + s.Short)) {
        rule = &s;
      } else if (arg.rfind(longForm + "=", 0) == 0) {
        rule = &s;
        // "--output=" gives an empty value, but inline_ marks it as given, so the next argument is
        // not taken in its place.
        value = arg.substr(longForm.size() + 1);
        inline_ = true;
      } else if (s.Short != nullptr && std::strlen(s.Short) == 1 && arg.size() > 2 &&
                 arg[1] == s.Short[0]) {
        // "-oFILE", as other tools take it.
        rule = &s;
        value = arg.substr(2);
        inline_ = true;
      }
      // The first rule that matches wins, so the order of the rules decides between forms that
      // overlap.
      if (rule != nullptr) break;
    }
    if (rule == nullptr) {
      error = "unknown option " + Shown(arg);
      return false;
    }
    if (rule->Flag) {
      if (inline_) {
        error = std::string("option --") + rule->Long + " takes no value";
        return false;
      }
    } else if (!inline_) {
      if (i + 1 == args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even one starting with '-', and the loop skips
      // it: in "-o -h" the value is "-h".
      value = args[++i];
    }
    // emplace leaves an existing entry alone and says so, which catches "-o a --output b" too.
    if (!line.Values.emplace(rule->Long, value).second) {
      error = std::string("option --") + rule->Long + " is given twice";
      return false;
    }
  }
  return true;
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
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps UTF-8 names readable.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

bool HasExtension(std::string_view name, std::string_view extension) {
  // Without this test the subtraction below would wrap around for a name shorter than the
  // extension.
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < end.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the cast. Only the name is
    // lowered, so a capital in the extension would never match.
    if (std::tolower(static_cast<unsigned char>(end[i])) != extension[i]) return false;
  }
  return true;
}
