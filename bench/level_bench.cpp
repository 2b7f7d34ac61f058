// The shipped levels with their stair flights: what the solver pays for.
//   BM_LevelPhysicsStep/N every flight's probe ray on level N (as ClimbStairs casts it each step
//                         until the flight lifts the couple) and one contact pass, with the couple
//                         walking: from 4 s into the course it is carried on at the speed it walks
//                         there, a stride a step, over the next 6 s and back to the start of them,
//                         so its volumes move every step, the contact pass finds its contacts
//                         begin and end and the probes near it see it come and go. The level's
//                         behaviours are switched off first, so that a contact is physics' own
//                         work and not a pick-up's (the game's reactions are BM_GrownCourse's);
//                         heap allocations per step (must be 0).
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
  for (int i = 0; i < 180; ++i) session.frame();
  World& world = session.world();
  Node* couple = nullptr;
  world.scene()->forEachNode([&](Node& n) {
    if (!couple && n.tag == "Player") couple = &n;
  });
  if (!couple) {
    state.SkipWithError("the level has no couple");
    return;
  }
  // Its walking speed as the game moves it, a stride a fixed step.
  const Vec3 z0 = couple->position();
  const double t0 = world.time();
  for (int i = 0; i < 60; ++i) session.frame();  // on the course, among the first things
  const Vec3 start = couple->position();
  const Vec3 stride = (start - z0) * (world.settings().fixedStep / static_cast<float>(world.time() - t0));
  constexpr int kWalkSteps = 300;  // 6 s of fixed steps
  int walked = 0;
  const auto walk = [&] {
    couple->setPosition(start + stride * static_cast<float>(walked));
    walked = walked + 1 == kWalkSteps ? 0 : walked + 1;
  };
  std::vector<Vec3> probes;
  world.scene()->forEachNode([&](Node& n) {
    if (const auto* flight = n.getComponent<ClimbStairs>())
      if (const Node* ray = flight->stepRayUpper.get()) probes.push_back(ray->position());
  });
  // Nobody listens: what a contact costs physics, without what the game does about it.
  world.scene()->forEachNode([](Node& n) {
    for (const auto& c : n.components())
      if (c->isBehaviour()) c->setEnabled(false);
  });
  Physics& physics = world.physics();
  RaycastHit hit;
  int hits = 0;
  uint64_t contacts = 0;
  const auto step = [&] {
    walk();
    for (const Vec3& origin : probes)
      hits += physics.raycast(origin, kProbeDirection, kProbeLength, hit) ? 1 : 0;
    physics.step();
    contacts += physics.contactCount();
  };
  for (int i = 0; i < kWalkSteps; ++i) step();  // every list grown to its size
  hits = 0;
  contacts = 0;
  const uint64_t before = bench::allocationCount();
  int64_t steps = 0;
  for (auto _ : state) {
    step();
    ++steps;
  }
  const uint64_t allocations = bench::allocationCount() - before;
  benchmark::DoNotOptimize(hits);
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps ? steps : 1);
  state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(steps ? steps : 1);
  state.counters["probes"] = static_cast<double>(probes.size());
  state.counters["hits/step"] = static_cast<double>(hits) / static_cast<double>(steps ? steps : 1);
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
