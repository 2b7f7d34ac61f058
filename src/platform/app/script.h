// The headless runner's script: one command per line, '#' starts a comment.
//
//   frames N            run N frames (at most kMaxScriptFrames)
//   seconds S           run frames until S more seconds of game time have passed (S at most
//                       kMaxScriptSeconds; a run refuses one that needs more than kMaxScriptFrames
//                       frames at its --dt)
//   press [X Y]         the pointer goes down (window pixels from the top left; default the centre)
//   release             the pointer goes up
//   axis V              the next frame's horizontal movement axis is V
//   drag V N            run N frames, each with axis V, the pointer held
//   click SELECTOR      tap the UI button found by SELECTOR (press, then release, over two frames;
//                       a pointer still held is released first, in a frame of its own); a tap the
//                       button cannot take (hidden, not interactable, covered) is a click-ignored line
//   dump SELECTOR...    write one state line
//   quit                run the application-quit steps and end
//
// SELECTOR is `tag:TAG` (the first active node with that tag) or a slash path from a scene root,
// either followed by `/child/path`; a selector with spaces is written in double quotes. Numbers are
// plain decimal ("0x10", "+3" and "inf" are refused).
#pragma once

#include <string>
#include <vector>

#include "platform/assets/problem.h"

namespace sbs {

// The longest one command may run: a typing slip ("frames 1e9", "seconds 1e300") is refused rather
// than left to run for days.
constexpr int kMaxScriptFrames = 100000000;
constexpr double kMaxScriptSeconds = 1000000.0;

struct ScriptCommand {
  enum class Kind { Frames, Seconds, Press, Release, Axis, Drag, Click, Dump, Quit };
  Kind kind = Kind::Frames;
  int line = 0;
  int count = 0;       // frames, drag
  double value = 0.0;  // seconds, axis, drag
  bool hasPosition = false;
  float x = 0.0f, y = 0.0f;            // press
  std::vector<std::string> selectors;  // click (one), dump
};

struct Script {
  std::vector<ScriptCommand> commands;
  Problems problems;  // every malformed line, with "line N" as its place
};

// Parses the whole text; `file` names it in problems ("-" for standard input).
Script parseScript(const std::string& text, const std::string& file);

}  // namespace sbs
