// sidebyside: the game's command line.
//
//   sidebyside [--level N | --scene NAME | --scene-file PATH] [--store PATH] [--size WxH] [--autoplay]
//              [--verbose]
//                                     the game window (without a display: that level played
//                                     headless by the bot)
//   sidebyside --headless [options]   run without a window, input from a script, JSON lines out
//   sidebyside --screenshot FILE [options]   run a script, then draw the last frame into a PNG
//   sidebyside validate FILE...       check scene, prefab and controller files
//   sidebyside solve [options]        find a script for each ending of a level
//   sidebyside playtest [options]     how outside players fare on a level
//   sidebyside --help | --version
//
// Every command takes --assets DIR (else SIDEBYSIDE_ASSETS, else the folder found from the
// executable: see platform/assets/assets_location.h).
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "couple/player_info.h"
#include "game/autoplay.h"
#ifndef SBS_PAGE_BUNDLE
#include "game/playtest.h"
#include "game/solver.h"
#endif
#include "game/replay_state.h"
#include "game/scene_loading.h"
#include "game_types.h"
#include "platform/app/headless.h"
#include "platform/app/quit_signals.h"
#include "platform/app/window.h"
#include "platform/assets/assets_location.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "shared/startup_scene.h"
#include "version.h"

namespace {

const char* kUsage =
    "usage:\n"
    "  sidebyside [--level N | --scene NAME | --scene-file PATH] [--store PATH] [--size WxH] [--autoplay]\n"
    "             [--record FILE] [--verbose]\n"
    "             open the game window on the start-up level, or on level N, scene NAME or the level\n"
    "             file PATH (--store: keep progress in that file; --autoplay: the bot plays;\n"
    "             --record: every level played into FILE, a replay a line; --verbose: every engine\n"
    "             event on stderr, not only errors and the ending, and the replay of a level at its\n"
    "             first error)\n"
    "  sidebyside --replay FILE [--headless [--script PATH|-]]\n"
    "             watch the levels of a replay file (in the window, or headless with the dump lines\n"
    "             it recorded; a script runs after it); another version's replay is refused\n"
    "  sidebyside --headless [--level N | --scene NAME | --scene-file PATH] [--script PATH|-]\n"
    "             [--store PATH] [--seed N] [--dt SECONDS] [--size WxH] [--autoplay] [--record FILE]\n"
    "  sidebyside --screenshot FILE [--scene NAME | --scene-file PATH] [--script PATH|-] [--size WxH]\n"
    "  sidebyside validate FILE...\n"
    "  sidebyside solve (--level N | --scene-file PATH) [--dt SECONDS] [--seed N] [--out DIR]\n"
    "             [--beam N] [--runs N] [--jobs N]\n"
    "             find a script that reaches each ending (wedding, dance, parting, pit) from a fresh\n"
    "             store; one line per ending, exit 0 when the wedding, the dance and the parting are\n"
    "             all reached. --out DIR writes DIR/<level>-<ending>.txt (e.g. --out tests/levels)\n"
    "             and its replay, <level>-<ending>.replay,\n"
    "             otherwise the scripts follow the summary on stdout; --beam: plans kept per ending\n"
    "             and stretch (2); --runs: random plans tried per ending the search missed (300);\n"
    "             --jobs: plans played at once (one per core; the same scripts for any number)\n"
    "  sidebyside playtest (--level N | --scene-file PATH) [--players K] [--seed S] [--jobs N]\n"
    "             [--dt SECONDS] [--replays DIR]\n"
    "             play K walks (200) of a careless and of a casual player and print, for each kind,\n"
    "             the share of each ending, the meter at the gate and the falls at each pit; --seed\n"
    "             draws their random moves; --jobs: walks played at once (one per core; the same\n"
    "             figures for any number); --replays: the first walk of each kind and ending\n"
    "             kept in DIR as a replay\n"
    "  sidebyside --version\n"
    "Any command takes --assets DIR: the game's assets folder (else $SIDEBYSIDE_ASSETS, else the\n"
    "installed share/sidebyside/assets beside bin/, else the build tree's source assets).\n";

// Takes `--assets DIR` out of the arguments, wherever it stands, so each command reads only its
// own options. False when DIR is missing.
bool takeAssetsOption(std::vector<std::string>& args, std::string& dir) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--assets") continue;
    if (i + 1 >= args.size() || args[i + 1].empty()) return false;
    dir = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    --i;
  }
  return true;
}

