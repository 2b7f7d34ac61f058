// HudIntro: at a level's start the interface pops into place instead of standing there from the
// first frame: the level label first, then the love gauge, then the diamond counter, each growing
// from nothing about its own pivot with a small overshoot. On the overlay's node "HudIntro"; the
// pieces are the overlay's "GemaWate/Level", "Slider" and "GemaWate/ZuanShi".
//
// Only their scale moves, and it ends exactly where the scene had it; texts, fills and taps are
// untouched. Nothing moves when the player asks for reduced motion.
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class HudIntro : public Behaviour {
  SBS_COMPONENT(HudIntro)

 public:
  static constexpr float kPopSeconds = 0.45f;
  static constexpr float kStagger = 0.12f;  // between one piece and the next
  static constexpr size_t kPieces = 3;

  bool playing() const { return clock_ >= 0.0f; }

  void onCreate() override;
  void onStart() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void settle();

  std::array<NodeRef, kPieces> pieces_;
  std::array<Vec3, kPieces> scales_{};
  float clock_ = -1.0f;  // seconds into the intro, -1 when done
};

}  // namespace sbs
