#include "platform/ui/ui_system.h"

#include <algorithm>
#include <array>

#include "platform/core/assert.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"

namespace sbs {

namespace {

// A node's frame while walking down the tree: where its local origin (its pivot) lands in window
// pixels (y up), window pixels per local unit, and its rect in local units around the pivot.
struct Frame {
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};
  Vec2 min{0.0f};
  Vec2 max{0.0f};
};

Frame childFrame(const Frame& parent, const Node& node) {
  // A node without a RectTransform fills its parent.
  Vec2 anchorMin(0.0f), anchorMax(1.0f), pivot(0.5f), sizeDelta(0.0f), anchoredPosition(0.0f);
  if (const auto* rt = node.getComponent<RectTransform>()) {
    anchorMin = rt->anchorMin;
    anchorMax = rt->anchorMax;
    pivot = rt->pivot;
    sizeDelta = rt->sizeDelta;
    anchoredPosition = rt->anchoredPosition;
  }
  const Vec2 parentSize = parent.max - parent.min;
  const Vec2 anchorLo = parent.min + parentSize * anchorMin;
  const Vec2 anchorHi = parent.min + parentSize * anchorMax;
  const Vec2 size = anchorHi - anchorLo + sizeDelta;
  const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition;
  Frame f;
  f.origin = parent.origin + parent.scale * pivotAt;
  f.scale = parent.scale * Vec2(node.localScale());
  f.min = -size * pivot;
  f.max = size * (Vec2(1.0f) - pivot);
  return f;
}

// Depth-first scene order: true when `a` comes before `b` (an ancestor comes before its subtree).
bool beforeInScene(const Node* a, const Node* b) {
  if (a == b) return false;
  const auto depth = [](const Node* n) {
    int d = 0;
    for (; n->parent(); n = n->parent()) ++d;
    return d;
  };
  int da = depth(a), db = depth(b);
  for (; da > db; --da) {
    a = a->parent();
    if (a == b) return false;  // b is an ancestor of the node asked about
  }
  for (; db > da; --db) {
    b = b->parent();
    if (b == a) return true;
  }
  while (a->parent() != b->parent()) {
    a = a->parent();
    b = b->parent();
  }
  return a->siblingIndex() < b->siblingIndex();
}

}  // namespace

void UiSystem::addDrawn(Component& c) {
  SBS_ASSERT(std::find(drawn_.begin(), drawn_.end(), &c) == drawn_.end());
  drawn_.push_back(&c);
  drawnChanged_ = true;
}

void UiSystem::removeDrawn(Component& c) {
  const auto it = std::find(drawn_.begin(), drawn_.end(), &c);
  if (it == drawn_.end()) return;
  drawn_.erase(it);
  drawnChanged_ = true;
}

const std::vector<Node*>& UiSystem::drawnNodes() {
  if (drawnChanged_) {
    drawnChanged_ = false;
    drawnNodes_.clear();
    for (Component* c : drawn_)
      if (std::find(drawnNodes_.begin(), drawnNodes_.end(), c->node()) == drawnNodes_.end())
        drawnNodes_.push_back(c->node());
  }
  // Insertion sort: the list is in order from the last frame unless the tree changed, and then
  // mostly in order still.
  for (size_t i = 1; i < drawnNodes_.size(); ++i)
    for (size_t j = i; j > 0 && beforeInScene(drawnNodes_[j], drawnNodes_[j - 1]); --j)
      std::swap(drawnNodes_[j], drawnNodes_[j - 1]);
  return drawnNodes_;
}

