#include "platform/engine_types.h"

namespace sbs {

void registerEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPhysicsTypes();
  registerAnimationTypes();
  registerUiTypes();
  registerRenderTypes();
}

}  // namespace sbs
