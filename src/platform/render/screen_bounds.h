// Where a node shows on the screen, for tests and tools that ask "is the man inside the picture?"
// without reading pixels.
//
//   if (auto r = onScreenRect(world, *man)) r->x >= 0 && r->x + r->width <= screen.x;
//
// A UI node (one under a Canvas, or with a RectTransform) gives its laid-out rect. Any other
// node gives the rect around what the mesh renderers of itself and its active descendants draw
// (their meshes' vertices) as the main camera projects them onto a window of
// settings().screenSize, in window pixels from the top left. It may reach
// past the window's edges: a part out of the picture shows as a rect that crosses them. Corners
// behind the camera are left out. Nothing drawn, or no camera: no rect.
#pragma once

#include <optional>

#include "platform/ui/rect.h"

namespace sbs {

class Node;
class World;

std::optional<Rect> drawnScreenRect(World& world, const Node& node);
std::optional<Rect> onScreenRect(World& world, const Node& node);

}  // namespace sbs
