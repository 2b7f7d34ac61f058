/*
 * Runs every system's registration once per process; the static flag turns later calls into
 * no-ops.
 */
#include "platform/engine_types.h"

#include "platform/demo/demo_behaviours.h"

namespace sbs {

void registerEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPhysicsTypes();
  registerAnimationTypes();
  registerUiTypes();
  registerRenderTypes();
  registerAudioTypes();
  registerDemoTypes();
}

}  // namespace sbs
