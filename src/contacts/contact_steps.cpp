#include "contacts/contact_steps.h"

#include "couple/player_info.h"
#include "platform/audio/audio.h"
#include "platform/loop/world.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "shared/game_events.h"
#include "shared/sound_names.h"
#include "track/create_terrain.h"
#include "track/floor_button.h"
#include "track/object_pool_manager.h"
#include "track/timer_to_pool.h"

namespace sbs {

namespace {

// A pressed button sinks into the floor (the course reset raises it to 0.05 again).
constexpr float kButtonPressedY = -0.18f;
constexpr float kButtonPressSeconds = 0.4f;

// Game time counts whole fixed steps, and two readings of the clock 0.8 s apart can differ from 0.8
// by a rounding error either way; the slack keeps a step that lands on 0.8 itself from counting as
// later than 0.8.
constexpr double kClockSlack = 1e-4;

template <class Flight>
Flight* firstFlight(Node& flights) {
  return flights.getComponentInChildren<Flight>();
}

}  // namespace

const LookupTable<PressedGroupParts>& PressedGroupParts::lookups() {
  static const auto table = LookupTable<PressedGroupParts>()
                                .child(std::string(kFlightsNode), &PressedGroupParts::flights)
                                .child("BasicZoneYellow", &PressedGroupParts::zone)
                                .in(kByMan);
  return table;
}

const LookupTable<PoolDownParts>& PoolDownParts::lookups() {
  static const auto table = LookupTable<PoolDownParts>()
                                .tag("PoolDown", &PoolDownParts::volume, "Cube.003")
                                .optional()
                                .tag("PoolDown", &PoolDownParts::box, "Cube.003")
                                .optional();
  return table;
}

void timeOut(Node& effect) {
  TimerToPool* kept = nullptr;
  for (const auto& c : effect.components()) {
    auto* timer = dynamic_cast<TimerToPool*>(c.get());
    if (!timer) continue;
    if (!kept) {
      kept = timer;
      continue;
    }
    timer->setEnabled(false);
  }
  if (!kept) {
    effect.addComponent<TimerToPool>();
    return;
  }
  kept->interval = TimerToPool::kDefaultInterval;
  kept->setEnabled(true);  // a prefab's switched-off timer counts from now
}

bool poolDrainDue(double now, double last) { return now - last > kDrainPeriod + kClockSlack; }

Node* showEffectOver(Node& character, const char* effectName, float height) {
  Scene* scene = character.scene();
  ObjectPoolManager* pool = ObjectPoolManager::of(scene ? scene->world() : nullptr);
  if (!pool) return nullptr;
  Node* effect = pool->GetObject(effectName);
  if (!effect) return nullptr;
  effect->setParent(&character);  // world placement kept, then set below
  timeOut(*effect);
  effect->setLocalPosition({0.0f, height, 0.0f});
  return effect;
}

void takeGift(CreateTerrain* ct, Node& gift) {
  if (ct) ct->pickedGifts.emplace_back(&gift);
  gift.setActive(false);
}

void takeDiamond(Node& diamond, const char* effectName, Node* terrain) {
  World* world = diamond.scene() ? diamond.scene()->world() : nullptr;
  if (world) world->services().haptics.pop();
  if (world) PlayerInfo::of(*world).AddPlayerCoin(1);
  if (world) GameEvents::of(*world).raise({GameEvent::DiamondTaken, &diamond});
  const Vec3 where = diamond.position();
  if (ObjectPoolManager* pool = ObjectPoolManager::of(world)) {
    pool->AddObjectToPool(diamond.name, &diamond);
    if (Node* effect = pool->GetObject(effectName)) {
      timeOut(*effect);
      // Left where the diamond was: the couple walks on past it.
      if (terrain) effect->setParent(terrain);
      effect->setPosition(where);
    }
  } else {
    // No pool to keep it: the diamond is still taken once.
    diamond.setActive(false);
  }
}

void announce(const Component& from, const GameEventInfo& event) {
  if (World* world = from.world()) GameEvents::of(*world).raise(event);
}

void pressFloorButton(Node& button, bool byMan) {
  Scene* scene = button.scene();
  World* world = scene ? scene->world() : nullptr;
  if (byMan && world) world->services().haptics.pop();
  if (byMan && world) world->audio().play(sounds::kFloorButton);

  Node* group = button.parent();
  PressedGroupParts parts;
  if (group)
    PressedGroupParts::lookups().resolve(*group, parts,
                                         byMan ? PressedGroupParts::kByMan : PressedGroupParts::kByWoman);
  Node* flights = parts.flights.get();
  if (flights) flights->setActive(true);

  if (world) world->tweens().moveLocalAxis(button, Axis::Y, kButtonPressedY, kButtonPressSeconds);

  if (flights) {
    // All five looked up before any starts: a start may show or hide parts of the flights.
    FloorButton1* one = firstFlight<FloorButton1>(*flights);
    FloorButton2* two = firstFlight<FloorButton2>(*flights);
    FloorButton3* three = firstFlight<FloorButton3>(*flights);
    FloorButton4* four = firstFlight<FloorButton4>(*flights);
    FloorButton5* five = firstFlight<FloorButton5>(*flights);
    if (world) world->audio().play(sounds::kStairs);
    if (one) one->raise();
    if (two) two->raise();
    if (three) three->raise();
    if (four) four->raise();
    if (five) five->raise();
  }

  if (Node* zone = parts.zone.get()) zone->setActive(false);

  // Looked up after the flights start, as the pool's tag is only seen on an active node.
  PoolDownParts pool;
  PoolDownParts::lookups().resolve(button, pool);
  if (Node* volume = pool.volume.get()) {
    // Switching the volume off ends the contacts of whoever stands in it now (the end still reads
    // the "Pool" tag), so a character in that pool stops being drained.
    if (pool.box) pool.box->setEnabled(false);
    volume->tag = "Untagged";
  }
}

}  // namespace sbs
