// The browser front end of the WebAssembly bundle: the game on a WebGL 2 canvas that fills the
// page, driven by requestAnimationFrame, with the first finger (or the mouse) as the pointer. It is
// the desktop window's counterpart (src/platform/app/window.cpp) and draws with the same renderer.
//
// The page (web/index.html.in) loads the bundle and shows what goes wrong; the browser services
// (events, vibration, the wake lock, pagehide) are small JavaScript functions in web/browser.js.
// Under node the bundle has no page: runWindow says so and main() plays headless, as a desktop
// without a display does.
#include <emscripten.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/dump.h"
#include "platform/app/launch_scene.h"
#include "platform/app/selector.h"
#include "platform/app/window.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/input/replay.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/frame_clock.h"
#include "platform/loop/resolution_steps.h"
#include "platform/loop/world.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render.h"
#include "platform/render/screen_bounds.h"
#include "platform/services/event_sink.h"
#include "platform/services/local_storage_store.h"
#include "platform/services/services.h"
#include "platform/ui/ui_system.h"

// The page's side, in web/browser.js.
extern "C" {
void sbs_js_install();
void sbs_js_expect_later_clips();
int sbs_js_touch_device();
int sbs_js_reduced_motion();
void sbs_js_event(const char* line);
void sbs_js_vibrate(int ms);
void sbs_js_wake_lock(int on);
void sbs_js_first_frame();
void sbs_js_fail(const char* message);
void sbs_js_replay_shown(int state);
void sbs_js_share(const char* text);
void sbs_js_best_offer(const char* scene, const char* text, double score);
int sbs_js_best_has(const char* scene);
void sbs_js_best_play(const char* scene);
}

// Replaying: the canvas goes to the box of the recorded screen's shape (CSS pixels), centred.
EM_JS(void, sbs_js_place_canvas, (double left, double top, double width, double height), {
  var canvas = document.getElementById('canvas');
  canvas.style.left = left + 'px';
  canvas.style.top = top + 'px';
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
});

// The page's safe-area insets in CSS pixels (top, right, bottom, left) into out[0..3]: what
// env(safe-area-inset-*) gives under viewport-fit=cover, read from a probe's padding. A page or a
// test may set --sbs-safe-top (-right, -bottom, -left) on the root element to stand for them.
EM_JS(void, sbs_js_safe_area, (double* out), {
  var probe = document.getElementById('sbs-safe-probe');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'sbs-safe-probe';
    probe.style.cssText =
        'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:var(--sbs-safe-top, env(safe-area-inset-top, 0px)) var(--sbs-safe-right, env(safe-area-inset-right, 0px)) ' +
        'var(--sbs-safe-bottom, env(safe-area-inset-bottom, 0px)) var(--sbs-safe-left, env(safe-area-inset-left, 0px))';
    document.body.appendChild(probe);
  }
  var style = getComputedStyle(probe);
  [ 'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft' ].forEach(
      function(side, i) { HEAPF64[(out >> 3) + i] = parseFloat(style[side]) || 0; });
});

namespace sbs {

namespace {

constexpr const char* kCanvas = "#canvas";
// Backing-store pixels per CSS pixel at most: sharper than that costs fill rate a phone lacks.
constexpr double kMaxPixelRatio = 2.0;

// Engine lines go to the page (window.sbs.events and the console); haptic pulses also vibrate.
class BrowserSink : public EventSink {
 public:
  void emit(const Json& line) override {
    text_ = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    sbs_js_event(text_.c_str());
    if (line.is_object() && line.value("event", "") == "haptic") sbs_js_vibrate(line.value("ms", 0));
  }

