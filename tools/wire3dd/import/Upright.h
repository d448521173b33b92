// Turning a model upright before it becomes a wireframe: the demo's up is +Y, many models'
// is +Z, and a model may need a turn of its own to face the viewer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Mesh.h"

// The axis of the model that points up: Axis 0, 1 or 2 for X, Y or Z, Sign +1 or -1.
struct ModelUp {
  int Axis = 1;
  int Sign = 1;
  bool operator==(const ModelUp&) const = default;
};

// "x", "+x", "-x", ... "-z"; none for anything else.
std::optional<ModelUp> ParseUp(std::string_view text);
// "+z", "-x".
std::string UpName(ModelUp up);

// The turn that makes `up` the demo's +Y (keeping right and left as they are, so that +Z up
// looks at the model from its -Y side, as CAD front views do), followed by turns about the
// world X, Y and Z axes by `degrees`, in that order. Quarter turns are exact.
using Turn3 = std::array<double, 9>;  // rows first
Turn3 UprightTurn(ModelUp up, const std::array<double, 3>& degrees);

// Whether the turn leaves every point where it is.
bool IsIdentity(const Turn3& turn);

// Every point of the mesh turned.
void TurnMesh(const Turn3& turn, Mesh& mesh);
