// Building the frame list (no GL): level 1 mid-walk, the couple driven by the bot, each frame's
// list built with every node where it is (0) and with what the steps move drawn between steps (1).
// The difference is what interpolation costs a frame.
// GrownCourse builds the list in each of the first 900 frames of level 1 grown 1, 2, 4 and 10
// times along z (render/grown_course.h: kGrowthFrames, those in which every size sees about the
// same), played by the bot: the same view over ever more objects that are out of it, so what it
// grows by is the cost of what is not drawn. The time is this thread's CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "couple/player_info.h"
#include "game/autoplay.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/loop/fixed_step_motion.h"
#include "platform/loop/world.h"
#include "platform/render/frame_list.h"
#include "platform/render/gl/ui_atlas.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "render/grown_course.h"

namespace sbs {
namespace {

void BM_FrameListLevel1Walk(benchmark::State& state) {
  const auto motion = state.range(0) ? FrameList::Motion::Interpolated : FrameList::Motion::Current;
  registerEngineTypes();
  registerGameTypes();
  struct : EventSink {
    void emit(const Json&) override {}
  } sink;
  WorldSettings s;
  s.persistentStore = false;
  World world(s, sink);
  world.services().store().set("Level", 1);
  world.setScene(world.resources().loadScene("level1"));
  UiAtlas atlas;
  std::string error;
  if (!world.scene() || !atlas.build(assetsDirOf("") + "/fonts/Comfortaa-Bold.ttf", error)) {
    state.SkipWithError(("level 1 or the font does not load: " + error).c_str());
    return;
  }
  Autoplay bot;
  // Into the walk: the couple moves in every step from here.
  for (int k = 0; k < 180 && bot.step(world); ++k) world.frame(1.0f / 60.0f);
  world.frame(1.0f / 120.0f);  // half a step into the accumulator
  FrameList list;
  list.build(world, atlas, RenderLook{}, 540, 960, motion);
  const uint64_t before = bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    list.build(world, atlas, RenderLook{}, 540, 960, motion);
    benchmark::DoNotOptimize(list.instances.data());
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["instances"] = static_cast<double>(list.instances.size());
  state.counters["moved"] = static_cast<double>(world.motion().movedCount());
}
BENCHMARK(BM_FrameListLevel1Walk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameListGrownCourse(benchmark::State& state) {
  GrownCoursePlay play;
  UiAtlas atlas;
  std::string error;
  if (!play.open(static_cast<int>(state.range(0)), error) ||
      !atlas.build(assetsDirOf("") + "/fonts/Comfortaa-Bold.ttf", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  FrameList list;
  double instances = 0, culled = 0, moving = 0;
  for (auto _ : state) {
    play.frame();  // off the clock: only the list is timed
    const double t0 = threadSeconds();
    list.build(play.world(), atlas, RenderLook{}, 540, 960, FrameList::Motion::Interpolated);
    state.SetIterationTime(threadSeconds() - t0);
    benchmark::DoNotOptimize(list.instances.data());
    instances += static_cast<double>(list.instances.size());
    culled += list.culled;
    moving += static_cast<double>(play.world().render().cullIndex().movingCount());
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["instances"] = instances / frames;
  state.counters["culled"] = culled / frames;
  // Taken every frame whatever their z: what animates or walks (what is still costs nothing).
  state.counters["moving"] = moving / frames;
  state.counters["renderers"] = static_cast<double>(play.world().render().renderers().size());
  state.counters["shadows"] = static_cast<double>(play.world().render().shadows().size());
}
BENCHMARK(BM_FrameListGrownCourse)->Apply(growthRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sbs
