#include "platform/engine_types.h"

namespace sbs {
void registerUiTypes() {}
}  // namespace sbs
