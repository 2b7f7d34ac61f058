/*
 * Keeps the node tree, its active states and its cached world transforms consistent, and tells the
 * world about changes. A structural change first settles links, scene pointers and active flags,
 * and only then lets the world run hooks for the new place; leaving a world is the exception, done
 * before the move. Active flags are pushed down when they change, while world matrices are only
 * marked dirty and rebuilt on the next read. Refused calls are logged and asserted before they
 * return.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scratch.h"
#include "platform/loop/fixed_step_motion.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

World* worldOf(const Scene* scene) { return scene ? scene->world() : nullptr; }

// Why a call on `node` was refused, where whoever made it will read it: the world's log, or stderr
// for a node outside any world.
void reportRefusal(const Node& node, const char* why) {
  const std::string line = node.path() + ": " + why;
  if (World* w = worldOf(node.scene()))
    w->services().log.error(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
  // Children first, then components, so no component outlives the nodes it might point into.
  children_.clear();
  components_.clear();
}

// --- activation ------------------------------------------------------------------------------

void Node::refreshActiveInHierarchy(bool parentActive, std::vector<Handle<Node>>& changed) {
  const bool now = parentActive && activeSelf_;
  // Children depend on this node only through its combined state, so if that is unchanged nothing
  // below can change either. The same holds for an inactive child: switching its parent on stops
  // there.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (const auto& c : children_) c->refreshActiveInHierarchy(now, changed);
}

void Node::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Scratch<Handle<Node>> changed;
  // A node without a parent counts as having an active one, so its own flag decides.
  refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, *changed);
  // The whole subtree has its final flags before the world hears of the change, so a hook never
  // sees it half switched.
  if (World* w = worldOf(scene_)) w->activationChanged(*changed);
}

// --- tree ------------------------------------------------------------------------------------

int Node::siblingIndex() const {
  // The root of a detached tree has no sibling list. Its own children stand in, and since it is
  // not among them the result is 0.
  const auto& list = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

Node* Node::find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Node* next = nullptr;
    // The first child with the name wins, and the search does not go back to try a later namesake.
    // For "Man/Body", a first "Man" without a "Body" gives null even if a second "Man" has one.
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

bool Node::isDescendantOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::attachTo(Scene* scene) {
  scene_ = scene;
  for (const auto& c : children_) c->attachTo(scene);
}

// The caller becomes the owner and must link the node in again; parent_ and scene_ still hold the
// old place until it does.
std::unique_ptr<Node> Node::takeFromOwner() {
  if (!parent_) return scene_ ? scene_->takeRoot(this) : nullptr;
  auto& list = parent_->children_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  list.erase(it);
  return self;
}

Node* Node::addChild(std::unique_ptr<Node> child) {
  Node* c = child.get();
  const bool detachedRoot = c && !c->parent_ && !c->scene_;
  if (!detachedRoot) {
    reportRefusal(*this, "addChild: the new child must be the root of a detached tree");
    SBS_ASSERT(detachedRoot);
    return nullptr;
  }
  if (isDescendantOf(c)) {
    // The tree would hold itself. Freeing it here would free this node under its caller, so the
    // refused tree is let go instead.
    reportRefusal(*this, "addChild: the new child holds this node");
    SBS_ASSERT(!isDescendantOf(c));
    static_cast<void>(child.release());
    return nullptr;
  }
  c->parent_ = this;
  children_.push_back(std::move(child));
  c->attachTo(scene_);
  c->markTransformDirty();
  // A detached subtree holds states computed as its own root; recompute them under the parent.
  Scratch<Handle<Node>> changed;
  c->refreshActiveInHierarchy(activeInHierarchy_, *changed);
  // Last, because hooks may run here and need the links, scene and active flags in place.
  if (World* w = worldOf(scene_)) w->enterSubtree(*c);
  return c;
}

bool Node::setParent(Node* newParent, bool keepWorld) {
  if (newParent == parent_) return true;
  const bool cycle = newParent && newParent->isDescendantOf(this);
  if (cycle) {
    reportRefusal(*this, "setParent: the new parent is this node or one of its descendants");
    SBS_ASSERT(!cycle);
    return false;
  }
  const bool ownedByCaller = !parent_ && !scene_;
  if (ownedByCaller) {
    reportRefusal(*this, "setParent: a detached root belongs to its caller; use addChild or Scene::addRoot");
    SBS_ASSERT(!ownedByCaller);
    return false;
  }
  // Moving to null keeps the node in its present scene as a root; otherwise the new parent's scene
  // decides, and it may be null for a detached tree.
  Scene* const target = newParent ? newParent->scene_ : scene_;
  const bool rootless = !target && !newParent;
  if (rootless) {
    reportRefusal(*this, "setParent(null): a node of a detached tree has no scene to be a root of");
    SBS_ASSERT(!rootless);
    return false;
  }

  World* const from = worldOf(scene_);
  World* const to = worldOf(target);
  if (from && from != to) {
    // Out of this world before the move: the disable hooks still see the subtree where it was.
    Node* const oldParent = parent_;
    from->leaveSubtree(*this);
    // Hooks can change the tree, so what was checked above is checked again: this node's parent
    // and world, the new parent's scene, and that the new parent has not come to lie below this
    // node.
    const bool moved = parent_ != oldParent || worldOf(scene_) != from ||
                       (newParent && (newParent->scene_ != target || newParent->isDescendantOf(this)));
    if (moved) {
      // A disable hook rearranged these nodes meanwhile; this move no longer means what it did.
      if (World* w = worldOf(scene_)) w->enterSubtree(*this);
      reportRefusal(*this, "setParent: a disable hook of the moving nodes moved them first");
      SBS_ASSERT(!moved);
      return false;
    }
  }

  // Read while the old parent is still linked, since both values are computed through the parent
  // chain.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  std::unique_ptr<Node> self = takeFromOwner();
  parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    target->roots_.push_back(std::move(self));
  attachTo(target);
  // Follows attachTo so that the note reaches the world of the new scene, and precedes the setters
  // below, which change the local pose.
  noteMotion(true);
  if (keepWorld) {
    // These work against the new parent: a node at world x 12 put under an unrotated, unscaled
    // parent at x 10 gets local x 2. Scale is not converted, so the world scale may change with
    // the parent.
    setPosition(worldPos);
    setRotation(worldRot);
  }
  // Needed above all when keepWorld is false: the local pose is untouched, but the cached matrix
  // was built from the old parent.
  markTransformDirty();

  Scratch<Handle<Node>> changed;
  refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true, *changed);
  // Within one world only nodes whose active state changed matter. A new world must take in the
  // whole subtree, and a move to no world needs nothing more, as leaving was handled earlier.
  if (to == from && to)
    to->activationChanged(*changed);
  else if (to)
    to->enterSubtree(*this);
  return true;
}

// --- components ------------------------------------------------------------------------------

Component* Node::addComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  const bool fresh = c && !c->node_;
  if (!fresh) {
    reportRefusal(*this, "addComponent: the component is null or already on a node");
    SBS_ASSERT(fresh);
    return nullptr;
  }
  c->node_ = this;
  components_.push_back(std::move(component));
  // On an inactive node, or outside a world, the component is just stored; activation comes when
  // the node becomes active or enters a world.
  if (World* w = worldOf(scene_); w && activeInHierarchy_) w->activateComponent(*c);
  return c;
}

// --- transform -------------------------------------------------------------------------------

void Node::markTransformDirty() {
  // This relies on a dirty node having no clean descendants, which holds because worldMatrix
  // cleans the parents before the node. It also means several changes without a read between them
  // raise the version once.
  if (worldDirty_) return;  // children are dirty already
  worldDirty_ = true;
  ++transformVersion_;
  if (transformWatchers_ > 0)
    for (const auto& c : components_) c->onTransformChanged();
  for (const auto& c : children_) c->markTransformDirty();
}

void Node::noteMotion(bool reparented) {
  World* w = worldOf(scene_);
  if (!w) return;
  if (reparented)
    w->motion().noteReparent(*this);
  else
    w->motion().noteMove(*this);
}

void Node::setLocalPosition(const Vec3& p) {
  // Must come before the assignment, as the pose from before the change is what gets noted.
  noteMotion();
  localPosition_ = p;
  markTransformDirty();
}

void Node::setLocalRotation(const Quat& q) {
  noteMotion();
  localRotation_ = glm::normalize(q);
  markTransformDirty();
}

void Node::setLocalScale(const Vec3& s) {
  noteMotion();
  localScale_ = s;
  markTransformDirty();
}

// Applies scale, then rotation, then translation, then the parent's matrix. A read cleans this
// node and its dirty ancestors, but leaves siblings and children dirty.
const Mat4& Node::worldMatrix() const {
  if (worldDirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
    local = glm::scale(local, localScale_);
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Vec3 Node::position() const { return Vec3(worldMatrix()[3]); }

Quat Node::rotation() const {
  // Multiplies rotations up the chain instead of taking them from the matrix, where scale is mixed
  // in; normalizing keeps rounding errors from building up.
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotations between levels: a parent of (2, 2, 2) and a local
// (1, 3, 1) give (2, 6, 2).
Vec3 Node::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Node::setPosition(const Vec3& p) {
  // The w of 1 makes the parent's translation count, as it must for a point.
  setLocalPosition(parent_ ? Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1.0f)) : p);
}

void Node::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Node::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }

}  // namespace sbs
