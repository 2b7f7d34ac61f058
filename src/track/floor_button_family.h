// What the six stair flights raised by a floor button share: the blocks "Cube1" ... "CubeN" among
// the member's own children (`objs`, in climbing order, filled at creation from the member's
// lookup table) and the waiting routine
// `StartButtonStairs` that brings them up one after another. The members (floor_button.h) differ
// in the block count, in the timing and in the node they hide when the raise begins.
//
// A raise starts at raise: block k starts rising k pauses later and stands at its height one
// rise later. raise has no guard: a second call starts another pass from the first block,
// alongside any pass still running. The blocks' hidden start (local y -3.18, inactive) is the
// track reset's (CreateTerrain) or the level's.
#pragma once

#include <vector>

#include "platform/loop/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class FloorButtonFamily : public Behaviour {
 public:
  // The flight's blocks in climbing order, one entry per name "Cube1" ... "CubeN"; a block missing
  // from the scene leaves an empty entry, which the raise skips (its pause still passes, so the
  // others keep their beat).
  std::vector<NodeRef> blocks;

  // Begins the raise.
  virtual void raise() = 0;

  // How a member raises its flight.
  struct Timing {
    int blockCount;        // "Cube1" ... "Cube<blockCount>"
    bool activatesBlocks;  // show each block as it starts rising
    float height;          // local y each block rises to
    float rise;            // seconds of each block's tween
    float pause;           // seconds between two blocks
    bool fixedPasses;      // exactly blockCount passes, whatever objs holds (else one per entry)
  };
  const Timing& timing() const { return timing_; }

 protected:
  explicit FloorButtonFamily(const Timing& timing) : timing_(timing) {}

  // Starts raiseBlocks (its first block begins rising before this returns).
  void startRaise();

  // The member's type description: objs, then the member's own fields.
  static const TypeInfo& familyType();

 private:
  Routine raiseBlocks();

  const Timing& timing_;
};

}  // namespace sbs
