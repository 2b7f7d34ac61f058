// The level solver: finds, for each ending of a level (the wedding, the dance, the parting and a
// pit), a runner script that reaches it from a fresh store, or says which cannot be reached.
//
//   sidebyside solve (--level N | --scene-file PATH) [--dt SECONDS] [--seed N] [--out DIR]
//                    [--beam N] [--runs N] [--jobs N]
//
// A plan is the man's lane (his x; the woman walks the mirror) for each stretch of the course,
// one stretch per row of things the couple can touch (gifts, pools, floor buttons, pits, jump
// points, flights). Plans play in-process on fresh headless sessions, the same game the runner
// plays from a script, and every input a plan gives is recorded as the script that replays it. A
// beam search walks the stretches in order, keeping for each ending the few plans whose love meter
// heads best its way (up for the wedding, down for the parting, toward the middle for the dance),
// with a penalty for passing a flight that did not lift the couple, so no plan relies on a probe
// that misses; random plans follow for any ending the beam missed. Each script found is replayed
// through the runner and kept only if the end page then shows that ending's headline.
//
// The plans of a stretch (and the random plans, a batch at a time) are played side by side by
// forked copies of the process, as many as --jobs says (default: one per core); the search keeps
// their runs in the order one process would play them, so what it finds never depends on N.
//
// Lane changes start from the edge of the lane (a drag that the lane's clamp stops at ±2), then
// step in by a fixed amount, so a script lands on its lanes wherever a flight left the couple.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/app/headless.h"

namespace sbs {

struct SolveOptions {
  RunnerOptions runner;  // the level or scene file, --dt, --seed; always a fresh in-memory store
  std::string outDir;    // --out DIR: write the scripts there; empty: print them after the summary
  int beam = 2;          // plans kept per ending at each stretch
  int randomRuns = 300;  // random plans tried for each ending the beam did not reach
  int jobs = 1;          // --jobs N: plans played at once by forked copies (the same results for any N)
};

// Reads the solve command's options (argv after "solve"). False with `error` set on a bad one.
bool parseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error);

// Runs the solver: one line per ending, then the solver's speed, then (without --out) the scripts.
// Returns 0 when the wedding, the dance and the parting were all reached, 1 otherwise.
int runSolve(const SolveOptions& options, const GameHooks& hooks, std::ostream& out, std::ostream& err);

}  // namespace sbs