 private:
  std::string text_;
};

// What a page plays: the game, recording every level, or a replay (the link's #replay=), with
// the player's input ignored and nothing stored.
WorldSettings pageSettings(WorldSettings settings, const Replay* replay) {
  if (replay) return replayWorldSettings(*replay, settings);
  settings.recordReplays = true;
  return settings;
}

class BrowserGame {
 public:
  BrowserGame(const WorldSettings& settings, const GameHooks& hooks, bool autoplay, const Replay* replay)
      : hooks_(hooks),
        world_(pageSettings(settings, replay), sink_),
        clock_(world_.settings().maxFrameTime),
        botPlaying_(autoplay && !replay),
        replay_(replay) {
    if (ReplayRecorder* recorder = world_.recorder()) {
      recorder->setBuild(hooks.version, hooks.commit);
      // Share on the end page: a link to this page that plays the run.
      world_.shareReplay = [](const Replay& run) { sbs_js_share(encodeReplay(run).c_str()); };
      // Each level's best wedding stays in the page's localStorage, beside the progress.
      world_.bestRuns.offer = [](const Replay& run, double score) {
        sbs_js_best_offer(run.scene.c_str(), encodeReplay(run).c_str(), score);
      };
      world_.bestRuns.has = [](const std::string& scene) { return sbs_js_best_has(scene.c_str()) != 0; };
      world_.bestRuns.play = [](const std::string& scene) { sbs_js_best_play(scene.c_str()); };
    }
    if (replay_) player_ = std::make_unique<ReplayPlayer>(*replay_);
  }

  World& world() { return world_; }
  // The bot lets go: what is on the screen stays there for the player (and for a test to look at).
  void stopBot() { botPlaying_ = false; }

  // Loads the start-up scene and installs the event handlers. False when the renderer or the
  // scene fails, with the reason in `why`.
  bool start(std::string& why) {
    if (!renderer_.init(world_.resources().assetsDir(), why)) return false;
    if (hooks_.onWorldCreated) hooks_.onWorldCreated(world_);
    // The music comes after the first frame (the page fetches it): no error while it is on its way.
    sbs_js_expect_later_clips();
    if (replay_) prepareReplayWorld(world_, *replay_);
    std::unique_ptr<Scene> scene =
        replay_ ? loadSceneByName(world_, replay_->scene) : loadStartupScene(world_, hooks_);
    if (!scene) {
      why = replay_ ? "the replay's level \"" + replay_->scene + "\" did not load"
                    : "the start-up scene did not load (see the error lines)";
      return false;
    }
    // Browsers let a page make sound only after the player touches it: the device opens then.
    world_.audio().awaitDevice();
    if (replay_ && replay_->startsAtLoad)
      world_.setSceneAsLoaded(std::move(scene));
    else
      world_.setScene(std::move(scene));
    installHandlers();
    if (replay_) sbs_js_replay_shown(1);
    return true;
  }

  // The text of the last level's run that reached its ending, or with `current` the level being
  // played up to now; empty when there is none (or while a replay plays).
  std::string replayText(bool current) {
    ReplayRecorder* recorder = world_.recorder();
    if (!recorder) return {};
    if (current) return recorder->started() ? encodeReplay(recorder->current()) : std::string();
    const Replay* run = recorder->finished();
    return run ? encodeReplay(*run) : std::string();
  }

  // {"frame","frames","done","scene"} of the replay playing; null for a game.
  Json replayState() const {
    if (!player_) return nullptr;
    return Json{{"frame", player_->frame()},
                {"frames", replay_->frames},
                {"done", player_->done()},
                {"scene", replay_->scene}};
  }

  // For tests: each frame is taken as `ms` after the last whatever the clock says (a 144 Hz
  // display on a machine that draws at 60); 0 gives the clock back.
  void setFrameInterval(double ms) { frameIntervalMs_ = ms > 0.0 ? ms : 0.0; }

