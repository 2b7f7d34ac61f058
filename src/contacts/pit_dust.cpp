#include "contacts/pit_dust.h"

#include "platform/loop/world.h"
#include "platform/render/particles.h"

namespace sbs {

const TypeInfo& PitDust::staticType() {
  static const TypeInfo type =
      TypeBuilder<PitDust>("PitDust")
          .computed("puffs", FieldKind::Int, [](const PitDust& d) { return Json(d.puffs()); })
          .build();
  return type;
}

void PitDust::Puff(const Node& character) {
  PitDust* dust = Instance();
  if (!dust || !dust->isActiveAndEnabled() || !dust->dust_ || dust->world()->settings().reducedMotion) return;
  dust->node()->setPosition(character.position());
  dust->dust_->play();
  ++dust->puffs_;
}

void PitDust::onCreate() {
  instance = Handle<PitDust>(this);
  dust_ = node()->getComponent<ParticleEmitter>();
}

// Played once and cleared: the particle table gets its room at the start, not at the fall.
void PitDust::onStart() {
  if (!dust_) return;
  dust_->play();
  dust_->clear();
}

}  // namespace sbs
