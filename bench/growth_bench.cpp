// How the game's cost follows the course's length: level 1 grown along z at its own density
// (bench/grown_course.h: x1, x2, x4, x10 the course objects), played headless by the autoplay bot
// for its first 2,200 frames at 60 fps, as `sidebyside --headless --autoplay` plays it. The walk
// covers about one copy of the course, so whatever grows with the copies is paid for what is far.
//   frame_us          World::frame, per frame
//   bot_us            the bot's step (reading the scene, queueing input), per frame
//   allocs_after_1st  heap allocations in the frames after the first, per run, the bot's included
//   frame_allocs      the same in World::frame alone (the game's, without the bot's)
//
// BM_Level1ByBot plays the shipped level 1 to its ending with the bot, as the headless runner
// does, and reports how many times faster than real time that is (game seconds / wall seconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "alloc_counter.h"
#include "game/autoplay.h"
#include "game_session.h"
#include "grown_course.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"

namespace sbs {
namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

constexpr int kGrowthFrames = 2200;

void BM_GrownCourse(benchmark::State& state) {
  bench::registerGameTypesOnce();
  const bench::GrownCourseFile course(static_cast<int>(state.range(0)));
  if (course.path().empty()) {
    state.SkipWithError(course.error().c_str());
    return;
  }
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::File;
  options.sceneFile = course.path();
  const GameHooks h = bench::gameHooks();
  Clock::duration inFrame{};
  Clock::duration inBot{};
  uint64_t allocations = 0;
  uint64_t frameAllocations = 0;
  int64_t frames = 0;
  size_t colliders = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::NullSink sink;
    auto session = std::make_unique<HeadlessSession>(options, h, sink);
    if (!session->open()) {
      state.SkipWithError("the grown course did not load");
      return;
    }
    Autoplay bot;
    World& world = session->world();
    colliders = world.physics().colliderCount();
    state.ResumeTiming();
    uint64_t afterFirst = 0;
    for (int i = 0; i < kGrowthFrames; ++i) {
      const Clock::time_point start = Clock::now();
      const bool playing = bot.step(world);
      const Clock::time_point between = Clock::now();
      inBot += between - start;
      if (!playing) break;
      const uint64_t beforeFrame = bench::allocationCount();
      session->frame();
      inFrame += Clock::now() - between;
      if (i > 0) frameAllocations += bench::allocationCount() - beforeFrame;
      ++frames;
      if (i == 0) afterFirst = bench::allocationCount();
    }
    allocations += bench::allocationCount() - afterFirst;
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(frames ? frames : 1);
  state.counters["frame_us"] = microseconds(inFrame) / n;
  state.counters["bot_us"] = microseconds(inBot) / n;
  state.counters["allocs_after_1st"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());  // per run
  state.counters["frame_allocs"] =
      static_cast<double>(frameAllocations) / static_cast<double>(state.iterations());
  state.counters["colliders"] = static_cast<double>(colliders);
}
BENCHMARK(BM_GrownCourse)->Arg(1)->Arg(2)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Level1ByBot(benchmark::State& state) {
  bench::registerGameTypesOnce();
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = 1;
  const GameHooks h = bench::gameHooks();
  double gameSeconds = 0.0;
  Clock::duration wall{};
  bool ended = true;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    bench::NullSink sink;
    HeadlessSession session(options, h, sink);
    if (!session.open()) {
      state.SkipWithError("level 1 did not load");
      return;
    }
    Autoplay bot;
    while (bot.step(session.world())) session.frame();
    wall += Clock::now() - start;
    gameSeconds += session.world().time();
    ended = ended && !bot.ending().empty();
  }
  if (!ended) state.SkipWithError("the bot reached no ending");
  state.counters["x_real_time"] = gameSeconds / std::chrono::duration<double>(wall).count();
}
BENCHMARK(BM_Level1ByBot)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sbs