  void frame() {
    if (clock_.paused()) return;
    const double start = emscripten_get_now();
    if (lastFrameStart_ > 0.0 && !fixedResolution_) steps_.frame(start - lastFrameStart_);
    lastFrameStart_ = start;
    if (resized_) fitCanvas();
    // Once the bot's run is over (it lifts its finger) the player's finger plays.
    if (botPlaying_ && !hooks_.autoplay(world_)) botPlaying_ = false;
    if (frameIntervalMs_ > 0.0) virtualNow_ += frameIntervalMs_;
    const float dt = clock_.tick((frameIntervalMs_ > 0.0 ? virtualNow_ : start) / 1000.0);
    if (player_) {
      // The recorded frames run as the wall clock reaches them, whatever this display's rate.
      watched_ += dt;
      while (!player_->done() && player_->playedSeconds() + player_->nextFrameTime() <= watched_ + 1e-9) {
        const float step = player_->nextFrameTime();
        player_->next(world_);
        world_.render().simulateParticles(step);
      }
      if (player_->done() && !saidEnd_) {
        saidEnd_ = true;
        sbs_js_replay_shown(2);
      }
    } else {
      world_.frame(dt);
      world_.render().simulateParticles(dt);
    }
    followNeverSleep();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A weak GPU draws the 3D at fewer pixels (steps_); the UI keeps the backing store's.
    renderer_.draw(world_, backingWidth_, backingHeight_, FrameList::Motion::Interpolated,
                   steps_.sceneScale());
    ++frames_;
    ++statsFrames_;
    statsMs_ += emscripten_get_now() - start;
    if (frames_ == 1) sbs_js_first_frame();
  }

  // {"frames","cpuMsPerFrame","pixelRatio","sceneRatio"}: the CPU time is the mean over the frames
  // since the last call; the ratios are backing-store and 3D scene pixels per CSS pixel.
  Json takeStats() {
    Json stats{{"frames", frames_},
               {"cpuMsPerFrame", statsFrames_ > 0 ? statsMs_ / statsFrames_ : 0.0},
               {"pixelRatio", steps_.maxRatio()},
               {"sceneRatio", steps_.ratio()}};
    statsFrames_ = 0;
    statsMs_ = 0.0;
    return stats;
  }

  void quit() { world_.quit(); }

  // For measuring: the scene at the backing store's full resolution whatever the frame times;
  // and the display's interval given rather than learnt (0: learnt again). Both start the steps
  // afresh from the full resolution.
  void fixResolution(bool fixed) {
    fixedResolution_ = fixed;
    steps_ = ResolutionSteps(steps_.maxRatio(), displayMs_);
  }
  void setDisplayInterval(double ms) {
    displayMs_ = ms > 0.0 ? ms : 0.0;
    steps_ = ResolutionSteps(steps_.maxRatio(), displayMs_);
  }

  // {"device","muted","music","paused","fade"}: whether the sound device is open (after the first
  // touch), the mute, the music asked for, whether the sound holds with the game, and how far it
  // has faded back in since (0..1).
  Json audio() {
    Audio& a = world_.audio();
    return Json{{"device", a.hasDevice()},
                {"muted", a.muted()},
                {"music", a.music()},
                {"paused", a.paused()},
                {"fade", a.fade()}};
  }

  // The runner's dump line for one selector (its node null when it names none).
  Json dump(const std::string& selector) {
    return dumpLine(world_, hooks_.progress, {selector}, [](const std::string&) {});
  }

  // {"x","y","width","height"} of a node on the screen in CSS pixels from the page's top left (the
  // canvas sits there): a UI node's rect, or the drawn bounds of a 3D node and its descendants;
  // null when it names nothing or nothing of it is drawn.
  Json screenRect(const std::string& selector) {
    std::string why;
    const Node* n = world_.scene() ? resolveSelector(*world_.scene(), selector, why) : nullptr;
    const std::optional<Rect> r = n ? onScreenRect(world_, *n) : std::nullopt;
    return r ? screenRectJson(*r) : Json(nullptr);
  }

 private:
  void installHandlers() {
    emscripten_set_touchstart_callback(kCanvas, this, false, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, false, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, false, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, false, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, false, onMouse);
    // Moves and the release anywhere in the window, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onBlur);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onResize);
    emscripten_set_orientationchange_callback(this, false, onOrientation);
    emscripten_set_visibilitychange_callback(this, false, onVisibility);
    sbs_js_install();
  }

