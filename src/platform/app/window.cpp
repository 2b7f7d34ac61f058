#include "platform/app/window.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <utility>

#include "platform/app/decimal_text.h"
#include "platform/app/launch_scene.h"
#include "platform/app/quit_signals.h"
#include "platform/app/window_context.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/core/capped_file.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/input/replay.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/frame_clock.h"
#include "platform/loop/world.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/offscreen_target.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

struct WindowState {
  World* world = nullptr;
  // While the bot plays it holds the finger; the mouse and the keys are ignored until it lifts it.
  // A replay's input is its own the whole time, and its screen stays the recorded one.
  bool botPlaying = false;
  bool replaying = false;
  // A level's best run played from its start screen, the player's own game set aside: Esc goes
  // back to it instead of closing the window.
  bool watchingBest = false;
  bool stopWatching = false;
  // The game pauses while the window is in the background or iconified (see installPause).
  FrameClock* clock = nullptr;
  bool focused = true;
  bool iconified = false;
  SteerKeys keys;  // which of the steering keys are down
};

WindowState& stateOf(GLFWwindow* w) { return *static_cast<WindowState*>(glfwGetWindowUserPointer(w)); }

Vec2 cursorOf(GLFWwindow* w) {
  double x = 0.0, y = 0.0;
  glfwGetCursorPos(w, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

void installInput(GLFWwindow* window) {
  // The mouse is the finger: window coordinates from the top left (not framebuffer pixels, which
  // differ on HiDPI screens), the units the UI lays out in.
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    WindowState& s = stateOf(w);
    if (!s.botPlaying && !s.replaying)
      s.world->input().queuePointerMove({static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    WindowState& s = stateOf(w);
    if (button != GLFW_MOUSE_BUTTON_LEFT || s.botPlaying || s.replaying) return;
    if (action == GLFW_PRESS) {
      // Where the cursor is now: a pointer that came in without moving (warped, or there before
      // the window opened) sent no motion event.
      const Vec2 at = cursorOf(w);
      s.world->input().queuePointerMove(at);
      s.world->input().queuePointerDown(at);
    } else if (action == GLFW_RELEASE) {
      s.world->input().queuePointerUp();
    }
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    WindowState& s = stateOf(w);
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
      if (s.watchingBest)
        s.stopWatching = true;
      else
        glfwSetWindowShouldClose(w, GLFW_TRUE);
    }
    if (key == GLFW_KEY_M && action == GLFW_PRESS) {
      if (s.replaying)
        s.world->audio().toggleMute();  // the watcher's sound, not the run's
      else
        s.world->input().queueMuteToggle();
    }
    // Keys as the finger: the arrows or A and D steer while held, Space or Enter taps. GLFW's key
    // codes are places on the keyboard, so A and D sit under the left hand on any layout.
    if (action == GLFW_REPEAT || s.botPlaying || s.replaying) return;
    const bool down = action == GLFW_PRESS;
    Input& input = s.world->input();
    if (key == GLFW_KEY_LEFT || key == GLFW_KEY_A || key == GLFW_KEY_RIGHT || key == GLFW_KEY_D) {
      (key == GLFW_KEY_LEFT || key == GLFW_KEY_A ? s.keys.left : s.keys.right) = down;
      input.queueSteerKeys(s.keys.direction());
    } else if (down && (key == GLFW_KEY_SPACE || key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER)) {
      input.queueKeyTap();
    }
  });
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    if (width > 0 && height > 0 && !stateOf(w).replaying)
      stateOf(w).world->setScreenSize({static_cast<float>(width), static_cast<float>(height)});
  });
}

// A player who switches to another window or iconifies this one has stopped playing: the game
// stands still until they come back, and the time away is not played (FrameClock); the sound
// holds with it and fades back in. The window starts as focused: without a window manager no focus
// event may ever come.
void followPause(WindowState& s) {
  const bool away = !s.focused || s.iconified;
  s.clock->setPaused(away);
  s.world->audio().setPaused(away);
}

void installPause(GLFWwindow* window) {
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    WindowState& s = stateOf(w);
    s.focused = focused == GLFW_TRUE;
    followPause(s);
  });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    WindowState& s = stateOf(w);
    s.iconified = iconified == GLFW_TRUE;
    followPause(s);
  });
}

