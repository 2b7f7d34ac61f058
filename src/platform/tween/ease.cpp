/*
 * Works out each easing curve as a stateless polynomial, with both ends pinned before the curve is
 * chosen, and names the curves.
 */
#include "platform/tween/ease.h"

namespace sbs {

float ease(Ease curve, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      // The first half mirrored, meeting it at 0.5: t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
      const float u = 1.0f - t;
      return 1.0f - 2.0f * u * u;
    }
    case Ease::OutBack: {
      // The usual overshoot of about 10 %: 1 + c3 (t - 1)^3 + c1 (t - 1)^2.
      constexpr float c1 = 1.70158f;
      // One more than c1, so the curve starts from 0: at t = 0, 1 - c3 + c1 = 0.
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  // Reached only by a value that is no enumerator, which then plays as linear.
  return t;
}

const char* easeName(Ease curve) {
  switch (curve) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::OutBack: return "OutBack";
  }
  return "?";
}

}  // namespace sbs
