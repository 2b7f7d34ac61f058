#include "ui/hud_intro.h"

#include <algorithm>

#include "platform/loop/world.h"
#include "platform/tween/ease.h"

namespace sbs {

namespace {
// In the order they pop: where the player is, what they fill, what they collect.
constexpr std::array<const char*, HudIntro::kPieces> kPiecePaths{"GemaWate/Level", "Slider",
                                                                 "GemaWate/ZuanShi"};
}  // namespace

const TypeInfo& HudIntro::staticType() {
  static const TypeInfo type =
      TypeBuilder<HudIntro>("HudIntro")
          .computed("playing", FieldKind::Bool, [](const HudIntro& h) { return Json(h.playing()); })
          .build();
  return type;
}

// The scene's own scales are read at creation, before any start (a heart's beat keeps the same).
void HudIntro::onCreate() {
  Node* overlay = node()->parent();
  for (size_t i = 0; i < kPieces; ++i) {
    pieces_[i] = NodeRef(overlay ? overlay->find(kPiecePaths[i]) : nullptr);
    if (Node* p = pieces_[i].get()) scales_[i] = p->localScale();
  }
}

void HudIntro::onStart() {
  if (world()->settings().reducedMotion) return;
  clock_ = 0.0f;
  for (const NodeRef& piece : pieces_)
    if (Node* p = piece.get()) p->setLocalScale(Vec3(0.0f, 0.0f, 1.0f));
}

void HudIntro::settle() {
  for (size_t i = 0; i < kPieces; ++i)
    if (Node* p = pieces_[i].get()) p->setLocalScale(scales_[i]);
  clock_ = -1.0f;
}

void HudIntro::onDisable() {
  if (playing()) settle();
}

void HudIntro::onUpdate() {
  if (!playing()) return;
  clock_ += world()->deltaTime();
  for (size_t i = 0; i < kPieces; ++i) {
    const float t = std::clamp((clock_ - kStagger * static_cast<float>(i)) / kPopSeconds, 0.0f, 1.0f);
    const float grow = ease(Ease::OutBack, t);
    if (Node* p = pieces_[i].get())
      p->setLocalScale(Vec3(scales_[i].x * grow, scales_[i].y * grow, scales_[i].z));
  }
  if (clock_ >= kStagger * static_cast<float>(kPieces - 1) + kPopSeconds) settle();
}

}  // namespace sbs