  // The canvas fills the page (its CSS); its backing store is that size in device pixels, up to
  // kMaxPixelRatio. The UI lays out in CSS pixels, the pointer's units.
  void fitCanvas() {
    resized_ = false;
    double cssWidth = 0.0, cssHeight = 0.0;
    if (replay_) {
      // The recorded screen's shape, as large as the page allows: its interface lays out as it did.
      double pageWidth = 0.0, pageHeight = 0.0;
      emscripten_get_element_css_size("body", &pageWidth, &pageHeight);
      const Vec2 recorded = world_.settings().screenSize;
      const double scale = std::min(pageWidth / recorded.x, pageHeight / recorded.y);
      cssWidth = recorded.x * scale;
      cssHeight = recorded.y * scale;
      sbs_js_place_canvas((pageWidth - cssWidth) / 2.0, (pageHeight - cssHeight) / 2.0, cssWidth, cssHeight);
    } else {
      emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    }
    if (cssWidth < 1.0 || cssHeight < 1.0) return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    // A turn of the phone keeps the step; a move to another screen starts from its full ratio.
    if (ratio != steps_.maxRatio()) steps_ = ResolutionSteps(ratio, displayMs_);
    steps_.restartWindow();
    backingWidth_ = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    backingHeight_ = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, backingWidth_, backingHeight_);
    if (replay_) return;  // the screen and its safe area stay the recorded ones
    world_.setScreenSize({static_cast<float>(cssWidth), static_cast<float>(cssHeight)});
    // Under viewport-fit=cover the canvas reaches under the notch and the rounded corners; the
    // overlay keeps its labels and buttons inside what they leave.
    double inset[4] = {0.0, 0.0, 0.0, 0.0};
    sbs_js_safe_area(inset);
    world_.setSafeArea({static_cast<float>(inset[0]), static_cast<float>(inset[1]),
                        static_cast<float>(inset[2]), static_cast<float>(inset[3])});
  }

  void followNeverSleep() {
    const bool wanted = world_.services().screen.neverSleep;
    if (wanted == keepAwake_) return;
    keepAwake_ = wanted;
    sbs_js_wake_lock(wanted ? 1 : 0);
  }

