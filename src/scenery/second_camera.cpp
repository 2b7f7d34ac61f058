/*
 * Sets the node's local position and rotation once in onStart from two constants, replacing
 * whatever pose the node had; SecondCameraMove stays callable by name and does nothing.
 */
#include "scenery/second_camera.h"

#include "platform/scene/node.h"

namespace sbs {

const TypeInfo& SecondCamera::staticType() {
  static const TypeInfo type = TypeBuilder<SecondCamera>("SecondCamera")
                                   .method("SecondCameraMove", &SecondCamera::SecondCameraMove)
                                   .build();
  return type;
}

void SecondCamera::onStart() {
  node()->setLocalPosition(kLocalPosition);
  node()->setLocalEulerAngles(kLocalEuler);
}

void SecondCamera::SecondCameraMove() {}

}  // namespace sbs
