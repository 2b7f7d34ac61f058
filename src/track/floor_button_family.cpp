#include "track/floor_button_family.h"

#include <string>

#include "platform/loop/world.h"
#include "platform/tween/tweens.h"

namespace sbs {

const TypeInfo& FloorButtonFamily::familyType() {
  static const TypeInfo type =
      TypeBuilder<FloorButtonFamily>("ButtonColidrFamily").state("objs", &FloorButtonFamily::blocks).build();
  return type;
}

void FloorButtonFamily::startRaise() { startRoutine(raiseBlocks()); }

Routine FloorButtonFamily::raiseBlocks() {
  const Timing& t = timing_;
  for (int i = 0;; ++i) {
    // One pass per entry of objs, read afresh each time; the plain flight always makes its count.
    const int passes = t.fixedPasses ? t.blockCount : static_cast<int>(blocks.size());
    if (i >= passes) break;
    Node* block = static_cast<size_t>(i) < blocks.size() ? blocks[static_cast<size_t>(i)].get() : nullptr;
    if (block) {
      if (t.activatesBlocks) block->setActive(true);
      if (World* w = world()) w->tweens().moveLocalAxis(*block, Axis::Y, t.height, t.rise);
    }
    co_await seconds(t.pause);
  }
}

}  // namespace sbs
