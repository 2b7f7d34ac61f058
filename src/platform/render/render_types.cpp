#include "platform/engine_types.h"

namespace sbs {
void registerRenderTypes() {}
}  // namespace sbs
