// PitDust: a puff of dust where the couple drops into a pit, so the fall has weight. On the
// couple's node "PitDust", a particle emitter placed under the man's feet when it puffs.
//
// Cosmetic only; no dust when the player asks for reduced motion.
#pragma once

#include "platform/scene/node.h"
#include "shared/game_events.h"
#include "shared/scene_singleton.h"

namespace sbs {

class ParticleEmitter;

class PitDust : public SceneSingleton<PitDust>, public GameListener {
  SBS_COMPONENT(PitDust)

 public:
  // A puff at `character`'s feet, on the scene's one PitDust.
  static void Puff(const Node& character);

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
