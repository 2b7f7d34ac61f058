// The WebAssembly build's stand-in for the desktop window and screenshot command, which draw with
// desktop GL through GLFW. The browser window (WebGL 2, touch) replaces this file; until then a
// run without arguments falls back to the headless demo, as on a desktop without a display.
#include <ostream>

#include "platform/app/window.h"

namespace sbs {

int runWindow(const WindowOptions&, const GameHooks&, std::ostream& err) {
  err << "sidebyside: this WebAssembly build has no window yet; running headless\n";
  return kNoWindow;
}

int runScreenshot(const std::vector<std::string>&, const GameHooks&, std::istream&, std::ostream&,
                  std::ostream& err) {
  err << "sidebyside: --screenshot needs the desktop build (it draws with desktop GL)\n";
  return 2;
}

}  // namespace sbs
