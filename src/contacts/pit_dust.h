// PitDust: a puff of dust where the couple drops into a pit, so the fall has weight. On the
// couple's node "PitDust", a particle emitter placed under the man's feet when it puffs.
//
// Cosmetic only; no dust when the player asks for reduced motion.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class ParticleEmitter;

class PitDust : public Behaviour, public GameListener {
  SBS_COMPONENT(PitDust)

 public:
  // Puffs since the level's scene opened (the particles themselves are only stepped where they
  // are drawn).
  int puffs() const { return puffs_; }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  // GameEvent::FellInPit: a puff at the feet of the one who fell.
  void onGameEvent(const GameEventInfo& event) override;

 private:
  void puff(const Node& character);

  ParticleEmitter* dust_ = nullptr;
  int puffs_ = 0;
};

}  // namespace sbs
