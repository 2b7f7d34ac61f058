// The shipped levels with their stair flights: what the solver pays for.
//   BM_LevelPhysicsStep/N every flight's probe ray on level N (as ClimbStairs casts it each step
//                         until the flight lifts the couple) and one contact pass, with the couple
//                         4 s into the course; heap allocations per step (must be 0).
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

RunnerOptions level(int n) {
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = n;
  return options;
}

void BM_LevelPhysicsStep(benchmark::State& state) {
  bench::registerGameTypesOnce();
  bench::NullSink sink;
  const GameHooks h = bench::gameHooks();
  const RunnerOptions options = level(static_cast<int>(state.range(0)));
  HeadlessSession session(options, h, sink);
  if (!session.open()) {
    state.SkipWithError("the level did not load");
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
BENCHMARK(BM_LevelPhysicsStep)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

void BM_Level5SolverRun(benchmark::State& state) {
  bench::registerGameTypesOnce();
  const GameHooks h = bench::gameHooks();
  for (auto _ : state) {
    bench::NullSink sink;
    const RunnerOptions options = level(5);
    HeadlessSession session(options, h, sink);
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
