// The demo's scene: two wireframes loaded from their files, stretched and centred, then turned
// one degree per frame, each erased and redrawn, until a key is pressed.
#pragma once

#include <cstdint>
#include <string_view>

#include "RecordFile.h"
#include "SceneObject.h"
#include "WireObject.h"

// The demo's two places for a model: the first is stretched by 1.5, 1.7 and 1.5 and tumbles
// about the world X axis, the second is stretched by 1, 1.5 and 1 and spins about Y.
enum class DemoSlot { Object1, Object2 };

// A loaded object given its slot's start: its matrix reset, stretched about its centre, then
// moved to the origin.
void PlaceInSlot(WireObject& object, DemoSlot slot);

// One frame's turn of the slot: one degree about its axis, about the world origin, directly on
// the matrix.
void TurnInSlot(WireObject& object, DemoSlot slot);

// The two objects and what is done to them, frame by frame, without the pause and the key
// test, so that tests and tools can run frames as fast as they like.
class DemoScene {
 public:
  WireObject Object1;
  WireObject Object2;

  // Both objects in the given colour, named by the two object file names (the demo's entry
  // passes "OBJ1.3DD" and "OBJ2.3DD", looked up in the current directory).
  DemoScene(std::string_view object1FileName, std::string_view object2FileName, uint16_t color);

  // Loads both objects, then stretches and centres them. A failed load stops the set-up and
  // its code is returned: the first object's failure before the second's. 0 otherwise.
  FileResult SetUp();

  // One frame: Turn, Erase, Draw. Both objects are erased before either is drawn, so where
  // one crosses the other's old image the redraw of the same frame restores it.
  void Frame();

  // The steps of a frame. Turn edits the matrices directly, about the world origin where both
  // centres lie; Erase redraws both previous images in colour 0; Draw projects both anew and
  // draws them in their colour.
  void Turn();
  void Erase();
  void Draw();
};

// Sets the scene up from the two object files, in MaxColor (a failed load ends the process
// through ErrorHalt), and runs frames with an 8 ms pause each until a key has been pressed.
// The key is left unread.
void RunScene(std::string_view object1FileName, std::string_view object2FileName);
