// Where Assimp is not built in (the web page): its formats are refused, saying that the tool
// reads them; Wavefront OBJ, the importer's own, is read all the same.
#include "AssimpImport.h"

bool ParseWithAssimp(std::string_view, const ImportOptions&, Mesh&, ImportError& error) {
  error.Line = 0;
  error.Message = "the page reads Wavefront OBJ models only; wire3dd import reads this one";
  return false;
}

bool AssimpReadsExtension(const std::string&) { return false; }
