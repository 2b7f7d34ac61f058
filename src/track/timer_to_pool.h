// TimerToPool: gives the node it sits on back to the scene's pool a fixed time after the node was
// activated. The contact behaviours hang one on every effect they take from the pool, so effects
// clean themselves up. The node goes back under its own name, which for a pool-made node is its
// pool name.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class TimerToPool : public Behaviour {
  SBS_COMPONENT(TimerToPool)

 public:
  static constexpr float kDefaultInterval = 3.0f;
  float interval = kDefaultInterval;  // seconds from activation to the return

  void onEnable() override;
  void onUpdate() override;

 private:
  float timer = 0.0f;  // seconds since the last activation
  bool reportedNoPool_ = false;
};

}  // namespace sbs
