// Objects and handles.
//
// Nodes and components are Objects. Every live Object has a slot in one registry; a Handle is the
// slot index plus the generation the slot had when the handle was made. When the object dies the
// slot's generation moves on, so every old handle reads as empty instead of dangling. Handles are
// what outlives-its-target references use: pool entries, tween targets, delayed calls, routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sbs {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
};

// The slot table behind handles. Single-threaded, like the rest of the engine.
class ObjectRegistry {
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };

 public:
  // Inline: every handle read comes here, hundreds of times in a step on a long course.
  static Object* lookup(uint32_t slot, uint32_t generation) {
    const std::vector<Slot>& table = slots();
    if (slot >= table.size()) return nullptr;
    const Slot& s = table[slot];
    return s.generation == generation ? s.object : nullptr;
  }
  static size_t liveCount();

 private:
  friend class Object;
  static std::vector<Slot>& slots() {
    static std::vector<Slot> table;
    return table;
  }
  static std::vector<uint32_t>& freeSlots();
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* object) {  // NOLINT(google-explicit-constructor): a handle stands for its object
    if (object) {
      slot_ = object->slot();
      generation_ = object->generation();
    }
  }

  T* get() const {
    return generation_ ? static_cast<T*>(ObjectRegistry::lookup(slot_, generation_)) : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  // True when the handle was never set (as opposed to set and since destroyed).
  bool isNull() const { return generation_ == 0; }
  void reset() { slot_ = generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace sbs
