// The picture by which a person judges an import: the model as read, and the object file made
// of it drawn over it, as the demo shows a model.
#pragma once

#include <string>
#include <vector>

#include "Importer.h"
#include "ModelText.h"

// Draws the outlines of the model as read in dark grey and the object file over them in
// white, both placed as 'wire3dd render' places the object file, and writes the screen as a
// PNG to `picture`. Starts the headless graphics for the picture and closes them again.
// `fitted` is the object file's model; the picture may not replace any of `inputs`.
bool WriteImportPreview(const std::string& picture, const ModelText& fitted,
                        const ImportReport& report, const std::vector<std::string>& inputs,
                        std::string& error);
