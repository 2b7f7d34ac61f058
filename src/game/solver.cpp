#include "game/solver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "game/level_runs.h"
#include "game/solver_plays.h"
#include "game/solver_scripts.h"

namespace sbs {

namespace solving {
namespace {

constexpr float kMissedFlight = 0.3f;
constexpr float kLaneChange = 0.001f;
constexpr float kDanceMiddle = 5.5f;  // between the parting (3 or less) and the wedding (8 or more)

float objective(int ending, const Run& run) {
  float score = 0.0f;
  switch (ending) {
    case kWedding: score = run.heart; break;
    case kParting: score = -run.heart; break;
    case kDance: score = -std::fabs(run.heart - kDanceMiddle); break;
    default: break;
  }
  return score - kMissedFlight * static_cast<float>(run.missedFlights) -
         kLaneChange * static_cast<float>(run.laneChanges);
}

class Search {
 public:
  Search(const SolveOptions& options, const GameHooks& hooks)
      : options_(options), hooks_(hooks), sim_(options, hooks) {}

  int run(std::ostream& out, std::ostream& err) {
    std::string error;
    if (!sim_.survey(course_, error)) {
      err << "sidebyside solve: " << error << "\n";
      return 1;
    }
    std::string why[kEndingCount];
    bool wanted[kEndingCount] = {true, true, true, course_.hasPit};
    if (!course_.hasGate) {
      for (int e : {kWedding, kDance, kParting}) {
        wanted[e] = false;
        why[e] = "cannot be reached: the course has no end gate";
      }
    }
    if (wanted[kWedding] && course_.giftBound < 8.0 - 1e-3) {
      wanted[kWedding] = false;
      why[kWedding] = "cannot be reached: every gift together gives at most " +
                      numberText(std::round(course_.giftBound * 10.0) / 10.0) + " and the wedding needs 8";
    }
    if (wanted[kDance] && course_.giftBound < 3.0 - 1e-3) {
      wanted[kDance] = false;
      why[kDance] = "cannot be reached: every gift together gives at most " +
                    numberText(std::round(course_.giftBound * 10.0) / 10.0) +
                    " and the dance needs more than 3";
    }
    if (!course_.hasPit) why[kPit] = "none on this course";
    for (int e = 0; e < kEndingCount; ++e) wanted_[e] = wanted[e];

    beam();
    for (int e = 0; e < kEndingCount; ++e)
      if (wanted_[e] && !found_[e]) randomPlans(e);

    // Every plan found plays again through the runner itself before it counts.
    const std::string label = sceneLabel(options_.runner);
    std::string scripts;
    for (int e = 0; e < kEndingCount; ++e) {
      if (!found_[e]) {
        if (wanted_[e]) why[e] = "not reached after " + std::to_string(sim_.runs()) + " runs";
        continue;
      }
      const std::string fileName = label + "-" + kEndingName[e] + ".txt";
      const std::string shownPath =
          options_.outDir.empty() ? fileName : (std::filesystem::path(options_.outDir) / fileName).string();
      const std::string text = scriptText(options_, course_, e, plans_[e], shownPath, foundAt_[e].runs);
      std::string problem, replay;
      const std::string replayed = replayedEnding(options_, hooks_, text, replay, problem);
      if (replayed != kEndingName[e]) {
        found_[e] = false;
        why[e] = "found, but its script did not replay to it (" +
                 (problem.empty() ? "it reached the " + replayed : problem) + ")";
        continue;
      }
      std::string where = "stdout";
      if (!options_.outDir.empty()) {
        const std::filesystem::path path = std::filesystem::path(options_.outDir) / fileName;
        std::error_code ec;
        std::filesystem::create_directories(options_.outDir, ec);
        std::ofstream f(path, std::ios::binary);
        f << text;
        if (!f) {
          err << "sidebyside solve: cannot write " << path.string() << "\n";
          return 1;
        }
        // The same run as a replay beside it, to watch (`sidebyside --replay`) or keep as a test.
        std::filesystem::path replayPath = path;
        replayPath.replace_extension(".replay");
        std::string writeError;
        if (!writeReplayFile(replayPath.string(), {replay}, writeError)) {
          err << "sidebyside solve: cannot write " << replayPath.string() << ": " << writeError << "\n";
          return 1;
        }
        where = path.string();
      } else {
        scripts += "\n" + text;
        scripts += "# replay: " + replay + "\n";
      }
      std::ostringstream line;
      line << "found (" << foundAt_[e].runs << " runs, " << seconds(foundAt_[e].seconds) << " s) -> "
           << where;
      why[e] = line.str();
    }
    for (int e = 0; e < kEndingCount; ++e) out << kEndingName[e] << ": " << why[e] << "\n";
    const double total = std::chrono::duration<double>(Clock::now() - began_).count();
    out << "solver: " << label << ", " << course_.rows.size() << " stretches, " << course_.lanes.size()
        << " lanes: " << sim_.runs() << " runs in " << seconds(total) << " s ("
        << static_cast<long>(std::lround(sim_.runs() / std::max(total, 1e-9))) << " runs/s)\n";
    out << scripts;
    return found_[kWedding] && found_[kDance] && found_[kParting] ? 0 : 1;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct FoundAt {
    int runs = 0;
    double seconds = 0.0;
  };

  static std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
  }

  bool allFound() const {
    for (int e = 0; e < kEndingCount; ++e)
      if (wanted_[e] && !found_[e]) return false;
    return true;
  }

