#include "platform/engine_types.h"

namespace sbs {
void registerPhysicsTypes() {}
}  // namespace sbs
