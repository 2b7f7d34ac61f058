// The desktop front ends that draw: the game window and the screenshot command.
//
//   sidebyside                          the window on the start-up scene (mouse = finger)
//   sidebyside --screenshot FILE [--scene NAME | --scene-file PATH] [--script S] [--size WxH]
//                                       runs the script as the headless runner does, then draws
//                                       the last frame offscreen and writes FILE as a PNG
//
// The window is portrait, 540x960 by default, and resizable; the UI follows its size. Esc or
// closing it runs the application-quit steps. Engine events (logs, errors) go to stderr as JSON
// lines.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/app/headless.h"

namespace sbs {

// runWindow's status when no window could be opened (no display, no GLES 3): the caller falls
// back to a headless run.
inline constexpr int kNoWindow = 3;

// Opens the window and runs the game until it is closed. Returns 0, or kNoWindow after saying
// why on `err`.
int runWindow(const GameHooks& hooks, std::ostream& err);

// `args` are the words after "--screenshot". Returns 0 when the PNG was written, 1 on a run or
// drawing failure, 2 for bad options; JSON lines of the run go to `out`, problems to `err`.
int runScreenshot(const std::vector<std::string>& args, const GameHooks& hooks, std::istream& in,
                  std::ostream& out, std::ostream& err);

}  // namespace sbs