// The scene the options name, or the start-up scene. The problems of a --scene-file are printed as
// `sidebyside validate` prints them, for the designer who is editing that file.
std::unique_ptr<Scene> loadFirstScene(World& world, const WindowOptions& options, const GameHooks& hooks,
                                      std::ostream& err) {
  if (options.source == RunnerOptions::SceneSource::Startup) return loadStartupScene(world, hooks);
  Problems problems;
  std::unique_ptr<Scene> scene = loadChosenScene(world, hooks, runnerOptionsOf(options), problems);
  for (const Problem& p : problems) err << formatProblem(p) << "\n";
  if (!scene && !problems.empty()) err << "sidebyside: " << options.sceneFile << " does not load\n";
  return scene;
}

// Where the window keeps the runs a player shares and each level's best: `replays/` beside the
// store.
std::filesystem::path replaysFolder(const WindowOptions& options) {
  const std::string store = options.store.empty() ? defaultStorePath() : options.store;
  return (store.empty() ? std::filesystem::path(".") : std::filesystem::path(store).parent_path()) /
         "replays";
}

std::string bestRunPath(const WindowOptions& options, const std::string& scene) {
  return (replaysFolder(options) / ("best-" + scene + ".replay")).string();
}

// The meter of a kept best run: its file's first line, "# love 18.5"; -infinity when none.
double keptBestScore(const std::string& path) {
  const CappedRead read = readCappedFile(path, kMaxReplayTextBytes);
  if (read.outcome != CappedRead::Outcome::Read || read.text.rfind("# love ", 0) != 0) return -INFINITY;
  double score = 0.0;
  const std::string first = read.text.substr(7, read.text.find('\n') - 7);
  return parseDecimalNumber(first, score) ? score : -INFINITY;
}

std::string sharedRunPath(const WindowOptions& options, const Replay& run) {
  const std::filesystem::path folder = replaysFolder(options);
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "run";
  if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
  return (folder / (run.scene + "-" + stamp + ".replay")).string();
}

// What a window session records: every level into --record FILE, one a line, rewritten whole
// as each closes.
struct WindowRecording {
  std::string path;
  std::vector<std::string> lines;
  bool failed = false;
  void add(const Replay& level, std::ostream& err) {
    if (path.empty()) return;
    lines.push_back(encodeReplay(level));
    std::string why;
    if (writeReplayFile(path, lines, why) || failed) return;
    failed = true;
    err << "sidebyside: --record " << path << ": " << why << "\n";
  }
};

}  // namespace

