// What play tells its listeners: the order they answer in (their place, not when they came), a
// listener whose component has gone, a full list; and the world-kept pieces (the list, the
// progress, the pool) that one world never shares with another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "couple/player_info.h"
#include "game_types.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "shared/game_events.h"
#include "support/test_support.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"

namespace sbs::test {
namespace {

struct Recorder final : GameListener {
  Recorder(std::vector<std::string>& into, std::string called) : heard(into), name(std::move(called)) {}
  void onGameEvent(const GameEventInfo& event) override {
    heard.push_back(name + ":" + std::to_string(static_cast<int>(event.what)));
  }
  std::vector<std::string>& heard;
  std::string name;
};

class GameEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    auto scene = std::make_unique<Scene>("events");
    holder_ = scene->addRoot("Holder");
    tw_.world->setScene(std::move(scene));
  }
  GameEvents& events() { return GameEvents::of(*tw_.world); }

  TestWorld tw_;
  Node* holder_ = nullptr;
  std::vector<std::string> heard_;
};

TEST_F(GameEventsTest, ListenersAnswerInTheirPlaceWhateverOrderTheySubscribedIn) {
  Recorder overlay(heard_, "overlay"), dust(heard_, "dust"), shake(heard_, "shake"),
      flourish(heard_, "flourish");
  events().subscribe(Listener::Overlay, overlay, nullptr);
  events().subscribe(Listener::Shake, shake, nullptr);
  events().subscribe(Listener::Dust, dust, nullptr);
  events().subscribe(Listener::Flourish, flourish, nullptr);
  events().raise({GameEvent::FellInPit});
  const std::string pit = std::to_string(static_cast<int>(GameEvent::FellInPit));
  EXPECT_EQ(heard_,
            (std::vector<std::string>{"flourish:" + pit, "dust:" + pit, "shake:" + pit, "overlay:" + pit}));

  // Two of a place answer in the order they came; one subscribed again is listed once, at the end
  // of its place.
  heard_.clear();
  Recorder secondDust(heard_, "dust2");
  events().subscribe(Listener::Dust, secondDust, nullptr);
  events().subscribe(Listener::Dust, dust, nullptr);
  events().unsubscribe(flourish);
  events().raise({GameEvent::FellInPit});
  EXPECT_EQ(heard_,
            (std::vector<std::string>{"dust2:" + pit, "dust:" + pit, "shake:" + pit, "overlay:" + pit}));
}

TEST_F(GameEventsTest, AListenerWhoseComponentHasGoneIsSkippedAndAFullListSaysSo) {
  auto* owner = holder_->addComponent<PowerUp>();
  Recorder gone(heard_, "gone"), stays(heard_, "stays");
  events().subscribe(Listener::Overlay, gone, owner);
  events().subscribe(Listener::Overlay, stays, nullptr);
  tw_.world->destroy(owner);
  tw_.frames(1);
  events().raise({GameEvent::LoveChanged});
  EXPECT_EQ(heard_, std::vector<std::string>{"stays:0"});

  std::vector<std::unique_ptr<Recorder>> many;
  for (size_t i = 0; i < GameEvents::kRoom + 2; ++i) {
    many.push_back(std::make_unique<Recorder>(heard_, "many"));
    events().subscribe(Listener::Confetti, *many.back(), nullptr);
  }
  EXPECT_EQ(events().listeners(), GameEvents::kRoom);
  ASSERT_FALSE(tw_.sink.of("error").empty());
  EXPECT_EQ(tw_.sink.of("error")[0]["text"], "GameEvents: no room for another listener");
  for (auto& r : many) events().unsubscribe(*r);
  events().unsubscribe(gone);
  events().unsubscribe(stays);
  EXPECT_EQ(events().listeners(), 1u) << "the world's sounds stay";
}

// Each world keeps its own: a forked copy of the process that opens a world starts from level 1,
// no diamonds and no pool, whatever the parent held.
TEST(WorldKept, EachWorldHasItsOwnProgressEventsAndPool) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld first, second;
  PlayerInfo::of(*first.world).PlayerLv = 5;
  PlayerInfo::of(*first.world).AddPlayerCoin(3);
  auto scene = std::make_unique<Scene>("with a pool");
  auto* pool = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
  first.world->setScene(std::move(scene));

  EXPECT_EQ(PlayerInfo::of(*first.world).PlayerLv, 5);
  EXPECT_EQ(PlayerInfo::of(*first.world).PlayerCoin, 3);
  EXPECT_EQ(PlayerInfo::of(*second.world).PlayerLv, 1);
  EXPECT_EQ(PlayerInfo::of(*second.world).PlayerCoin, 0);
  EXPECT_EQ(&PlayerInfo::of(*first.world), &PlayerInfo::of(*first.world));
  EXPECT_NE(&GameEvents::of(*first.world), &GameEvents::of(*second.world));
  EXPECT_EQ(ObjectPoolManager::of(first.world.get()), pool);
  EXPECT_EQ(ObjectPoolManager::of(second.world.get()), nullptr);
  EXPECT_EQ(ObjectPoolManager::of(nullptr), nullptr);
}

}  // namespace
}  // namespace sbs::test
