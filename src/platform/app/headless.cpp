/*
 * Runs the game from a text script and writes its events as JSON lines. runHeadless builds a
 * Runner, which parses the script, opens the session's scene, lets the bot play if asked and then
 * executes the commands one by one. HeadlessSession owns the World and the single pointer: its
 * input methods only queue input, and the next frame() lets the world act on it. Output and errors
 * go through one sink, whose error count helps decide the exit code. The session must be opened
 * before frames are run.
 */
#include "platform/app/headless.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/app/dump.h"
#include "platform/app/script.h"
#include "platform/app/selector.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {

// The whole string has to be a finite number: "12x" leaves text after the number and fails, and
// "inf" or "nan" parse but are refused. `out` is written even when the result is false, so callers
// use it only after a true.
bool parseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Game time rounded to microseconds, so dumps do not show float noise.
Json timeJson(double t) { return std::round(t * 1e6) / 1e6; }

class Runner {
 public:
  Runner(const RunnerOptions& options, const GameHooks& hooks, const RunnerDrawHooks& drawHooks,
         std::ostream& out)
      : options_(options),
        hooks_(hooks),
        drawHooks_(drawHooks),
        sink_(out),
        session_(options, hooks, sink_) {}

  // The script is parsed before the scene is opened, so a script that cannot be read or parsed
  // returns 2 without a frame having run. With no script option the text is empty, and the run
  // consists of the bot's part, if any, and the quit steps.
  int run(std::istream& stdinScript) {
    std::string text;
    std::string scriptName = options_.script;
    if (options_.script == "-") {
      std::stringstream ss;
      ss << stdinScript.rdbuf();
      text = ss.str();
    } else if (!options_.script.empty()) {
      std::ifstream f(options_.script, std::ios::binary);
      if (!f) {
        error("cannot read the script \"" + options_.script + "\"");
        return 2;
      }
      std::stringstream ss;
      ss << f.rdbuf();
      text = ss.str();
    }
    Script script = parseScript(text, scriptName == "-" ? "stdin" : scriptName);
    if (!script.problems.empty()) {
      for (const auto& p : script.problems) error(formatProblem(p));
      return 2;
    }
    if (!session_.open()) return 1;

    if (options_.autoplay) {
      if (!hooks_.autoplay) {
        error("--autoplay: this game has no bot");
        return 1;
      }
      while (hooks_.autoplay(world())) frame();
    }
    for (const auto& c : script.commands) {
      // Kept for scriptError, which puts the line of the current command in front of its message.
      line_ = c.line;
      if (!execute(c)) break;  // quit
    }
    // Reached after a quit command as well as at the end of the script. The hook comes before
    // quit() so that it still sees the world as the last frame left it.
    if (drawHooks_.beforeQuit) drawHooks_.beforeQuit(world());
    world().quit();
    // Any error line (a bad selector, a scene that misses what its behaviours look up, an unknown
    // animation state) fails the run, so bots and CI notice.
    return failed_ || sink_.errorCount() > 0 ? 1 : 0;
  }

 private:
  World& world() { return session_.world(); }

  void error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

  void scriptError(const std::string& text) {
    failed_ = true;
    const std::string file = options_.script == "-" ? "stdin" : options_.script;
    error(file + ": line " + std::to_string(line_) + ": " + text);
  }

  void frame() {
    session_.frame();
    if (drawHooks_.afterFrame) drawHooks_.afterFrame(world(), static_cast<float>(options_.dt));
  }

