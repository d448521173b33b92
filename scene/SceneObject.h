// SceneObject: the base of everything the demo draws. An object with a file name, a colour, a
// reference position and its own transform, which moves, scales and turns about its position,
// shows and hides itself, and loads from and saves to its file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Geometry.h"
#include "RecordFile.h"
#include "TransformMatrix.h"

// A string of up to 255 characters held inside the object; longer text is cut.
class ShortString {
 public:
  static constexpr size_t Capacity = 255;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose

  void Assign(std::string_view text) {
    length_ = static_cast<uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    text.copy(chars_.data(), length_);
  }
  std::string_view View() const { return {chars_.data(), length_}; }
  std::string Str() const { return std::string(View()); }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  std::array<char, Capacity> chars_{};
  uint8_t length_ = 0;
};

// The operations are declared in their fixed slot order, and operations call one another
// through dispatch, so a derived object's version is always the one used.
class SceneObject {
 public:
  TransformMatrix Transform;
  ShortString FileName;
  uint16_t Color = 0;
  // The centre about which Scale, ScaleAxis and RotateAxis act and which MoveTo moves.
  Point3D Position;
  // True when the derived object's screen points belong to the current Transform. Every
  // change of Transform through the object clears it; editing Transform directly does not.
  bool Projected = false;

  virtual ~SceneObject() = default;  // Done
  virtual void Show();
  virtual void Hide();
  virtual void Draw() = 0;
  virtual void Project() = 0;
  virtual void MoveAxis(Axis axis, Float48 distance);
  virtual void MoveBy(int16_t dx, int16_t dy, int16_t dz);
  virtual void ScaleAxis(Axis axis, Float48 factor);
  virtual void Scale(Float48 sx, Float48 sy, Float48 sz);
  virtual void RotateAxis(Axis axis, Float48 degrees);
  virtual void MoveTo(Float48 x, Float48 y, Float48 z);
  virtual void ApplyTransform() = 0;
  virtual void ComputeCenter() = 0;
  virtual void ResetTransform();
  virtual FileResult Load();
  virtual FileResult Save();
  virtual void WriteData(RecordFile& file) = 0;
  virtual void ReadData(RecordFile& file) = 0;

 protected:
  // Init. Projected is the derived object's to set.
  SceneObject(std::string_view fileName, uint16_t color);
  SceneObject(const SceneObject&) = default;
  SceneObject& operator=(const SceneObject&) = default;

 private:
  // Translate to the origin, edit, translate back: the edit then acts about Position.
  template <typename Edit>
  void AboutPosition(Edit edit);
};
