// StageFlourish: a burst of sparkles over the man and over the woman when a change of the meter
// puts them in a new stage's outfits, so the change reads as a reward (or a loss) and not as a
// flicker. On the couple's node "Flourish", with two particle emitters as children, "Man" and
// "Woman", each placed at its character's side when it bursts.
//
//   const Node* before = shownOutfit(pc);
//   ShowOutfitsByStage(pc);
//   StageFlourish::Noticed(pc, before);   // bursts if the outfits changed
//
// Cosmetic only; nothing bursts when the player asks for reduced motion.
#pragma once

#include "platform/scene/node.h"
#include "track/scene_singleton.h"

namespace sbs {

class PlayerControl;
class ParticleEmitter;

// The man's outfit shown now (one of the four sets), or null.
const Node* shownOutfit(const PlayerControl& pc);

class StageFlourish : public SceneSingleton<StageFlourish> {
  SBS_COMPONENT(StageFlourish)

 public:
  // Bursts when the man's outfit is no longer `before`.
  static void Noticed(const PlayerControl& pc, const Node* before);

  // Bursts since the level's scene opened (the particles themselves are only stepped where they
  // are drawn).
  int bursts() const { return bursts_; }

  void onCreate() override;
  void onStart() override;

 private:
  void burst(const PlayerControl& pc);

  ParticleEmitter* man_ = nullptr;
  ParticleEmitter* woman_ = nullptr;
  int bursts_ = 0;
};

}  // namespace sbs
