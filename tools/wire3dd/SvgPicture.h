// A still of the screen as SVG: the wireframe's lines as vector lines over the black screen,
// for documents, where a wireframe keeps its sharpness at any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WireObject;

// One line as Line draws it: from pixel to pixel, both ends included, in a colour number.
struct SvgLine {
  int16_t X1, Y1, X2, Y2;
  uint16_t Color;
};

// The lines a wireframe draws with its current screen points, in the order Draw draws them,
// with the same end points: edges whose ends are not among its vertices are left out as
// Draw leaves them out.
std::vector<SvgLine> WireframeLines(const WireObject& object, uint16_t color);

// A 640 x 480 picture with a view box of the screen's pixels: a black background, then one
// <line> per line, from the centre of its first pixel to the centre of its last, one pixel
// wide with square ends, so each end pixel is covered, in the colour's VGA palette value.
std::string SvgPicture(const std::vector<SvgLine>& lines);
