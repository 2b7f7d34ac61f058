/*
 * Gives both markers type records that add only a name, each built once, on the first staticType()
 * call.
 */
#include "track/markers.h"

namespace sbs {

const TypeInfo& Cube::staticType() {
  static const TypeInfo type = TypeBuilder<Cube>("Cube").build();
  return type;
}

const TypeInfo& ZaoXing::staticType() {
  static const TypeInfo type = TypeBuilder<ZaoXing>("ZaoXing").build();
  return type;
}

}  // namespace sbs
