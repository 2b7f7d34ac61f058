#include "platform/loop/frame_clock.h"

#include <algorithm>

namespace sbs {

void FrameClock::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Whatever time passes from here to the next frame is the pause's, not the game's.
  fresh_ = true;
}

float FrameClock::tick(double now) {
  const double dt = fresh_ ? kResumeFrameTime : now - last_;
  fresh_ = false;
  last_ = now;
  return static_cast<float>(std::clamp(dt, 0.0, maxFrameTime_));
}

}  // namespace sbs
