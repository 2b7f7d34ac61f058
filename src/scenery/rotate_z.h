// RotateZ: an endless spinner. Before its first frame the node starts a looping tween that adds a
// full turn about its own z axis every 2 s; each turn starts again from where the last one ended.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class RotateZ : public Behaviour {
  SBS_COMPONENT(RotateZ)

 public:
  static constexpr float kTurnSeconds = 2.0f;

  void onStart() override;
};

}  // namespace sbs
