// The solver's plays: what the course holds (its rows of things and the lanes worth trying), the
// plan a run follows and what it did, and the Simulator that plays a plan on a fresh headless
// session and records the script that replays it. The search (solver.cpp) decides which plans to
// play; the scripts (solver_scripts.h) write and check what it found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/level_runs.h"
#include "game/solver.h"

namespace sbs {

class ClimbStairs;

namespace solving {

inline constexpr float kLaneEdge = 2.0f;   // the lane's half-width while no narrow flight lifts the couple
inline constexpr float kInnerLane = 0.5f;  // the start lanes; the pair would join inside ±0.4

enum Ending { kWedding, kDance, kParting, kPit, kEndingCount };
inline constexpr const char* kEndingName[kEndingCount] = {"wedding", "dance", "parting", "pit"};
inline constexpr const char* kEndingHeadline[kEndingCount] = {"Sweet Love", "Party Time", "See You Again",
                                                              "TRY AGAIN"};

// The ending of that name (kEndingName), or -1.
int endingIndex(std::string_view name);
// A number as the script writes it and reads it back, so a simulated run uses exactly the axis
// the script will give.
std::string numberText(double v);
double asWritten(double v);
double hundredths(double v);

// Something on the course a lane can touch or miss.
struct Thing {
  std::string tag;
  Extent at;
};

struct Row {
  float minZ = 0, maxZ = 0;
  std::vector<Thing> things;
};

struct Course {
  std::vector<Row> rows;
  std::vector<float> starts;  // where the stretch of each row begins (the first at the start)
  std::vector<float> lanes;   // every lane worth trying, ascending
  float manHalfWidth = 0.3f;
  double giftBound = 0.0;  // the meter if every gift went the couple's way
  bool hasPit = false;
  bool hasGate = false;
  double timeLimit = 120.0;
};

// One move of the plan's script: `frames N` or `drag V N`, with a note for the lane it makes.
struct Move {
  bool drag = false;
  double axis = 0.0;
  int frames = 0;
  std::string note;
};

struct Run {
  int number = 0;        // which run of the search it was, from 1
  int ending = -1;       // kWedding.. once reached
  bool stopped = false;  // reached the z it was asked to stop at
  float heart = 0.0f;
  int missedFlights = 0;
  int laneChanges = 0;
  std::string error;  // the first error line, if any
  std::vector<Move> moves;
};

struct Plan {
  std::vector<float> lanes;  // one per stretch, from the first
  Run run;
};

// A run as bytes, so that a forked copy of the process can hand back the runs it played.
class RunCodec {
 public:
  static void put(std::string& out, const Run& r);
  // False when the bytes end early (a copy that died mid-write).
  static bool get(const std::string& in, size_t& at, Run& r);
};

class Simulator {
 public:
  Simulator(const SolveOptions& options, const GameHooks& hooks) : options_(options), hooks_(hooks) {}

  int runs() const { return runs_; }
  // Runs played elsewhere (by a forked copy of this process) count as this simulator's.
  void setRuns(int runs) { runs_ = runs; }

  // Looks at the course once: what lies where, and so the stretches and lanes of the plans.
  bool survey(Course& course, std::string& error);

  // The lanes worth trying in a row: one for each different set of things the man and the woman
  // would touch there, the current lane where it is one of them, else the middle one.
  std::vector<float> lanesFor(const Course& course, size_t row, float current) const;

  // Plays the plan on a fresh session until an ending, the time limit, or the couple's z reaching
  // stopZ.
  Run play(const Course& course, const std::vector<float>& plan, float stopZ);

 private:
  std::vector<bool> signature(const Course& course, size_t row, float lane) const;

  // Flights the couple has walked past without being lifted, counting the probes at one place
  // as one flight.
  int missedFlights(float z) const;

  static void record(std::vector<Move>& moves, Move move);

  const SolveOptions& options_;
  const GameHooks& hooks_;
  std::vector<ClimbStairs*> flights_;
  int runs_ = 0;
};

}  // namespace solving
}  // namespace sbs