  bool execute(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
      case Kind::Frames:
        for (int i = 0; i < c.count; ++i) frame();
        return true;
      case Kind::Seconds: {
        // Counts world time rather than frames, starting from the current time. The small
        // tolerance absorbs rounding: if the time has added up to 0.9999999999 against a target of
        // 1, the wait is over instead of costing one more frame.
        const double target = world().time() + c.value;
        while (world().time() + 1e-9 < target) frame();
        return true;
      }
      case Kind::Press:
        if (c.hasPosition) {
          session_.press({c.x, c.y});
        } else {
          session_.press();
        }
        return true;
      case Kind::Release: session_.release(); return true;
      case Kind::Axis: session_.axis(static_cast<float>(c.value)); return true;
      case Kind::Drag:
        // The input is queued again before each frame, so the pointer moves c.count times. It
        // stays down afterwards, until a release or a click lifts it.
        for (int i = 0; i < c.count; ++i) {
          session_.queueDrag(static_cast<float>(c.value));
          frame();
        }
        return true;
      case Kind::Click: click(c.selectors.front()); return true;
      case Kind::Dump: dump(c.selectors); return true;
      case Kind::Quit: return false;
    }
    return true;
  }

  // Plays a tap as two frames, one with the pointer down and one with it up, so later commands
  // start after the tap is done. A selector that finds no node, or a node without a Button, is a
  // script error and queues no input.
  void click(const std::string& selector) {
    std::string err;
    Node* n = world().scene() ? resolveSelector(*world().scene(), selector, err) : nullptr;
    if (!n) {
      scriptError(err.empty() ? "no scene" : err);
      return;
    }
    if (!n->getComponent<Button>()) {
      scriptError("selector \"" + selector + "\": \"" + n->path() + "\" has no Button");
      return;
    }
    if (session_.held()) {
      // One pointer only: a finger still down from press or drag lifts first, or the tap is lost.
      session_.release();
      frame();
    }
    session_.press(world().ui().screenRect(*n).center());
    frame();
    session_.release();
    frame();
  }

  void dump(const std::vector<std::string>& selectors) {
    World& w = world();
    Json line;
    line["event"] = "dump";
    line["frame"] = w.frameCount();
    line["time"] = timeJson(w.time());
    line["scene"] = w.scene() ? w.scene()->name() : "";
    if (hooks_.progress) line["progress"] = hooks_.progress(w);
    Json store = Json::object();
    for (const auto& [key, value] : w.services().store().all()) store[key] = value;
    line["store"] = std::move(store);
    Json nodes = Json::object();
    for (const auto& sel : selectors) {
      std::string err;
      Node* n = w.scene() ? resolveSelector(*w.scene(), sel, err) : nullptr;
      if (!n) {
        // Unlike a missing progress hook, which just leaves its key out, a selector that fails
        // also fails the run. Its entry is null and the remaining selectors are still dumped.
        scriptError(err.empty() ? "no scene" : err);
        nodes[sel] = nullptr;
        continue;
      }
      nodes[sel] = dumpNode(*n);
    }
    line["nodes"] = std::move(nodes);
    sink_.emit(line);
  }

  const RunnerOptions& options_;
  const GameHooks& hooks_;
  const RunnerDrawHooks& drawHooks_;
  // Must stay declared before session_: members are built in this order, and the session keeps a
  // reference to the sink and builds its World with it.
  StreamSink sink_;
  HeadlessSession session_;
  bool failed_ = false;
  int line_ = 0;
};

}  // namespace

WorldSettings headlessWorldSettings(const RunnerOptions& o) {
  WorldSettings s;
  s.screenSize = o.size;
  // Seed 0 is replaced by 1, so --seed 0 and --seed 1 give the world the same seed.
  s.seed = o.seed == 0 ? 1 : o.seed;
  s.storePath = o.store;
  s.persistentStore = !o.store.empty();
  s.touchDevice = true;  // the runner stands in for a phone: haptic pulses are reported
  return s;
}

// Options, hooks and sink are kept as references and must outlive the session. The pointer starts
// in the middle of the window: 540 by 960 pixels gives (270, 480).
HeadlessSession::HeadlessSession(const RunnerOptions& options, const GameHooks& hooks, EventSink& sink)
    : options_(options),
      hooks_(hooks),
      sink_(sink),
      world_(std::make_unique<World>(headlessWorldSettings(options), sink)),
      pointer_(options.size * 0.5f) {}

// Defined here because the header only forward-declares World, and destroying the unique_ptr needs
// the complete type.
HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

// The hook has to run first: it may install world.sceneLoader, which loadByName looks for. Only a
// scene file is loaded past that loader, and each of its problems is written as its own error line
// before the general one.
bool HeadlessSession::open() {
  if (hooks_.onWorldCreated) hooks_.onWorldCreated(*world_);
  std::unique_ptr<Scene> scene;
  switch (options_.source) {
    case RunnerOptions::SceneSource::File: {
      Problems problems;
      scene = world_->resources().loadSceneFile(options_.sceneFile, problems);
      for (const auto& p : problems) error(formatProblem(p));
      break;
    }
    case RunnerOptions::SceneSource::Level:
      scene = loadByName("level" + std::to_string(options_.level));
      break;
    case RunnerOptions::SceneSource::Name: scene = loadByName(options_.scene); break;
    case RunnerOptions::SceneSource::Startup:
      if (!hooks_.startupScene) {
        error("no start-up scene: give --level, --scene or --scene-file");
        return false;
      }
      scene = loadByName(hooks_.startupScene(*world_));
      break;
  }
  if (!scene) {
    error("no scene was loaded");
    return false;
  }
  world_->setScene(std::move(scene));
  return true;
}

