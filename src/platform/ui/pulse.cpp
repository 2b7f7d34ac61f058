#include "platform/ui/pulse.h"

#include <cmath>
#include <numbers>

#include "platform/loop/world.h"
#include "platform/scene/node.h"

namespace sbs {

const TypeInfo& Pulse::staticType() {
  static const TypeInfo type = TypeBuilder<Pulse>("Pulse")
                                   .field("period", &Pulse::period)
                                   .atLeast(0)
                                   .field("amount", &Pulse::amount)
                                   .build();
  return type;
}

float Pulse::factorAt(double seconds) const {
  if (!(period > 0.0f)) return 1.0f;  // no beat rather than a division by zero
  const double phase = std::fmod(seconds, static_cast<double>(period)) / static_cast<double>(period);
  return 1.0f + amount * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
}

// Each showing starts the beat from the node's own size, which it gets back when hidden.
void Pulse::onEnable() {
  base_ = node()->localScale();
  elapsed_ = 0.0;
}

void Pulse::onDisable() { node()->setLocalScale(base_); }

void Pulse::onUpdate() {
  elapsed_ += world()->deltaTime();
  node()->setLocalScale(base_ * factorAt(elapsed_));
}

}  // namespace sbs
