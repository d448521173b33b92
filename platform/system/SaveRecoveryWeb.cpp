/*
 * Meets the load's call with an empty body, leaving files untouched.
 */
#include "SaveRecovery.h"

void RecoverSavesBeforeLoad(const std::string&) {}