sbs::GameHooks gameHooks() {
  sbs::GameHooks hooks;
  hooks.startupScene = sbs::startupScene;
  hooks.levelScene = sbs::levelSceneName;
  hooks.onWorldCreated = [](sbs::World& world) {
    sbs::installLevelFallback(world);
    sbs::installReplayState(world);
  };
  hooks.version = sbs::kGameVersion;
  hooks.commit = sbs::kGameCommit;
  hooks.autoplay = [bot = std::make_shared<sbs::Autoplay>()](sbs::World& world) { return bot->step(world); };
  hooks.progress = [](sbs::World& world) {
    const sbs::PlayerInfo& progress = sbs::PlayerInfo::of(world);
    return sbs::Json{{"PlayerLv", progress.PlayerLv}, {"PlayerCoin", progress.PlayerCoin}};
  };
  return hooks;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::cout << "sidebyside " << sbs::kGameVersion << " (commit " << sbs::kGameCommit << ")\n";
    return 0;
  }
  std::string assets;
  if (!takeAssetsOption(args, assets)) {
    std::cerr << "sidebyside: --assets needs a folder\n" << kUsage;
    return 2;
  }
  if (std::string why; !sbs::settleAssetsDir(assets, why)) {
    std::cerr << "sidebyside: " << why << "\n";
    return 1;
  }
  sbs::registerEngineTypes();
  sbs::registerGameTypes();
  const std::string command = args.empty() ? std::string() : args[0];
  // Ctrl-C, a closed terminal or a logout quit a game as Esc or a script's end does, with the quit
  // steps; the window and the runner look for it at every frame.
  if (command != "validate" && command != "solve") sbs::installQuitSignals();
  if (command == "--screenshot")
    return sbs::runScreenshot({args.begin() + 1, args.end()}, gameHooks(), std::cin, std::cout, std::cerr);
  if (command == "validate") {
    if (args.size() < 2) {
      std::cerr << "usage: sidebyside validate FILE...\n";
      return 2;
    }
    return sbs::runValidate({args.begin() + 1, args.end()}, std::cout);
  }
#ifdef SBS_PAGE_BUNDLE
  // The page's bundle is downloaded by every player: the level tools stay in the desktop build and
  // the node runner (build/wasm/sidebyside.js).
  if (command == "solve" || command == "playtest") {
    std::cerr << "sidebyside: " << command << " is not in the browser bundle; use the desktop build or "
              << "the node runner\n";
    return 2;
  }
#else
  if (command == "solve") {
    sbs::SolveOptions options;
    std::string error;
    if (!sbs::parseSolveOptions({args.begin() + 1, args.end()}, options, error)) {
      std::cerr << "sidebyside solve: " << error << "\n" << kUsage;
      return 2;
    }
    return sbs::runSolve(options, gameHooks(), std::cout, std::cerr);
  }
  if (command == "playtest") {
    sbs::PlaytestOptions options;
    std::string error;
    if (!sbs::parsePlaytestOptions({args.begin() + 1, args.end()}, options, error)) {
      std::cerr << "sidebyside playtest: " << error << "\n" << kUsage;
      return 2;
    }
    return sbs::runPlaytest(options, gameHooks(), std::cout, std::cerr);
  }
#endif
  if (command == "--headless") {
    sbs::RunnerOptions options;
    std::string error;
    if (!sbs::parseRunnerOptions({args.begin() + 1, args.end()}, options, error)) {
      std::cerr << "sidebyside: " << error << "\n" << kUsage;
      return 2;
    }
    return sbs::runHeadless(options, gameHooks(), std::cin, std::cout);
  }
  sbs::WindowOptions window;
  std::string error;
  if (!sbs::parseWindowOptions(args, window, error)) {
    std::cerr << "sidebyside: " << error << "\n" << kUsage;
    return 2;
  }
  // A player's window plays every level with --autoplay, one after the other; the runner's bot
  // (below, and --headless --autoplay) plays one level to its ending line.
  sbs::GameHooks windowHooks = gameHooks();
  windowHooks.autoplay = [loop = std::make_shared<sbs::AutoplayLoop>()](sbs::World& world) {
    return loop->step(world);
  };
  const int status = sbs::runWindow(window, windowHooks, std::cerr);
  if (status != sbs::kNoWindow) return status;
  // No window here: the bot plays the level instead, and the JSON lines show how it goes.
  std::cerr << "sidebyside: no display, so the bot plays the level headless (JSON lines below)\n";
  sbs::RunnerOptions bot = sbs::runnerOptionsOf(window);
  bot.autoplay = bot.replay.empty();  // a replay plays its own input
  return sbs::runHeadless(bot, gameHooks(), std::cin, std::cout);
}
