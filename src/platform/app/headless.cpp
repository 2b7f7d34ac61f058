#include "platform/app/headless.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/app/decimal_text.h"
#include "platform/app/dump.h"
#include "platform/app/launch_scene.h"
#include "platform/app/quit_signals.h"
#include "platform/app/script.h"
#include "platform/app/selector.h"
#include "platform/assets/resources.h"
#include "platform/core/capped_file.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/input/replay.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {

// Far more than any script needs (a solver's script of an hour's play is a few hundred KB); a
// script past it is refused rather than read into memory without end (a --script /dev/zero).
constexpr std::streamsize kMaxScriptBytes = std::streamsize{16} << 20;

// Up to kMaxScriptBytes of `in`; false when there is more.
bool readCapped(std::istream& in, std::string& text) {
  text.clear();
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (static_cast<std::streamsize>(text.size()) > kMaxScriptBytes) return false;
  }
  return true;
}

const char* tooLongScript() { return "it is longer than the 16 MiB a script may be"; }

// The script's text; false with `error` set when PATH is not a file that can be read (a folder
// opens as a stream on some systems and reads as an empty script, which would run nothing and pass).
// A FIFO is read as a file (`--script <(make-script)`), up to the same cap.
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "cannot read the script \"" + path + "\": " + (ec ? ec.message() : "no such file");
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "cannot read the script \"" + path + "\": it is a folder";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read the script \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  if (!readCapped(f, text)) {
    error = "cannot read the script \"" + path + "\": " + tooLongScript();
    return false;
  }
  if (f.bad()) {
    error = "cannot read the script \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

class Runner {
 public:
  Runner(const RunnerOptions& options, const GameHooks& hooks, const RunnerDrawHooks& drawHooks,
         std::ostream& out)
      : options_(options), hooks_(hooks), drawHooks_(drawHooks), sink_(out) {}

  int run(std::istream& stdinScript) {
    std::string text;
    std::string scriptName = options_.script;
    if (options_.script == "-") {
      if (!readCapped(stdinScript, text)) {
        error(std::string("cannot read the script from stdin: ") + tooLongScript());
        return 2;
      }
    } else if (!options_.script.empty()) {
      std::string why;
      if (!readScriptFile(options_.script, text, why)) {
        error(why);
        return 2;
      }
    }
    Script script = parseScript(text, scriptName == "-" ? "stdin" : scriptName);
    if (!script.problems.empty()) {
      for (const auto& p : script.problems) error(formatProblem(p));
      return 2;
    }
    std::vector<Replay>& replays = replays_;
    if (!options_.replay.empty()) {
      std::string why;
      if (!readReplayFile(options_.replay, hooks_.version, replays, why)) {
        error(why);
        return 2;
      }
    }
    // Each level of a replay file plays in a fresh world made as its recording's was; the script
    // then goes on in the last one.
    for (size_t i = 0; i < replays.size(); ++i) {
      session_ = std::make_unique<HeadlessSession>(options_, hooks_, sink_, &replays[i]);
      if (!session_->open()) return 1;
      ReplayPlayer player(replays[i]);
      auto dumped = [this](const std::string& selectors) { dump(splitSelectors(selectors)); };
      while (!quitAsked() && player.next(world(), dumped))
        if (drawHooks_.afterFrame) drawHooks_.afterFrame(world(), player.nextFrameTime());
      if (quitAsked()) break;
      if (i + 1 < replays.size()) session_.reset();
    }
    if (!session_) {
      session_ = std::make_unique<HeadlessSession>(options_, hooks_, sink_);
      if (!session_->open()) return 1;
      if (ReplayRecorder* recorder = world().recorder()) {
        recorder->onLevelClosed = [this](const Replay& level) {
          recorded_.push_back(encodeReplay(level));
          writeRecording();
        };
      }
    }

    if (options_.autoplay) {
      if (!hooks_.autoplay) {
        error("--autoplay: this game has no bot");
        return 1;
      }
      while (!quitAsked() && hooks_.autoplay(world())) frame();
    }
    for (const auto& c : script.commands) {
      line_ = c.line;
      if (quitAsked() || !execute(c)) break;  // quit
    }
    if (drawHooks_.beforeQuit) drawHooks_.beforeQuit(world());
    world().quit();
    if (ReplayRecorder* recorder = world().recorder()) recorder->closeAll();
    // A signal's quit says so in the status, as shells report a killed command, after the same
    // quit steps as the script's end.
    if (const int signal = quitSignal()) return quitSignalStatus(signal);
    // Any error line (a bad selector, a scene that misses what its behaviours look up, an unknown
    // animation state, a damaged store the game recovered from) fails the run, so bots and CI
    // notice; the last line says so, since a run can play to its ending and still exit 1.
    if (!failed_ && sink_.errorCount() > 0) {
      const int errors = sink_.errorCount();
      sink_.emit(Json{{"event", "exit"},
                      {"code", 1},
                      {"why", std::to_string(errors) + (errors == 1 ? " error line" : " error lines") +
                                  " above: any error line fails a run"}});
    }
    return failed_ || sink_.errorCount() > 0 ? 1 : 0;
  }

 private:
  World& world() { return session_->world(); }

  static std::vector<std::string> splitSelectors(const std::string& text) {
    std::vector<std::string> selectors;
    size_t from = 0;
    while (from <= text.size()) {
      const size_t end = std::min(text.find('\n', from), text.size());
      selectors.push_back(text.substr(from, end - from));
      from = end + 1;
    }
    return selectors;
  }

  // The recording so far, every closed level a line; said once when it cannot be written.
  void writeRecording() {
    std::string why;
    if (writeReplayFile(options_.record, recorded_, why) || recordFailed_) return;
    recordFailed_ = true;
    error("--record " + options_.record + ": " + why);
  }

  void error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

  void scriptError(const std::string& text) {
    failed_ = true;
    const std::string file = options_.script == "-" ? "stdin" : options_.script;
    error(file + ": line " + std::to_string(line_) + ": " + text);
  }

  // SIGTERM, SIGINT or SIGHUP came: the run stops before its next frame.
  static bool quitAsked() { return quitSignal() != 0; }

  void frame() {
    if (quitAsked()) return;
    session_->frame();
    if (drawHooks_.afterFrame) drawHooks_.afterFrame(world(), static_cast<float>(options_.dt));
  }

  bool execute(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
      case Kind::Frames:
        for (int i = 0; i < c.count && !quitAsked(); ++i) frame();
        return true;
      case Kind::Seconds: {
        // Game time moves by the frame time the world takes (dt, capped), so the frames this asks
        // for are known before it starts; more than `frames` may run is refused, not begun.
        const double perFrame = std::min(static_cast<double>(static_cast<float>(options_.dt)),
                                         static_cast<double>(world().settings().maxFrameTime));
        const double needed = std::ceil(c.value / perFrame);
        if (needed > kMaxScriptFrames) {
          std::ostringstream says;
          says << std::setprecision(15) << "seconds " << c.value << " at --dt " << options_.dt << " needs "
               << needed << " frames, more than the " << kMaxScriptFrames << " one command may run";
          scriptError(says.str());
          return true;
        }
        const double target = world().time() + c.value;
        for (int ran = 0; world().time() + 1e-9 < target && ran <= kMaxScriptFrames && !quitAsked(); ++ran)
          frame();
        return true;
      }
      case Kind::Press:
        if (c.hasPosition) {
          session_->press({c.x, c.y});
        } else {
          session_->press();
        }
        return true;
      case Kind::Release: session_->release(); return true;
      case Kind::Axis: session_->axis(static_cast<float>(c.value)); return true;
      case Kind::Drag:
        for (int i = 0; i < c.count && !quitAsked(); ++i) {
          session_->queueDrag(static_cast<float>(c.value));
          frame();
        }
        return true;
      case Kind::Click: click(c.selectors.front()); return true;
      case Kind::Dump: dump(c.selectors); return true;
      case Kind::Quit: return false;
    }
    return true;
  }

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
    if (session_->held()) {
      // One pointer only: a finger still down from press or drag lifts first, or the tap is lost.
      session_->release();
      frame();
    }
    const Vec2 at = world().ui().screenRect(*n).center();
    // The tap still happens, as a finger on that spot would, and takes its two frames; the line only
    // tells the script's author that this button will not hear it.
    const std::string why = whyTapIsIgnored(*n, at);
    if (!why.empty())
      sink_.emit(Json{{"event", "click-ignored"},
                      {"selector", selector},
                      {"path", n->path()},
                      {"reason", why},
                      {"frame", world().frameCount()}});
    session_->press(at);
    frame();
    session_->release();
    frame();
  }

  // Empty when a press and release at `at` in the next frames would click the button on `node`: the
  // UI takes the press the next frame begins with, so what it would hit now is what it will hit.
  std::string whyTapIsIgnored(const Node& node, Vec2 at) {
    const Button* button = node.getComponent<Button>();
    if (!node.activeInHierarchy()) return "hidden";
    if (!button->enabled()) return "disabled";
    if (!button->interactable) return "not interactable";
    const Button* hit = world().ui().buttonAt(at);
    if (hit == button) return {};
    if (hit) return "covered by \"" + hit->node()->path() + "\"";
    return "its rect has no area";
  }

  void dump(const std::vector<std::string>& selectors) {
    if (ReplayRecorder* recorder = world().recorder(); recorder && !selectors.empty()) {
      ReplayEvent e;
      e.kind = ReplayEventKind::Dump;
      for (const std::string& selector : selectors) e.text += (e.text.empty() ? "" : "\n") + selector;
      recorder->record(std::move(e));
    }
    sink_.emit(
        dumpLine(world(), hooks_.progress, selectors, [this](const std::string& why) { scriptError(why); }));
  }

  const RunnerOptions& options_;
  const GameHooks& hooks_;
  const RunnerDrawHooks& drawHooks_;
  StreamSink sink_;
  std::vector<Replay> replays_;  // before the session, which plays one of them
  std::unique_ptr<HeadlessSession> session_;
  std::vector<std::string> recorded_;
  bool recordFailed_ = false;
  bool failed_ = false;
  int line_ = 0;
};

}  // namespace

