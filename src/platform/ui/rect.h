// A screen rectangle in window pixels: origin at the top left, y down (as the pointer reports).
#pragma once

#include "platform/core/math.h"

namespace sbs {

struct Rect {
  float x = 0.0f;  // left
  float y = 0.0f;  // top
  float width = 0.0f;
  float height = 0.0f;

  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  // Left and top edges inside, right and bottom edges outside, so two rects that share an edge
  // never both claim a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

// How far in from each edge of the window something must stay, in window pixels: the safe area a
// notch, a camera cut-out or rounded corners leave.
struct Insets {
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  bool operator==(const Insets&) const = default;
};

}  // namespace sbs
