// The table of wire3dd's commands: for each its name, the line and summary the overview help
// shows, its own usage text, what it needs set up, and how it is parsed and run. The
// dispatcher does the parsing, the help and the set-up the same way for every row.
#pragma once

#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "Commands.h"

struct Command {
  std::string_view Name;
  // The overview help's line for the command, and what it makes.
  std::string_view Synopsis;
  std::string_view Summary;
  // The text of 'wire3dd NAME --help', its list of options at "{options}".
  const char* Usage;
  // The command's options, which it is parsed by and its usage lists.
  std::span<const OptionRule> Options;
  CommandNeeds Needs;
  // Parses the arguments after the name and runs the command; one of ParseThenRun's forms.
  int (*Start)(const Command& command, const Arguments& args);
};

std::span<const Command> Commands();

// The row of that name; nullptr for none.
const Command* FindCommand(std::string_view name);

// The text of 'wire3dd NAME --help': the row's usage with its options listed.
std::string UsageText(const Command& command);

// The text of 'wire3dd --help', with one line for each row.
std::string OverviewHelp();

// The whole command line after the program's name: the command picked, parsed and run. The
// process's exit code.
int RunTool(const Arguments& args);

// How every command goes: its options parsed by `Parse` (false, with the reason, for bad
// usage, which is then reported with the exit code for it), its usage printed when asked for,
// otherwise what it needs set up and `Run` called with the options.
template <typename Options, bool (*Parse)(const Arguments&, Options&, std::string&),
          int (*Run)(const Options&)>
int ParseThenRun(const Command& command, const Arguments& args) {
  Options options;
  std::string error;
  if (!Parse(args, options, error)) return UsageError(command.Name, error);
  if (options.Help) {
    std::cout << UsageText(command);
    return ExitSuccess;
  }
  const CommandSetUp setUp(command.Needs);
  return Run(options);
}
