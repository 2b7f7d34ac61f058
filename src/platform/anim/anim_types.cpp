#include "platform/engine_types.h"

namespace sbs {
void registerAnimationTypes() {}
}  // namespace sbs