WorldSettings headlessWorldSettings(const RunnerOptions& o) {
  WorldSettings s;
  s.screenSize = o.size;
  s.seed = o.seed == 0 ? 1 : o.seed;
  s.storePath = o.store;
  s.persistentStore = !o.store.empty();
  s.touchDevice = true;  // the runner stands in for a phone: haptic pulses are reported
  s.reducedMotion = o.reducedMotion;
  s.recordReplays = !o.record.empty();
  return s;
}

namespace {

WorldSettings sessionSettings(const RunnerOptions& options, const Replay* replay) {
  if (!replay) return headlessWorldSettings(options);
  return replayWorldSettings(*replay, headlessWorldSettings(options));
}

}  // namespace

HeadlessSession::HeadlessSession(const RunnerOptions& options, const GameHooks& hooks, EventSink& sink,
                                 const Replay* replay)
    : options_(options),
      hooks_(hooks),
      sink_(sink),
      replay_(replay),
      world_(std::make_unique<World>(sessionSettings(options, replay), sink)),
      pointer_(world_->settings().screenSize * 0.5f) {
  if (ReplayRecorder* recorder = world_->recorder()) recorder->setBuild(hooks.version, hooks.commit);
}

// Defined here because the header only forward-declares World, and destroying the unique_ptr needs
// the complete type.
HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

