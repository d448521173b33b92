// Names given relative to the folder the program starts in.
#pragma once

#include <string>
#include <string_view>

// The name made absolute, so that it still holds after the program has moved to another
// folder (the installed demo may move to the user's models). An empty name, or one that cannot
// be made absolute, is kept as it is.
std::string FromStartFolder(std::string_view name);
