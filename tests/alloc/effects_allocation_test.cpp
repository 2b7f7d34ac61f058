// The cosmetic effects in steady play, with every heap allocation of the game's thread counted: the
// kept scripts of level 1 that fall into the pit (pool splashes, the dust and the shake) and reach
// the wedding (hearts into the gauge, the outfits' flourishes, the confetti), each then tapping the
// page's button (the fades of Retry and Continue). The particles are stepped after every frame as
// the window steps them before drawing. No frame allocates but those that start a level: the first
// of each scene (its load and start) and the one whose tap on Retry resets the level in place (the
// reset itself allocates there with or without the effects).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "contacts/pit_dust.h"
#include "game_session.h"
#include "platform/app/selector.h"
#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/ui/ui_system.h"

namespace sbs {
namespace {

// Plays a kept script's commands (press, release, frames, drag, seconds, click; dumps are skipped)
// on a session, counting what each frame allocates.
class CountedPlay {
 public:
  explicit CountedPlay(HeadlessSession& session) : session_(session) { allocating.reserve(4096); }

  void frame(bool restarts = false) {
    World& w = session_.world();
    const Scene* before = w.scene();
    const uint64_t start = bench::allocationCount();
    session_.frame();
    w.render().simulateParticles(w.deltaTime());
    const uint64_t made = bench::allocationCount() - start;
    ++frames;
    const bool opened = w.scene() != before || frames == 1 || restarts;
    if (!opened && made > 0 && allocating.size() < allocating.capacity())
      allocating.push_back(w.frameCount());
  }

  void click(const std::string& selector) {
    std::string error;
    Node* button = resolveSelector(*session_.world().scene(), selector, error);
    ASSERT_NE(button, nullptr) << error;
    if (session_.held()) {
      session_.release();
      frame();
    }
    session_.press(session_.world().ui().screenRect(*button).center());
    frame();
    session_.release();
    frame(/*restarts=*/true);  // the click lands in the frame of the release
  }

  void play(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string command;
      if (!(words >> command)) continue;
      if (command == "press") {
        session_.press();
      } else if (command == "release") {
        session_.release();
      } else if (command == "frames") {
        int n = 0;
        words >> n;
        for (int i = 0; i < n; ++i) frame();
      } else if (command == "drag") {
        float v = 0;
        int n = 0;
        words >> v >> n;
        for (int i = 0; i < n; ++i) {
          session_.queueDrag(v);
          frame();
        }
      } else if (command == "seconds") {
        double s = 0;
        words >> s;
        const double until = session_.world().time() + s;
        while (session_.world().time() < until - 1e-9) frame();
      } else if (command == "click") {
        std::string selector;
        std::getline(words >> std::ws, selector);
        if (!selector.empty() && selector.front() == '"')
          selector = selector.substr(1, selector.rfind('"') - 1);
        click(selector);
      }
    }
  }

  int frames = 0;
  std::vector<uint64_t> allocating;

 private:
  HeadlessSession& session_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct EffectsCase {
  const char* name;
  const char* script;
  const char* button;
  const char* sceneAfter;  // where the tap leads
};

class EffectsAllocations : public ::testing::TestWithParam<EffectsCase> {};

TEST_P(EffectsAllocations, NoFrameBeyondAScenesFirstAllocates) {
  bench::registerGameTypesOnce();
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = 1;
  const GameHooks hooks = bench::gameHooks();
  bench::NullSink sink;
  HeadlessSession session(options, hooks, sink);
  ASSERT_TRUE(session.open());
  CountedPlay play(session);
  const std::string script = readFile(std::string(SBS_SOURCE_DIR "/tests/levels/") + GetParam().script);
  ASSERT_FALSE(script.empty());
  play.play(script + "\nclick \"" + GetParam().button + "\"\nseconds 1.5\n");
  EXPECT_EQ(sink.errors, 0);
  ASSERT_NE(session.world().scene(), nullptr);
  EXPECT_EQ(session.world().scene()->name(), GetParam().sceneAfter);
  if (std::string(GetParam().sceneAfter) == "level1") {
    const Node* couple = session.world().scene()->findWithTag("Player");
    const PitDust* dust = couple ? couple->getComponentInChildren<PitDust>() : nullptr;
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->puffs(), 1) << "the fall's effects played";
  }
  std::string first;
  for (size_t i = 0; i < play.allocating.size() && i < 10; ++i)
    first += " " + std::to_string(play.allocating[i]);
  EXPECT_TRUE(play.allocating.empty())
      << play.allocating.size() << " of " << play.frames << " frames allocated, the first:" << first;
}

INSTANTIATE_TEST_SUITE_P(Level1, EffectsAllocations,
                         ::testing::Values(EffectsCase{"PitAndRetry", "level1-pit.txt",
                                                       "tag:UIM/Game Interface/ZuanShi/Retry", "level1"},
                                           EffectsCase{"WeddingAndContinue", "level1-wedding.txt",
                                                       "tag:UIM/Game Interface/ZuanShi/Continue", "level2"}),
                         [](const ::testing::TestParamInfo<EffectsCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace sbs
