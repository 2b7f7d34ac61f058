// SecondCamera: a camera (or any node) that sits at a fixed pose behind and above its parent. The
// pose is set once, before the first frame; after that the node just rides with its parent.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class SecondCamera : public Behaviour {
  SBS_COMPONENT(SecondCamera)

 public:
  static constexpr Vec3 kLocalPosition{0.0f, 2.8f, -4.64f};
  static constexpr Vec3 kLocalEuler{22.0f, 0.0f, 0.0f};  // looking down a little

  void onStart() override;
  // Kept for scenes and tools that name it; the camera has no motion of its own.
  void SecondCameraMove();
};

}  // namespace sbs
