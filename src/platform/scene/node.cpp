/*
 * Implements the node tree: ownership, activation, components and transforms. Parents own their
 * children, and a scene owns its roots. Structural changes first settle the links and the active
 * flags of the whole subtree, and only then tell the World, so hooks see a consistent tree. World
 * matrices are cached: setters mark a subtree dirty, and worldMatrix() rebuilds on demand from the
 * root down.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scratch.h"
#include "platform/loop/fixed_step_motion.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"

namespace sbs {

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
  // Children first, then components, so no component outlives the nodes it might point into.
  children_.clear();
  components_.clear();
}

// --- activation ------------------------------------------------------------------------------

void Node::refreshActiveInHierarchy(bool parentActive, std::vector<Handle<Node>>& changed) {
  const bool now = parentActive && activeSelf_;
  // If this node's state is unchanged, nothing below it can change either. For example, activating
  // a parent leaves a child that is itself switched off, and its whole branch, untouched.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Recorded before the recursion, so parents come ahead of their children in the list.
  changed.push_back(this);
  for (const auto& c : children_) c->refreshActiveInHierarchy(now, changed);
}

void Node::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Scratch<Handle<Node>> changed;
  refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, *changed);
  if (World* w = scene_ ? scene_->world() : nullptr) w->activationChanged(*changed);
}

// --- tree ------------------------------------------------------------------------------------

Node* Node::find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    // For "arm/hand" the first round looks for "arm" and leaves "hand" for the next. An empty path
    // gives this node, and among siblings with equal names the first wins.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Node* next = nullptr;
    for (const auto& c : n->children_)
      if (c->name == head) {
        next = c.get();
        break;
      }
    n = next;
  }
  return const_cast<Node*>(n);
}

std::string Node::path() const {
  // Names from the root down, built in one string.
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  std::string p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!p.empty()) p += '/';
    p += (*it)->name;
  }
  return p;
}

// A node counts as its own descendant; setParent relies on that to refuse a node as its own
// parent.
bool Node::isDescendantOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

int Node::siblingIndex() const {
  // A detached root has no sibling list; its own children stand in, never match, and the result is
  // 0.
  const auto& list = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::attachTo(Scene* scene) {
  scene_ = scene;
  for (const auto& c : children_) c->attachTo(scene);
}

Node* Node::addChild(std::unique_ptr<Node> child) {
  Node* c = child.get();
  if (!c || c->parent_) return nullptr;
  c->parent_ = this;
  children_.push_back(std::move(child));
  c->attachTo(scene_);
  c->markTransformDirty();
  // A detached subtree holds states computed as its own root; recompute them under the parent.
  Scratch<Handle<Node>> changed;
  c->refreshActiveInHierarchy(activeInHierarchy_, *changed);
  // The list of changes is not needed here, since activateSubtree is given the whole new branch.
  if (World* w = scene_ ? scene_->world() : nullptr) w->activateSubtree(*c);
  return c;
}

bool Node::setParent(Node* newParent, bool keepWorld) {
  if (newParent == parent_) return true;
  // Moving a node under itself or its own descendant would make a cycle cut off from the root.
  if (newParent && newParent->isDescendantOf(this)) return false;
  // Read before the links change, because both values are computed through the old parent. Scale
  // is not captured, so keepWorld preserves position and rotation only.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();

  std::unique_ptr<Node> self;
  if (parent_) {
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    self = std::move(*it);
    list.erase(it);
  } else if (scene_) {
    self = scene_->takeRoot(this);
  }
  if (!self) return false;  // a detached node is owned by its caller; use addChild

  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(std::move(self));
    attachTo(newParent->scene_);
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  // Comes after attachTo, so the World is looked up through the node's new scene.
  noteMotion(true);
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
  // Needed when keepWorld is false: reading position() above left the cached matrix clean, yet it
  // now belongs to the old parent.
  markTransformDirty();

  Scratch<Handle<Node>> changed;
  refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true, *changed);
  if (World* w = scene_ ? scene_->world() : nullptr) w->activationChanged(*changed);
  return true;
}

// --- components ------------------------------------------------------------------------------

Component* Node::addComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Set before activation, so hooks can already use node(). On an inactive node or outside a
  // world, no activation happens here.
  c->node_ = this;
  components_.push_back(std::move(component));
  if (World* w = scene_ ? scene_->world() : nullptr; w && activeInHierarchy_) w->activateComponent(*c);
  return c;
}

void Node::destroyComponent(Component* component) {
  if (!component || component->node_ != this) return;
  // In a world, destruction is handed to the World; a detached node erases the component at once,
  // leaving pointers to it dangling.
  if (World* w = scene_ ? scene_->world() : nullptr) {
    w->destroy(component);
    return;
  }
  auto it = std::find_if(components_.begin(), components_.end(),
                         [component](const auto& p) { return p.get() == component; });
  if (it != components_.end()) components_.erase(it);
}

// --- transform -------------------------------------------------------------------------------

void Node::markTransformDirty() {
  // This holds because worldMatrix() cleans every ancestor before the node itself, so a clean node
  // never sits below a dirty one. Repeated setters between reads therefore cost one walk and raise
  // the version once.
  if (worldDirty_) return;  // children are dirty already
  worldDirty_ = true;
  ++transformVersion_;
  if (transformWatchers_ > 0)
    for (const auto& c : components_) c->onTransformChanged();
  for (const auto& c : children_) c->markTransformDirty();
}

// The local setters call this before writing, while the old pose can still be read. Outside a
// fixed step nothing is recorded.
void Node::noteMotion(bool reparented) {
  World* w = scene_ ? scene_->world() : nullptr;
  if (!w || !w->inFixedStep()) return;
  if (reparented)
    w->motion().noteReparent(*this);
  else
    w->motion().noteMove(*this);
}

void Node::setLocalPosition(const Vec3& p) {
  noteMotion();
  localPosition_ = p;
  markTransformDirty();
}

void Node::setLocalRotation(const Quat& q) {
  noteMotion();
  // Kept at unit length, since mat4_cast and the products in rotation() expect a pure rotation.
  localRotation_ = glm::normalize(q);
  markTransformDirty();
}

void Node::setLocalScale(const Vec3& s) {
  noteMotion();
  localScale_ = s;
  markTransformDirty();
}

const Mat4& Node::worldMatrix() const {
  if (worldDirty_) {
    // Points are scaled, then rotated, then moved. With scale 2, a quarter turn about z and
    // translation (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2,
    // 0).
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
    local = glm::scale(local, localScale_);
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Vec3 Node::position() const { return Vec3(worldMatrix()[3]); }

Quat Node::rotation() const {
  // Built from the quaternions instead of the world matrix, whose axes also carry scale.
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated child
// sits under an unevenly scaled parent.
Vec3 Node::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Node::setPosition(const Vec3& p) {
  // With a parent at (10, 0, 0) scaled by 2, the world point (14, 0, 0) becomes local (2, 0, 0). A
  // parent with a zero scale axis has no inverse, so its scale must be non-zero.
  setLocalPosition(parent_ ? Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1.0f)) : p);
}

void Node::setRotation(const Quat& q) {
  // Chosen so that the parent's rotation times the local one gives q again.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Node::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }

Vec3 Node::inverseTransformPoint(const Vec3& world) const {
  // Inverts the matrix on every call, so invert once yourself when converting many points.
  return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.0f));
}

}  // namespace sbs
