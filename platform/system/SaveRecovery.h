// What a load does first about the saves a process killed outright left beside its file.
#pragma once

#include <string>

// Natively the saves are finished (RecoverInterruptedSaves). In a web page the files live in
// the program's own memory and go with it, so nothing a save left part-way outlives it for a
// later load to find: there it does nothing, and the page's first load goes without the code.
void RecoverSavesBeforeLoad(const std::string& name);