int runWindow(const WindowOptions& options, const GameHooks& hooks, std::ostream& err) {
  std::string why;
  if (!displayAvailable(why)) {
    err << "sidebyside: " << why << "; playing headless instead\n";
    return kNoWindow;
  }
  if (options.autoplay && !hooks.autoplay) {
    err << "sidebyside: --autoplay: this game has no bot\n";
    return 1;
  }
  std::vector<Replay> replays;
  if (!options.replay.empty() && !readReplayFile(options.replay, hooks.version, replays, why)) {
    err << "sidebyside: " << why << "\n";
    return 2;
  }
  bool replaying = !replays.empty();
  registerEngineTypes();
  WindowSink sink(err, options.verbose);
  WorldSettings settings;
  settings.screenSize = options.size;
  settings.storePath = options.store;
  settings.touchDevice = true;  // the mouse is a finger here, as on the phone
  settings.reducedMotion = options.reducedMotion;
  settings.recordReplays = !replaying;
  WindowRecording recording{options.record, {}, false};

  // A replay file's levels each play in a fresh world made as its recording's was.
  size_t replayIndex = 0;
  std::string bestToPlay;  // a best run's file the start screen asked for
  auto makeWorld = [&]() -> std::unique_ptr<World> {
    WorldSettings made = replaying ? replayWorldSettings(replays[replayIndex], settings) : settings;
    made.recordReplays = !replaying;
    auto world = std::make_unique<World>(made, sink);
    if (hooks.onWorldCreated) hooks.onWorldCreated(*world);
    if (ReplayRecorder* recorder = world->recorder()) {
      recorder->setBuild(hooks.version, hooks.commit);
      recorder->onLevelClosed = [&recording, &err](const Replay& level) { recording.add(level, err); };
      // Share on the end page: the run goes to a file, and the terminal says where.
      world->shareReplay = [&options, &err](const Replay& run) {
        const std::string path = sharedRunPath(options, run);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string failed;
        if (writeReplayFile(path, {encodeReplay(run)}, failed))
          err << "sidebyside: the run is in " << path << " (sidebyside --replay " << path << " plays it)\n";
        else
          err << "sidebyside: the run could not be saved: " << failed << "\n";
      };
      // A level's best wedding is kept beside them; the start screen's Best run says where.
      world->bestRuns.offer = [&options, &err](const Replay& run, double score) {
        const std::string path = bestRunPath(options, run.scene);
        if (score <= keptBestScore(path)) return;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ostringstream first;
        first << "# love " << score;
        std::string failed;
        if (!writeReplayFile(path, {first.str(), encodeReplay(run)}, failed))
          err << "sidebyside: the best run could not be kept: " << failed << "\n";
      };
      world->bestRuns.has = [&options](const std::string& scene) {
        std::error_code ec;
        return std::filesystem::is_regular_file(bestRunPath(options, scene), ec);
      };
      // Played in place once the frame that asked is over: the game waits aside meanwhile.
      world->bestRuns.play = [&options, &bestToPlay](const std::string& scene) {
        bestToPlay = bestRunPath(options, scene);
      };
    }
    if (replaying) prepareReplayWorld(*world, replays[replayIndex]);
    return world;
  };
  auto firstScene = [&](World& world) -> std::unique_ptr<Scene> {
    if (!replaying) return loadFirstScene(world, options, hooks, err);
    std::unique_ptr<Scene> scene = loadSceneByName(world, replays[replayIndex].scene);
    if (!scene)
      err << "sidebyside: the replay's level \"" << replays[replayIndex].scene << "\" does not load\n";
    return scene;
  };
  auto startScene = [&](World& world, std::unique_ptr<Scene> scene) {
    if (replaying && replays[replayIndex].startsAtLoad)
      world.setSceneAsLoaded(std::move(scene));
    else
      world.setScene(std::move(scene));
  };

  std::unique_ptr<World> world = makeWorld();
  // The scene is read before the window opens, so a level file with problems is reported without
  // a window flashing up.
  std::unique_ptr<Scene> scene = firstScene(*world);
  if (!scene) return 1;  // the loader has said why

  GlWindow window;
  const Vec2 size = replaying ? replays[0].screenSize : options.size;
  if (!window.open(static_cast<int>(size.x), static_cast<int>(size.y),
                   replaying ? "Side by Side (replay)" : "Side by Side", true, why)) {
    err << "sidebyside: " << why << "; playing headless instead\n";
    return kNoWindow;
  }
  if (!replaying) {
    int w = 0, h = 0;
    glfwGetWindowSize(window.handle(), &w, &h);  // what the window system gave, which may differ
    world->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
  }

  GlRenderer renderer;
  if (!renderer.init(world->resources().assetsDir(), why)) {
    err << "sidebyside: " << why << "\n";
    return 1;
  }
  // Before the scene starts, so its music has a device; none means a silent game and one notice.
  auto openSound = [](World& w) {
    std::string noSound;
    std::unique_ptr<AudioBackend> sound = openOpenAl(Audio::kPoolSize + 1, noSound);
    w.audio().setBackend(std::move(sound), noSound);
  };
  openSound(*world);
  startScene(*world, std::move(scene));
  sink.replayOfRun = [&world]() -> std::pair<std::string, uint64_t> {
    ReplayRecorder* recorder = world->recorder();
    if (!recorder || !recorder->started()) return {};
    return {encodeReplay(recorder->current()), recorder->current().startFrame};
  };

  FrameClock clock(world->settings().maxFrameTime);
  WindowState state;
  state.world = world.get();
  state.botPlaying = options.autoplay && !replaying;
  state.replaying = replaying;
  state.clock = &clock;
  glfwSetWindowUserPointer(window.handle(), &state);
  installInput(window.handle());
  installPause(window.handle());
  glfwSwapInterval(1);

  // A replay's frames run as the wall clock reaches them, whatever this display's rate.
  auto player = replaying ? std::make_unique<ReplayPlayer>(replays[0]) : nullptr;
  double watched = 0.0;
  bool saidEnd = false;
  if (replaying)
    err << "sidebyside: replaying " << replays.size() << (replays.size() == 1 ? " level" : " levels")
        << " recorded by version " << replays[0].version << "\n";

  // The replay's level at replayIndex, in a fresh world made as its recording's was.
  auto playReplayLevel = [&] {
    world.reset();
    world = makeWorld();
    if (std::unique_ptr<Scene> level = firstScene(*world)) {
      openSound(*world);
      startScene(*world, std::move(level));
    }
    state.world = world.get();
    player = std::make_unique<ReplayPlayer>(replays[replayIndex]);
    watched = 0.0;
  };
  // The player's own world while a best run plays in its place.
  std::unique_ptr<World> game;
  double endedAt = -1.0;  // wall seconds watched when the best run ended
  auto watchBest = [&](const std::string& path) {
    std::vector<Replay> best;
    std::string failed;
    if (!readReplayFile(path, hooks.version, best, failed) || best.size() != 1) {
      err << "sidebyside: the best run cannot be played: "
          << (failed.empty() ? "its file \"" + path + "\" holds more than one level" : failed) << "\n";
      return;
    }
    err << "sidebyside: playing the best run in " << path << " (Esc ends it)\n";
    world->audio().setPaused(true);
    game = std::move(world);
    replays = std::move(best);
    replayIndex = 0;
    replaying = true;
    playReplayLevel();
    state.replaying = state.watchingBest = true;
    state.stopWatching = false;
    endedAt = -1.0;
  };
  auto backToGame = [&] {
    world.reset();
    world = std::move(game);
    world->audio().setPaused(false);
    replaying = false;
    player.reset();
    replays.clear();
    state.world = world.get();
    state.replaying = state.watchingBest = state.stopWatching = false;
    err << "sidebyside: back to the game\n";
  };
  // How long the best run's ending stays on screen before the game comes back.
  constexpr double kBestRunLingers = 3.0;

  while (!glfwWindowShouldClose(window.handle()) && quitSignal() == 0) {
    glfwPollEvents();
    // Paused: no game frame and no particles; the still picture is drawn again when the window
    // system wakes the loop (an expose, a resize, focus coming back).
    if (!clock.paused()) {
      const float dt = clock.tick(glfwGetTime());
      if (player) {
        watched += dt;
        while (!player->done() && player->playedSeconds() + player->nextFrameTime() <= watched + 1e-9) {
          const float step = player->nextFrameTime();
          player->next(*world);
          world->render().simulateParticles(step);
        }
        if (player->done() && replayIndex + 1 < replays.size()) {
          ++replayIndex;
          playReplayLevel();
        } else if (state.watchingBest) {
          if (player->done() && endedAt < 0.0) endedAt = watched;
          if (state.stopWatching || (endedAt >= 0.0 && watched - endedAt >= kBestRunLingers)) backToGame();
        } else if (player->done() && !saidEnd) {
          saidEnd = true;
          err << "sidebyside: the replay has ended (Esc closes the window)\n";
        }
      } else {
        // Once the bot's run is over (it lifts its finger) the mouse plays.
        if (state.botPlaying && !hooks.autoplay(*world)) state.botPlaying = false;
        world->frame(dt);
        world->render().simulateParticles(dt);
        if (!bestToPlay.empty()) watchBest(std::exchange(bestToPlay, std::string()));
      }
    }
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window.handle(), &fbw, &fbh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.draw(*world, fbw, fbh, FrameList::Motion::Interpolated);
    glfwSwapBuffers(window.handle());
    // GLFW's wait goes on through a signal; the timeout lets the loop see one while paused.
    if (clock.paused()) glfwWaitEventsTimeout(0.25);
  }
  if (game) world = std::move(game);  // closed while a best run played: the game's quit steps run
  world->quit();
  if (ReplayRecorder* recorder = world->recorder()) recorder->closeAll();
  if (const int signal = quitSignal()) return quitSignalStatus(signal);
  return 0;
}

