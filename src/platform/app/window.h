// The desktop front ends that draw: the game window and the screenshot command.
//
//   sidebyside [--level N | --scene NAME | --scene-file PATH] [--store PATH] [--size WxH] [--autoplay]
//              [--reduced-motion] [--verbose]
//                                       the window on the start-up scene (mouse = finger), or on
//                                       the scene an option names, as the headless runner opens it
//   sidebyside --screenshot FILE [--scene NAME | --scene-file PATH] [--script S] [--size WxH]
//                                       runs the script as the headless runner does, then draws
//                                       the last frame offscreen and writes FILE as a PNG
//
// The window is portrait, 540x960 by default (--size), and resizable; the UI follows its size. Esc
// or closing it runs the application-quit steps. Losing the focus or being iconified pauses the game
// (FrameClock); it resumes where it stood. Progress is kept in the user's data folder, or in
// the --store file (tests and trials leave a player's progress alone). With --autoplay the game's bot
// holds the finger until the end page shows, then lifts it and the mouse takes over. The mouse
// stands in for a finger, so the window plays as a phone does: haptic pulses it cannot give show
// as lines. Engine events go to stderr as JSON lines: errors and the bot's ending always, the rest
// (logs, haptics, analytics, scene changes) with --verbose only, so a problem is not lost among
// the pulses of an ordinary game.
// --scene-file opens a level file as it is on disk, for a designer editing it: a file with problems
// prints them (`file: /json/pointer: message`) and the window exits 1.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/headless.h"
#include "platform/services/event_sink.h"

namespace sbs {

// runWindow's status when no window could be opened (no display, no GLES 3): the caller falls
// back to a headless run.
inline constexpr int kNoWindow = 3;

struct WindowOptions {
  std::string store;  // --store PATH; empty: the user's data folder
  Vec2 size{540.0f, 960.0f};
  bool autoplay = false;
  // --reduced-motion: the game's cosmetic motion left out, for a player it troubles. The option is
  // not stored: a desktop has no system setting to follow, so each launch says it.
  bool reducedMotion = false;
  bool verbose = false;  // --verbose: every engine event on stderr, not only errors and the ending
  // The scene it opens: the start-up scene, or the one --level, --scene or --scene-file names.
  RunnerOptions::SceneSource source = RunnerOptions::SceneSource::Startup;
  int level = 1;          // --level N
  std::string scene;      // --scene NAME
  std::string sceneFile;  // --scene-file PATH
  std::string record;     // --record FILE: every level played, one replay a line
  std::string replay;     // --replay FILE: watch a replay file's levels, one after the other
};

// Reads the window's options (argv without the program name): --store, --size, --autoplay,
// --reduced-motion, --verbose, --record, --replay and
// at most one of --level, --scene and --scene-file, with the runner's rules for their values.
// False with `error` set on anything else.
bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& options, std::string& error);

// The window's options as the runner's (scene, store, size, autoplay; the rest at their defaults):
// how the window loads its scene, and how a machine without a display plays it headless.
RunnerOptions runnerOptionsOf(const WindowOptions& options);

// The window's stderr: JSON lines as the runner writes them, but without --verbose only the
// events a player or a test must see (errors and the bot's ending).
class WindowSink : public EventSink {
 public:
  WindowSink(std::ostream& out, bool verbose) : out_(out), verbose_(verbose) {}
  void emit(const Json& line) override;
  // With --verbose, the first error line of each level is followed by the replay of that level up
  // to it ({"event":"replay","text":...}), so the run that hit it can be played again. Returns the
  // replay's text and a number that tells levels apart; empty text: none.
  std::function<std::pair<std::string, uint64_t>()> replayOfRun;

 private:
  StreamSink out_;
  bool verbose_;
  uint64_t replayedLevel_ = ~uint64_t{0};
};

// Opens the window and runs the game until it is closed. Returns 0, 1 when the renderer or the
// start-up scene fails, or kNoWindow after saying why on `err`.
int runWindow(const WindowOptions& options, const GameHooks& hooks, std::ostream& err);

// `args` are the words after "--screenshot". Returns 0 when the PNG was written, 1 on a run or
// drawing failure, 2 for bad options; JSON lines of the run go to `out`, problems to `err`.
int runScreenshot(const std::vector<std::string>& args, const GameHooks& hooks, std::istream& in,
                  std::ostream& out, std::ostream& err);

}  // namespace sbs
