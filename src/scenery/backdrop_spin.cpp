#include "scenery/backdrop_spin.h"

#include "platform/scene/node.h"

namespace sbs {

const TypeInfo& BackdropSpin::staticType() {
  static const TypeInfo type = TypeBuilder<BackdropSpin>("BGRotate").build();
  return type;
}

void BackdropSpin::onFixedUpdate() {
  // Multiplied on the right: the turn is about the node's own axis, wherever the node faces.
  static const Quat kTurn = quatAngleAxis(kDegreesPerStep, Vec3(0.0f, 0.0f, -1.0f));
  node()->setRotation(node()->rotation() * kTurn);
}

}  // namespace sbs