  // Called inside the first touch or click, where the browser allows an AudioContext to start.
  void startAudio() {
    if (audioStarted_) return;
    audioStarted_ = true;
    std::string why;
    std::unique_ptr<AudioBackend> device = openOpenAl(Audio::kPoolSize + 1, why);
    world_.audio().setBackend(std::move(device), why);
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) game.startAudio();
    if (game.botPlaying_ || game.replay_) return EM_TRUE;
    TouchPhase phase = TouchPhase::Moved;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = TouchPhase::Began;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = TouchPhase::Ended;
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = TouchPhase::Canceled;
    // Every finger goes to the input, which lets only the first of a gesture steer while the
    // game keeps multi-touch off.
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      game.world_.input().queueTouch(static_cast<int>(t.identifier), phase,
                                     {static_cast<float>(t.clientX), static_cast<float>(t.clientY)});
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    if (game.replay_) {
      if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) game.startAudio();
      return EM_FALSE;
    }
    if (game.botPlaying_) return EM_FALSE;
    Input& input = game.world_.input();
    const Vec2 at{static_cast<float>(e->clientX), static_cast<float>(e->clientY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      input.queuePointerMove(at);
      return EM_FALSE;
    }
    if (e->button != 0) return EM_FALSE;
    input.queuePointerMove(at);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      game.startAudio();
      input.queuePointerDown(at);
      return EM_TRUE;  // no text selection or image drag
    }
    input.queuePointerUp();
    return EM_FALSE;
  }

  // Keys as the finger, as in the desktop window: the arrows or A and D steer while held, Space or
  // Enter taps. `code` names the place on the keyboard, whatever the layout.
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    const std::string_view code = e->code;
    const bool left = code == "ArrowLeft" || code == "KeyA";
    const bool right = code == "ArrowRight" || code == "KeyD";
    const bool tap = code == "Space" || code == "Enter" || code == "NumpadEnter";
    if (!left && !right && !tap) return EM_FALSE;
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;  // the browser's own shortcuts
    if (game.botPlaying_ || game.replay_) return EM_TRUE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    Input& input = game.world_.input();
    if (left || right) {
      (left ? game.keys_.left : game.keys_.right) = down;
      input.queueSteerKeys(game.keys_.direction());
    } else if (down && !e->repeat) {
      game.startAudio();
      input.queueKeyTap();
    }
    return EM_TRUE;  // no page scroll from the arrows or Space
  }

  // A key let go in another window sends no keyup here: the man stops when the page loses focus.
  static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    game.keys_ = SteerKeys{};
    game.world_.input().queueSteerKeys(0);
    return EM_FALSE;
  }

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<BrowserGame*>(user)->resized_ = true;
    return EM_FALSE;
  }

  static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    static_cast<BrowserGame*>(user)->resized_ = true;
    return EM_FALSE;
  }

  // A hidden tab plays no frames, so game time stops and the sound holds; shown again, the first
  // frame is a normal one (FrameClock) and the sound fades back in. Tools that fake a hidden tab may set only
  // one of document.hidden and visibilityState. The browser's loop keeps running (a real hidden tab calls it
  // no more): emscripten's pause would end a runtime built to exit when its last loop ends.
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    const bool hidden = e->hidden || e->visibilityState == EMSCRIPTEN_VISIBILITY_HIDDEN;
    if (hidden == game.clock_.paused()) return EM_FALSE;
    game.clock_.setPaused(hidden);
    game.world_.audio().setPaused(hidden);
    game.lastFrameStart_ = 0.0;  // the hidden span is no frame interval
    game.steps_.restartWindow();
    if (hidden) return EM_FALSE;
    game.resized_ = true;  // the phone may have turned meanwhile
    // The browser drops a wake lock while the page is hidden.
    if (game.keepAwake_) sbs_js_wake_lock(1);
    return EM_FALSE;
  }

  GameHooks hooks_;  // a copy: main()'s frame is gone once the main loop runs
  BrowserSink sink_;
  World world_;
  FrameClock clock_;
  GlRenderer renderer_;
  bool botPlaying_;
  SteerKeys keys_;
  bool resized_ = true;
  bool keepAwake_ = false;
  bool audioStarted_ = false;
  int backingWidth_ = 1, backingHeight_ = 1;
  ResolutionSteps steps_{1.0};
  double lastFrameStart_ = 0.0;
  bool fixedResolution_ = false;
  double displayMs_ = 0.0;
  long frames_ = 0;
  long statsFrames_ = 0;
  double statsMs_ = 0.0;
  const Replay* replay_;
  std::unique_ptr<ReplayPlayer> player_;
  double watched_ = 0.0;
  bool saidEnd_ = false;
  double frameIntervalMs_ = 0.0;
  double virtualNow_ = 0.0;
};

// The replay a page plays, read before the game starts (the page writes it where --replay says).
std::vector<Replay> pageReplays;

// The running game: created once, alive until the page goes away (the browser's main loop outlives
// runWindow's frame, which emscripten unwinds).
BrowserGame* game = nullptr;

// Text handed to JavaScript stays valid until the next call.
const char* reply(const Json& value) {
  static std::string text;
  text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.c_str();
}

bool createContext(std::string& why) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  // The scene antialiases in a framebuffer of its own (GlRenderer's sceneScale), at the resolution
  // step it draws at; a multisampled canvas would only add a resolve of every backing-store pixel.
  attributes.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    why = "this browser cannot draw with WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(context);
  return true;
}

void fail(const std::string& why, std::ostream& err) {
  err << "sidebyside: " << why << "\n";
  sbs_js_fail(why.c_str());
}

}  // namespace

