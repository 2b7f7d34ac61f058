// The shipped level 5, the longest course, with its stair flights: what the solver pays for.
//   BM_Level5PhysicsStep  every flight's probe ray (as ClimbStairs casts it each step until the
//                         flight lifts the couple) and one contact pass, with the couple on the
//                         course; heap allocations per step (must be 0).
//   BM_Level5SolverRun    one simulated run as `sidebyside solve` makes it: a fresh headless
//                         world on level 5, the press, then 10 s of walking at 1/60 s frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "couple/climb_stairs.h"
#include "game_session.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace sbs {
namespace {

constexpr int kRunFrames = 600;

RunnerOptions level5() {
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = 5;
  return options;
}

void BM_Level5PhysicsStep(benchmark::State& state) {
  bench::registerGameTypesOnce();
  bench::NullSink sink;
  const GameHooks h = bench::gameHooks();
  HeadlessSession session(level5(), h, sink);
  if (!session.open()) {
    state.SkipWithError("level 5 did not load");
    return;
  }
  session.press();
  for (int i = 0; i < 240; ++i) session.frame();  // on the course, among the first things
  World& world = session.world();
  std::vector<Vec3> probes;
  world.scene()->forEachNode([&](Node& n) {
    if (const auto* flight = n.getComponent<ClimbStairs>())
      if (const Node* ray = flight->stepRayUpper.get()) probes.push_back(ray->position());
  });
  Physics& physics = world.physics();
  RaycastHit hit;
  int hits = 0;
  physics.step();
  const uint64_t before = bench::allocationCount();
  int64_t steps = 0;
  for (auto _ : state) {
    for (const Vec3& origin : probes)
      hits += physics.raycast(origin, kProbeDirection, kProbeLength, hit) ? 1 : 0;
    physics.step();
    ++steps;
  }
  const uint64_t allocations = bench::allocationCount() - before;
  benchmark::DoNotOptimize(hits);
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps ? steps : 1);
  state.counters["probes"] = static_cast<double>(probes.size());
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_Level5PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_Level5SolverRun(benchmark::State& state) {
  bench::registerGameTypesOnce();
  const GameHooks h = bench::gameHooks();
  for (auto _ : state) {
    bench::NullSink sink;
    HeadlessSession session(level5(), h, sink);
    if (!session.open()) {
      state.SkipWithError("level 5 did not load");
      return;
    }
    session.press();
    for (int i = 0; i < kRunFrames; ++i) session.frame();
  }
}
BENCHMARK(BM_Level5SolverRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sbs
