// One steady frame of a busy scene: 1,000 behaviours with per-frame and physics-step hooks, 200
// endless spins, and a delayed call and a waiting routine that keep rescheduling themselves.
// Reports the time per World::frame(1/60) and the heap allocations per frame (which must be 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "platform/loop/routine.h"
#include "platform/loop/scheduler.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/event_sink.h"
#include "platform/tween/tweens.h"

namespace sbs {
namespace {

class NullSink : public EventSink {
 public:
  void emit(const Json&) override {}
};

// A little work per hook, as a game behaviour does: read the node, move it a bit.
class Busy : public Behaviour {
  SBS_COMPONENT(Busy)
 public:
  void onUpdate() override {
    Node* n = node();
    const Vec3 p = n->localPosition();
    n->setLocalPosition({p.x, p.y + 0.001f * world()->deltaTime(), p.z});
    sum += p.y;
  }
  void onFixedUpdate() override { velocity = velocity * 0.98f + 0.01f; }
  void Tick() {
    ++ticks;
    invoke("Tick", 0.25f);
  }
  Routine blink() {
    for (;;) {
      co_await seconds(0.1f);
      ++ticks;
    }
  }
  float sum = 0.0f;
  float velocity = 0.0f;
  int ticks = 0;
};

const TypeInfo& Busy::staticType() {
  static const TypeInfo type = TypeBuilder<Busy>("Busy").method("Tick", &Busy::Tick).build();
  return type;
}

void BM_Frame(benchmark::State& state) {
  WorldSettings settings;
  settings.seed = 1;
  NullSink sink;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  std::vector<Node*> nodes;
  for (int g = 0; g < 10; ++g) {
    Node* group = scene->addRoot("Group");
    for (int i = 0; i < 100; ++i) {
      Node* n = group->addChild("Item");
      n->setLocalPosition({static_cast<float>(i), 0.0f, static_cast<float>(g)});
      n->addComponent<Busy>();
      nodes.push_back(n);
    }
  }
  world.setScene(std::move(scene));
  for (int i = 0; i < 200; ++i)
    world.tweens()
        .spinLocal(*nodes[static_cast<size_t>(i) * 5], {0, 0, 1}, 360.0f, 2.0f)
        .ease(Ease::Linear)
        .loops(-1);
  auto* first = nodes.front()->getComponent<Busy>();
  first->invoke("Tick", 0.25f);
  first->startRoutine(first->blink());

  // Warm up: first-frame starts, reserves and any lazily grown buffers settle before measuring.
  for (int i = 0; i < 120; ++i) world.frame(1.0f / 60.0f);

  const uint64_t before = bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    world.frame(1.0f / 60.0f);
    ++frames;
  }
  const uint64_t allocations = bench::allocationCount() - before;
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
  state.counters["tweens"] = static_cast<double>(world.tweens().activeCount());
  if (world.tweens().activeCount() != 200) state.SkipWithError("the spins did not keep running");
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sbs
