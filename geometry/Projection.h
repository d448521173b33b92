// Perspective projection of world points onto the graphics screen. The eye sits on the Z axis
// at z = ViewDistance looking towards negative z; ViewWidth units at z = 0 span the screen.
#pragma once

#include <cstdint>

#include "Geometry.h"
#include "TransformMatrix.h"

// The screen limits, stored once by start-up; ProjectPoint reads them.
extern uint16_t MaxX;
extern uint16_t MaxY;

// Points are not clipped against the eye plane: beyond it they mirror through the centre. A
// point on the eye plane (z = 500) divides by zero, which gives the largest Float48, so each
// offset whose coordinate is not 0 rounds to INT32_MAX or INT32_MIN; their low 16 bits are -1
// and 0, so the point lands on the screen centre or one pixel before it on each axis.
ScreenPoint ProjectPoint(const Point3D& p);
// ProjectPoint of each of count points, the same bits, two points at a time.
void ProjectPoints(const Point3D* points, int count, ScreenPoint* out);
// ProjectPoint(matrix.TransformPoint(p)) of each of count points, the same bits. Each point is
// mapped and projected in doubles with a bound on how far the double and the Float48 result
// can lie apart; only a coordinate within that bound of a half pixel, a point near the eye
// plane or outside the range the bound holds for, is worked out by the Float48 operators.
// Returns how many points were.
int MapAndProjectPoints(const TransformMatrix& matrix, const Point3D* points, int count,
                        ScreenPoint* out);
