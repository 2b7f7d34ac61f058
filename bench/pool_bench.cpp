// One effect taken from the scene's pool and given back, over and over, as every pick-up does.
// After a warm-up (the first use makes the node from its prefab, a frame starts its behaviours)
// the cycles make no new node and no heap allocation; both are counted and reported.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "game_types.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "platform/services/event_sink.h"
#include "track/object_pool_manager.h"

namespace sbs {
namespace {

class NullSink : public EventSink {
 public:
  void emit(const Json&) override {}
};

void BM_PoolTakeAndReturnEffect(benchmark::State& state) {
  registerEngineTypes();
  registerGameTypes();
  WorldSettings settings;
  settings.seed = 1;
  settings.persistentStore = false;
  NullSink sink;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  auto* pool = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
  Node* man = scene->addRoot("Man");
  world.setScene(std::move(scene));

  const std::string name = "Heart filled with";
  Node* warm = nullptr;
  for (int i = 0; i < 10; ++i) {  // warm up: the prefab node, and the lists at their size
    warm = pool->GetObject(name);
    warm->setParent(man);
    warm->setLocalPosition({0, 1.5f, 0});
    pool->AddObjectToPool(name, warm);
  }
  // A frame, as the game runs between pick-ups: the effect's behaviours start once. Without it
  // every switch-on would queue them for a start again and the queue would grow.
  warm = pool->GetObject(name);
  world.frame(1.0f / 60.0f);
  pool->AddObjectToPool(name, warm);

  uint64_t newNodes = 0;
  const size_t liveBefore = ObjectRegistry::liveCount();
  const uint64_t allocsBefore = bench::allocationCount();
  for (auto _ : state) {
    Node* fx = pool->GetObject(name);
    newNodes += fx != warm;
    // Hung over the man as the contact rules do, then given back as its timer does.
    fx->setParent(man);
    fx->setLocalPosition({0, 1.5f, 0});
    pool->AddObjectToPool(name, fx);
  }
  const uint64_t allocations = bench::allocationCount() - allocsBefore;
  const auto cycles = static_cast<double>(state.iterations());
  state.counters["new_nodes"] = static_cast<double>(newNodes);
  state.counters["new_objects"] = static_cast<double>(ObjectRegistry::liveCount() - liveBefore);
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["allocs_per_cycle"] = static_cast<double>(allocations) / cycles;
}
BENCHMARK(BM_PoolTakeAndReturnEffect)->Iterations(10000);

// The engine's share of the cycle above: switching the same effect off and on, nothing else.
void BM_EffectSwitchOffAndOn(benchmark::State& state) {
  registerEngineTypes();
  registerGameTypes();
  WorldSettings settings;
  settings.seed = 1;
  settings.persistentStore = false;
  NullSink sink;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  auto* pool = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
  world.setScene(std::move(scene));
  Node* fx = pool->GetObject("Heart filled with");
  world.frame(1.0f / 60.0f);  // its behaviours start, as in play
  for (int i = 0; i < 10; ++i) {
    fx->setActive(false);
    fx->setActive(true);
  }
  const uint64_t allocsBefore = bench::allocationCount();
  for (auto _ : state) {
    fx->setActive(false);
    fx->setActive(true);
  }
  const uint64_t allocations = bench::allocationCount() - allocsBefore;
  state.counters["allocs_per_cycle"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EffectSwitchOffAndOn)->Iterations(10000);

}  // namespace
}  // namespace sbs
