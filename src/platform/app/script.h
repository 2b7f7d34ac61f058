// The headless runner's script: one command per line, '#' starts a comment.
//
//   frames N            run N frames
//   seconds S           run frames until S more seconds of game time have passed
//   press [X Y]         the pointer goes down (window pixels from the top left; default the centre)
//   release             the pointer goes up
//   axis V              the next frame's horizontal movement axis is V
//   drag V N            run N frames, each with axis V, the pointer held
//   click SELECTOR      tap the UI button found by SELECTOR (press, then release, over two frames;
//                       a pointer still held is released first, in a frame of its own)
//   dump SELECTOR...    write one state line
//   quit                run the application-quit steps and end
//
// SELECTOR is `tag:TAG` (the first active node with that tag) or a slash path from a scene root,
// either followed by `/child/path`; a selector with spaces is written in double quotes.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/problem.h"

namespace sbs {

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
