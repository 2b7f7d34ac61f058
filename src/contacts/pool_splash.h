// PoolSplash: when a character steps into a water pool, a ripple spreads across the water from the
// pool's middle and the water flashes a deeper blue for a moment. On the couple's node
// "PoolSplash", whose child "Ring" is a flat see-through disc, shown only while it spreads; the
// pools' water is their child "Water".
//
// Every pool's water gets its own material copy when the level starts, so a splash changes only
// colours. Cosmetic only; no splash when the player asks for reduced motion.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class MeshRenderer;
class Material;

class PoolSplash : public Behaviour, public GameListener {
  SBS_COMPONENT(PoolSplash)

 public:
  static constexpr float kRingSeconds = 0.6f;
  static constexpr float kTintSeconds = 0.35f;

  bool spreading() const { return ring_ >= 0.0f; }
  bool tinting() const { return tint_ >= 0.0f; }

  void onCreate() override;
  void onStart() override;
  void onDisable() override;
  void onDestroy() override;
  // GameEvent::PoolEntered: the ripple on the pool stepped into.
  void onGameEvent(const GameEventInfo& event) override;
  void onUpdate() override;

 private:
  void splash(const Node& pool);
  void endTint();

  NodeRef ringNode_;
  Material* ringMaterial_ = nullptr;
  Color ringColor_{1.0f};
  Vec3 ringScale_{1.0f};
  Vec3 at_{0.0f};
  MeshRenderer* water_ = nullptr;
  Color waterColor_{1.0f};
  float ring_ = -1.0f;
  float tint_ = -1.0f;
};

}  // namespace sbs
