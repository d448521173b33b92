// Parsing the tool's options and writing its messages.
#include "CommandLine.h"

#include <iostream>

bool ParseCommandLine(const std::vector<std::string>& args, std::initializer_list<OptionSpec> specs,
                      CommandLine& line, std::string& error) {
  line = {};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.Help = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string value;
    bool inline_ = false;
    for (const OptionSpec& s : specs) {
      const std::string longForm = std::string("--") + s.Long;
      if (arg == longForm || (s.Short != nullptr && arg == std::string("-") + s.Short)) {
        spec = &s;
      } else if (arg.rfind(longForm + "=", 0) == 0) {
        spec = &s;
        value = arg.substr(longForm.size() + 1);
        inline_ = true;
      }
      if (spec != nullptr) break;
    }
    if (spec == nullptr) {
      error = "unknown option " + Shown(arg);
      return false;
    }
    if (!inline_) {
      if (i + 1 == args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      value = args[++i];
    }
    if (!line.Values.emplace(spec->Long, value).second) {
      error = std::string("option --") + spec->Long + " is given twice";
      return false;
    }
  }
  return true;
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
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}