int runWindow(const WindowOptions& options, const GameHooks& hooks, std::ostream& err) {
  if (!runningInBrowser()) {
    err << "sidebyside: no browser page here (this WebAssembly build draws only in a browser); playing "
           "headless instead\n";
    return kNoWindow;
  }
  if (options.autoplay && !hooks.autoplay) {
    fail("autoplay: this game has no bot", err);
    return 1;
  }
  std::string why;
  if (!createContext(why)) {
    fail(why, err);
    return 1;
  }
  registerEngineTypes();
  if (!options.replay.empty() && !readReplayFile(options.replay, hooks.version, pageReplays, why)) {
    // The page's own file name and line say nothing to a player: what is wrong with it does.
    const size_t line = why.find(": line ");
    const size_t said = line == std::string::npos ? std::string::npos : why.find(": ", line + 2);
    fail("this replay cannot be played: " + (said == std::string::npos ? why : why.substr(said + 2)), err);
    return 1;
  }
  WorldSettings settings;
  settings.storePath = options.store;  // empty: the page's own localStorage item
  settings.touchDevice = sbs_js_touch_device() != 0;
  settings.reducedMotion = sbs_js_reduced_motion() != 0;
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
  game = new BrowserGame(settings, hooks, options.autoplay,
                         pageReplays.empty() ? nullptr : &pageReplays.front());
  if (!game->start(why)) {
    fail(why, err);
    return 1;
  }
  emscripten_set_main_loop([] { game->frame(); }, 0, EM_TRUE);
  return 0;  // not reached: the main loop runs until the page closes
}

int runScreenshot(const std::vector<std::string>&, const GameHooks&, std::istream&, std::ostream&,
                  std::ostream& err) {
  err << "sidebyside: --screenshot needs the desktop build (it writes a PNG file)\n";
  return 2;
}

}  // namespace sbs

// The page's test and tooling hook (window.sbs in web/index.html.in); each returns JSON text,
// "null" before the game runs.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sbs_dump(const char* selector) {
  return sbs::game ? sbs::reply(sbs::game->dump(selector)) : "null";
}

EMSCRIPTEN_KEEPALIVE const char* sbs_screen_rect(const char* selector) {
  return sbs::game ? sbs::reply(sbs::game->screenRect(selector)) : "null";
}

EMSCRIPTEN_KEEPALIVE const char* sbs_audio() { return sbs::game ? sbs::reply(sbs::game->audio()) : "null"; }

EMSCRIPTEN_KEEPALIVE const char* sbs_stats() {
  return sbs::game ? sbs::reply(sbs::game->takeStats()) : "null";
}

EMSCRIPTEN_KEEPALIVE void sbs_fix_resolution(int fixed) {
  if (sbs::game) sbs::game->fixResolution(fixed != 0);
}

// The replay text (a JSON string) of the last level finished, or of the level being played with
// `current`; null when there is none.
EMSCRIPTEN_KEEPALIVE const char* sbs_replay(int current) {
  if (!sbs::game) return "null";
  const std::string text = sbs::game->replayText(current != 0);
  return text.empty() ? "null" : sbs::reply(sbs::Json(text));
}

EMSCRIPTEN_KEEPALIVE const char* sbs_replay_state() {
  return sbs::game ? sbs::reply(sbs::game->replayState()) : "null";
}

EMSCRIPTEN_KEEPALIVE void sbs_set_frame_interval(double ms) {
  if (sbs::game) sbs::game->setFrameInterval(ms);
}

EMSCRIPTEN_KEEPALIVE void sbs_stop_bot() {
  if (sbs::game) sbs::game->stopBot();
}

EMSCRIPTEN_KEEPALIVE void sbs_set_display_interval(double ms) {
  if (sbs::game) sbs::game->setDisplayInterval(ms);
}

// A clip the page fetches after the start: sbs_expect_clip before the first scene, then
// sbs_clip_arrived once its file is written under /assets/sounds.
EMSCRIPTEN_KEEPALIVE void sbs_expect_clip(const char* clip) {
  if (sbs::game) sbs::game->world().audio().expectClip(clip);
}

EMSCRIPTEN_KEEPALIVE void sbs_clip_arrived(const char* clip) {
  if (sbs::game) sbs::game->world().audio().clipArrived(clip);
}

// The application-quit steps, on pagehide (a phone's browser may discard the page after it).
EMSCRIPTEN_KEEPALIVE void sbs_quit() {
  if (sbs::game) sbs::game->quit();
}

}  // extern "C"
