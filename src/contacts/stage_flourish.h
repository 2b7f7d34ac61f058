// StageFlourish: a burst of sparkles over the man and over the woman when a change of the meter
// puts them in a new stage's outfits, so the change reads as a reward (or a loss) and not as a
// flicker. On the couple's node "Flourish", with two particle emitters as children, "Man" and
// "Woman", each placed at its character's side when it bursts.
//
//   LoveMeter(pc).refresh();   // raises GameEvent::OutfitsChanged if the outfits changed: a burst
//
// Cosmetic only; nothing bursts when the player asks for reduced motion.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class PlayerControl;
class ParticleEmitter;

class StageFlourish : public Behaviour, public GameListener {
  SBS_COMPONENT(StageFlourish)

 public:
  // Bursts since the level's scene opened (the particles themselves are only stepped where they
  // are drawn).
  int bursts() const { return bursts_; }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  // GameEvent::OutfitsChanged: a burst over the couple (the event's node).
  void onGameEvent(const GameEventInfo& event) override;

 private:
  void burst(const PlayerControl& pc);

  ParticleEmitter* man_ = nullptr;
  ParticleEmitter* woman_ = nullptr;
  int bursts_ = 0;
};

}  // namespace sbs
