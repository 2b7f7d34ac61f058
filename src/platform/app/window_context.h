// GlWindow: a GLFW window with an OpenGL ES 3.0 context made through EGL (Mesa on desktop). The
// window front end shows it; screenshots and render tests keep it hidden and draw into an
// OffscreenTarget, which works under Xvfb with Mesa's software renderer.
//
//   GlWindow window;
//   if (!window.open(540, 960, "Side by Side", /*visible=*/true, error)) ...
#pragma once

#include <string>

struct GLFWwindow;

namespace sbs {

// True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY); `why` says what
// is missing otherwise.
bool displayAvailable(std::string& why);

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Initialises GLFW, opens the window and makes its context current. False with `error` set.
  bool open(int width, int height, const char* title, bool visible, std::string& error);
  GLFWwindow* handle() const { return window_; }

 private:
  GLFWwindow* window_ = nullptr;
  bool initialised_ = false;
};

}  // namespace sbs
