// wire3dd: inspects, converts, renders and records the demo's object files. The command table
// picks the command and runs it.
#include "CommandTable.h"

int main(int argc, char** argv) { return RunTool(Arguments(argv + 1, argv + argc)); }
