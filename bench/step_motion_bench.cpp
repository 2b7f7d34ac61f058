// What moving nodes in fixed steps costs: 1,000 nodes (in ten groups, as props sit under a parent)
// each moved and turned by its own behaviour in every step, one step per frame. Drawing between
// steps records each moved node's pose at its first change in a step, so this is where that shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/event_sink.h"

namespace sbs {
namespace {

class StepMover : public Behaviour {
  SBS_COMPONENT(StepMover)
 public:
  void onFixedUpdate() override {
    Node* n = node();
    const Vec3 p = n->localPosition();
    n->setLocalPosition({p.x, p.y, p.z + 4.5f * world()->deltaTime()});
    n->setLocalRotation(n->localRotation() * quatAngleAxis(1.0f, Vec3(0, 1, 0)));
  }
};

const TypeInfo& StepMover::staticType() {
  static const TypeInfo type = TypeBuilder<StepMover>("StepMover").build();
  return type;
}

void BM_StepMovers(benchmark::State& state) {
  struct : EventSink {
    void emit(const Json&) override {}
  } sink;
  WorldSettings settings;
  settings.seed = 1;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  for (int g = 0; g < 10; ++g) {
    Node* group = scene->addRoot("Group");
    for (int i = 0; i < 100; ++i) group->addChild("Item")->addComponent<StepMover>();
  }
  world.setScene(std::move(scene));
  for (int i = 0; i < 60; ++i) world.frame(0.02f);
  const uint64_t before = bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    world.frame(0.02f);
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_StepMovers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sbs
