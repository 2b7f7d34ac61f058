// Easing curves for tweens: each maps the share of a tween's time that has passed (0..1) to the
// share of the way that has been covered (0..1). Out-quad is the default because motion that
// settles into its target reads as natural for the little hops and slides of a casual game.
#pragma once

namespace sbs {

enum class Ease {
  Linear,     // constant speed
  InQuad,     // starts slow, ends fast: t^2
  OutQuad,    // starts fast, settles: 1 - (1 - t)^2
  InOutQuad,  // slow at both ends
  OutBack,    // overshoots a little and settles back: a pop into place
};

// The curve's value at t; t is clamped to [0, 1], and ease(e, 0) == 0, ease(e, 1) == 1 exactly.
float ease(Ease curve, float t);

// "Linear", "InQuad", "OutQuad", "InOutQuad", "OutBack"; for logs and dumps.
const char* easeName(Ease curve);

}  // namespace sbs
