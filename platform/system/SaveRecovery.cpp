/*
 * Passes the name of the file about to be loaded to RecoverInterruptedSaves.
 */
#include "SaveRecovery.h"

#include "FileReplacement.h"

void RecoverSavesBeforeLoad(const std::string& name) { RecoverInterruptedSaves(name); }
