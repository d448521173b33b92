// The shared value types of the geometry and the named constants of the system.
#pragma once

#include <cstdint>

#include "Float48.h"

struct Point3D {
  Float48 X, Y, Z;
  friend constexpr bool operator==(const Point3D&, const Point3D&) = default;
};

// A pixel position: X from 0 at the left rightwards, Y from 0 at the top downwards.
struct ScreenPoint {
  int16_t X = 0, Y = 0;
  friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Two vertex numbers, counted from 1.
struct Edge {
  int16_t From = 0, To = 0;
  friend constexpr bool operator==(const Edge&, const Edge&) = default;
};

// 0 = X, 1 = Y, 2 = Z; other values select no axis.
using Axis = uint8_t;
constexpr Axis AxisX = 0;
constexpr Axis AxisY = 1;
constexpr Axis AxisZ = 2;

constexpr Point3D Origin{};

// pi / 180 as the nearest Float48: 0.017453292519945762...
constexpr Float48 DegToRad = Float48::FromBytes({0x7B, 0x95, 0x12, 0x35, 0xFA, 0x0E});
constexpr Float48 ViewDistance = 500;
constexpr Float48 ViewWidth = 1000;
