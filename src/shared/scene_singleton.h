// A behaviour of which one instance per scene registers itself, reachable class-wide through
// Instance(). It never searches for, creates or clears an instance: before a derived behaviour
// stores itself, Instance() is empty. The handle reads empty again once that behaviour is gone
// with its scene, so a stale instance is never used.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace sbs {

template <class T>
class SceneSingleton : public Behaviour {
 public:
  static T* Instance() { return instance.get(); }

 protected:
  static inline Handle<T> instance;
};

}  // namespace sbs
