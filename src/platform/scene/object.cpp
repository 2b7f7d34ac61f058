/*
 * Gives each Object a slot in the shared registry on construction and releases it on destruction,
 * reusing the most recently freed slot before growing the table.
 */
#include "platform/scene/object.h"

namespace sbs {

std::vector<uint32_t>& ObjectRegistry::freeSlots() {
  static std::vector<uint32_t> list;
  return list;
}

size_t ObjectRegistry::liveCount() { return slots().size() - freeSlots().size(); }

Object::Object() {
  auto& table = ObjectRegistry::slots();
  auto& free = ObjectRegistry::freeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(table.size());
    table.push_back({});
  }
  table[slot_].object = this;
  generation_ = table[slot_].generation;
}

Object::~Object() {
  auto& s = ObjectRegistry::slots()[slot_];
  s.object = nullptr;
  // Generation 0 marks a Handle that was never set, so 4294967295 moves on to 1.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  ObjectRegistry::freeSlots().push_back(slot_);
}

}  // namespace sbs