// The same loader as requested scenes, so what the game wraps around it holds from the start.
std::unique_ptr<Scene> HeadlessSession::loadByName(const std::string& name) {
  return world_->sceneLoader ? world_->sceneLoader(name) : world_->resources().loadScene(name);
}

void HeadlessSession::frame() { world_->frame(static_cast<float>(options_.dt)); }

void HeadlessSession::press() { press(pointer_); }

// The move is queued ahead of the down so that the press happens at the new place. The place is
// remembered, so a later press without a position, or a drag, starts from here.
void HeadlessSession::press(Vec2 at) {
  pointer_ = at;
  world_->input().queuePointerMove(pointer_);
  world_->input().queuePointerDown(pointer_);
  held_ = true;
}

void HeadlessSession::release() {
  world_->input().queuePointerUp();
  held_ = false;
}

void HeadlessSession::axis(float v) { world_->input().queueAxis(v); }

// Presses at the old place before moving, so the movement happens with the pointer down. A v of
// half axisScale on a 540 pixel wide window moves the pointer 270 pixels; its height does not
// change.
void HeadlessSession::queueDrag(float v) {
  if (!held_) {
    world_->input().queuePointerDown(pointer_);
    held_ = true;
  }
  // The pointer moves as far as the axis says, so positions and the axis agree.
  pointer_.x += v / world_->settings().axisScale * options_.size.x;
  world_->input().queuePointerMove(pointer_);
  world_->input().queueAxis(v);
}

// Reads the arguments from left to right, writing accepted values into `o` as it goes, so after a
// false `o` may be partly changed. `error` must be empty on entry, because the number checks fill
// in their own message only if none is set yet.
bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
  int sceneOptions = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument, whatever it looks like, and advances i so the loop does not read it
    // again as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--level") {
      double d = 0;
      // The range is checked before the cast because a double too large for an int has no defined
      // conversion. "3.0" and "1e2" pass as 3 and 100, while "2.5" is refused.
      if (!value(v) || !parseDouble(v, d) || d != std::floor(d) || d < -1e9 || d > 1e9) {
        if (error.empty()) error = "--level needs a whole number, got \"" + v + "\"";
        return false;
      }
      o.source = RunnerOptions::SceneSource::Level;
      o.level = static_cast<int>(d);
      ++sceneOptions;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
      o.source = RunnerOptions::SceneSource::Name;
      ++sceneOptions;
    } else if (a == "--scene-file") {
      if (!value(o.sceneFile)) return false;
      o.source = RunnerOptions::SceneSource::File;
      ++sceneOptions;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--seed") {
      double d = 0;
      if (!value(v) || !parseDouble(v, d) || d < 0 || d > 4294967295.0 || d != std::floor(d)) {
        if (error.empty()) error = "--seed needs a whole number from 0 to 4294967295, got \"" + v + "\"";
        return false;
      }
      o.seed = static_cast<uint32_t>(d);
    } else if (a == "--dt") {
      double d = 0;
      if (!value(v) || !parseDouble(v, d) || d <= 0 || d > 1) {
        if (error.empty()) error = "--dt needs a frame time in seconds (0 < dt <= 1), got \"" + v + "\"";
        return false;
      }
      o.dt = d;
    } else if (a == "--size") {
      if (!value(v)) return false;
      const size_t x = v.find('x');
      double w = 0, h = 0;
      // The test for a missing x has to come first, since the substrings are cut around its
      // position. "540x960" splits into 540 and 960.
      if (x == std::string::npos || !parseDouble(v.substr(0, x), w) || !parseDouble(v.substr(x + 1), h) ||
          w < 1 || h < 1 || w > 16384 || h > 16384) {
        error = "--size needs WIDTHxHEIGHT in pixels, got \"" + v + "\"";
        return false;
      }
      o.size = {static_cast<float>(w), static_cast<float>(h)};
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // Each scene option sets the source, so without this check the last one would silently win.
  // Repeating one option counts too: --level 1 --level 2 is refused.
  if (sceneOptions > 1) {
    error = "give at most one of --level, --scene and --scene-file";
    return false;
  }
  return true;
}

int runHeadless(const RunnerOptions& options, const GameHooks& hooks, std::istream& stdinScript,
                std::ostream& out, const RunnerDrawHooks& drawHooks) {
  // Comes before the Runner is built, since its constructor already creates the World.
  registerEngineTypes();
  Runner runner(options, hooks, drawHooks, out);
  return runner.run(stdinScript);
}

}  // namespace sbs
