// Pulse: a node that swells and settles again and again, the beat that draws the eye to a hint
// ("tap to play"). Its scale goes from its own scale up by `amount` (0.12: 12 % larger) and back
// over every `period` seconds, smoothly (a raised cosine), in game time: the same frames give the
// same sizes, in the window and in the headless runner alike. A UI node grows about its pivot.
//
//   { "type": "Pulse", "period": 1.2, "amount": 0.12 }
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace sbs {

class Pulse : public Behaviour {
  SBS_COMPONENT(Pulse)
 public:
  float period = 1.2f;
  float amount = 0.12f;

  // The scale factor `seconds` into the beat: 1 at the start of each period, 1 + amount halfway.
  float factorAt(double seconds) const;

  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  Vec3 base_{1.0f};
  double elapsed_ = 0.0;
};

}  // namespace sbs
