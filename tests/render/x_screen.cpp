#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace sbs::test {

namespace {

// A bad window id or a point outside it raises an X error, whose default handler ends the
// process; here it only makes the read fail.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The position of a channel's lowest bit and its largest value, from a TrueColor mask.
float channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0.0f;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  return static_cast<float>((pixel & mask) >> shift) / static_cast<float>(mask >> shift);
}

}  // namespace

// A display of its own that has just started can refuse a connection for a moment on a busy
// machine; a few more tries keep that from failing a test that has a display.
XScreen::XScreen() {
  XSetErrorHandler(ignoreXError);
  for (int tries = 0; tries < 50 && !display_; ++tries) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) usleep(100 * 1000);
  }
}

XScreen::~XScreen() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool XScreen::pixel(unsigned long window, int x, int y, Color& out) const {
  auto* d = static_cast<Display*>(display_);
  if (!d || x < 0 || y < 0) return false;
  XSync(d, False);
  XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  XSync(d, False);
  if (!image) return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  out = Color(channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask), 1.0f);
  XDestroyImage(image);
  return true;
}

bool XScreen::focus(unsigned long window) const {
  auto* d = static_cast<Display*>(display_);
  if (!d) return false;
  XSetInputFocus(d, window == 0 ? None : static_cast<Window>(window), RevertToNone, CurrentTime);
  XSync(d, False);
  return true;
}

bool XScreen::setIconic(unsigned long window, bool iconic) const {
  auto* d = static_cast<Display*>(display_);
  if (!d) return false;
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  const long state[2] = {iconic ? IconicState : NormalState, None};
  XChangeProperty(d, static_cast<Window>(window), wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state), 2);
  XSync(d, False);
  return true;
}

}  // namespace sbs::test
