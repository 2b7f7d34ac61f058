/*
 * Runs the shake off clock_: negative means idle, zero or more is the time since the shake began.
 * The pit event starts it and each update writes a fresh view offset. The end of the time, a lost
 * camera and a disable all go through stop(), which zeroes the offset.
 */
#include "scenery/camera_shake.h"

#include <cmath>
#include <numbers>

#include "platform/loop/world.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"

namespace sbs {

namespace {
// Two unrelated rates, so the view wanders instead of swinging on a line.
constexpr float kSideHz = 23.0f;
constexpr float kUpHz = 17.0f;
}  // namespace

const TypeInfo& CameraShake::staticType() {
  static const TypeInfo type =
      TypeBuilder<CameraShake>("CameraShake")
          .computed("shaking", FieldKind::Bool, [](const CameraShake& s) { return Json(s.shaking()); })
          .build();
  return type;
}

void CameraShake::onGameEvent(const GameEventInfo& event) {
  if (event.what == GameEvent::FellInPit) shake();
}

void CameraShake::onDestroy() { stopListening(*this, *this); }

void CameraShake::shake() {
  if (!isActiveAndEnabled() || world()->settings().reducedMotion) return;
  Camera* camera = world()->render().mainCamera();
  if (!camera) return;
  // A shake still running is ended first, so its camera gets a zero offset even if the main camera
  // has changed since.
  stop();
  camera_ = Handle<Camera>(camera);
  clock_ = 0.0f;
}

void CameraShake::onCreate() { listenWhileAlive(*this, Listener::Shake, *this); }

void CameraShake::stop() {
  if (Camera* c = camera_.get()) c->viewOffset = Vec3(0.0f);
  camera_ = {};
  clock_ = -1.0f;
}

void CameraShake::onDisable() { stop(); }

void CameraShake::onUpdate() {
  if (!shaking()) return;
  clock_ += world()->deltaTime();
  Camera* camera = camera_.get();
  if (!camera || clock_ >= kSeconds) {
    stop();
    return;
  }
  // The fade is squared: at 0.2 s of 0.4, left is 0.5 and size is 0.14 * 0.25 = 0.035.
  const float left = 1.0f - clock_ / kSeconds;
  const float size = kAmplitude * left * left;
  const float phase = 2.0f * std::numbers::pi_v<float> * clock_;
  camera->viewOffset = Vec3(size * std::sin(phase * kSideHz), size * std::sin(phase * kUpHz + 1.0f), 0.0f);
}

}  // namespace sbs
