#include "track/power_up.h"

#include "platform/loop/world.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sbs {

const TypeInfo& PowerUp::staticType() {
  static const TypeInfo type = TypeBuilder<PowerUp>("PowerUp")
                                   .field("pickupEffect", &PowerUp::pickupEffect)
                                   .method("Pickup", &PowerUp::Pickup)
                                   .build();
  return type;
}

void PowerUp::Pickup() {
  World* w = world();
  if (!w) return;
  // Without an effect the gift still goes: the pick-up itself is what the player sees happen.
  if (Node* effect = pickupEffect.get()) {
    std::unique_ptr<Node> copy = instantiate(*effect);
    copy->setPosition(node()->position());
    copy->setRotation(node()->rotation());
    node()->scene()->addRoot(std::move(copy));
  }
  w->destroy(node());
}

}  // namespace sbs
