// The turns that stand a model upright.
#include "Upright.h"

#include <cmath>
#include <numbers>

namespace {

Turn3 Times(const Turn3& a, const Turn3& b) {
  Turn3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    }
  }
  return r;
}

// The cosine and sine of a whole number of degrees; a multiple of 90 exactly.
std::array<double, 2> CosSin(double degrees) {
  const double quarters = degrees / 90;
  if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
    const long q = ((static_cast<long>(quarters) % 4) + 4) % 4;
    constexpr double Cos[4] = {1, 0, -1, 0}, Sin[4] = {0, 1, 0, -1};
    return {Cos[q], Sin[q]};
  }
  const double a = degrees * std::numbers::pi / 180;
  return {std::cos(a), std::sin(a)};
}

Turn3 About(int axis, double degrees) {
  const auto [c, s] = CosSin(degrees);
  if (axis == 0) return {1, 0, 0, 0, c, -s, 0, s, c};
  if (axis == 1) return {c, 0, s, 0, 1, 0, -s, 0, c};
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}

}  // namespace

std::optional<ModelUp> ParseUp(std::string_view text) {
  int sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c == 'x' || c == 'X') return ModelUp{0, sign};
  if (c == 'y' || c == 'Y') return ModelUp{1, sign};
  if (c == 'z' || c == 'Z') return ModelUp{2, sign};
  return std::nullopt;
}

std::string UpName(ModelUp up) {
  return std::string(up.Sign < 0 ? "-" : "+") + static_cast<char>('x' + up.Axis);
}

Turn3 UprightTurn(ModelUp up, const std::array<double, 3>& degrees) {
  // The quarter or half turn that takes the up axis to +Y.
  Turn3 turn = About(0, 0);
  if (up.Axis == 0) turn = About(2, up.Sign > 0 ? 90 : -90);
  if (up.Axis == 1 && up.Sign < 0) turn = About(0, 180);
  if (up.Axis == 2) turn = About(0, up.Sign > 0 ? -90 : 90);
  for (int axis = 0; axis < 3; ++axis) {
    if (degrees[axis] != 0) turn = Times(About(axis, degrees[axis]), turn);
  }
  return turn;
}

bool IsIdentity(const Turn3& turn) { return turn == About(0, 0); }

void TurnMesh(const Turn3& turn, Mesh& mesh) {
  for (Vec3& p : mesh.Points) {
    const Vec3 q = p;
    for (int row = 0; row < 3; ++row) {
      // A zero factor adds nothing, so a quarter turn keeps every coordinate exact (and its
      // sign: -0 stays out of the file).
      double sum = 0;
      for (int k = 0; k < 3; ++k) {
        if (turn[3 * row + k] != 0) sum += turn[3 * row + k] * q[k];
      }
      p[row] = sum;
    }
  }
}
