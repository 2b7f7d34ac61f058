/*
 * Plays two particle emitters, one per character, when an event says the outfits changed. The
 * emitters are cached at creation, then played and cleared once at start; after that each accepted
 * event leads to the couple's control on the event's node, and both emitters fire.
 */
#include "contacts/stage_flourish.h"

#include "couple/love_meter.h"
#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "platform/render/particles.h"

namespace sbs {

namespace {
// The burst leaves from the chest, where the outfit changes.
constexpr float kChestHeight = 1.0f;

ParticleEmitter* emitterAt(Node& parent, const char* name) {
  Node* n = parent.find(name);
  return n ? n->getComponent<ParticleEmitter>() : nullptr;
}

// Played once and cleared: the particle table gets its room now, not at the first burst.
void warm(ParticleEmitter* e) {
  if (!e) return;
  e->play();
  e->clear();
}

void burstAt(ParticleEmitter* e, const Node* character) {
  if (!e || !e->node()) return;
  // Only the sideways offset is taken from the character: a carrier at local x 0.35 puts the
  // emitter at (0.35, 1, 0). With no character the emitter plays where it last stood.
  if (character) e->node()->setLocalPosition(Vec3(character->localPosition().x, kChestHeight, 0.0f));
  e->play();
}
}  // namespace

const TypeInfo& StageFlourish::staticType() {
  static const TypeInfo type =
      TypeBuilder<StageFlourish>("StageFlourish")
          .computed("bursts", FieldKind::Int, [](const StageFlourish& f) { return Json(f.bursts()); })
          .build();
  return type;
}

void StageFlourish::onGameEvent(const GameEventInfo& event) {
  if (event.what != GameEvent::OutfitsChanged || !event.at) return;
  if (!isActiveAndEnabled() || world()->settings().reducedMotion) return;
  if (const auto* pc = event.at->getComponent<PlayerControl>()) burst(*pc);
}

void StageFlourish::onDestroy() { stopListening(*this, *this); }

void StageFlourish::onCreate() {
  listenWhileAlive(*this, Listener::Flourish, *this);
  man_ = emitterAt(*node(), "Man");
  woman_ = emitterAt(*node(), "Woman");
}

void StageFlourish::onStart() {
  warm(man_);
  warm(woman_);
}

void StageFlourish::burst(const PlayerControl& pc) {
  // Counted once per event, not per emitter, and even when an emitter is missing.
  ++bursts_;
  burstAt(man_, pc.manCarrier.get());
  burstAt(woman_, pc.womanCarrier.get());
}

}  // namespace sbs
