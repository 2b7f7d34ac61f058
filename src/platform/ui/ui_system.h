// The UI system: screen rectangles of UI nodes, hit tests and button clicks.
//
// Every frame, right after input, processPointer() looks at the pointer's edges: a press over a
// button remembers it; the release clicks it if that same button is still the one hit there
// (inside its rect, interactable, active, and not covered by another button). Buttons later in scene order
// draw on top, so they win the hit test. Screen rectangles are computed on demand for the current window size
// (no cached layout to go stale when a node moves or the window resizes).
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_components.h"

namespace sbs {

class World;
class Node;

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}

  // Called by World every frame after Input::beginFrame.
  void processPointer();

  // The node's rect in window pixels (origin top left, y down) for settings().screenSize. The
  // layout starts at the nearest Canvas above the node (or on it); without one, at the window with
  // one reference pixel per window pixel. Rotations of UI nodes are ignored; scales are applied.
  Rect screenRect(const Node& node) const;
  // The topmost button under `px` that is enabled, interactable and active in the hierarchy.
  Button* buttonAt(Vec2 px) const;
  // The button pressed and not yet released, or null.
  Button* pressedButton() const { return pressed_.get(); }

 private:
  static bool clickable(const Button& b);

  World& world_;
  Handle<Button> pressed_;
};

}  // namespace sbs
