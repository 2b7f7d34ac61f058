// WeddingConfetti: confetti falls over the wedding place while the wedding plays, in the wedding's
// pink, white and gold. On the couple's node "Confetti", whose children are one looping particle
// emitter per colour, turned to shed downwards. It starts at the end gate when the lovers' ending
// begins and rains until the level changes.
//
// Cosmetic only; no confetti when the player asks for reduced motion.
#pragma once

#include <array>

#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class ParticleEmitter;

class WeddingConfetti : public Behaviour, public GameListener {
  SBS_COMPONENT(WeddingConfetti)

 public:
  static constexpr size_t kColours = 3;
  static constexpr float kHeight = 3.6f;  // over the wedding place

  bool raining() const;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  // GameEvent::EndReached with a place (the wedding's): the confetti over it.
  void onGameEvent(const GameEventInfo& event) override;

 private:
  void celebrate(const Node& place);
  std::array<ParticleEmitter*, kColours> emitters_{};
};

}  // namespace sbs
