#include "platform/loop/resolution_steps.h"

#include <algorithm>

namespace sbs {

ResolutionSteps::ResolutionSteps(double maxRatio, double displayMs)
    : maxRatio_(std::max(maxRatio, kMinRatio)),
      ratio_(maxRatio_),
      displayMs_(displayMs > 0.0 ? displayMs : kAssumedDisplayMs),
      learnDisplay_(!(displayMs > 0.0)) {}

double ResolutionSteps::judgeWindow() {
  std::array<double, kWindow> sorted = window_;
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  return sorted[kWindow / 2];
}

bool ResolutionSteps::frame(double intervalMs) {
  if (!(intervalMs > 0.0)) return false;  // the first frame, or a clock that did not move
  window_[static_cast<size_t>(count_++)] = intervalMs;
  if (count_ < kWindow) return false;
  count_ = 0;
  const double median = judgeWindow();
  // A display faster than 60 Hz shows itself in fast windows; a slow one is never assumed, since a
  // device too weak for 60 Hz looks the same.
  if (learnDisplay_) displayMs_ = std::min(displayMs_, median);

  if (median > displayMs_ * kSlow) {
    calm_ = 0;
    if (trial_) calmNeeded_ = std::min(calmNeeded_ * 2, kMaxCalmWindows);
    trial_ = false;
    if (ratio_ <= kMinRatio) return false;
    ratio_ = std::max(kMinRatio, ratio_ - kStepRatio);
    return true;
  }
  if (median > displayMs_ * kSteady) return false;  // between the two: stay, and do not count it calm
  if (trial_) {
    // The trial held for a window: the wait before the next one starts afresh.
    trial_ = false;
    calmNeeded_ = kCalmWindows;
  }
  if (ratio_ >= maxRatio_ || ++calm_ < calmNeeded_) return false;
  calm_ = 0;
  trial_ = true;
  ratio_ = std::min(maxRatio_, ratio_ + kStepRatio);
  return true;
}

}  // namespace sbs
