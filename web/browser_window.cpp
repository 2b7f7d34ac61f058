// The browser front end of the WebAssembly bundle: the game on a WebGL 2 canvas that fills the
// page, driven by requestAnimationFrame, with the first finger (or the mouse) as the pointer. It is
// the desktop window's counterpart (src/platform/app/window.cpp) and draws with the same renderer.
//
// The page (web/index.html.in) loads the bundle and shows what goes wrong; the browser services
// (events, vibration, the wake lock, pagehide) are small JavaScript functions in web/browser.js.
// Under node the bundle has no page: runWindow says so and main() plays headless, as a desktop
// without a display does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "platform/app/dump.h"
#include "platform/app/launch_scene.h"
#include "platform/app/selector.h"
#include "platform/app/window.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/loop/frame_clock.h"
#include "platform/loop/resolution_steps.h"
#include "platform/loop/world.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"
#include "platform/services/local_storage_store.h"
#include "platform/services/services.h"
#include "platform/ui/ui_system.h"

// The page's side, in web/browser.js.
extern "C" {
void sbs_js_install();
int sbs_js_touch_device();
void sbs_js_event(const char* line);
void sbs_js_vibrate(int ms);
void sbs_js_wake_lock(int on);
void sbs_js_first_frame();
void sbs_js_fail(const char* message);
}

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

class BrowserGame {
 public:
  BrowserGame(const WorldSettings& settings, const GameHooks& hooks, bool autoplay)
      : hooks_(hooks),
        world_(settings, sink_),
        clock_(world_.settings().maxFrameTime),
        botPlaying_(autoplay) {}

  World& world() { return world_; }

  // Loads the start-up scene and installs the event handlers. False when the renderer or the
  // scene fails, with the reason in `why`.
  bool start(std::string& why) {
    if (!renderer_.init(world_.resources().assetsDir(), why)) return false;
    if (hooks_.onWorldCreated) hooks_.onWorldCreated(world_);
    std::unique_ptr<Scene> scene = loadStartupScene(world_, hooks_);
    if (!scene) {
      why = "the start-up scene did not load (see the error lines)";
      return false;
    }
    // Browsers let a page make sound only after the player touches it: the device opens then.
    world_.audio().awaitDevice();
    world_.setScene(std::move(scene));
    installHandlers();
    return true;
  }

  void frame() {
    if (clock_.paused()) return;
    const double start = emscripten_get_now();
    if (lastFrameStart_ > 0.0 && !fixedResolution_) steps_.frame(start - lastFrameStart_);
    lastFrameStart_ = start;
    if (resized_) fitCanvas();
    // Once the bot's run is over (it lifts its finger) the player's finger plays.
    if (botPlaying_ && !hooks_.autoplay(world_)) botPlaying_ = false;
    const float dt = clock_.tick(start / 1000.0);
    world_.frame(dt);
    world_.render().simulateParticles(dt);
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

  // {"device","muted","music"}: whether the sound device is open (after the first touch).
  Json audio() {
    Audio& a = world_.audio();
    return Json{{"device", a.hasDevice()}, {"muted", a.muted()}, {"music", a.music()}};
  }

  // The runner's dump line for one selector (its node null when it names none).
  Json dump(const std::string& selector) {
    return dumpLine(world_, hooks_.progress, {selector}, [](const std::string&) {});
  }

  // {"x","y","width","height"} of a UI node's rect in CSS pixels from the page's top left (the
  // canvas sits there), or null.
  Json screenRect(const std::string& selector) {
    std::string why;
    const Node* n = world_.scene() ? resolveSelector(*world_.scene(), selector, why) : nullptr;
    if (!n) return nullptr;
    const Rect r = world_.ui().screenRect(*n);
    return Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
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
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    if (cssWidth < 1.0 || cssHeight < 1.0) return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    // A turn of the phone keeps the step; a move to another screen starts from its full ratio.
    if (ratio != steps_.maxRatio()) steps_ = ResolutionSteps(ratio, displayMs_);
    steps_.restartWindow();
    backingWidth_ = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    backingHeight_ = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, backingWidth_, backingHeight_);
    world_.setScreenSize({static_cast<float>(cssWidth), static_cast<float>(cssHeight)});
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
    if (game.botPlaying_) return EM_TRUE;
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

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<BrowserGame*>(user)->resized_ = true;
    return EM_FALSE;
  }

  static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    static_cast<BrowserGame*>(user)->resized_ = true;
    return EM_FALSE;
  }

  // A hidden tab plays no frames, so game time stops; shown again, the first frame is a normal
  // one (FrameClock). Tools that fake a hidden tab may set only one of document.hidden and visibilityState.
  // The browser's loop keeps running (a real hidden tab calls it no more): emscripten's pause
  // would end a runtime built to exit when its last loop ends.
  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& game = *static_cast<BrowserGame*>(user);
    const bool hidden = e->hidden || e->visibilityState == EMSCRIPTEN_VISIBILITY_HIDDEN;
    if (hidden == game.clock_.paused()) return EM_FALSE;
    game.clock_.setPaused(hidden);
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
};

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
  WorldSettings settings;
  settings.storePath = options.store;  // empty: the page's own localStorage item
  settings.touchDevice = sbs_js_touch_device() != 0;
  game = new BrowserGame(settings, hooks, options.autoplay);  // NOLINT(cppcoreguidelines-owning-memory)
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

EMSCRIPTEN_KEEPALIVE void sbs_set_display_interval(double ms) {
  if (sbs::game) sbs::game->setDisplayInterval(ms);
}

// The application-quit steps, on pagehide (a phone's browser may discard the page after it).
EMSCRIPTEN_KEEPALIVE void sbs_quit() {
  if (sbs::game) sbs::game->quit();
}

}  // extern "C"
