#include "game/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "game/autoplay.h"
#include "game/level_runs.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sbs {

namespace {

constexpr float kDragFactor = 0.2f;   // the man's x moves 0.2 per unit of axis in a physics step
constexpr float kLaneEdge = 2.0f;     // the lane's half-width while no narrow flight lifts the couple
constexpr double kAnchorAxis = 25.0;  // 25 × 0.2 = 5: from anywhere in the lane to its far edge
constexpr float kOnLane = 1e-3f;
constexpr float kInnerLane = 0.5f;   // the start lanes; the pair would join inside ±0.4
constexpr float kRowGap = 0.5f;      // rows of things closer than this are one row
constexpr float kRayLength = 1.25f;  // a flight's probe ray, along +x from its mark
constexpr float kMissedFlight = 0.3f;
constexpr float kLaneChange = 0.001f;
constexpr float kDanceMiddle = 5.5f;  // between the parting (3 or less) and the wedding (8 or more)
constexpr double kAfterGate = 7.5;    // the end page comes 7 s after the gate
constexpr double kAfterFall = 2.0;    // the retry page 1.5 s after a fall
const char* const kHeadline = "tag:UIM/Game Interface/Text";

enum Ending { kWedding, kDance, kParting, kPit, kEndingCount };
constexpr const char* kEndingName[kEndingCount] = {"wedding", "dance", "parting", "pit"};
constexpr const char* kEndingHeadline[kEndingCount] = {"Sweet Love", "Party Time", "See You Again",
                                                       "TRY AGAIN"};

int endingIndex(std::string_view name) {
  for (int e = 0; e < kEndingCount; ++e)
    if (name == kEndingName[e]) return e;
  return -1;
}

// A number as the script writes it and reads it back, so a simulated run uses exactly the axis
// the script will give.
std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
double asWritten(double v) { return std::strtod(numberText(v).c_str(), nullptr); }
double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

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
  static void put(std::string& out, const Run& r) {
    Bytes::put(out, r.number);
    Bytes::put(out, r.ending);
    Bytes::put(out, r.stopped ? 1 : 0);
    Bytes::put(out, r.heart);
    Bytes::put(out, r.missedFlights);
    Bytes::put(out, r.laneChanges);
    Bytes::put(out, r.error);
    Bytes::put(out, r.moves.size());
    for (const Move& m : r.moves) {
      Bytes::put(out, m.drag ? 1 : 0);
      Bytes::put(out, m.axis);
      Bytes::put(out, m.frames);
      Bytes::put(out, m.note);
    }
  }

  // False when the bytes end early (a copy that died mid-write).
  static bool get(const std::string& in, size_t& at, Run& r) {
    int stopped = 0;
    size_t moves = 0;
    if (!Bytes::get(in, at, r.number) || !Bytes::get(in, at, r.ending) || !Bytes::get(in, at, stopped) ||
        !Bytes::get(in, at, r.heart) || !Bytes::get(in, at, r.missedFlights) ||
        !Bytes::get(in, at, r.laneChanges) || !Bytes::get(in, at, r.error) || !Bytes::get(in, at, moves) ||
        moves > in.size())
      return false;
    r.stopped = stopped != 0;
    r.moves.resize(moves);
    for (Move& m : r.moves) {
      int drag = 0;
      if (!Bytes::get(in, at, drag) || !Bytes::get(in, at, m.axis) || !Bytes::get(in, at, m.frames) ||
          !Bytes::get(in, at, m.note))
        return false;
      m.drag = drag != 0;
    }
    return true;
  }
};

class Simulator {
 public:
  Simulator(const SolveOptions& options, const GameHooks& hooks) : options_(options), hooks_(hooks) {}

  int runs() const { return runs_; }
  // Runs played elsewhere (by a forked copy of this process) count as this simulator's.
  void setRuns(int runs) { runs_ = runs; }

