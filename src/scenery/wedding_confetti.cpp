/*
 * Looks up one emitter per colour by node name on creation, primes them at start, and plays them
 * when the end event brings a place. The emitters_ array links these steps: a colour whose node or
 * emitter is missing stays null, and each loop over the array skips it.
 */
#include "scenery/wedding_confetti.h"

#include "platform/loop/world.h"
#include "platform/render/particles.h"

namespace sbs {

namespace {
constexpr std::array<const char*, WeddingConfetti::kColours> kNames{"Pink", "White", "Gold"};
}  // namespace

const TypeInfo& WeddingConfetti::staticType() {
  static const TypeInfo type =
      TypeBuilder<WeddingConfetti>("WeddingConfetti")
          .computed("raining", FieldKind::Bool, [](const WeddingConfetti& c) { return Json(c.raining()); })
          .build();
  return type;
}

void WeddingConfetti::celebrate(const Node& place) {
  if (!isActiveAndEnabled() || world()->settings().reducedMotion) return;
  // Moved before the emitters play, so the first particles already come from 3.6 above the place.
  node()->setPosition(place.position() + Vec3(0.0f, kHeight, 0.0f));
  for (ParticleEmitter* e : emitters_)
    if (e) e->play();
}

void WeddingConfetti::onGameEvent(const GameEventInfo& event) {
  // The place alone decides: an ending raised without one gets no confetti, and its stage is not
  // looked at.
  if (event.what == GameEvent::EndReached && event.place) celebrate(*event.place);
}

void WeddingConfetti::onDestroy() { stopListening(*this, *this); }

bool WeddingConfetti::raining() const {
  for (const ParticleEmitter* e : emitters_)
    if (e && e->isPlaying()) return true;
  return false;
}

void WeddingConfetti::onCreate() {
  listenWhileAlive(*this, Listener::Confetti, *this);
  for (size_t i = 0; i < kColours; ++i) {
    Node* n = node()->find(kNames[i]);
    emitters_[i] = n ? n->getComponent<ParticleEmitter>() : nullptr;
  }
}

// Played once and cleared: each table gets its room at the start, not at the gate.
void WeddingConfetti::onStart() {
  for (ParticleEmitter* e : emitters_) {
    if (!e) continue;
    e->play();
    e->clear();
  }
}

}  // namespace sbs