  // Keeps the first plan that reaches each ending.
  void note(const std::vector<float>& lanes, Run&& run) {
    const int e = run.ending;
    if (e < 0 || !wanted_[e] || found_[e] || !run.error.empty()) return;
    found_[e] = true;
    foundAt_[e] = {run.number, std::chrono::duration<double>(Clock::now() - began_).count()};
    plans_[e] = {lanes, std::move(run)};
  }

  struct Job {
    std::vector<float> lanes;
    float stopZ = INFINITY;
  };

  // Plays every job and gives their runs in the jobs' order, numbered as one process playing them
  // in that order would number them. With more than one job at a time (--jobs) the jobs are shared
  // out among forked copies of this process, each on worlds of its own; the runs are the same, the
  // copies only play them sooner. A copy that fails leaves its jobs to this process.
  std::vector<Run> playAll(const std::vector<Job>& jobs) {
    const int first = sim_.runs();
    const std::vector<std::string> bytes = playForked(jobs.size(), options_.jobs, [&](size_t i) {
      sim_.setRuns(first + static_cast<int>(i));
      std::string out;
      RunCodec::put(out, sim_.play(course_, jobs[i].lanes, jobs[i].stopZ));
      return out;
    });
    std::vector<Run> runs(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
      size_t at = 0;
      RunCodec::get(bytes[i], at, runs[i]);
    }
    sim_.setRuns(first + static_cast<int>(jobs.size()));
    return runs;
  }

  // Stretch by stretch, every lane worth trying after each plan kept; of the plans still walking,
  // the best few for each ending not reached yet go on.
  void beam() {
    std::vector<Plan> kept(1);
    for (size_t k = 0; k < course_.rows.size() && !kept.empty() && !allFound(); ++k) {
      const float stopZ = k + 1 < course_.rows.size() ? course_.starts[k + 1] : INFINITY;
      std::vector<Job> jobs;
      for (const Plan& p : kept) {
        const float current = p.lanes.empty() ? -kInnerLane : p.lanes.back();
        for (float lane : sim_.lanesFor(course_, k, current)) {
          jobs.push_back({p.lanes, stopZ});
          jobs.back().lanes.push_back(lane);
        }
      }
      std::vector<Run> runs = playAll(jobs);
      std::vector<Plan> next;
      std::set<std::tuple<long, float, int>> seen;
      for (size_t j = 0; j < jobs.size(); ++j) {
        std::vector<float>& lanes = jobs[j].lanes;
        Run& run = runs[j];
        if (run.ending >= 0) {
          note(lanes, std::move(run));
          continue;
        }
        if (!run.stopped || !run.error.empty()) continue;
        const auto key = std::make_tuple(std::lround(run.heart * 1000.0f), lanes.back(), run.missedFlights);
        if (!seen.insert(key).second) continue;
        next.push_back({std::move(lanes), std::move(run)});
      }
      kept.clear();
      std::set<size_t> chosen;
      for (int e : {kWedding, kDance, kParting}) {
        if (!wanted_[e] || found_[e]) continue;
        std::vector<size_t> order(next.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
          return objective(e, next[a].run) > objective(e, next[b].run);
        });
        for (size_t i = 0; i < order.size() && i < static_cast<size_t>(options_.beam); ++i)
          chosen.insert(order[i]);
      }
      // Only a pit is still wanted: walk on with any plan, the first of the fallers is kept above.
      if (chosen.empty() && !next.empty()) chosen.insert(0);
      for (size_t i : chosen) kept.push_back(std::move(next[i]));
    }
  }

  // Random lanes, each stretch keeping the last lane half of the time. They are drawn in the same
  // order whatever --jobs says, and played a batch at a time; the first that reaches the ending is
  // kept, and the runs counted stop there, as if they had been played one by one.
  void randomPlans(int ending) {
    std::mt19937 random(options_.runner.seed + static_cast<uint32_t>(ending));
    const int batch = std::max(options_.jobs, 1) * 2;
    for (int i = 0; i < options_.randomRuns && !found_[ending];) {
      std::vector<Job> jobs;
      for (; i < options_.randomRuns && static_cast<int>(jobs.size()) < batch; ++i) {
        std::vector<float> lanes;
        float current = -kInnerLane;
        for (size_t k = 0; k < course_.rows.size(); ++k) {
          const std::vector<float> choice = sim_.lanesFor(course_, k, current);
          if (random() % 2 == 0) current = choice[random() % choice.size()];
          lanes.push_back(current);
        }
        jobs.push_back({std::move(lanes), INFINITY});
      }
      std::vector<Run> runs = playAll(jobs);
      for (size_t j = 0; j < jobs.size(); ++j) {
        const int number = runs[j].number;
        note(jobs[j].lanes, std::move(runs[j]));
        if (found_[ending]) {
          sim_.setRuns(number);
          break;
        }
      }
    }
  }

  const SolveOptions& options_;
  const GameHooks& hooks_;
  Simulator sim_;
  Course course_;
  Clock::time_point began_ = Clock::now();
  bool wanted_[kEndingCount] = {};
  bool found_[kEndingCount] = {};
  FoundAt foundAt_[kEndingCount];
  Plan plans_[kEndingCount];
};

}  // namespace
}  // namespace solving

bool parseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error) {
  options.jobs = jobsPerCore();
  return parseLevelToolOptions(args, "solve",
                               {{"--beam", 1, 100000, &options.beam},
                                {"--runs", 0, 100000, &options.randomRuns},
                                {"--jobs", 1, 256, &options.jobs}},
                               {{"--out", &options.outDir}}, options.runner, error);
}

int runSolve(const SolveOptions& options, const GameHooks& hooks, std::ostream& out, std::ostream& err) {
  solving::Search search(options, hooks);
  return search.run(out, err);
}

}  // namespace sbs
