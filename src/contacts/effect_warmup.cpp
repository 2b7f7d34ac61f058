#include "contacts/effect_warmup.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "contacts/contact_steps.h"
#include "contacts/timer_to_pool.h"
#include "platform/assets/resources.h"
#include "platform/loop/routine.h"
#include "platform/loop/world.h"
#include "platform/render/particles.h"
#include "platform/scene/scene.h"
#include "track/button_colidr_family.h"
#include "track/create_terrain.h"
#include "track/object_pool_manager.h"

namespace sbs {

namespace {

// How long an effect is out (TimerToPool's interval) and the fastest the couple walks.
constexpr float kEffectSeconds = 3.0f;
constexpr float kFastestWalk = 4.5f;
// A drain every 0.8 s while in a pool: at most this many in one effect's life.
constexpr size_t kDrainsPerEffect = 4;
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

}  // namespace

std::vector<EffectStock> effectStock(const Scene& scene) {
  std::vector<float> gifts;
  std::vector<float> pools;
  std::vector<float> diamonds;
  std::vector<float> diamonds2;
  scene.forEachNode([&](const Node& n) {
    const std::string& tag = n.tag;
    const float z = n.position().z;
    if (tag == "ManItem" || tag == "WomanItem" || tag == "BothItem") gifts.push_back(z);
    if (tag == "Pool") pools.push_back(z);
    if (tag == "Diamond") diamonds.push_back(z);
    if (tag == "Diamond2") diamonds2.push_back(z);
  });
  const float reach = kEffectSeconds * kFastestWalk;
  const size_t nearGifts = mostWithin(gifts, reach) * kCharacters;
  return {
      {kHeartEffect, nearGifts},
      {kBrokenHeartEffect, nearGifts},
      {kDebuffEffect, mostWithin(pools, reach) * kCharacters * kDrainsPerEffect},
      {kDiamondEffect, mostWithin(diamonds, reach)},
      {kDiamond2Effect, mostWithin(diamonds2, reach)},
  };
}

void warmEffects(ObjectPoolManager& pool) {
  World* world = pool.world();
  Scene* scene = pool.node() ? pool.node()->scene() : nullptr;
  if (!world || !scene) return;

  // The effects a pick-up hangs over a character are its children while they are out.
  size_t overCharacters = 0;
  size_t stocked = 0;
  size_t onTheTrack = 0;  // a diamond's sparkle stays under the track where the diamond was
  for (const EffectStock& stock : effectStock(*scene)) {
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
  std::map<std::string, size_t, std::less<>> givenBack;
  size_t picked = 0;
  scene->forEachNode([&](const Node& n) {
    if (n.tag == "BothItem" || n.tag == "Diamond" || n.tag == "Diamond2") ++givenBack[n.name];
    if (n.tag == "ManItem" || n.tag == "WomanItem") ++picked;
  });
  size_t givenBackInAll = 0;
  for (const auto& [name, count] : givenBack) {
    pool.Reserve(name, count);
    givenBackInAll += count;
  }
  // What the pool keeps are its node's children.
  pool.node()->reserveChildren(pool.node()->childCount() + stocked + givenBackInAll);
  // A stair button raises its flight in a routine; pressed again while it runs, it starts another.
  size_t flights = 0;
  scene->forEachNode([&](Node& n) {
    for (const auto& c : n.components())
      if (dynamic_cast<ButtonColidrFamily*>(c.get())) ++flights;
  });
  reserveRoutineFrames(2 * flights);
  scene->forEachNode([&](Node& n) {
    for (const auto& c : n.components())
      if (const std::string_view type = c->type().name; type == "ManColider" || type == "WomanColider") {
        n.reserveChildren(n.childCount() + overCharacters);
        break;
      }
  });
  if (Node* terrain = scene->findWithTag("Terrain")) {
    terrain->reserveChildren(terrain->childCount() + onTheTrack);
    if (auto* track = terrain->getComponent<CreateTerrain>())
      track->ZhangAis.reserve(track->ZhangAis.size() + picked);
  }
}

}  // namespace sbs
