/*
 * Listens for a fall into a pit, moves its emitter's node to the character that fell and plays the
 * emitter once. Creation registers the listener and caches the emitter, and destruction
 * unregisters it.
 */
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

void PitDust::puff(const Node& character) {
  // These checks come before the counter, so a puff held back by any of them is not counted.
  if (!isActiveAndEnabled() || !dust_ || world()->settings().reducedMotion) return;
  node()->setPosition(character.position());
  dust_->play();
  ++puffs_;
}

void PitDust::onGameEvent(const GameEventInfo& event) {
  if (event.what == GameEvent::FellInPit && event.at) puff(*event.at);
}

void PitDust::onDestroy() { stopListening(*this, *this); }

void PitDust::onCreate() {
  listenWhileAlive(*this, Listener::Dust, *this);
  dust_ = node()->getComponent<ParticleEmitter>();
}

// Played once and cleared: the particle table gets its room at the start, not at the fall.
void PitDust::onStart() {
  if (!dust_) return;
  dust_->play();
  dust_->clear();
}

}  // namespace sbs
