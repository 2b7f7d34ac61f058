#include "platform/app/window.h"

#include <GLFW/glfw3.h>

#include <ostream>

#include "platform/app/launch_scene.h"
#include "platform/app/quit_signals.h"
#include "platform/app/window_context.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/loop/frame_clock.h"
#include "platform/loop/world.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/offscreen_target.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

struct WindowState {
  World* world = nullptr;
  // While the bot plays it holds the finger; the mouse and the keys are ignored until it lifts it.
  bool botPlaying = false;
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
    if (!s.botPlaying) s.world->input().queuePointerMove({static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    WindowState& s = stateOf(w);
    if (button != GLFW_MOUSE_BUTTON_LEFT || s.botPlaying) return;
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
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(w, GLFW_TRUE);
    if (key == GLFW_KEY_M && action == GLFW_PRESS) s.world->audio().toggleMute();
    // Keys as the finger: the arrows or A and D steer while held, Space or Enter taps. GLFW's key
    // codes are places on the keyboard, so A and D sit under the left hand on any layout.
    if (action == GLFW_REPEAT || s.botPlaying) return;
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
    if (width > 0 && height > 0)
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
  registerEngineTypes();
  WindowSink sink(err, options.verbose);
  WorldSettings settings;
  settings.screenSize = options.size;
  settings.storePath = options.store;
  settings.touchDevice = true;  // the mouse is a finger here, as on the phone
  settings.reducedMotion = options.reducedMotion;
  World world(settings, sink);
  // The scene is read before the window opens, so a level file with problems is reported without
  // a window flashing up.
  if (hooks.onWorldCreated) hooks.onWorldCreated(world);
  std::unique_ptr<Scene> scene = loadFirstScene(world, options, hooks, err);
  if (!scene) return 1;  // the loader has said why

  GlWindow window;
  if (!window.open(static_cast<int>(options.size.x), static_cast<int>(options.size.y), "Side by Side", true,
                   why)) {
    err << "sidebyside: " << why << "; playing headless instead\n";
    return kNoWindow;
  }
  int w = 0, h = 0;
  glfwGetWindowSize(window.handle(), &w, &h);  // what the window system gave, which may differ
  world.setScreenSize({static_cast<float>(w), static_cast<float>(h)});

  GlRenderer renderer;
  if (!renderer.init(world.resources().assetsDir(), why)) {
    err << "sidebyside: " << why << "\n";
    return 1;
  }
  // Before the scene starts, so its music has a device; none means a silent game and one notice.
  std::string noSound;
  std::unique_ptr<AudioBackend> sound = openOpenAl(Audio::kPoolSize + 1, noSound);
  world.audio().setBackend(std::move(sound), noSound);
  world.setScene(std::move(scene));

  FrameClock clock(world.settings().maxFrameTime);
  WindowState state;
  state.world = &world;
  state.botPlaying = options.autoplay;
  state.clock = &clock;
  glfwSetWindowUserPointer(window.handle(), &state);
  installInput(window.handle());
  installPause(window.handle());
  glfwSwapInterval(1);

  while (!glfwWindowShouldClose(window.handle()) && quitSignal() == 0) {
    glfwPollEvents();
    // Paused: no game frame and no particles; the still picture is drawn again when the window
    // system wakes the loop (an expose, a resize, focus coming back).
    if (!clock.paused()) {
      // Once the bot's run is over (it lifts its finger) the mouse plays.
      if (state.botPlaying && !hooks.autoplay(world)) state.botPlaying = false;
      const float dt = clock.tick(glfwGetTime());
      world.frame(dt);
      world.render().simulateParticles(dt);
    }
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window.handle(), &fbw, &fbh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.draw(world, fbw, fbh, FrameList::Motion::Interpolated);
    glfwSwapBuffers(window.handle());
    // GLFW's wait goes on through a signal; the timeout lets the loop see one while paused.
    if (clock.paused()) glfwWaitEventsTimeout(0.25);
  }
  world.quit();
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
