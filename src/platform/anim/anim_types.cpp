/*
 * Adds the Animator component to the global type registry.
 */
#include "platform/anim/animator.h"
#include "platform/engine_types.h"

namespace sbs {
void registerAnimationTypes() { TypeRegistry::global().add(Animator::staticType()); }
}  // namespace sbs