  // Looks at the course once: what lies where, and so the stretches and lanes of the plans.
  bool survey(Course& course, std::string& error) {
    CoupleSession s(options_.runner, hooks_);
    if (!s.open(error)) return false;
    Scene& scene = *s.session.world().scene();
    Node* man = s.man;
    const Extent m = extentOf(*man);
    course.manHalfWidth = (m.maxX - m.minX) * 0.5f;
    const float reach = (m.maxZ - m.minZ) * 0.5f;

    std::vector<Thing> things;
    std::vector<Node*> found;
    float farZ = 0.0f;
    for (const char* tag : {"ManItem", "WomanItem", "BothItem", "Pool", "Button", "Dead", "JumpPos", "End"}) {
      found.clear();
      scene.findAllWithTag(tag, found);
      for (Node* n : found) {
        things.push_back({tag, extentOf(*n)});
        farZ = std::max(farZ, things.back().at.maxZ);
        if (things.back().tag == "ManItem" || things.back().tag == "WomanItem") course.giftBound += 0.6;
        if (things.back().tag == "BothItem") course.giftBound += 1.2;
        if (things.back().tag == "Dead") course.hasPit = true;
        if (things.back().tag == "End") course.hasGate = true;
      }
    }
    // A flight's probe is a thing too: which lanes it lifts.
    scene.forEachNode([&](Node& n) {
      const auto* flight = n.getComponent<ClimbStairs>();
      const Node* ray = flight ? flight->stepRayUpper.get() : nullptr;
      if (!ray) return;
      const Vec3 p = ray->position();
      things.push_back({"Flight", {p.x, p.x + kRayLength, p.z - 0.5f, p.z + 0.5f}});
    });

    std::sort(things.begin(), things.end(),
              [](const Thing& a, const Thing& b) { return a.at.minZ < b.at.minZ; });
    for (const Thing& t : things) {
      const float lo = t.at.minZ - reach, hi = t.at.maxZ + reach;
      if (course.rows.empty() || lo > course.rows.back().maxZ + kRowGap) course.rows.push_back({lo, hi, {}});
      Row& row = course.rows.back();
      row.maxZ = std::max(row.maxZ, hi);
      row.things.push_back(t);
    }
    for (size_t k = 0; k < course.rows.size(); ++k)
      course.starts.push_back(k == 0 ? -INFINITY : (course.rows[k - 1].maxZ + course.rows[k].minZ) * 0.5f);

    // Lanes: the start lanes, the edges, each thing's middle for the man or for the woman, and
    // the lanes halfway between those, to pass between things.
    std::set<float> half = {kInnerLane, kLaneEdge};
    for (const Thing& t : things) {
      if (t.tag == "End" || t.tag == "Flight") continue;
      const float x = std::round(std::fabs((t.at.minX + t.at.maxX) * 0.5f) * 100.0f) / 100.0f;
      half.insert(std::clamp(x, kInnerLane, kLaneEdge));
    }
    std::vector<float> sorted(half.begin(), half.end());
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
      half.insert(std::round((sorted[i] + sorted[i + 1]) * 50.0f) / 100.0f);
    // Lanes in hundredths, as the script's notes print them.
    for (float h : half) {
      course.lanes.push_back(h);
      course.lanes.push_back(-h);
    }
    for (float& lane : course.lanes) lane = static_cast<float>(hundredths(lane));
    std::sort(course.lanes.begin(), course.lanes.end());
    // Time enough to walk the course at the landing pace, and then some.
    course.timeLimit = farZ / 3.0 + 30.0;
    return true;
  }

  // The lanes worth trying in a row: one for each different set of things the man and the woman
  // would touch there, the current lane where it is one of them, else the middle one.
  std::vector<float> lanesFor(const Course& course, size_t row, float current) const {
    std::map<std::vector<bool>, std::vector<float>> bySignature;
    for (float lane : course.lanes) bySignature[signature(course, row, lane)].push_back(lane);
    const std::vector<bool> own = signature(course, row, current);
    std::vector<float> out;
    out.reserve(bySignature.size());
    for (const auto& [sig, lanes] : bySignature)
      out.push_back(sig == own ? current : lanes[lanes.size() / 2]);
    return out;
  }

