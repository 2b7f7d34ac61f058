// The playtest: how hard a level is for players who do not know it. It plays many walks of two
// kinds of outside players and counts how they end, so a designer sees what a change to a level
// does in seconds.
//
//   sidebyside playtest (--level N | --scene-file PATH) [--players K] [--seed S] [--jobs N]
//                       [--dt SECONDS] [--replays DIR]
//
// The careless player does something at random every 0.4 to 2.5 s: drags to a random lane, steers
// the pair together, or swipes (which parts a joined pair). The casual player does the same, but
// half the time it steers instead to the next worthwhile thing it sees ahead, as the autoplay bot
// does (a floor button close ahead first, else the nearest gift for the couple that no gift for the
// woman stands in front of). Neither uses the solver. A hand moves the man at most 8 units a
// second; no one steers while a flight lifts the couple.
//
// K walks of each kind, each from a fresh store on a fresh world, with its own random numbers
// drawn from --seed, the kind and the walk's number: the walks are shared out among forked copies
// of the process as the solver's plans are, and the figures are the same for any --jobs. Printed:
// per kind, the share of each ending (wedding, dance, parting, pit), the love meter at the gate
// (mean and quartiles) and how many falls each pit saw, then the time taken. With --replays DIR
// the first walk of each kind and ending is written there as a replay (LEVEL-KIND-ENDING.replay),
// to watch how outside players fared.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/app/headless.h"

namespace sbs {

struct PlaytestOptions {
  RunnerOptions runner;    // the level or scene file, --dt, --seed; always a fresh in-memory store
  int players = 200;       // --players K: walks of each kind
  int jobs = 1;            // --jobs N: walks played at once by forked copies (the same figures for any N)
  std::string replaysDir;  // --replays DIR: the first walk of each kind and ending kept as a replay
};

// Reads the playtest command's options (argv after "playtest"). False with `error` set on a bad one.
bool parsePlaytestOptions(const std::vector<std::string>& args, PlaytestOptions& options, std::string& error);

// Plays the walks and prints the figures. Returns 0, or 1 when the scene did not load or a walk
// wrote an error line (said on `err`).
int runPlaytest(const PlaytestOptions& options, const GameHooks& hooks, std::ostream& out, std::ostream& err);

}  // namespace sbs
