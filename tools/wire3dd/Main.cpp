// wire3dd: inspects, converts, renders and records the demo's object files. The entry picks
// the subcommand; each command parses the rest of the line itself.
#include <iostream>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "Commands.h"

namespace {

constexpr const char* Usage = R"(usage: wire3dd COMMAND [ARGUMENTS]

Works with wiredemo's object files (.3DD): checks them, turns them into text and back, makes
them from Wavefront OBJ models, and draws them as the demo does.

  info FILE...                            counts, size, bounding box, centre and problems
  dump FILE                               the object file as text
  build TEXT -o FILE                      an object file from its text
  import MODEL.obj -o FILE [--size S]     an object file from a Wavefront OBJ model
  render FILE -o OUT.png [--turn X,Y,Z]   a picture of one model as the demo draws it
  record [--frames N] [--obj1 FILE] [--obj2 FILE] -o OUT
                                          the demo's animation as a GIF or PNG pictures

'wire3dd COMMAND --help' tells more about a command.
Exit codes: 0 success, 1 bad input or failed work, 2 bad usage.
)";

struct Command {
  std::string_view Name;
  int (*Run)(const Arguments&);
};

constexpr Command Commands[] = {
    {"info", InfoCommand},     {"dump", DumpCommand},     {"build", BuildCommand},
    {"import", ImportCommand}, {"render", RenderCommand}, {"record", RecordCommand},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << Usage;
    return ExitUsage;
  }
  const std::string_view name = argv[1];
  if (name == "-h" || name == "--help" || name == "help") {
    std::cout << Usage;
    return ExitSuccess;
  }
  for (const Command& command : Commands) {
    if (command.Name == name) return command.Run(Arguments(argv + 2, argv + argc));
  }
  std::cerr << "wire3dd: unknown command " << Shown(name) << " (see 'wire3dd --help')\n";
  return ExitUsage;
}
