// The small services: the seeded random generator, haptic pulses, analytics and log lines, and the
// services built from the world's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/loop/world.h"
#include "platform/services/event_sink.h"
#include "platform/services/services.h"

namespace sbs {
namespace {

std::vector<int> draws(Random& r, int n, int lo, int hi) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(r.range(lo, hi));
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random a(42), b(42), c(43);
  const auto seqA = draws(a, 200, 0, 1000);
  EXPECT_EQ(seqA, draws(b, 200, 0, 1000));
  EXPECT_NE(seqA, draws(c, 200, 0, 1000));
  a.seed(42);  // reseeding starts the same sequence over: replays depend on it
  EXPECT_EQ(draws(a, 200, 0, 1000), seqA);
}

TEST(RandomTest, IntegerRangeExcludesMaxAndCoversTheRest) {
  Random r(7);
  std::set<int> seen;
  for (int v : draws(r, 1000, -2, 3)) {
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // One value wide: only min is possible.
  for (int v : draws(r, 50, 5, 6)) EXPECT_EQ(v, 5);
}

TEST(RandomTest, EmptyIntegerRangeReturnsMin) {
  Random r(1);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(9, 2), 9);
  EXPECT_EQ(r.range(3.5f, 3.5f), 3.5f);
}

TEST(RandomTest, FloatRangeStaysInside) {
  Random r(3);
  for (int i = 0; i < 500; ++i) {
    const float v = r.range(-1.5f, 2.0f);
    EXPECT_GE(v, -1.5f);
    EXPECT_LE(v, 2.0f);
  }
}

// The numbers for a seed are part of what a replay records, so they must not depend on the
// standard library the build uses (libstdc++ and libc++ map a generator to a range differently).
// Reference values from an independent implementation of mt19937 and the multiply-and-shift
// mapping, for the standard's default seed.
TEST(RandomTest, RangeMappingIsFixedSoEveryBuildDrawsTheSameNumbers) {
  Random r(5489);
  EXPECT_EQ(draws(r, 8, 1, 100), (std::vector<int>{81, 14, 90, 83, 13, 96, 91, 22}));
  EXPECT_EQ(draws(r, 6, -3, 4), (std::vector<int>{1, -1, -3, 0, -2, -2}));
  // The widest range: no overflow in the span or the offset.
  EXPECT_EQ(r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), 201354590);

  Random f(5489);
  const float expected[] = {0x1.8e227cp+0f, -0x1.fbe258p-1f, 0x1.e58f6cp+0f, 0x1.a19bb4p+0f};
  for (float e : expected) EXPECT_EQ(f.range(-1.5f, 2.25f), e);
}

TEST(HapticsTest, PulsesOnlyOnTouchDevices) {
  struct Case {
    bool touch;
    std::vector<Json> expected;
  };
  const Case cases[] = {
      {true,
       {Json{{"event", "haptic"}, {"kind", "pop"}, {"ms", 50}},
        Json{{"event", "haptic"}, {"kind", "peek"}, {"ms", 100}}}},
      {false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.touch ? "touch" : "desktop");
    CollectingSink sink;
    Haptics haptics(sink, c.touch);
    haptics.init();
    haptics.pop();
    haptics.peek();
    EXPECT_EQ(sink.lines, c.expected);
  }
}

TEST(HapticsTest, TheRunnersPulseLineIsTheOneItsJsonWouldWrite) {
  for (const auto& [kind, ms] : {std::pair{"pop", 50}, std::pair{"peek", 100}, std::pair{"x", -7}}) {
    SCOPED_TRACE(kind);
    std::ostringstream direct;
    std::ostringstream viaJson;
    StreamSink(direct).haptic(kind, ms);
    StreamSink(viaJson).emit(Json{{"event", "haptic"}, {"kind", kind}, {"ms", ms}});
    EXPECT_EQ(direct.str(), viaJson.str());
  }
}

// A sink that drops lines: the services build none of the lines play sends, but errors still come.
class DeafSink : public CollectingSink {
 public:
  bool listening() const override { return false; }
};

TEST(HapticsTest, ASinkThatDropsLinesGetsNoPulseAnalyticsOrDebugLineButErrors) {
  DeafSink sink;
  Haptics haptics(sink, true);
  haptics.pop();
  haptics.peek();
  Analytics analytics(sink);
  analytics.gameStarted("1");
  analytics.gameFinished(true, 3.0, "1");
  Log log(sink);
  log.debug("quiet");
  EXPECT_TRUE(sink.lines.empty());
  log.error("loud");
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], (Json{{"event", "error"}, {"text", "loud"}}));
}

TEST(AnalyticsTest, LinesCarryTheRunnerFields) {
  CollectingSink sink;
  Analytics analytics(sink);
  analytics.gameStarted("1");
  analytics.gameFinished(true, 0, "1");
  analytics.gameFinished(false, 12.5, "3");
  const std::vector<Json> expected = {
      Json{{"event", "analytics"}, {"name", "game_started"}, {"level", "1"}},
      Json{{"event", "analytics"},
           {"name", "game_finished"},
           {"completed", true},
           {"score", 0},
           {"level", "1"}},
      Json{{"event", "analytics"},
           {"name", "game_finished"},
           {"completed", false},
           {"score", 12.5},
           {"level", "3"}},
  };
  EXPECT_EQ(sink.lines, expected);
  // The level is a string and completed a boolean in the runner's lines; tools read them so.
  EXPECT_TRUE(sink.lines[1]["level"].is_string());
  EXPECT_TRUE(sink.lines[1]["completed"].is_boolean());
}

TEST(LogTest, DebugAndErrorLines) {
  CollectingSink sink;
  Log log(sink);
  log.debug("hello");
  log.error("bad file");
  EXPECT_EQ(sink.lines, (std::vector<Json>{Json{{"event", "log"}, {"text", "hello"}},
                                           Json{{"event", "error"}, {"text", "bad file"}}}));
}

TEST(ServicesTest, SettingsChooseSeedStoreAndTouch) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "sbs-services-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;

  WorldSettings settings;
  settings.seed = 99;
  settings.storePath = (dir / "store.json").string();
  settings.touchDevice = true;
  CollectingSink sink;
  {
    Services services(settings, sink);
    Random same(99);
    EXPECT_EQ(draws(services.random, 20, 0, 100), draws(same, 20, 0, 100));
    services.store().set("Level", 2);
    services.haptics.pop();
  }
  EXPECT_TRUE(fs::exists(dir / "store.json"));
  EXPECT_EQ(Services(settings, sink).store().get("Level"), 2);
  EXPECT_EQ(sink.of("haptic").size(), 1u);
  EXPECT_TRUE(sink.of("error").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sbs
