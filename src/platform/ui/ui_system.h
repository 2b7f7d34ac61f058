// The UI system: screen rectangles of UI nodes, hit tests and button clicks.
//
// Every frame, right after input, processPointer() looks at the pointer's edges: a press over a
// button remembers it; the release clicks it if that same button is still the one hit there
// (inside its rect, interactable, active, and not covered by another button). Buttons later in scene order
// draw on top, so they win the hit test. Screen rectangles are computed on demand for the current window size
// (no cached layout to go stale when a node moves or the window resizes). A key's tap (Space or
// Enter on a desktop) presses the shown submit button instead, and a steering key presses none.
//
// It also keeps the live buttons and the nodes whose Image or Text is live (they join and leave
// from onEnable and onDisable), so a hit test and drawing the overlay cost what the interface
// has, not what the scene has.
// A button, an Image or a Text that joins twice would be hit or drawn twice: that is checked
// (SBS_ASSERT, see platform/core/assert.h).
#pragma once

#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_components.h"

namespace sbs {

class World;
class Node;

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) { buttons_.reserve(64); }  // a level's pages have a few

  // Called by World every frame after Input::beginFrame.
  void processPointer();

  // The node's rect in window pixels (origin top left, y down) for settings().screenSize. The
  // layout starts at the nearest Canvas above the node (or on it); without one, at the window with
  // one reference pixel per window pixel. A node with SafeArea is laid out in the window's safe
  // area instead of its parent. Rotations of UI nodes are ignored; scales are applied.
  Rect screenRect(const Node& node) const;
  // The topmost button under `px` that is enabled, interactable and active in the hierarchy.
  Button* buttonAt(Vec2 px) const;
  // The topmost shown, clickable button marked submitKey, or null: what Space or Enter clicks.
  Button* submitButton() const;
  // The button pressed and not yet released, or null.
  Button* pressedButton() const { return pressed_.get(); }
  // The pressed button while the pointer, still down, is over it (the one a release there
  // would click), or null: it is drawn pressed.
  Button* heldButton() const;

  // The nodes with a live Image or Text, each once, in scene order (the order the overlay draws
  // in, later on top). Kept between frames; put in order again when asked, which costs a pass
  // over them when nothing moved in the tree.
  const std::vector<Node*>& drawnNodes();
  // Image and Text join and leave here from onEnable / onDisable.
  void addDrawn(Component& c);
  void removeDrawn(Component& c);
  // Buttons join and leave here from onEnable / onDisable.
  void addButton(Button& b);
  void removeButton(Button& b);

 private:
  static bool clickable(const Button& b);

  World& world_;
  Handle<Button> pressed_;
  bool pressedByKey_ = false;      // pressed_ came from a key's tap, not from the pointer over it
  std::vector<Button*> buttons_;   // live buttons, in the order they joined
  std::vector<Component*> drawn_;  // live Image and Text components, in the order they joined
  std::vector<Node*> drawnNodes_;
  bool drawnChanged_ = false;
};

}  // namespace sbs
