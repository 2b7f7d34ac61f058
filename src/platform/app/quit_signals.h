// A quit asked from outside the game: SIGTERM (logging out, `kill`), SIGINT (Ctrl-C) and SIGHUP
// (the terminal closed). The handler only notes the signal; the front end's loop sees it at the
// next frame and runs the same quit steps as Esc or a script's end (the game-finished event, the
// store write). A second signal ends the process at once, for a quit that hangs.
#pragma once

namespace sbs {

// Routes the three signals to the note. The program calls it once, first thing, for the commands
// that play (the window, the runner, screenshots), so a signal while a level loads is seen as the
// loop starts; tools that only run the runner inside (the solver) keep the default, where Ctrl-C
// ends them at once.
void installQuitSignals();
// The signal that asked to quit, 0 while none has.
int quitSignal();
// The exit status for a quit a signal asked for: 128 + its number, as shells report it.
inline int quitSignalStatus(int signal) { return 128 + signal; }

}  // namespace sbs
