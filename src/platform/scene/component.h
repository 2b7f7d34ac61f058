// Components and behaviours.
//
// A Component is data and engine logic attached to a node (a collider, an animator, an image).
// A Behaviour is a component with the game's hooks. The world calls them in this order:
//
//   onCreate     once, when the node is first active in the hierarchy (at scene load, or later at
//                the first activation); every behaviour of a loading scene is created before any
//                first-frame step runs
//   onEnable     after onCreate and at every later activation
//   onStart      once, before the first onUpdate / onFixedUpdate / contact call
//   onFixedUpdate  every physics step (frame time is the fixed step inside it)
//   onContactBegin / onContactEnd   trigger contacts of this node's colliders, inside a step
//   onUpdate     every frame
//   onDisable    when deactivated or disabled; onDestroy when destroyed; onQuit when the app quits
//
// Only behaviours that are enabled and whose node is active in the hierarchy get the per-frame,
// physics and contact calls.
#pragma once

#include <string>

#include "platform/scene/type_info.h"

namespace sbs {

class Node;
class Scene;
class World;
class Routine;

// Declares the type description of a component class. Define staticType() in the .cpp file.
#define SBS_COMPONENT(Class)                  \
 public:                                      \
  static const ::sbs::TypeInfo& staticType(); \
  const ::sbs::TypeInfo& type() const override { return staticType(); }

class Component : public Object {
 public:
  ~Component() override = default;
  virtual const TypeInfo& type() const = 0;

  Node* node() const { return node_; }
  // The world this component's node lives in, or null before the node joins a scene.
  World* world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and the node active in the hierarchy.
  bool isActiveAndEnabled() const;

  bool created() const { return created_; }
  bool started() const { return started_; }

  // Hooks. Engine components use them to join and leave their systems.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Called when the node's world transform changes, while this component watches it (see
  // Node::watchTransform). It may fire again before anyone reads the new transform: only the
  // first change after a read is reported.
  virtual void onTransformChanged() {}
  // Called after a file, a copy or a tool wrote fields of this component through its type (see
  // writeField, copyFields); code that sets its own fields says so itself.
  virtual void onFieldsWritten() {}

  // Behaviours answer true; the world keeps them in its per-frame list.
  virtual bool isBehaviour() const { return false; }

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;    // onEnable has run and onDisable has not
  bool listed_ = false;  // in its world's per-frame list (behaviours)
  bool destroyed_ = false;
};

class Behaviour : public Component {
 public:
  bool isBehaviour() const override { return true; }

  // The defaults note that they are the defaults, so the world stops calling them (most
  // behaviours have neither); an override must not call them.
  virtual void onUpdate() { callsUpdate_ = false; }
  virtual void onFixedUpdate() { callsFixedUpdate_ = false; }
  virtual void onContactBegin(Node& /*other*/) {}
  virtual void onContactEnd(Node& /*other*/) {}
  virtual void onQuit() {}

  // Runs the named operation of this behaviour once after `seconds` of game time. It dies with
  // the behaviour. Unknown names are reported through the log, never silently dropped.
  void invoke(const std::string& method, float seconds);
  void cancelInvoke();
  // Starts a waiting routine of this behaviour (see loop/routine.h); returns its id, 0 if none.
  uint64_t startRoutine(Routine routine);
  void stopRoutines();

 private:
  friend class World;
  bool callsUpdate_ = true;
  bool callsFixedUpdate_ = true;
};

}  // namespace sbs
