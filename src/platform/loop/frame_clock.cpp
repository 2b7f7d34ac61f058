#include "platform/loop/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace sbs {

void FrameClock::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Whatever time passes from here to the next frame is the pause's, not the game's.
  fresh_ = true;
}

float FrameClock::tick(double now) {
  if (fresh_) {
    fresh_ = false;
    last_ = now;
    owed_ = 0.0;
    return static_cast<float>(std::min(kResumeFrameTime, maxFrameTime_));
  }
  const double dt = std::clamp(now - last_, 0.0, maxFrameTime_);
  last_ = now;
  // Whole ticks, and what is left over goes to the next frame, so game time keeps to the wall
  // clock within half a millisecond.
  const double ticks = std::floor((dt + owed_) * kTicksPerSecond + 0.5);
  owed_ = std::clamp(dt + owed_ - ticks / kTicksPerSecond, -1.0 / kTicksPerSecond, 1.0 / kTicksPerSecond);
  return static_cast<float>(std::min(ticks / kTicksPerSecond, maxFrameTime_));
}

}  // namespace sbs