Rect UiSystem::screenRect(const Node& node) const {
  const Vec2 screen = world_.settings().screenSize;
  // The chain from the layout root down to the node; UI trees are shallow, a fixed table is
  // plenty and keeps hit tests free of allocation.
  constexpr int kMaxDepth = 64;
  std::array<const Node*, kMaxDepth> chain{};
  int depth = 0;
  const Canvas* canvas = nullptr;
  for (const Node* n = &node; n && depth < kMaxDepth; n = n->parent()) {
    chain[depth++] = n;
    if ((canvas = n->getComponent<Canvas>())) break;
  }

  Frame f;
  const float s = canvas ? canvas->scaleFor(screen) : 1.0f;
  f.origin = screen * 0.5f;
  f.scale = Vec2(s);
  f.max = screen / (2.0f * s);
  f.min = -f.max;
  // The safe area in the same units: the window less its insets (y up, so the top inset lowers
  // the top edge).
  const Insets& inset = world_.settings().safeArea;
  Frame safe = f;
  safe.min += Vec2(inset.left, inset.bottom) / s;
  safe.max -= Vec2(inset.right, inset.top) / s;
  safe.max = glm::max(safe.max, safe.min);
  // A canvas covers the window whatever its own rect says; the nodes below it are laid out.
  for (int i = depth - (canvas ? 2 : 1); i >= 0; --i)
    f = childFrame(chain[i]->getComponent<SafeArea>() ? safe : f, *chain[i]);

  const Vec2 a = f.origin + f.scale * f.min;
  const Vec2 b = f.origin + f.scale * f.max;
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return Rect{lo.x, screen.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

bool UiSystem::clickable(const Button& b) { return b.interactable && b.isActiveAndEnabled(); }

void UiSystem::addButton(Button& b) {
  SBS_ASSERT(std::find(buttons_.begin(), buttons_.end(), &b) == buttons_.end());
  buttons_.push_back(&b);
}

void UiSystem::removeButton(Button& b) {
  if (const auto it = std::find(buttons_.begin(), buttons_.end(), &b); it != buttons_.end())
    buttons_.erase(it);
}

Button* UiSystem::buttonAt(Vec2 px) const {
  if (!world_.scene()) return nullptr;
  Button* top = nullptr;
  for (Button* b : buttons_) {
    const Node& n = *b->node();
    // A node speaks through its first button: a second one on it is never hit.
    if (n.scene() != world_.scene() || n.getComponent<Button>() != b) continue;
    if (!clickable(*b) || !screenRect(n).contains(px)) continue;
    if (!top || beforeInScene(top->node(), &n)) top = b;  // later in scene order draws on top
  }
  return top;
}

Button* UiSystem::submitButton() const {
  if (!world_.scene()) return nullptr;
  Button* top = nullptr;
  for (Button* b : buttons_) {
    const Node& n = *b->node();
    if (!b->submitKey || n.scene() != world_.scene() || !clickable(*b)) continue;
    if (!top || beforeInScene(top->node(), &n)) top = b;
  }
  return top;
}

Button* UiSystem::heldButton() const {
  Button* b = pressed_.get();
  if (!b || !world_.input().getMouseButton(0)) return nullptr;
  return buttonAt(world_.input().mousePosition()) == b ? b : nullptr;
}

void UiSystem::processPointer() {
  Input& input = world_.input();
  const Vec2 at = input.mousePosition();
  if (input.getMouseButtonDown(0)) {
    // A steering key holds the pointer only to steer; Space or Enter means the page's own button,
    // wherever the mouse happens to rest.
    pressedByKey_ = input.pressSource() == Input::PressSource::KeyTap;
    if (input.pressSource() == Input::PressSource::Pointer)
      pressed_ = buttonAt(at);
    else
      pressed_ = pressedByKey_ ? submitButton() : nullptr;
  }
  if (input.getMouseButtonUp(0)) {
    Button* b = pressed_.get();
    pressed_.reset();
    // The release must land where that same button is the one hit: inside its rect, still
    // clickable, and not under another button drawn over it. A key's tap needs it still clickable.
    if (b && (pressedByKey_ ? clickable(*b) : buttonAt(at) == b)) b->click();
  }
}

}  // namespace sbs
