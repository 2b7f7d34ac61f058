// PowerUp: the marker of a gift on the course. The track's clearing finds gifts by it and gives
// them back to the pool. Pickup() swaps the gift for a copy of an effect; the scene may bind it to
// an event of its own, no code of the game calls it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/handle_types.h"

namespace sbs {

class PowerUp : public Behaviour {
  SBS_COMPONENT(PowerUp)

 public:
  NodeRef pickupEffect;  // the effect Pickup copies; set in the scene

  // A plain copy of pickupEffect (not from the pool) where this gift stands, then the gift goes.
  void Pickup();
};

}  // namespace sbs
