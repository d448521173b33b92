// The scene set-up and the frame loop.
#include "Scene.h"

#include "Crt.h"
#include "Start.h"

namespace {

// The nearest Float48 values of 1.5 and 1.7; both quotients are rounded from their exact
// values.
constexpr Float48 OnePointFive = Float48(3) / Float48(2);
constexpr Float48 OnePointSeven = Float48(17) / Float48(10);

}  // namespace

// Directly on the matrix: the centre found by Load stays as it is.
void PlaceInSlot(WireObject& object, DemoSlot slot) {
  object.Transform.Init();
  if (slot == DemoSlot::Object1) {
    object.Scale(OnePointFive, OnePointSeven, OnePointFive);
  } else {
    object.Scale(1, OnePointFive, 1);
  }
  object.MoveTo(0, 0, 0);
}

// Neither position nor projection flag changes.
void TurnInSlot(WireObject& object, DemoSlot slot) {
  if (slot == DemoSlot::Object1) {
    object.Transform.RotateX(1);
  } else {
    object.Transform.RotateY(1);
  }
}

DemoScene::DemoScene(std::string_view object1FileName, std::string_view object2FileName,
                     uint16_t color)
    : Object1(object1FileName, color), Object2(object2FileName, color) {}

FileResult DemoScene::SetUp() {
  const FileResult first = Object1.Load();
  const FileResult second = Object2.Load();
  if (first != FileOk) return first;
  if (second != FileOk) return second;

  PlaceInSlot(Object1, DemoSlot::Object1);
  PlaceInSlot(Object2, DemoSlot::Object2);
  return FileOk;
}

void DemoScene::Frame() {
  Turn();
  Erase();
  Draw();
}

void DemoScene::Turn() {
  TurnInSlot(Object1, DemoSlot::Object1);
  TurnInSlot(Object2, DemoSlot::Object2);
}

// Forced true, so each erases exactly the lines it drew in the previous frame although its
// matrix has turned since.
void DemoScene::Erase() {
  Object1.Projected = true;
  Object2.Projected = true;
  Object1.Hide();
  Object2.Hide();
}

void DemoScene::Draw() {
  Object1.Projected = false;
  Object2.Projected = false;
  Object1.Show();
  Object2.Show();
}

void RunScene(std::string_view object1FileName, std::string_view object2FileName) {
  DemoScene scene(object1FileName, object2FileName, MaxColor);
  const FileResult result = scene.SetUp();
  if (result != FileOk) ErrorHalt(true, result);
  while (true) {
    scene.Frame();
    Delay(8);
    if (KeyPressed()) break;
  }
}
