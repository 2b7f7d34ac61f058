// The couple in steady play: walking and steering from side to side, both animators running the
// shipped controllers. Reports the time per frame and the heap allocations per frame (which should
// be 0).
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "couple/player_control.h"
#include "couple/player_info.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs {
namespace {

class NullSink : public EventSink {
 public:
  void emit(const Json&) override {}
};

Node* addCharacter(Node& root, const char* carrier, const char* rig, const char* body,
                   const char* controller) {
  Node* c = root.addChild(carrier);
  Node* r = c->addChild(rig);
  r->addComponent<Animator>()->setController(controller);
  r->addChild(body);
  return c;
}

void BM_CoupleSteadyPlay(benchmark::State& state) {
  WorldSettings settings;
  settings.seed = 1;
  settings.persistentStore = false;
  NullSink sink;
  World world(settings, sink);
  auto scene = std::make_unique<Scene>("bench");
  Node* root = scene->addRoot("Couple");
  root->tag = "Player";
  addCharacter(*root, "Man", "Man", "Genesis8Male", "man");
  addCharacter(*root, "Woman", "Women", "Genesis8Female", "woman");
  root->addChild("Main Camera")->tag = "MainCamera";
  auto* pc = root->addComponent<PlayerControl>();
  world.setScene(std::move(scene));

  world.input().queuePointerDown(Vec2(270.0f, 480.0f));
  world.frame(0.02f);
  for (int i = 0; i < 10; ++i) world.frame(0.02f);  // warm up
  pc->love = 5.0f;
  pc->setAnimatorsLove();

  uint64_t frames = 0;
  const uint64_t before = bench::allocationCount();
  for (auto _ : state) {
    // Sways the man between -0.5 and -0.9, clear of the joining distance.
    world.input().queueAxis((frames / 20) % 2 ? 0.1f : -0.1f);
    world.frame(0.02f);
    ++frames;
  }
  const uint64_t allocations = bench::allocationCount() - before;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  if (pc->holdingHands) state.SkipWithError("the couple joined; the measure is not of steady walking");
}
BENCHMARK(BM_CoupleSteadyPlay);

}  // namespace
}  // namespace sbs
