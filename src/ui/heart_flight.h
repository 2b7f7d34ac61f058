// HeartFlight: when a character takes the gift that suits them, a heart flies from over their head
// up into the love gauge, and the gauge swells once as it lands, so the eye follows the reward to
// where it counts. On the overlay's node "HeartFlight"; its child "Heart" is the picture, shown only
// while it flies. The gauge is the overlay's "Slider".
//
//   announce(*this, {GameEvent::HeartTaken, node()});   // the man's contact, at a "ManItem"
//
// Cosmetic only: the meter and the gauge's fills are set by the contact at once, as before; nothing
// here reads or writes them. Nothing moves when the player asks for reduced motion.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class RectTransform;

class HeartFlight : public Behaviour, public GameListener {
  SBS_COMPONENT(HeartFlight)

 public:
  static constexpr float kFlightSeconds = 0.55f;
  static constexpr float kBeatSeconds = 0.3f;
  static constexpr float kBeatAmount = 0.14f;
  static constexpr float kAboveHead = 1.6f;  // where the heart leaves, over the character's node

  bool flying() const { return flight_ >= 0.0f; }
  bool beating() const { return beat_ >= 0.0f; }
  // Hearts launched since the level's scene opened.
  int flights() const { return flights_; }

  void onCreate() override;
  void onDisable() override;
  void onDestroy() override;
  // GameEvent::HeartTaken: a heart from over the one who took the gift.
  void onGameEvent(const GameEventInfo& event) override;
  void onUpdate() override;

 private:
  void launchFrom(const Vec3& worldPoint);
  void land();
  // A window pixel (origin top left) in the overlay's reference units, as the heart's rect takes it.
  Vec2 toCanvas(Vec2 windowPixel) const;

  NodeRef heart_;
  RectTransform* heartRect_ = nullptr;
  NodeRef gauge_;
  Vec3 gaugeScale_{1.0f};
  Vec3 heartScale_{1.0f};
  Vec2 from_{0.0f};
  Vec2 to_{0.0f};
  float flight_ = -1.0f;  // seconds into the flight, -1 when none
  float beat_ = -1.0f;    // seconds into the gauge's beat, -1 when none
  int flights_ = 0;
};

}  // namespace sbs
