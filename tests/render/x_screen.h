// What the X display shows, read back for tests that play the real window: the colour of a window
// pixel as a person would see it. Xlib stays inside x_screen.cpp, its macros (None, Bool, Status)
// would clash with the test code.
//
//   XScreen screen;                      // the display named by DISPLAY
//   Color c;
//   if (screen.pixel(windowId, 40, 300, c)) ...
//   screen.focus(0);                     // the window loses the keyboard focus
#pragma once

#include <string>

#include "platform/core/math.h"

namespace sbs::test {

class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool open() const { return display_ != nullptr; }
  // The colour (0..1, alpha 1) at (x, y) in the window's own pixels; false when the window or the
  // point is not there.
  bool pixel(unsigned long window, int x, int y, Color& out) const;

  // What a window manager would do, for a display that has none: give the keyboard focus to
  // `window` (0: to no window at all, as when the player turns to another application), and
  // iconify a window or bring it back by its WM_STATE, which is what GLFW watches.
  bool focus(unsigned long window) const;
  bool setIconic(unsigned long window, bool iconic) const;

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace sbs::test
