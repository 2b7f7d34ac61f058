// Hours of play in one run: what a long session leaves behind.
//   BM_Soak/N  the real game in one headless world, as a player goes through it: on each level in
//              turn, the solver's pit script and a tap on Retry, then its wedding script and a tap on
//              Continue; N rounds, through the five levels again and again (N a multiple of 5). A pit
//              script that misses its pit on a course laid out differently (the shared random
//              generator has moved on since a fresh start) shows as an ignored Retry; the couple then
//              walks on to an ending, so every Continue still happens. Prints, and gives as counters,
//              the scene's nodes, the nodes the pool keeps, running tweens, pending delayed calls,
//              waiting routines and the resident memory: at the start; after a Retry on level 1
//              once every level has been played ("warm": every level's resources read, the pool
//              filled) and after the last Retry on level 1 ("late"), to compare with it; and at the
//              end, level 1 just opened again as at the start. Growth from "warm" to "late" is what
//              a long session would feel. Nothing is asserted; the numbers are read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "couple/player_info.h"
#include "game/scene_loading.h"
#include "game_types.h"
#include "platform/app/headless.h"
#include "platform/engine_types.h"
#include "platform/loop/scheduler.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "shared/startup_scene.h"
#include "track/object_pool_manager.h"

namespace sbs {
namespace {

constexpr const char* kRetry = "click \"tag:UIM/Game Interface/ZuanShi/Retry\"\n";
constexpr const char* kContinue = "click \"tag:UIM/Game Interface/ZuanShi/Continue\"\nseconds 1.5\n";
// Each sample is a dump line; its "progress" carries the counts.
constexpr const char* kSample = "dump tag:UIM\n";

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The solver's script for an ending of level n, as the scenario tests replay it.
std::string levelScript(int level, const char* ending) {
  return readText(std::string(SBS_LEVEL_SCRIPTS_DIR) + "/level" + std::to_string(level) + "-" + ending +
                  ".txt");
}

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The runner's output read line by line as it comes and then dropped, so that hours of lines held
// in memory do not show up as the game's growth.
class LineReader : public std::streambuf {
 public:
  explicit LineReader(std::function<void(const std::string&)> onLine) : onLine_(std::move(onLine)) {}

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      onLine_(line_);
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
    return n;
  }

 private:
  std::function<void(const std::string&)> onLine_;
  std::string line_;
};

Json counts(World& world) {
  size_t nodes = 0;
  if (const Scene* scene = world.scene()) scene->forEachNode([&nodes](const Node&) { ++nodes; });
  const ObjectPoolManager* pool = ObjectPoolManager::of(&world);
  return Json{{"nodes", nodes},
              {"pooled", pool ? pool->pooledCount() : 0},
              {"tweens", world.tweens().activeCount()},
              {"delayedCalls", world.scheduler().pendingInvokeCount()},
              {"routines", world.scheduler().routineCount()},
              {"rssKB", residentKilobytes()}};
}

void BM_Soak(benchmark::State& state) {
  static const bool registered = [] {
    registerEngineTypes();
    registerGameTypes();
    return true;
  }();
  (void)registered;
  const int rounds = static_cast<int>(state.range(0));

  // Level 1's pit and wedding, then level 2's, ... level 5's, level 1's again.
  std::string script = "frames 1\n" + std::string(kSample);
  for (int i = 0; i < rounds; ++i) {
    const int level = i % 5 + 1;
    script += levelScript(level, "pit") + kRetry;
    if (i == 5 || i == rounds - 5) script += kSample;
    script += levelScript(level, "wedding") + kContinue;
  }
  script += kSample;
  std::istringstream in(script);

  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = 1;
  options.script = "-";
  GameHooks hooks;
  hooks.levelScene = levelSceneName;
  hooks.onWorldCreated = installLevelFallback;
  hooks.progress = [](World& world) {
    return Json{{"PlayerLv", PlayerInfo::of(world).PlayerLv}, {"soak", counts(world)}};
  };

  std::vector<Json> samples;
  int retriesIgnored = 0, continuesIgnored = 0, errors = 0, exitCode = 0;
  for (auto _ : state) {
    LineReader reader([&](const std::string& l) {
      const Json j = Json::parse(l, nullptr, false);
      const std::string event = j.is_object() ? j.value("event", "") : "";
      if (event == "dump" && j["nodes"].contains("tag:UIM")) samples.push_back(j["progress"]);
      if (event == "click-ignored")
        ++(j.value("selector", "").find("Retry") != std::string::npos ? retriesIgnored : continuesIgnored);
      if (event == "error") ++errors;
    });
    std::ostream out(&reader);
    exitCode = runHeadless(options, hooks, in, out);
  }
  if (samples.size() != 4) {
    state.SkipWithError("the soak did not reach its samples");
    return;
  }
  const int retries = rounds - retriesIgnored, continues = rounds - continuesIgnored;
  std::fprintf(stderr,
               "soak: %d rounds over levels 1-5: %d Retries (%d taps on a hidden Retry), %d Continues, "
               "%d error lines, exit %d\n",
               rounds, retries, retriesIgnored, continues, errors, exitCode);
  const char* names[] = {"start", "warm", "late", "end"};
  for (size_t k = 0; k < samples.size(); ++k) {
    const Json& c = samples[k]["soak"];
    std::fprintf(stderr,
                 "soak %-6s level %3d: %5d nodes, %3d pooled, %3d tweens, %3d delayed calls, %3d routines, "
                 "%6ld KB RSS\n",
                 names[k], samples[k]["PlayerLv"].get<int>(), c["nodes"].get<int>(), c["pooled"].get<int>(),
                 c["tweens"].get<int>(), c["delayedCalls"].get<int>(), c["routines"].get<int>(),
                 c["rssKB"].get<long>());
    for (const char* key : {"nodes", "pooled", "tweens", "delayedCalls", "routines", "rssKB"})
      state.counters[std::string(key) + "_" + names[k]] = c[key].get<double>();
  }
  state.counters["retries"] = retries;
  state.counters["continues"] = continues;
}
BENCHMARK(BM_Soak)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sbs
