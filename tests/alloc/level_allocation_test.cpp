// Whole levels played by the autoplay bot with every heap allocation of the game's thread counted:
// after the first frame (the level's load and start), no frame may allocate, the frames of the
// pick-ups and of the ending included. Nothing listens to the event lines, as in a benchmark or a
// phone build without logging; the bot's own work between frames is not counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "couple/player_info.h"
#include "game/autoplay.h"
#include "game_session.h"
#include "platform/loop/world.h"

namespace sbs {
namespace {

struct Allocating {
  uint64_t frame;
  uint64_t count;
};

class LevelAllocations : public ::testing::TestWithParam<int> {};

TEST_P(LevelAllocations, NoFrameAfterTheFirstAllocates) {
  bench::registerGameTypesOnce();
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = GetParam();
  const GameHooks hooks = bench::gameHooks();
  bench::NullSink sink;
  HeadlessSession session(options, hooks, sink);
  ASSERT_TRUE(session.open());
  const int32_t coinsBefore = PlayerInfo::of(session.world()).PlayerCoin;
  Autoplay bot;
  std::vector<Allocating> allocating;
  allocating.reserve(4096);
  constexpr int kMaxFrames = 60 * 60 * 10;  // far beyond any level's length
  int frames = 0;
  for (; frames < kMaxFrames && bot.step(session.world()); ++frames) {
    const uint64_t before = bench::allocationCount();
    session.frame();
    const uint64_t made = bench::allocationCount() - before;
    if (frames > 0 && made > 0 && allocating.size() < allocating.capacity())
      allocating.push_back({session.world().frameCount(), made});
  }
  ASSERT_FALSE(bot.ending().empty()) << "the bot reached no ending in " << frames << " frames";
  EXPECT_GT(PlayerInfo::of(session.world()).PlayerCoin, coinsBefore) << "no pick-up was played";
  EXPECT_EQ(sink.errors, 0);
  std::string first;
  for (size_t i = 0; i < allocating.size() && i < 10; ++i)
    first += " frame " + std::to_string(allocating[i].frame) + ": " + std::to_string(allocating[i].count);
  EXPECT_TRUE(allocating.empty()) << allocating.size() << " frames allocated, ending "
                                  << std::string(bot.ending()) << ";" << first;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelAllocations, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace sbs
