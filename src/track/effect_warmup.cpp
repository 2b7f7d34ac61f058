#include "track/effect_warmup.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "couple/player_control.h"
#include "platform/assets/resources.h"
#include "platform/loop/routine.h"
#include "platform/loop/world.h"
#include "platform/render/particles.h"
#include "platform/scene/scene.h"
#include "shared/effect_names.h"
#include "shared/pool_drain.h"
#include "track/create_terrain.h"
#include "track/floor_button_family.h"
#include "track/object_pool_manager.h"
#include "track/timer_to_pool.h"

namespace sbs {

namespace {

// How long an effect is out, and the fastest the couple walks past pick-ups.
constexpr float kEffectSeconds = TimerToPool::kDefaultInterval;
constexpr float kFastestWalk = PlayerControl::kWalkSpeed;
// A character that stays in a pool is drained on entry and then every drain period: this many
// drains fall within one effect's life, each hanging its own effect (3 s / 0.8 s: 4).
constexpr size_t kDrainsPerEffect =
    static_cast<size_t>(static_cast<double>(kEffectSeconds) / kDrainPeriod) + 1;
static_assert(kDrainsPerEffect >= 1);
constexpr size_t kCharacters = 2;

// The most of `zs` that lie within `length` of one another.
size_t mostWithin(std::vector<float> zs, float length) {
  std::sort(zs.begin(), zs.end());
  size_t most = 0;
  for (size_t first = 0, last = 0; last < zs.size(); ++last) {
    while (zs[last] - zs[first] > length) ++first;
    most = std::max(most, last - first + 1);
  }
  return most;
}

// What the warm-up needs to know of a level, gathered in one walk of its tree (a long course has
// many nodes, and only its pick-ups' places are worked out).
struct LevelCensus {
  std::vector<float> gifts;  // z of each gift, each pool, each diamond of either kind
  std::vector<float> pools;
  std::vector<float> diamonds;
  std::vector<float> diamonds2;
  std::map<std::string, size_t, std::less<>> givenBack;  // by name: a gift for both, a diamond
  size_t picked = 0;                                     // gifts that go to the track's list
  size_t flights = 0;                                    // stair buttons
  std::vector<Node*> characters;                         // nodes a pick-up hangs effects on
};

LevelCensus takeCensus(const Scene& scene) {
  LevelCensus census;
  scene.forEachNode([&](const Node& n) {
    const std::string& tag = n.tag;
    if (tag == "ManItem" || tag == "WomanItem") ++census.picked;
    if (tag == "BothItem" || tag == "Diamond" || tag == "Diamond2") ++census.givenBack[n.name];
    if (tag == "ManItem" || tag == "WomanItem" || tag == "BothItem") census.gifts.push_back(n.position().z);
    if (tag == "Pool") census.pools.push_back(n.position().z);
    if (tag == "Diamond") census.diamonds.push_back(n.position().z);
    if (tag == "Diamond2") census.diamonds2.push_back(n.position().z);
    for (const auto& c : n.components()) {
      if (!c->isBehaviour()) continue;  // a course is mostly meshes and volumes: no cast for them
      if (dynamic_cast<const FloorButtonFamily*>(c.get())) ++census.flights;
      if (const std::string_view type = c->type().name; type == "ManColider" || type == "WomanColider") {
        census.characters.push_back(const_cast<Node*>(&n));
        break;
      }
    }
  });
  return census;
}

std::vector<EffectStock> stockFor(const LevelCensus& census) {
  const float reach = kEffectSeconds * kFastestWalk;
  const size_t nearGifts = mostWithin(census.gifts, reach) * kCharacters;
  return {
      {kHeartEffect, nearGifts},
      {kBrokenHeartEffect, nearGifts},
      {kDebuffEffect, mostWithin(census.pools, reach) * kCharacters * kDrainsPerEffect},
      {kDiamondEffect, mostWithin(census.diamonds, reach)},
      {kDiamond2Effect, mostWithin(census.diamonds2, reach)},
  };
}

}  // namespace

std::vector<EffectStock> effectStock(const Scene& scene) { return stockFor(takeCensus(scene)); }

void warmEffects(ObjectPoolManager& pool) {
  World* world = pool.world();
  Scene* scene = pool.node() ? pool.node()->scene() : nullptr;
  if (!world || !scene) return;

  // The effects a pick-up hangs over a character are its children while they are out.
  size_t overCharacters = 0;
  size_t stocked = 0;
  size_t onTheTrack = 0;  // a diamond's sparkle stays under the track where the diamond was
  const LevelCensus census = takeCensus(*scene);
  for (const EffectStock& stock : stockFor(census)) {
    stocked += stock.count;
    if (stock.effect == kDiamondEffect || stock.effect == kDiamond2Effect) onTheTrack += stock.count;
    if (stock.effect == kHeartEffect || stock.effect == kBrokenHeartEffect || stock.effect == kDebuffEffect)
      overCharacters += stock.count;
    const std::string name(stock.effect);
    pool.Reserve(name, stock.count);
    for (size_t i = 0; i < stock.count; ++i) {
      std::unique_ptr<Node> made = world->resources().instantiate("Prefabs/" + name);
      if (!made) break;  // logged; a pick-up asks again and gets its stand-in
      made->name = name;
      made->setActive(false);
      made->addComponent<TimerToPool>();
      // Played once and cleared: the table keeps its room for the real play.
      std::vector<ParticleEmitter*> emitters;
      made->getComponentsInChildren<ParticleEmitter>(emitters, /*includeInactive=*/true);
      for (ParticleEmitter* emitter : emitters) {
        emitter->play();
        emitter->clear();
      }
      pool.AddObjectToPool(name, scene->addRoot(std::move(made)));
    }
  }

  // What the pick-ups give back by name (a gift for both, a diamond), and the track's list of
  // picked gifts.
  size_t givenBackInAll = 0;
  for (const auto& [name, count] : census.givenBack) {
    pool.Reserve(name, count);
    givenBackInAll += count;
  }
  // What the pool keeps are its node's children.
  pool.node()->reserveChildren(pool.node()->childCount() + stocked + givenBackInAll);
  // A stair button raises its flight in a routine; pressed again while it runs, it starts another.
  reserveRoutineFrames(2 * census.flights);
  for (Node* character : census.characters)
    character->reserveChildren(character->childCount() + overCharacters);
  if (Node* terrain = scene->findWithTag("Terrain")) {
    terrain->reserveChildren(terrain->childCount() + onTheTrack);
    if (auto* track = terrain->getComponent<CreateTerrain>())
      track->pickedGifts.reserve(track->pickedGifts.size() + census.picked);
  }
}

}  // namespace sbs
