// CameraShake: a short shake of the view when the couple falls into a pit. It moves only what is
// drawn (the main camera's view offset), never the camera's node, so dumps, the occlusion ray and
// every ending's camera tween see the camera where it is. Any node may carry it; the couple's
// "CameraShake" does.
//
// The shake is a fixed pair of fast waves that die away, the same on every run. Nothing shakes
// when the player asks for reduced motion.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "shared/game_events.h"

namespace sbs {

class Camera;

class CameraShake : public Behaviour, public GameListener {
  SBS_COMPONENT(CameraShake)

 public:
  static constexpr float kSeconds = 0.4f;
  static constexpr float kAmplitude = 0.14f;  // scene units at the start

  bool shaking() const { return clock_ >= 0.0f; }

  void onCreate() override;
  void onDisable() override;
  void onDestroy() override;
  // GameEvent::FellInPit: the shake.
  void onGameEvent(const GameEventInfo& event) override;
  void onUpdate() override;

 private:
  void shake();
  void stop();

  Handle<Camera> camera_;
  float clock_ = -1.0f;
};

}  // namespace sbs
