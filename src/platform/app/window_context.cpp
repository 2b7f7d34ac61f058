/*
 * Checks the environment for a display, and ties a GLFW window and the library's own start and
 * stop to one object.
 */
#include "platform/app/window_context.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

namespace sbs {

namespace {

std::string glfwLastError() {
  const char* text = nullptr;
  // Reading the error also clears it, so this has to run straight after the call that failed.
  glfwGetError(&text);
  return text ? text : "unknown GLFW error";
}

}  // namespace

bool displayAvailable(std::string& why) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  if ((x && *x) || (wayland && *wayland)) return true;
  why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return false;
}

GlWindow::~GlWindow() {
  if (window_) glfwDestroyWindow(window_);
  // Runs after a failed window creation too, as open sets the flag once GLFW has started.
  if (initialised_) glfwTerminate();
}

bool GlWindow::open(int width, int height, const char* title, bool visible, std::string& error) {
  if (!glfwInit()) {
    error = "GLFW cannot start: " + glfwLastError();
    return false;
  }
  initialised_ = true;
  // Hints persist between window creations, so they are reset before these are set.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
  if (!window_) {
    error = "cannot open an OpenGL ES 3.0 window: " + glfwLastError();
    return false;
  }
  glfwMakeContextCurrent(window_);
  return true;
}

}  // namespace sbs
