// The headless runner: the game without drawing. Frames of exactly --dt seconds on a virtual
// window, input from a script, JSON lines on stdout. Tests, replays and bots drive the game
// through it; with the same script, seed and frame time the output is the same every time.
//
//   sidebyside --headless [--level N | --scene NAME | --scene-file PATH] [--script PATH|-]
//              [--store PATH] [--seed N] [--dt SECONDS] [--size WxH] [--autoplay]
//              [--reduced-motion]
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/type_info.h"

namespace sbs {

class EventSink;
class Scene;
class World;
struct Replay;
struct WorldSettings;

struct RunnerOptions {
  enum class SceneSource { Startup, Level, Name, File };
  SceneSource source = SceneSource::Startup;
  int level = 1;
  std::string scene;      // --scene NAME
  std::string sceneFile;  // --scene-file PATH
  std::string script;     // --script PATH, "-" for standard input, empty for none
  std::string store;      // --store PATH; without it the run keeps its store in memory
  uint32_t seed = 1;
  double dt = 1.0 / 60.0;
  Vec2 size{540.0f, 960.0f};
  bool autoplay = false;       // --autoplay: the game's bot plays first, then the script runs
  bool reducedMotion = false;  // --reduced-motion: as a player whose system asks for less motion
  std::string record;          // --record FILE: every level played, one replay a line
  std::string replay;          // --replay FILE: the levels of a replay file played back
};

// What the game adds to the engine's runner.
struct GameHooks {
  // The scene opened when no scene option is given, as the game opens it at start.
  std::function<std::string(World&)> startupScene;
  // The scene of level N for --level N (the game plays its levels in a cycle); empty: "level" + N.
  std::function<std::string(int level)> levelScene;
  // The "progress" object of dump lines (omitted when empty).
  std::function<Json(World&)> progress;
  // Runs once the world exists, before any scene is opened (to wrap world.sceneLoader, say).
  std::function<void(World&)> onWorldCreated;
  // The game's bot for --autoplay: called before every frame to queue that frame's input; returns
  // false once its run is over. It must end on its own (the bot keeps its own time limit).
  std::function<bool(World&)> autoplay;
  // The build's version and commit, which replays carry; a replay of another version is refused.
  std::string version;
  std::string commit;
};

// What a front end that draws adds to a scripted run (the screenshot mode): a step after every
// frame, and one after the script, before the quit steps. Both may be empty.
struct RunnerDrawHooks {
  std::function<void(World&, float dt)> afterFrame;
  std::function<void(World&)> beforeQuit;
};

// One headless run without its script: the world the runner builds for the options, the scene
// they name and the one pointer that scripts move. runHeadless drives a session from a script; a
// bot that searches (the game's solver) drives fresh sessions in-process, so what it finds plays
// exactly as the script it writes does.
//
//   HeadlessSession run(options, hooks, sink);
//   if (!run.open()) return;
//   run.press();
//   for (...) { run.queueDrag(v); run.frame(); }
class HeadlessSession {
 public:
  // With `replay`, the world is made as the replay's was and open() opens its level as it started
  // (the replay must outlive the session).
  HeadlessSession(const RunnerOptions& options, const GameHooks& hooks, EventSink& sink,
                  const Replay* replay = nullptr);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  World& world() { return *world_; }
  // The onWorldCreated hook, then the scene the options name. False (an error line written) when
  // no scene was loaded.
  bool open();
  // One frame of the options' dt.
  void frame();

  // Input for the next frame, as the script commands give it.
  void press();         // at the pointer's place
  void press(Vec2 at);  // window pixels
  void release();
  void axis(float v);
  // The input of one `drag V` frame: the pointer held (pressed if it was up), moved as far as the
  // axis says, and the axis. The caller runs the frame.
  void queueDrag(float v);
  bool held() const { return held_; }

 private:
  void error(const std::string& text);

  const RunnerOptions& options_;
  const GameHooks& hooks_;
  EventSink& sink_;
  const Replay* replay_;
  std::unique_ptr<World> world_;
  Vec2 pointer_{0.0f};
  bool held_ = false;
};

// The world settings a headless run uses for these options.
WorldSettings headlessWorldSettings(const RunnerOptions& options);

// Reads a replay file: one replay a line (blank lines and lines starting with # passed over), each
// decoded and checked against `version`. False with `error` naming the file and line.
bool readReplayFile(const std::string& path, const std::string& version, std::vector<Replay>& out,
                    std::string& error);
// Writes the replays' text, one a line, atomically (a crash leaves the old file or the new one).
bool writeReplayFile(const std::string& path, const std::vector<std::string>& lines, std::string& error);

// Reads the runner's options (argv without the program name and "--headless"). Returns false with
// `error` set on a bad option.
bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& options, std::string& error);

// Opens the scene the options name; scenes named by --level, --scene or the start-up hook load
// through world.sceneLoader, as requested scenes do. Runs the whole script. Returns 0 on success, 1 if any
// error line was written while running (a selector that matched nothing, a scene that failed to load or
// misses what its behaviours look up), 2 for a script that does not parse.
int runHeadless(const RunnerOptions& options, const GameHooks& hooks, std::istream& stdinScript,
                std::ostream& out, const RunnerDrawHooks& drawHooks = {});

}  // namespace sbs
