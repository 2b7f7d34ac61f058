// Nodes: the scene tree.
//
// A node has a name, a tag, a layer, an own active flag, a local transform with a cached world
// transform, children (which it owns) and components (which it owns). Lookups by path include
// inactive children; lookups by tag (on Scene) only see active nodes.
//
// Changing the tree from inside a callback is safe: activation and destruction walk a snapshot of
// handles, and destruction itself waits for the end of the frame.
//
// Entering and leaving a world. A node is in a world when its tree is a scene the world runs. Every
// way into one (addChild, Scene::addRoot, setParent under a node of that scene, World::setScene)
// ends in the same step: the subtree's active components are created if they were not, enabled and
// listed for their calls. Every way out (setParent under a node of a detached tree or of another
// world's scene, World::destroy, the scene's unload) first disables the live ones and takes
// everything of the subtree off the world's lists: per-frame calls, pending starts, delayed calls,
// routines, tweens, contacts. So a detached tree may be freed by its owner at any time, and a tree
// that comes back is enabled again (creation and start never run twice). A node outside any world
// gets no hooks at all.
//
// Refused moves (false, a logged error, and SBS_ASSERT in dev and ci builds): a parent that is the
// node itself or one of its descendants; setParent(null) on a node of a detached tree, which has no
// scene to be a root of; setParent on the root of a detached tree, which its caller owns (hand it
// over with addChild or Scene::addRoot).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/assert.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle_types.h"

namespace sbs {

class Scene;

class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  std::string name;
  std::string tag = "Untagged";
  // The physics layer (LayerTable): which ray masks see the node's volumes.
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  // --- activation -------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs creation, enable and disable hooks of the subtree's components as the state changes.
  void setActive(bool active);

  // --- tree ----------------------------------------------------------------------------------
  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const {
    SBS_ASSERT(i < children_.size());
    return children_[i].get();
  }
  // Where this node stands among its siblings (the roots, for a root): the order things draw in.
  int siblingIndex() const;
  // Room for `count` children in all, so that a node that takes children in play (an effect over
  // a character) does not allocate for them then.
  void reserveChildren(size_t count) { children_.reserve(count); }
  // Child by slash path of names ("Man/Body/Hat"), inactive children included. "" is this node.
  Node* find(std::string_view path) const;
  // Moves this node under `parent` (null: a root of its scene), keeping its world position and
  // rotation (unless keepWorld is false); the subtree enters or leaves a world as the move says
  // (see the top of this file). Returns false for a refused move, which changes nothing.
  bool setParent(Node* parent, bool keepWorld = true);
  // Adds a detached tree as a new child; it enters this node's world, if any. Null (refused) for
  // a node that has a parent or that holds this node.
  Node* addChild(std::unique_ptr<Node> child);
  Node* addChild(const std::string& childName) { return addChild(std::make_unique<Node>(childName)); }
  // Path of names from the scene root ("Couple/Man").
  std::string path() const;
  bool isDescendantOf(const Node* ancestor) const;

  // --- components ----------------------------------------------------------------------------
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* addComponent(std::unique_ptr<Component> component);
  template <class T>
  T* addComponent() {
    return static_cast<T*>(addComponent(std::make_unique<T>()));
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  // This node or its nearest ancestor with a T.
  template <class T>
  T* getComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->getComponent<T>()) return t;
    return nullptr;
  }
  // This node or a node of its active subtree, depth first (this node may be inactive).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (T* t = getComponent<T>()) return t;
    for (const auto& c : children_) {
      if (!includeInactive && !c->activeInHierarchy_) continue;
      if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (const auto& c : children_)
      if (includeInactive || c->activeInHierarchy_) c->getComponentsInChildren<T>(out, includeInactive);
  }
  // --- transform -----------------------------------------------------------------------------
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  Vec3 lossyScale() const;

  const Mat4& worldMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  // Bumped each time the world transform may have changed; systems cache against it.
  // Inline: physics polls it for every collider every step.
  uint32_t transformVersion() const {
    if (worldDirty_) worldMatrix();  // clean, so the next change bumps the version again
    return transformVersion_;
  }
  // A component that caches something of the world transform (a collider's world shape) counts
  // itself in here; while any do, a change of the world transform calls every component's
  // onTransformChanged, so that a system hears of moves without polling every node.
  void watchTransform() { ++transformWatchers_; }
  void unwatchTransform() {
    if (transformWatchers_ > 0) --transformWatchers_;
  }

 private:
  friend class Scene;
  friend class World;
  friend class FixedStepMotion;

  void markTransformDirty();
  // Inside a fixed step, tells the world the local pose is about to change (drawing between steps
  // needs the pose from before).
  void noteMotion(bool reparented = false);
  void attachTo(Scene* scene);  // sets scene_ on this subtree
  // This node out of its parent's children or its scene's roots; null for a detached root.
  std::unique_ptr<Node> takeFromOwner();
  void refreshActiveInHierarchy(bool parentActive, std::vector<Handle<Node>>& changed);

  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  int layer_ = 0;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // a detached node counts as its own root
  bool pendingDestroy_ = false;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  mutable uint32_t transformVersion_ = 1;
  uint32_t transformWatchers_ = 0;
  uint64_t motionStep_ = 0;  // FixedStepMotion's step in which this node moved, and its entry
  uint32_t motionSlot_ = 0;
};

}  // namespace sbs
