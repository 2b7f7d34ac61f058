// The physics step on a level-sized track: the couple (two bodies) walking a 200-unit course past
// 1,000 trigger volumes, at the game's walking speed. Reports the time of one contact pass, the
// heap allocations per step (must be 0) and the contact calls per step; ray casts as the stair
// probe and the camera's sight line make them.
//
// BM_PhysicsPeerWorkload is the workload a general engine was measured on: three lanes of 0.8-unit
// trigger boxes along the course, two 0.3 x 1.6 capsules walking it while weaving across by
// +-1.6 sin t, 300 or 1,000 volumes; a contact pass per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/services/event_sink.h"

namespace sbs {
namespace {

class QuietSink : public EventSink {
 public:
  void emit(const Json&) override {}
};

class ContactCounter : public Behaviour {
  SBS_COMPONENT(ContactCounter)
 public:
  void onContactBegin(Node&) override { ++calls; }
  void onContactEnd(Node&) override { ++calls; }
  static inline uint64_t calls = 0;
};

const TypeInfo& ContactCounter::staticType() {
  static const TypeInfo type = TypeBuilder<ContactCounter>("ContactCounter").build();
  return type;
}

constexpr float kTrackLength = 200.0f;
constexpr float kStepDistance = 4.5f * 0.02f;  // walking speed times the fixed step

struct Track {
  explicit Track(int volumes) {
    WorldSettings settings;
    settings.seed = 1;
    settings.persistentStore = false;
    world = std::make_unique<World>(settings, sink);
    auto scene = std::make_unique<Scene>("track");
    couple = scene->addRoot("Couple");
    for (float side : {-0.6f, 0.6f}) {
      Node* person = couple->addChild(side < 0 ? "Man" : "Woman");
      person->setLocalPosition({side, 0.9f, 0});
      person->addComponent<Body>();
      auto* capsule = person->addComponent<CapsuleCollider>();
      capsule->setRadius(0.3f);
      capsule->setHeight(1.8f);
      capsule->isTrigger = true;
      person->addComponent<ContactCounter>();
    }
    Node* items = scene->addRoot("Items");
    for (int i = 0; i < volumes; ++i) {
      Node* item = items->addChild("Item");
      item->tag = "ManItem";
      item->setLocalPosition({-1.5f + static_cast<float>(i % 4), 0.5f,
                              kTrackLength * static_cast<float>(i) / static_cast<float>(volumes)});
      item->setLocalEulerAngles({0, 30.0f * static_cast<float>(i % 3), 0});
      auto* box = item->addComponent<BoxCollider>();
      box->setSize({1, 1, 0.5f});
      box->isTrigger = true;
      item->addComponent<ContactCounter>();
    }
    Node* floor = scene->addRoot("Floor");
    floor->addComponent<BoxCollider>()->setSize({6, 0.2f, kTrackLength});
    floor->setLocalPosition({0, -0.1f, kTrackLength / 2});
    world->setScene(std::move(scene));
    world->physics().step();
  }

  // One step's walk; back to the start at the end of the course.
  void walk() {
    z += kStepDistance;
    if (z > kTrackLength) z = 0.0f;
    couple->setLocalPosition({0, 0, z});
  }

  // A whole lap first, so that every buffer has met its largest load before measuring.
  void warmUp() {
    const int steps = static_cast<int>(kTrackLength / kStepDistance) + 2;
    for (int i = 0; i < steps; ++i) {
      walk();
      world->physics().step();
    }
  }

