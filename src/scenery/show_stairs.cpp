/*
 * Describes a behaviour type by name alone, with no fields or methods.
 */
#include "scenery/show_stairs.h"

namespace sbs {

const TypeInfo& ShowStairs::staticType() {
  static const TypeInfo type = TypeBuilder<ShowStairs>("ShowStairs").build();
  return type;
}

}  // namespace sbs