bool HeadlessSession::open() {
  if (hooks_.onWorldCreated) hooks_.onWorldCreated(*world_);
  std::unique_ptr<Scene> scene;
  if (replay_) {
    prepareReplayWorld(*world_, *replay_);
    // A replay of a level file being edited plays on that file; otherwise on the level it names.
    if (options_.source == RunnerOptions::SceneSource::File) {
      Problems problems;
      scene = loadChosenScene(*world_, hooks_, options_, problems);
      for (const auto& p : problems) error(formatProblem(p));
    } else {
      scene = loadSceneByName(*world_, replay_->scene);
    }
    if (!scene) {
      error("the replay's level \"" + replay_->scene + "\" was not loaded");
      return false;
    }
    if (replay_->startsAtLoad)
      world_->setSceneAsLoaded(std::move(scene));
    else
      world_->setScene(std::move(scene));
    return true;
  }
  if (options_.source == RunnerOptions::SceneSource::Startup) {
    if (!hooks_.startupScene) {
      error("no start-up scene: give --level, --scene or --scene-file");
      return false;
    }
    scene = loadSceneByName(*world_, hooks_.startupScene(*world_));
  } else {
    Problems problems;
    scene = loadChosenScene(*world_, hooks_, options_, problems);
    for (const auto& p : problems) error(formatProblem(p));
  }
  if (!scene) {
    error("no scene was loaded");
    return false;
  }
  world_->setScene(std::move(scene));
  return true;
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

bool readReplayFile(const std::string& path, const std::string& version, std::vector<Replay>& out,
                    std::string& error) {
  const CappedRead read = readCappedFile(path, kMaxReplayTextBytes);
  if (read.outcome != CappedRead::Outcome::Read) {
    error = "cannot read the replay \"" + path + "\": it " + describeCappedRead(read, kMaxReplayTextBytes);
    return false;
  }
  out.clear();
  size_t from = 0;
  int line = 0;
  while (from < read.text.size()) {
    const size_t end = std::min(read.text.find('\n', from), read.text.size());
    const std::string_view text(read.text.data() + from, end - from);
    from = end + 1;
    ++line;
    if (text.find_first_not_of(" \t\r") == std::string_view::npos || text.front() == '#') continue;
    Replay replay;
    std::string why;
    if (!decodeReplay(text, replay, why) || !checkReplayVersion(replay, version, why)) {
      error = path;
      error += ": line " + std::to_string(line) + ": ";
      error += why;
      return false;
    }
    out.push_back(std::move(replay));
  }
  if (out.empty()) {
    error = path + ": the file holds no replay";
    return false;
  }
  return true;
}

bool writeReplayFile(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return writeFileAtomically(path, text, error);
}

bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& o, std::string& error) {
  int sceneOptions = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      int64_t n = 0;
      if (!value(v) || !parseDecimalInteger(v, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(), n)) {
        if (error.empty())
          error = "--level needs a whole number in decimal digits from -2147483648 to 2147483647, got \"" +
                  v + "\"";
        return false;
      }
      o.source = RunnerOptions::SceneSource::Level;
      o.level = static_cast<int>(n);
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
    } else if (a == "--record") {
      if (!value(o.record)) return false;
      if (o.record.empty()) {
        error = "--record needs a file name";
        return false;
      }
    } else if (a == "--replay") {
      if (!value(o.replay)) return false;
      if (o.replay.empty()) {
        error = "--replay needs a file name";
        return false;
      }
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--reduced-motion") {
      o.reducedMotion = true;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--seed") {
      int64_t n = 0;
      if (!value(v) || !parseDecimalInteger(v, 0, std::numeric_limits<uint32_t>::max(), n)) {
        if (error.empty()) error = "--seed needs a whole number from 0 to 4294967295, got \"" + v + "\"";
        return false;
      }
      o.seed = static_cast<uint32_t>(n);
    } else if (a == "--dt") {
      // Below a microsecond the frame time would round to nothing and game time would stand still.
      double d = 0;
      if (!value(v) || !parseDecimalNumber(v, d) || d < 1e-6 || d > 1) {
        if (error.empty()) error = "--dt needs a frame time in seconds from 0.000001 to 1, got \"" + v + "\"";
        return false;
      }
      o.dt = d;
    } else if (a == "--size") {
      if (!value(v)) return false;
      const size_t x = v.find('x');
      int64_t w = 0, h = 0;
      if (x == std::string::npos || !parseDecimalInteger(v.substr(0, x), 1, 16384, w) ||
          !parseDecimalInteger(v.substr(x + 1), 1, 16384, h)) {
        error = "--size needs WIDTHxHEIGHT in whole pixels from 1 to 16384, got \"" + v + "\"";
        return false;
      }
      o.size = {static_cast<float>(w), static_cast<float>(h)};
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  if (sceneOptions > 1) {
    error = "give at most one of --level, --scene and --scene-file";
    return false;
  }
  if (!o.replay.empty()) {
    // A replay plays its own level at its own seed, size and frame times, and its input is its own.
    for (const char* fixed :
         {"--level", "--scene", "--seed", "--dt", "--size", "--autoplay", "--reduced-motion", "--record"}) {
      if (std::find(args.begin(), args.end(), fixed) == args.end()) continue;
      error = std::string("--replay plays the level, seed, size, frame times and input it recorded: ") +
              fixed + " does not go with it";
      return false;
    }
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
