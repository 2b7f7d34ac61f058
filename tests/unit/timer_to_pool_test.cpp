// Effects that give themselves back to the pool: the frame in which the count reaches the
// interval (equality included), a fresh count on every reuse, several timers left on one reused
// effect returning it once, a scene without a pool, and the gift marker's pick-up swap.
#include <gtest/gtest.h>

#include <memory>

#include "contacts/contact_steps.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"
#include "track/timer_to_pool.h"

namespace sbs::test {
namespace {

WorldSettings longFrames() {
  WorldSettings s;
  s.maxFrameTime = 1.0f;  // frames of 0.5 s are taken as they come
  return s;
}

// A pool and one effect standing at the root, as the contact rules leave it with its timer.
class TimerToPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<Scene>("timers");
    pool_ = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
    effect_ = scene->addRoot("Heart filled with");
    tw_.world->setScene(std::move(scene));
  }
  bool parked() const { return !effect_->activeSelf() && effect_->parent() == pool_->node(); }
  // Frames run until the effect is parked; 0 if it is still out after `limit` frames.
  int framesUntilParked(float dt, int limit = 40) {
    for (int i = 1; i <= limit; ++i) {
      tw_.frames(1, dt);
      if (parked()) return i;
    }
    return 0;
  }

  TestWorld tw_{longFrames()};
  ObjectPoolManager* pool_ = nullptr;
  Node* effect_ = nullptr;
};

TEST_F(TimerToPoolTest, ReturnsInTheFirstFrameWhoseCountReachesTheInterval) {
  struct Case {
    float interval;
    float dt;
    int frame;
  };
  for (const Case& c :
       {Case{3.0f, 0.5f, 6}, Case{0.0f, 0.5f, 1}, Case{1.0f, 0.25f, 4}, Case{1.0f, 0.3f, 4}}) {
    SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", frames of " << c.dt);
    // Start from an effect taken from the pool afresh, without the timer of the case before.
    if (parked()) {
      for (const auto& comp : effect_->components()) tw_.world->destroy(comp.get());
      tw_.frames(1);
      ASSERT_EQ(pool_->GetObject(effect_->name), effect_);
    }
    effect_->addComponent<TimerToPool>()->interval = c.interval;
    EXPECT_EQ(framesUntilParked(c.dt), c.frame);
  }
}

TEST_F(TimerToPoolTest, ReusedEffectCountsAFreshIntervalAndGoesBackOnceWithAllItsTimers) {
  effect_->addComponent<TimerToPool>();
  ASSERT_EQ(framesUntilParked(0.5f), 6);
  // Taken again: the old timer restarts and a new one is added, as on every use.
  ASSERT_EQ(pool_->GetObject(effect_->name), effect_);
  effect_->addComponent<TimerToPool>();
  tw_.frames(5, 0.5f);
  EXPECT_FALSE(parked()) << "the old timer must not keep its earlier count";
  tw_.frames(1, 0.5f);
  EXPECT_TRUE(parked());
  tw_.frames(3, 0.5f);
  EXPECT_EQ(pool_->GetObject(effect_->name), effect_);
  Node* next = pool_->GetObject(effect_->name);
  EXPECT_NE(next, effect_) << "the effect was listed once, not once per timer";
  EXPECT_EQ(next->name, effect_->name);
}

TEST_F(TimerToPoolTest, AnEffectTakenByTheContactsGoesBackAfterThreeSecondsWhateverTimersItsPrefabCarries) {
  Node* man = tw_.world->scene()->addRoot("Man");
  struct Authored {
    float interval;
    bool enabled;
  };
  struct Case {
    const char* what;
    std::vector<Authored> timers;
  };
  const Case cases[] = {
      {"a shorter timer", {{1.0f, true}}},
      {"a longer timer", {{10.0f, true}}},
      {"a switched-off timer", {{3.0f, false}}},
      {"two timers, one short", {{5.0f, true}, {0.5f, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh effect parked in the pool with the prefab's timers on it.
    effect_ = tw_.world->scene()->addRoot(std::make_unique<Node>("Heart filled with"));
    for (const Authored& a : c.timers) {
      auto* t = effect_->addComponent<TimerToPool>();
      t->interval = a.interval;
      t->setEnabled(a.enabled);
    }
    pool_->AddObjectToPool(effect_->name, effect_);
    // Taken twice: a first use, and a reuse of the same node.
    for (int use = 0; use < 2; ++use) {
      ASSERT_EQ(showEffectOver(*man, effect_->name.c_str(), 1.5f), effect_);
      EXPECT_EQ(framesUntilParked(0.5f), 6) << "use " << use;
    }
    std::vector<TimerToPool*> timers;
    effect_->getComponentsInChildren<TimerToPool>(timers, true);
    EXPECT_EQ(timers.size(), c.timers.size()) << "no timer added to a prefab that has one";
    // Out of the way of the next case.
    Node* taken = pool_->GetObject(effect_->name);
    ASSERT_EQ(taken, effect_);
    tw_.world->destroy(taken);
    tw_.frames(1);
  }
}

TEST(TimerToPoolWithoutPool, EffectStillEndsAndTheGapIsLoggedOnce) {
  TestWorld tw{longFrames()};
  auto scene = std::make_unique<Scene>("no pool");
  Node* effect = scene->addRoot("HitDebuff");
  effect->addComponent<TimerToPool>()->interval = 1.0f;
  tw.world->setScene(std::move(scene));
  tw.frames(2, 0.5f);
  EXPECT_FALSE(effect->activeSelf());
  effect->setActive(true);
  tw.frames(2, 0.5f);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(tw.sink.of("error").size(), 1u);
}

TEST(PowerUpPickup, CopiesTheEffectWhereTheGiftStandsAndRemovesTheGift) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("pickup");
  Node* effect = scene->addRoot("Sparkle");
  effect->addChild("Glow");
  Node* row = scene->addRoot("Row");
  row->setPosition({0, 0, 20});
  Node* gift = row->addChild("Watch");
  gift->setLocalPosition({1.6f, 0, 0});
  gift->setLocalEulerAngles({0, 90, 0});
  auto* marker = gift->addComponent<PowerUp>();
  marker->pickupEffect = effect;
  tw.world->setScene(std::move(scene));
  NodeRef giftRef(gift);

  marker->Pickup();
  tw.frames(1);
  EXPECT_FALSE(giftRef);
  const auto& roots = tw.world->scene()->roots();
  ASSERT_EQ(roots.size(), 3u);
  Node* copy = roots.back().get();
  EXPECT_NE(copy, effect);
  EXPECT_EQ(copy->name, "Sparkle");
  EXPECT_NE(copy->find("Glow"), nullptr);
  EXPECT_LT(glm::length(copy->position() - Vec3(1.6f, 0, 20)), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(copy->rotation(), quatFromEuler({0, 90, 0}))), 0.9999f);
}

}  // namespace
}  // namespace sbs::test
