// The scene object's own operations: the ones that need only the transform and the position,
// and opening and closing the object file around the derived object's body.
#include "SceneObject.h"

#include "Graph.h"

SceneObject::SceneObject(std::string_view fileName, uint16_t color)
    : FileName(fileName), Color(color), Position(Origin) {
  Transform.Init();
}

void SceneObject::Show() {
  SetColor(Color);
  Draw();
}

// Drawing the last image again in colour 0 erases it, as lines overwrite pixels.
void SceneObject::Hide() {
  SetColor(0);
  Draw();
}

void SceneObject::MoveAxis(Axis axis, Float48 distance) {
  switch (axis) {
    case AxisX:
      Transform.TranslateX(distance);
      Position.X += distance;
      break;
    case AxisY:
      Transform.TranslateY(distance);
      Position.Y += distance;
      break;
    case AxisZ:
      Transform.TranslateZ(distance);
      Position.Z += distance;
      break;
    default:
      break;
  }
  Projected = false;
}

void SceneObject::MoveBy(int16_t dx, int16_t dy, int16_t dz) {
  Transform.Translate(dx, dy, dz);
  Position.X += dx;
  Position.Y += dy;
  Position.Z += dz;
  Projected = false;
}

template <typename Edit>
void SceneObject::AboutPosition(Edit edit) {
  Transform.Translate(-Position.X, -Position.Y, -Position.Z);
  edit();
  Transform.Translate(Position.X, Position.Y, Position.Z);
  Projected = false;
}

void SceneObject::ScaleAxis(Axis axis, Float48 factor) {
  AboutPosition([&] {
    if (axis == AxisX) Transform.ScaleX(factor);
    if (axis == AxisY) Transform.ScaleY(factor);
    if (axis == AxisZ) Transform.ScaleZ(factor);
  });
}

void SceneObject::Scale(Float48 sx, Float48 sy, Float48 sz) {
  AboutPosition([&] { Transform.Scale(sx, sy, sz); });
}

void SceneObject::RotateAxis(Axis axis, Float48 degrees) {
  AboutPosition([&] {
    if (axis == AxisX) Transform.RotateX(degrees);
    if (axis == AxisY) Transform.RotateY(degrees);
    if (axis == AxisZ) Transform.RotateZ(degrees);
  });
}

// The object moves in whole units: Position ends within half a unit of the target.
void SceneObject::MoveTo(Float48 x, Float48 y, Float48 z) {
  const int16_t dx = Low16((x - Position.X).Round());
  const int16_t dy = Low16((y - Position.Y).Round());
  const int16_t dz = Low16((z - Position.Z).Round());
  MoveBy(dx, dy, dz);
}

void SceneObject::ResetTransform() {
  Transform.Init();
  Projected = false;
}

FileResult SceneObject::Load() {
  RecordFile file;
  // A file that cannot be opened leaves the object exactly as it was.
  const FileResult opened = file.OpenExisting(FileName.Str());
  if (opened != FileOk) return opened;
  ReadData(file);
  const FileResult result = file.TakeResult();
  file.Close();
  ComputeCenter();
  Projected = false;
  return result;
}

FileResult SceneObject::Save() {
  RecordFile file;
  const FileResult created = file.CreateReplacement(FileName.Str());
  if (created != FileOk) return created;
  WriteData(file);
  const FileResult result = file.TakeResult();
  // A save that failed part-way is dropped, so the old file stays as it was.
  if (result != FileOk) return result;
  return file.Commit();
}
