// A page has no installed models: it puts the models in place itself before the demo starts,
// and names no folder of installed ones (an empty installedDir, which changes nothing).
#include "InstalledModels.h"

void EnterUserModelsWhenNoneHere(const std::string&) {}
