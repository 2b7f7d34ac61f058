#include "ui/screen_fade.h"

#include <algorithm>

#include "platform/loop/world.h"
#include "platform/tween/ease.h"
#include "platform/ui/ui_components.h"

namespace sbs {

const TypeInfo& ScreenFade::staticType() {
  static const TypeInfo type =
      TypeBuilder<ScreenFade>("ScreenFade")
          .computed("cover", FieldKind::Float, [](const ScreenFade& f) { return floatJson(f.cover()); })
          .computed("phase", FieldKind::String, [](const ScreenFade& f) { return Json(f.phaseName()); })
          .build();
  return type;
}

void ScreenFade::DimBeforeLevelChange(float secondsLeft) {
  ScreenFade* fade = Instance();
  if (!fade || !fade->isActiveAndEnabled() || fade->world()->settings().reducedMotion) return;
  fade->phase_ = Phase::Waiting;
  fade->clock_ = 0.0f;
  fade->wait_ = std::max(0.0f, secondsLeft - kDimSeconds);
}

void ScreenFade::CoverAndClear() {
  ScreenFade* fade = Instance();
  if (!fade || !fade->isActiveAndEnabled() || fade->world()->settings().reducedMotion) return;
  fade->show(1.0f);
  fade->startClearing();
  // The tap arrives before this frame's updates: the frame it resets in is drawn fully covered.
  fade->holdFrame_ = true;
}

const char* ScreenFade::phaseName() const {
  switch (phase_) {
    case Phase::Idle: return "idle";
    case Phase::Waiting: return "waiting";
    case Phase::Dimming: return "dimming";
    case Phase::Covered: return "covered";
    case Phase::Clearing: return "clearing";
  }
  return "?";
}

void ScreenFade::onCreate() {
  instance = Handle<ScreenFade>(this);
  coverNode_ = NodeRef(node()->find("Cover"));
  if (Node* c = coverNode_.get()) {
    coverImage_ = c->getComponent<Image>();
    if (coverImage_) coverAlpha_ = coverImage_->color.w;
    c->setActive(false);
  }
}

// A level reached through Continue opens under the cover the last one dimmed to. Run before the
// first frame is drawn, so the new scene is never seen uncovered for a frame.
void ScreenFade::onStart() {
  const bool covered = handOver.world == world() && handOver.frame == world()->frameCount();
  handOver = {};
  if (!covered || world()->settings().reducedMotion) return;
  show(1.0f);
  startClearing();
}

// The level change replaces the scene at the end of a frame: this fade goes, and the next scene's
// starts, within that frame.
void ScreenFade::onDestroy() {
  if (phase_ == Phase::Dimming || phase_ == Phase::Covered) handOver = {world(), world()->frameCount()};
}

void ScreenFade::show(float amount) {
  cover_ = amount;
  Node* c = coverNode_.get();
  if (!c) return;
  if (coverImage_) coverImage_->color.w = coverAlpha_ * amount;
  c->setActive(amount > 0.0f);
}

void ScreenFade::startClearing() {
  phase_ = Phase::Clearing;
  clock_ = 0.0f;
}

void ScreenFade::onUpdate() {
  if (phase_ == Phase::Idle || phase_ == Phase::Covered) return;
  if (holdFrame_) {
    holdFrame_ = false;
    return;
  }
  clock_ += world()->deltaTime();
  switch (phase_) {
    case Phase::Waiting:
      if (clock_ < wait_) return;
      phase_ = Phase::Dimming;
      clock_ -= wait_;
      [[fallthrough]];
    case Phase::Dimming: {
      const float t = std::min(1.0f, clock_ / kDimSeconds);
      show(ease(Ease::InOutQuad, t));
      if (t >= 1.0f) phase_ = Phase::Covered;  // until the scene goes
      return;
    }
    case Phase::Clearing: {
      const float t = std::min(1.0f, clock_ / kClearSeconds);
      show(1.0f - ease(Ease::OutQuad, t));
      if (t >= 1.0f) phase_ = Phase::Idle;
      return;
    }
    default: return;
  }
}

}  // namespace sbs