int runScreenshot(const std::vector<std::string>& args, const GameHooks& hooks, std::istream& in,
                  std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0].empty() || args[0][0] == '-') {
    err << "sidebyside: --screenshot needs a PNG file name\n";
    return 2;
  }
  const std::string& file = args[0];
  RunnerOptions options;
  std::string error;
  if (!parseRunnerOptions({args.begin() + 1, args.end()}, options, error)) {
    err << "sidebyside: " << error << "\n";
    return 2;
  }
  std::string why;
  GlWindow context;
  if (!displayAvailable(why) || !context.open(64, 64, "Side by Side (offscreen)", false, why)) {
    err << "sidebyside: --screenshot draws with OpenGL ES and needs a display (try xvfb-run -a): " << why
        << "\n";
    return 1;
  }
  GlRenderer renderer;
  if (!renderer.init(assetsDirOf(""), why)) {
    err << "sidebyside: " << why << "\n";
    return 1;
  }
  bool written = false;
  RunnerDrawHooks draw;
  draw.afterFrame = [](World& world, float dt) { world.render().simulateParticles(dt); };
  draw.beforeQuit = [&](World& world) {
    const auto w = static_cast<int>(options.size.x), h = static_cast<int>(options.size.y);
    OffscreenTarget target;
    if (!target.create(w, h, why)) return;
    target.bind();
    renderer.draw(world, w, h);
    written = writePng(file, w, h, target.readPixels(), why);
  };
  const int status = runHeadless(options, hooks, in, out, draw);
  if (!written) {
    err << "sidebyside: no screenshot written" << (why.empty() ? "" : ": " + why) << "\n";
    return 1;
  }
  return status;
}

}  // namespace sbs
