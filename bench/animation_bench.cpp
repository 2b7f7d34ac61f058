// The animation pass in steady play: many characters walking, with transitions firing now and
// then. Reports the time per frame and the heap allocations per frame (which should be 0).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "alloc_counter.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs {
namespace {

// A walk with swinging arms and a bobbing body, and a second walk it switches to and back.
const char* kController = R"({
  "parameters": [{"name": "Heart", "type": "float", "default": 0}],
  "defaultState": "Slow",
  "states": [
    {"name": "Slow", "clip": {"duration": 1, "loop": true, "tracks": [
      {"path": "Body", "position": [{"time": 0, "value": [0, 1, 0]}, {"time": 0.5, "value": [0, 1.1, 0]},
                                    {"time": 1, "value": [0, 1, 0]}]},
      {"path": "Body/ArmL", "rotation": [{"time": 0, "value": [20, 0, 0]}, {"time": 0.5, "value": [-20, 0, 0]},
                                         {"time": 1, "value": [20, 0, 0]}]},
      {"path": "Body/ArmR", "rotation": [{"time": 0, "value": [-20, 0, 0]}, {"time": 0.5, "value": [20, 0, 0]},
                                         {"time": 1, "value": [-20, 0, 0]}]}]}},
    {"name": "Fast", "clip": {"duration": 0.6, "loop": true, "tracks": [
      {"path": "Body/ArmL", "rotation": [{"time": 0, "value": [40, 0, 0]}, {"time": 0.3, "value": [-40, 0, 0]},
                                         {"time": 0.6, "value": [40, 0, 0]}]}]}}
  ],
  "transitions": [
    {"from": "Slow", "to": "Fast", "conditions": [{"parameter": "Heart", "op": "greater", "value": 3}]},
    {"from": "Fast", "to": "Slow", "conditions": [{"parameter": "Heart", "op": "less", "value": 3}]}
  ]
})";

class NullSink : public EventSink {
 public:
  void emit(const Json&) override {}
};

void BM_AnimationPass(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "sbs_anim_bench";
  std::filesystem::create_directories(dir / "anim");
  std::ofstream(dir / "anim" / "bench.json") << kController;

  WorldSettings settings;
  settings.assetsDir = dir.string();
  settings.seed = 1;
  NullSink sink;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  std::vector<Animator*> animators;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto character = std::make_unique<Node>("Walker");
    Node* body = character->addChild("Body");
    body->addChild("ArmL");
    body->addChild("ArmR");
    auto* a = character->addComponent<Animator>();
    a->setController("bench");
    animators.push_back(a);
    scene->addRoot(std::move(character));
  }
  world.setScene(std::move(scene));
  for (int i = 0; i < 10; ++i) world.animation().update(1.0f / 60.0f);  // warm up

  uint64_t frames = 0;
  const uint64_t before = bench::allocationCount();
  for (auto _ : state) {
    // Every 30 frames half the walkers change walk, so state entries are part of the measure.
    if (frames % 30 == 0)
      for (size_t i = 0; i < animators.size(); i += 2)
        animators[i]->setFloat("Heart", (frames / 30) % 2 ? 0.0f : 5.0f);
    world.animation().update(1.0f / 60.0f);
    ++frames;
  }
  const uint64_t allocations = bench::allocationCount() - before;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.SetItemsProcessed(static_cast<int64_t>(frames) * count);
}
BENCHMARK(BM_AnimationPass)->Arg(2)->Arg(100);

}  // namespace
}  // namespace sbs
