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

void ButtonColidrFamily::startRaise() { startRoutine(StartButtonStairs()); }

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