  // Plays the plan on a fresh session until an ending, the time limit, or the couple's z reaching
  // stopZ.
  Run play(const Course& course, const std::vector<float>& plan, float stopZ) {
    Run run;
    run.number = ++runs_;
    CoupleSession s(options_.runner, hooks_);
    if (!s.open(run.error)) return run;
    HeadlessSession& session = s.session;
    World& world = session.world();
    Scene& scene = *world.scene();
    Node* root = s.root;
    PlayerControl* pc = s.couple;
    Node* man = s.man;
    flights_.clear();
    scene.forEachNode([&](Node& n) {
      if (auto* f = n.getComponent<ClimbStairs>()) flights_.push_back(f);
    });

    const auto dt = static_cast<float>(options_.runner.dt);
    session.press();
    size_t stretch = 0;
    // The first frame goes by before anything is read: the track hides its end scenes only then.
    for (bool first = true;; first = false) {
      const std::string_view ending = first ? std::string_view() : s.ending();
      if (!ending.empty()) {
        run.ending = endingIndex(ending);
        break;
      }
      const float z = root->position().z;
      if (z >= stopZ) {
        run.stopped = true;
        break;
      }
      if (world.time() > course.timeLimit) break;
      while (stretch + 1 < plan.size() && z >= course.starts[stretch + 1]) ++stretch;
      const float target = plan[std::min(stretch, plan.size() - 1)];

      Move move;
      const int steps = world.fixedStepsFor(dt);
      // No steering while a flight lifts the couple: it holds the pair where it wants them.
      if (steps > 0 && pc->steering && !pc->climbing && pc->laneHalfWidth == kLaneEdge) {
        const float x = man->position().x;
        if (std::fabs(x - target) > kOnLane) {
          const float edge = target < 0.0f ? -kLaneEdge : kLaneEdge;
          move.drag = true;
          if (x == edge) {
            const double gap = hundredths(target) - edge;
            move.axis = asWritten(std::round(gap / (kDragFactor * static_cast<double>(steps)) * 1e4) / 1e4);
            move.note = "lane " + numberText(hundredths(target)) + " (z " +
                        numberText(std::round(z * 10.0f) / 10.0) + ")";
          } else {
            move.axis = edge < 0 ? -kAnchorAxis : kAnchorAxis;
            move.note = "to the lane's edge";
            ++run.laneChanges;
          }
        }
      }
      if (move.drag) session.queueDrag(static_cast<float>(move.axis));
      record(run.moves, std::move(move));
      session.frame();
    }
    run.heart = pc->love;
    run.missedFlights = missedFlights(root->position().z);
    if (s.sink.errors() > 0 && run.error.empty()) run.error = s.sink.first();
    return run;
  }

 private:
  std::vector<bool> signature(const Course& course, size_t row, float lane) const {
    std::vector<bool> sig;
    const float r = course.manHalfWidth;
    for (const Thing& t : course.rows[row].things) {
      sig.push_back(lane + r >= t.at.minX && lane - r <= t.at.maxX);
      sig.push_back(-lane + r >= t.at.minX && -lane - r <= t.at.maxX);
    }
    return sig;
  }

  // Flights the couple has walked past without being lifted, counting the probes at one place
  // as one flight.
  int missedFlights(float z) const {
    std::map<int, bool> lifted;
    for (const ClimbStairs* f : flights_) {
      const Node* ray = f->stepRayUpper.get();
      if (!ray || !f->node()->activeInHierarchy() || ray->position().z > z) continue;
      bool& l = lifted[static_cast<int>(std::lround(ray->position().z * 10.0f))];
      l = l || f->startClimb;
    }
    int missed = 0;
    for (const auto& [at, l] : lifted) missed += l ? 0 : 1;
    return missed;
  }

  static void record(std::vector<Move>& moves, Move move) {
    move.frames = 1;
    if (!moves.empty() && move.note.empty()) {
      Move& last = moves.back();
      if (last.drag == move.drag && last.axis == move.axis && last.note.empty()) {
        ++last.frames;
        return;
      }
    }
    moves.push_back(std::move(move));
  }

  const SolveOptions& options_;
  const GameHooks& hooks_;
  std::vector<ClimbStairs*> flights_;
  int runs_ = 0;
};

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

std::string sceneLabel(const RunnerOptions& o) {
  if (o.source == RunnerOptions::SceneSource::Level) return "level" + std::to_string(o.level);
  return std::filesystem::path(o.sceneFile).stem().string();
}

std::string replayArgs(const RunnerOptions& o) {
  std::string args = o.source == RunnerOptions::SceneSource::Level ? "--level " + std::to_string(o.level)
                                                                   : "--scene-file " + o.sceneFile;
  if (o.dt != RunnerOptions{}.dt) args += " --dt " + numberText(o.dt);
  if (o.seed != RunnerOptions{}.seed) args += " --seed " + std::to_string(o.seed);
  return args;
}

