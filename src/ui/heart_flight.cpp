#include "ui/heart_flight.h"

#include <cmath>
#include <numbers>

#include "platform/loop/world.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/tween/ease.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {
// The heart shrinks on its way so it lands the size of the gauge's own hearts.
constexpr float kStartSize = 1.25f;
constexpr float kEndSize = 0.6f;
// How far the path bows sideways, in reference pixels at its middle: a throw, not a slide.
constexpr float kBow = 140.0f;
}  // namespace

const TypeInfo& HeartFlight::staticType() {
  static const TypeInfo type =
      TypeBuilder<HeartFlight>("HeartFlight")
          .computed("flying", FieldKind::Bool, [](const HeartFlight& h) { return Json(h.flying()); })
          .computed("beating", FieldKind::Bool, [](const HeartFlight& h) { return Json(h.beating()); })
          .computed("flights", FieldKind::Int, [](const HeartFlight& h) { return Json(h.flights()); })
          .build();
  return type;
}

void HeartFlight::onGameEvent(const GameEventInfo& event) {
  if (event.what != GameEvent::HeartTaken || !event.at) return;
  if (!isActiveAndEnabled() || world()->settings().reducedMotion) return;
  launchFrom(event.at->position() + Vec3(0.0f, kAboveHead, 0.0f));
}

void HeartFlight::onDestroy() { stopListening(*this, *this); }

// Found at creation, before any behaviour's start can change the gauge's scale (the level's
// opening ease starts it from nothing).
void HeartFlight::onCreate() {
  listenWhileAlive(*this, Listener::HeartFlight, *this);
  heart_ = NodeRef(node()->find("Heart"));
  if (Node* h = heart_.get()) {
    heartRect_ = h->getComponent<RectTransform>();
    heartScale_ = h->localScale();
    h->setActive(false);
  }
  if (Node* overlay = node()->parent()) gauge_ = NodeRef(overlay->find("Slider"));
  if (Node* g = gauge_.get()) gaugeScale_ = g->localScale();
}

void HeartFlight::onDisable() {
  if (Node* h = heart_.get()) h->setActive(false);
  if (Node* g = gauge_.get(); g && beating()) g->setLocalScale(gaugeScale_);
  flight_ = beat_ = -1.0f;
}

Vec2 HeartFlight::toCanvas(Vec2 windowPixel) const {
  const Vec2 screen = world()->settings().screenSize;
  const Canvas* canvas = node()->getComponentInParent<Canvas>();
  const float s = canvas ? canvas->scaleFor(screen) : 1.0f;
  return Vec2(windowPixel.x, screen.y - windowPixel.y) / s;
}

void HeartFlight::launchFrom(const Vec3& worldPoint) {
  Camera* camera = world()->render().mainCamera();
  Node* heart = heart_.get();
  Node* gauge = gauge_.get();
  if (!camera || !heart || !heartRect_ || !gauge) return;
  const Vec2 screen = world()->settings().screenSize;
  const Vec3 at = camera->worldToScreenPoint(worldPoint, screen);
  if (at.z <= 0.0f) return;  // behind the camera: nothing to fly from
  const Rect target = world()->ui().screenRect(*gauge);
  from_ = toCanvas(Vec2(at.x, at.y));
  to_ = toCanvas(target.center());
  flight_ = 0.0f;
  ++flights_;
  heartRect_->anchoredPosition = from_;
  heart->setLocalScale(heartScale_ * kStartSize);
  heart->setActive(true);
}

void HeartFlight::land() {
  flight_ = -1.0f;
  if (Node* h = heart_.get()) h->setActive(false);
  beat_ = 0.0f;  // a beat already running starts again from the gauge's own size
}

void HeartFlight::onUpdate() {
  const float dt = world()->deltaTime();
  if (flying()) {
    flight_ += dt;
    const float t = std::min(1.0f, flight_ / kFlightSeconds);
    // Slow to leave, quick to arrive: the heart is drawn into the gauge.
    const float along = ease(Ease::InQuad, t);
    const Vec2 path = to_ - from_;
    const Vec2 side = glm::length(path) > 0.0f ? Vec2(-path.y, path.x) / glm::length(path) : Vec2(0.0f);
    const float bow = kBow * 4.0f * t * (1.0f - t);
    if (heartRect_) heartRect_->anchoredPosition = from_ + path * along + side * bow;
    if (Node* h = heart_.get())
      h->setLocalScale(heartScale_ * (kStartSize + (kEndSize - kStartSize) * along));
    if (t >= 1.0f) land();
  }
  if (beating()) {
    beat_ += dt;
    const float t = std::min(1.0f, beat_ / kBeatSeconds);
    const float swell = 1.0f + kBeatAmount * static_cast<float>(std::sin(std::numbers::pi * t));
    if (Node* g = gauge_.get()) g->setLocalScale(gaugeScale_ * (t >= 1.0f ? 1.0f : swell));
    if (t >= 1.0f) beat_ = -1.0f;
  }
}

}  // namespace sbs
