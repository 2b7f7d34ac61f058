// BackdropSpin: a rotating background. Every physics step the node turns 2 degrees about its own
// negative z axis, so the speed follows the physics rate (100 degrees a second at 0.02 s steps).
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class BackdropSpin : public Behaviour {
  SBS_COMPONENT(BackdropSpin)

 public:
  static constexpr float kDegreesPerStep = 2.0f;

  void onFixedUpdate() override;
};

}  // namespace sbs
