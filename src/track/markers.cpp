/*
 * Describes two markers without fields or methods of their own, each description built once on
 * first request.
 */
#include "track/markers.h"

namespace sbs {

const TypeInfo& StairBlockMarker::staticType() {
  static const TypeInfo type = TypeBuilder<StairBlockMarker>("Cube").build();
  return type;
}

const TypeInfo& HeartShapeMarker::staticType() {
  static const TypeInfo type = TypeBuilder<HeartShapeMarker>("ZaoXing").build();
  return type;
}

}  // namespace sbs
