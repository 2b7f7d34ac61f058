// The Behaviour helpers for routines live beside the Routine type, so component.h needs only a
// forward declaration.
#include "platform/loop/routine.h"

#include "platform/loop/scheduler.h"
#include "platform/loop/world.h"

namespace sbs {

uint64_t Behaviour::startRoutine(Routine routine) {
  World* w = world();
  return w ? w->scheduler().start(*this, std::move(routine)) : 0;
}

void Behaviour::stopRoutines() {
  if (World* w = world()) w->scheduler().stopRoutines(*this);
}

}  // namespace sbs
