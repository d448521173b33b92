// A page's program never leaves the folder it starts in, so a name holds as it is given.
#include "StartFolder.h"

std::string FromStartFolder(std::string_view name) { return std::string(name); }
