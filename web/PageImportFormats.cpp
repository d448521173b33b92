// What the page's importer does without the libraries the tool links natively: Assimp's
// formats are the tool's alone, and a model too large for an object file is refused rather
// than reduced (meshoptimizer). Each says so, and what the tool would do with it.
#include <string>

#include "AssimpImport.h"
#include "Fit.h"

bool ParseWithAssimp(std::string_view, const ImportOptions&, Mesh&, ImportError& error) {
  error.Line = 0;
  error.Message = "the page reads Wavefront OBJ models only; wire3dd import reads this one";
  return false;
}

bool AssimpReadsExtension(const std::string&) { return false; }

bool FitWireframe(const Mesh&, const FitOptions&, Wireframe&, FitReport&, std::string& error) {
  error = "the page does not reduce models; wire3dd import --fit does";
  return false;
}
