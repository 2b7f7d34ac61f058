// The effects' warm-up against the worst a player can ask of it: on each level, every gift,
// diamond and pool of the course is taken at the moment the walk reaches it, as if the couple
// touched each one at full speed, and both characters stay in every pool for an effect's whole
// life, drained again and again. Once with every gift for the one it pleases (hearts), once with
// every gift for the wrong one (broken hearts). The contacts are driven directly, the couple
// standing at the start, so nothing depends on a route a bot can steer. No frame and no pick-up
// may allocate, and the pool holds no more effects at the end than it made at the start: a
// shortfall would have made new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "contacts/man_contacts.h"
#include "contacts/woman_contacts.h"
#include "couple/player_control.h"
#include "game_session.h"
#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "track/object_pool_manager.h"
#include "track/timer_to_pool.h"

namespace sbs {
namespace {

enum class Gifts { Pleasing, Wrong };

struct WorstCase {
  int level;
  Gifts gifts;
};

// One touch of the course: who touches what, when (game seconds after the walk would start), and
// whether the touch begins or ends.
struct Touch {
  double at;
  Node* what;
  bool byMan;
  bool begins;
};

std::vector<Touch> everyPickUp(Scene& scene, Gifts gifts) {
  std::vector<Touch> touches;
  const double life = TimerToPool::kDefaultInterval;
  scene.forEachNode([&](const Node& n) {
    if (!n.activeInHierarchy()) return;
    Node* node = const_cast<Node*>(&n);
    const double at = std::max(0.0f, n.position().z) / PlayerControl::kWalkSpeed;
    const bool pleasing = gifts == Gifts::Pleasing;
    if (n.tag == "ManItem") touches.push_back({at, node, pleasing, true});
    if (n.tag == "WomanItem") touches.push_back({at, node, !pleasing, true});
    if (n.tag == "BothItem" || n.tag == "Diamond" || n.tag == "Diamond2")
      touches.push_back({at, node, true, true});
    if (n.tag == "Pool") {
      for (const bool man : {true, false}) {
        touches.push_back({at, node, man, true});
        touches.push_back({at + life, node, man, false});
      }
    }
  });
  std::stable_sort(touches.begin(), touches.end(),
                   [](const Touch& a, const Touch& b) { return a.at < b.at; });
  return touches;
}

class WarmupWorstCase : public ::testing::TestWithParam<WorstCase> {};

TEST_P(WarmupWorstCase, EveryPickUpAtFullSpeedNeedsNothingNew) {
  bench::registerGameTypesOnce();
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = GetParam().level;
  const GameHooks hooks = bench::gameHooks();
  bench::NullSink sink;
  HeadlessSession session(options, hooks, sink);
  ASSERT_TRUE(session.open());
  World& world = session.world();
  session.frame();  // the level's load and start, the warm-up among them
  Scene& scene = *world.scene();

  ManContacts* man = nullptr;
  WomanContacts* woman = nullptr;
  scene.forEachNode([&](const Node& n) {
    if (!man) man = const_cast<Node&>(n).getComponent<ManContacts>();
    if (!woman) woman = const_cast<Node&>(n).getComponent<WomanContacts>();
  });
  ASSERT_NE(man, nullptr);
  ASSERT_NE(woman, nullptr);
  ObjectPoolManager* pool = ObjectPoolManager::of(&world);
  ASSERT_NE(pool, nullptr);

  const std::vector<Touch> touches = everyPickUp(scene, GetParam().gifts);
  ASSERT_FALSE(touches.empty());
  const size_t pooledAtStart = pool->pooledCount();
  const double start = world.time();
  uint64_t allocations = 0;
  size_t next = 0;
  const double end = start + touches.back().at + TimerToPool::kDefaultInterval + 1.0;
  while (world.time() < end) {
    const uint64_t before = bench::allocationCount();
    for (; next < touches.size() && start + touches[next].at <= world.time(); ++next) {
      const Touch& t = touches[next];
      Behaviour& who = t.byMan ? static_cast<Behaviour&>(*man) : static_cast<Behaviour&>(*woman);
      if (t.begins)
        who.onContactBegin(*t.what);
      else
        who.onContactEnd(*t.what);
    }
    session.frame();
    world.render().simulateParticles(world.deltaTime());
    allocations += bench::allocationCount() - before;
  }

  ASSERT_EQ(next, touches.size());
  EXPECT_EQ(sink.errors, 0);
  EXPECT_EQ(allocations, 0u) << touches.size() << " touches";
  // Back in the pool: every effect it had, and the gifts for both and the diamonds, which go back
  // to it when taken. An effect made because the stock ran short would be there too.
  const auto givenBack =
      static_cast<size_t>(std::count_if(touches.begin(), touches.end(), [](const Touch& t) {
        return t.what->tag == "BothItem" || t.what->tag == "Diamond" || t.what->tag == "Diamond2";
      }));
  EXPECT_EQ(pool->pooledCount(), pooledAtStart + givenBack);
}

std::string caseName(const ::testing::TestParamInfo<WorstCase>& p) {
  return "Level" + std::to_string(p.param.level) +
         (p.param.gifts == Gifts::Pleasing ? "Hearts" : "BrokenHearts");
}

INSTANTIATE_TEST_SUITE_P(Levels, WarmupWorstCase,
                         ::testing::Values(WorstCase{1, Gifts::Pleasing}, WorstCase{1, Gifts::Wrong},
                                           WorstCase{2, Gifts::Pleasing}, WorstCase{2, Gifts::Wrong},
                                           WorstCase{3, Gifts::Pleasing}, WorstCase{3, Gifts::Wrong},
                                           WorstCase{4, Gifts::Pleasing}, WorstCase{4, Gifts::Wrong},
                                           WorstCase{5, Gifts::Pleasing}, WorstCase{5, Gifts::Wrong}),
                         caseName);

}  // namespace
}  // namespace sbs