  QuietSink sink;
  std::unique_ptr<World> world;
  Node* couple = nullptr;
  float z = 0.0f;
};

void BM_PhysicsStep(benchmark::State& state) {
  Track track(static_cast<int>(state.range(0)));
  track.warmUp();
  Physics& physics = track.world->physics();
  const uint64_t allocationsBefore = bench::allocationCount();
  const uint64_t callsBefore = ContactCounter::calls;
  for (auto _ : state) {
    track.walk();
    physics.step();
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] =
      static_cast<double>(bench::allocationCount() - allocationsBefore) / steps;
  state.counters["contact_calls_per_step"] = static_cast<double>(ContactCounter::calls - callsBefore) / steps;
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The stair probe: a 1.25-unit ray along +x every step, beside the couple.
void BM_PhysicsRaycastShort(benchmark::State& state) {
  Track track(1000);
  track.warmUp();
  Physics& physics = track.world->physics();
  RaycastHit hit;
  int hits = 0;
  const uint64_t allocationsBefore = bench::allocationCount();
  for (auto _ : state) {
    track.walk();
    hits += physics.raycast({-2.5f, 0.9f, track.z + 0.5f}, {1, 0, 0}, 1.25f, hit) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs_per_cast"] = static_cast<double>(bench::allocationCount() - allocationsBefore) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycastShort)->Unit(benchmark::kMicrosecond);

// The camera's sight line to the man, every hit on all layers, with a reused result list.
void BM_PhysicsRaycastAllSightLine(benchmark::State& state) {
  Track track(1000);
  track.warmUp();
  Physics& physics = track.world->physics();
  std::vector<RaycastHit> hits;
  hits.reserve(64);
  int total = 0;
  const uint64_t allocationsBefore = bench::allocationCount();
  for (auto _ : state) {
    track.walk();
    const Vec3 eye(0, 6, track.z - 8);
    const Vec3 target(-0.6f, 1.5f, track.z);
    total += physics.raycastAll(eye, target - eye, glm::length(target - eye), hits, kAllLayers);
  }
  benchmark::DoNotOptimize(total);
  state.counters["allocs_per_cast"] = static_cast<double>(bench::allocationCount() - allocationsBefore) /
                                      static_cast<double>(state.iterations());
  state.counters["hits_per_cast"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsRaycastAllSightLine)->Unit(benchmark::kMicrosecond);

struct PeerCourse {
  explicit PeerCourse(int volumes) {
    WorldSettings settings;
    settings.seed = 1;
    settings.persistentStore = false;
    world = std::make_unique<World>(settings, sink);
    auto scene = std::make_unique<Scene>("peer");
    for (float side : {-0.6f, 0.6f}) {
      Node* person = scene->addRoot(side < 0 ? "Man" : "Woman");
      person->addComponent<Body>();
      auto* capsule = person->addComponent<CapsuleCollider>();
      capsule->setRadius(0.3f);
      capsule->setHeight(1.6f);
      capsule->isTrigger = true;
      person->addComponent<ContactCounter>();
      people.push_back(person);
    }
    const int perLane = (volumes + 2) / 3;
    for (int i = 0; i < volumes; ++i) {
      Node* box = scene->addRoot("Box");
      box->setLocalPosition({-1.6f + 1.6f * static_cast<float>(i % 3), 0.4f,
                             kTrackLength * static_cast<float>(i / 3) / static_cast<float>(perLane)});
      auto* collider = box->addComponent<BoxCollider>();
      collider->setSize({0.8f, 0.8f, 0.8f});
      collider->isTrigger = true;
      box->addComponent<ContactCounter>();
    }
    world->setScene(std::move(scene));
    world->physics().step();
  }

  void walk() {
    t += 0.02f;
    z += kStepDistance;
    if (z > kTrackLength) z = 0.0f;
    const float weave = 1.6f * std::sin(t);
    people[0]->setLocalPosition({-weave - 0.3f, 0.8f, z});
    people[1]->setLocalPosition({weave + 0.3f, 0.8f, z});
  }

  QuietSink sink;
  std::unique_ptr<World> world;
  std::vector<Node*> people;
  float z = 0.0f;
  float t = 0.0f;
};

void BM_PhysicsPeerWorkload(benchmark::State& state) {
  PeerCourse course(static_cast<int>(state.range(0)));
  Physics& physics = course.world->physics();
  const int lap = static_cast<int>(kTrackLength / kStepDistance) + 2;
  for (int i = 0; i < lap; ++i) {
    course.walk();
    physics.step();
  }
  const uint64_t allocationsBefore = bench::allocationCount();
  const uint64_t callsBefore = ContactCounter::calls;
  for (auto _ : state) {
    course.walk();
    physics.step();
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] =
      static_cast<double>(bench::allocationCount() - allocationsBefore) / steps;
  state.counters["contact_calls_per_step"] = static_cast<double>(ContactCounter::calls - callsBefore) / steps;
}
BENCHMARK(BM_PhysicsPeerWorkload)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sbs
