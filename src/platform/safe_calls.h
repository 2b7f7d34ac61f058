// Calls through handles that skip what a scene lacks or has lost. Behaviours guard their
// lookups with these instead of writing the same null checks in every file.
#pragma once

#include <string_view>

#include "platform/anim/animator.h"
#include "platform/scene/node.h"

namespace sbs::safe {

inline void setActive(const NodeRef& ref, bool on) {
  if (Node* n = ref.get()) n->setActive(on);
}
inline void setLocalPosition(const NodeRef& ref, const Vec3& p) {
  if (Node* n = ref.get()) n->setLocalPosition(p);
}

inline void setInt(const Handle<Animator>& h, std::string_view name, int v) {
  if (Animator* a = h.get()) a->setInteger(name, v);
}
inline void setFloat(const Handle<Animator>& h, std::string_view name, float v) {
  if (Animator* a = h.get()) a->setFloat(name, v);
}
inline void setBool(const Handle<Animator>& h, std::string_view name, bool v) {
  if (Animator* a = h.get()) a->setBool(name, v);
}
inline void play(const Handle<Animator>& h, std::string_view state) {
  if (Animator* a = h.get()) a->play(state);
}
inline void setSpeed(const Handle<Animator>& h, float s) {
  if (Animator* a = h.get()) a->setSpeed(s);
}
inline int getInt(const Handle<Animator>& h, std::string_view name) {
  const Animator* a = h.get();
  return a ? a->getInteger(name) : 0;
}

}  // namespace sbs::safe
