// Building the frame list (no GL): level 1 mid-walk, the couple driven by the bot, each frame's
// list built with every node where it is (0) and with what the steps move drawn between steps (1).
// The difference is what interpolation costs a frame.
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
#include "platform/services/event_sink.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"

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
  PlayerInfo::PlayerLv = 1;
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

}  // namespace
}  // namespace sbs
