#include "contacts/pool_splash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/loop/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/tween/ease.h"

namespace sbs {

namespace {
constexpr const char* kColor = "_Color";
// The ripple spreads from a footprint to the pool's width (the water is 1.8 across).
constexpr float kRingStart = 0.3f;
constexpr float kRingEnd = 1.7f;
// Just over the water's top, so the ring is never hidden in it.
constexpr float kOverWater = 0.09f;
// The flash: toward a deep, bright blue, and back.
const Color kFlash{0.2f, 0.45f, 1.0f, 1.0f};
constexpr float kFlashShare = 0.6f;

MeshRenderer* waterOf(const Node& pool) {
  const Node* water = pool.find("Water");
  return water ? water->getComponent<MeshRenderer>() : nullptr;
}

Material* ownMaterial(MeshRenderer& r) {
  const auto& own = r.materials();
  return own.empty() ? nullptr : own.front();
}
}  // namespace

const TypeInfo& PoolSplash::staticType() {
  static const TypeInfo type =
      TypeBuilder<PoolSplash>("PoolSplash")
          .computed("spreading", FieldKind::Bool, [](const PoolSplash& p) { return Json(p.spreading()); })
          .computed("tinting", FieldKind::Bool, [](const PoolSplash& p) { return Json(p.tinting()); })
          .build();
  return type;
}

void PoolSplash::onGameEvent(const GameEventInfo& event) {
  if (event.what != GameEvent::PoolEntered || !event.place) return;
  if (!isActiveAndEnabled() || world()->settings().reducedMotion) return;
  splash(*event.place);
}

void PoolSplash::onDestroy() { stopListening(*this, *this); }

void PoolSplash::onCreate() {
  listenWhileAlive(*this, Listener::Ripple, *this);
  ringNode_ = NodeRef(node()->find("Ring"));
  if (Node* ring = ringNode_.get()) {
    ringScale_ = ring->localScale();
    ring->setActive(false);
  }
}

// The copies a splash changes are made now: the ring's, and each pool's water.
void PoolSplash::onStart() {
  if (world()->settings().reducedMotion) return;
  if (Node* ring = ringNode_.get())
    if (auto* r = ring->getComponent<MeshRenderer>()) {
      ringMaterial_ = ownMaterial(*r);
      if (ringMaterial_) ringColor_ = ringMaterial_->color(kColor);
    }
  if (Scene* scene = node()->scene())
    scene->forEachNode([](const Node& n) {
      if (n.tag != "Pool") return;
      if (MeshRenderer* water = waterOf(n)) {
        ownMaterial(*water);
        water->parkOwnMaterials();  // drawn shared until a splash
      }
    });
}

void PoolSplash::splash(const Node& pool) {
  Node* ring = ringNode_.get();
  // From the middle, so it stays on the water whichever side or end they came in by.
  at_ = pool.position() + Vec3(0.0f, kOverWater, 0.0f);
  if (ring) {
    ring_ = 0.0f;
    ring->setPosition(at_);
    ring->setLocalScale(Vec3(ringScale_.x * kRingStart, ringScale_.y, ringScale_.z * kRingStart));
    ring->setActive(true);
  }
  endTint();
  water_ = waterOf(pool);
  if (water_) {
    Material* m = ownMaterial(*water_);
    if (m) {
      waterColor_ = m->color(kColor);
      tint_ = 0.0f;
    }
  }
}

void PoolSplash::endTint() {
  if (water_) water_->parkOwnMaterials();
  water_ = nullptr;
  tint_ = -1.0f;
}

void PoolSplash::onDisable() {
  endTint();
  if (Node* ring = ringNode_.get()) ring->setActive(false);
  ring_ = -1.0f;
}

void PoolSplash::onUpdate() {
  const float dt = world()->deltaTime();
  if (spreading()) {
    Node* ring = ringNode_.get();
    const float t = std::min(1.0f, ring_ / kRingSeconds);
    const float size = kRingStart + (kRingEnd - kRingStart) * ease(Ease::OutQuad, t);
    if (ring) {
      // Kept on the pool while the couple walks on (the node rides with the couple).
      ring->setPosition(at_);
      ring->setLocalScale(Vec3(ringScale_.x * size, ringScale_.y, ringScale_.z * size));
      if (ringMaterial_) ringMaterial_->setColor(kColor, Color(Vec3(ringColor_), ringColor_.w * (1.0f - t)));
    }
    ring_ += dt;
    if (t >= 1.0f) {
      ring_ = -1.0f;
      if (ring) ring->setActive(false);
    }
  }
  if (tinting()) {
    const float t = std::min(1.0f, tint_ / kTintSeconds);
    const float flash = kFlashShare * static_cast<float>(std::sin(std::numbers::pi * t));
    if (Material* m = water_ ? ownMaterial(*water_) : nullptr)
      m->setColor(kColor, Color(glm::mix(Vec3(waterColor_), Vec3(kFlash), flash), waterColor_.w));
    tint_ += dt;
    if (t >= 1.0f) endTint();
  }
}

}  // namespace sbs