std::string lanesLine(const Course& course, const std::vector<float>& plan) {
  std::string out;
  int shown = 0;
  float last = -kInnerLane;  // the man starts on the inner lane at the left
  for (size_t k = 0; k < plan.size(); ++k) {
    if (plan[k] == last) continue;
    last = plan[k];
    out += (shown % 6 == 0 ? "\n#   " : ", ") + numberText(hundredths(plan[k])) + " from z " +
           numberText(k == 0 ? 0.0 : std::round(course.starts[k] * 10.0f) / 10.0);
    ++shown;
  }
  return shown == 0 ? "\n#   -0.5 all the way" : out;
}

std::string scriptText(const SolveOptions& options, const Course& course, int ending, const Plan& plan,
                       const std::string& path, int runs) {
  std::ostringstream s;
  const std::string label = sceneLabel(options.runner);
  s << "# " << std::filesystem::path(path).filename().string() << ": reaches the " << kEndingName[ending]
    << " (\"" << kEndingHeadline[ending] << "\") on " << label << ", from a fresh store.\n";
  s << "# made by: sidebyside solve " << replayArgs(options.runner) << " (run " << runs
    << " of the search; the meter " << numberText(std::round(plan.run.heart * 1000.0f) / 1000.0)
    << " at the end)\n";
  s << "# replay:  sidebyside --headless " << replayArgs(options.runner) << " --script " << path << "\n";
  s << "# the man's lanes (his x from that z on; the woman walks the mirror):"
    << lanesLine(course, plan.lanes) << "\n";
  s << "# each lane change drags to the lane's edge first, so it lands the same wherever a flight left him\n";
  s << "press\n";
  for (const Move& m : plan.run.moves) {
    if (m.drag) {
      s << "drag " << numberText(m.axis) << " " << m.frames;
    } else {
      s << "frames " << m.frames;
    }
    if (!m.note.empty()) s << "  # " << m.note;
    s << "\n";
  }
  s << "seconds " << numberText(ending == kPit ? kAfterFall : kAfterGate) << "  # until the page shows\n";
  s << "dump \"" << kHeadline << "\"\n";
  return s.str();
}

// Replays a script through the runner, as `sidebyside --headless` would, and reads the ending
// from the page it ends on. Empty when the page is not up or an error line came.
std::string replayedEnding(const SolveOptions& options, const GameHooks& hooks, const std::string& script,
                           std::string& why) {
  freshProgress();
  RunnerOptions o = options.runner;
  o.script = "-";
  o.autoplay = false;
  std::istringstream in(script);
  std::ostringstream out;
  const int status = runHeadless(o, hooks, in, out);
  std::istringstream lines(out.str());
  std::string line;
  Json page;
  while (std::getline(lines, line)) {
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.value("event", "") == "error") {
      why = "the replay wrote an error: " + j.value("text", "");
      return {};
    }
    if (j.value("event", "") == "dump") page = j["nodes"][kHeadline];
  }
  if (status != 0) {
    why = "the replay exited with " + std::to_string(status);
    return {};
  }
  if (!page.is_object() || !page.value("activeInHierarchy", false)) {
    why = "the replay ended without the page up";
    return {};
  }
  const std::string text = page["components"]["Text"].value("text", "");
  for (int e = 0; e < kEndingCount; ++e)
    if (text == kEndingHeadline[e]) return kEndingName[e];
  why = "the page read \"" + text + "\"";
  return {};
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
      std::string problem;
      const std::string replayed = replayedEnding(options_, hooks_, text, problem);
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
        where = path.string();
      } else {
        scripts += "\n" + text;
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

bool parseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error) {
  options.jobs = jobsPerCore();
  return parseLevelToolOptions(args, "solve",
                               {{"--beam", 1, 100000, &options.beam},
                                {"--runs", 0, 100000, &options.randomRuns},
                                {"--jobs", 1, 256, &options.jobs}},
                               {{"--out", &options.outDir}}, options.runner, error);
}

int runSolve(const SolveOptions& options, const GameHooks& hooks, std::ostream& out, std::ostream& err) {
  Search search(options, hooks);
  return search.run(out, err);
}

}  // namespace sbs
