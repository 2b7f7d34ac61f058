#include "scenery/rotate_z.h"

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/tween/tweens.h"

namespace sbs {

const TypeInfo& RotateZ::staticType() {
  static const TypeInfo type = TypeBuilder<RotateZ>("RotateZ").build();
  return type;
}

void RotateZ::onStart() {
  // The tweens' default easing (out-quad) is kept on purpose: each turn starts fast and settles,
  // which is the spinners' look in the levels. A spin adds the angle in local axes, so 360 degrees
  // is a real turn and not the zero-length shortest way.
  world()->tweens().spinLocal(*node(), Vec3(0.0f, 0.0f, 1.0f), 360.0f, kTurnSeconds).loops(-1);
}

}  // namespace sbs
