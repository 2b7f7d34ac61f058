/*
 * Collects a flight's blocks by name at creation and raises them from a coroutine. Each pass
 * starts one block's tween and then waits for the pause, not for the tween to finish, so several
 * blocks can be moving together.
 */
#include "track/button_colidr_family.h"

#include <string>

#include "platform/loop/world.h"
#include "platform/tween/tweens.h"

namespace sbs {

const TypeInfo& ButtonColidrFamily::familyType() {
  static const TypeInfo type =
      TypeBuilder<ButtonColidrFamily>("ButtonColidrFamily").state("objs", &ButtonColidrFamily::objs).build();
  return type;
}

void ButtonColidrFamily::onCreate() {
  // A fresh list, whatever the field held before.
  std::vector<NodeRef> blocks;
  blocks.reserve(static_cast<size_t>(timing_.blockCount));
  std::string name;
  for (int k = 1; k <= timing_.blockCount; ++k) {
    name = "Cube" + std::to_string(k);
    blocks.emplace_back(node()->find(name));
  }
  objs = std::move(blocks);
}

void ButtonColidrFamily::startRaise() { startRoutine(StartButtonStairs()); }

Node* ButtonColidrFamily::underParent(std::string_view path) const {
  Node* parent = node() ? node()->parent() : nullptr;
  return parent ? parent->find(path) : nullptr;
}

Routine ButtonColidrFamily::StartButtonStairs() {
  const Timing& t = timing_;
  for (int i = 0;; ++i) {
    // One pass per entry of objs, read afresh each time; the plain flight always makes its count.
    const int passes = t.fixedPasses ? t.blockCount : static_cast<int>(objs.size());
    if (i >= passes) break;
    // With fixed passes, i can go beyond the end of objs, so the index is checked first; such a
    // pass only waits.
    Node* block = static_cast<size_t>(i) < objs.size() ? objs[static_cast<size_t>(i)].get() : nullptr;
    if (block) {
      if (t.activatesBlocks) block->setActive(true);
      if (World* w = world()) w->tweens().moveLocalAxis(*block, Axis::Y, t.height, t.rise);
    }
    // The last block is followed by a pause too: the plain flight's nine passes take about 1.8 s,
    // while its last block starts at 1.6 s and stands at 1.9 s.
    co_await seconds(t.pause);
  }
}

}  // namespace sbs
