#include "game/playtest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>

#include "couple/player_control.h"
#include "game/autoplay.h"
#include "game/level_runs.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sbs {

namespace {

constexpr float kDragFactor = 0.2f;  // the man's x moves 0.2 per unit of axis in a physics step
constexpr float kLaneEdge = 2.0f;    // the lane's half-width while no narrow flight lifts the couple
constexpr float kOnLane = 1e-3f;
constexpr float kHandSpeed = 8.0f;  // units a second a finger moves the man at most
constexpr float kSwipe = 0.5f;      // a swipe's length in lane units: beyond the 0.2 that parts
constexpr float kSight = 25.0f;     // how far ahead the casual player looks
constexpr double kLeastWait = 0.4;  // seconds between two things a player does: at least ...
constexpr double kMostWait = 2.5;   // ... and at most
constexpr float kPitReach = 6.0f;   // a fall this close to a pit's ground is that pit's
constexpr float kSamePit = 1.0f;    // pit triggers closer than this along z are one pit

enum Kind { kCareless, kCasual, kKindCount };
constexpr const char* kKindName[kKindCount] = {"careless", "casual"};
enum Ending { kWedding, kDance, kParting, kPit, kNoEnding, kEndingCount };
constexpr const char* kEndingName[kEndingCount] = {"wedding", "dance", "parting", "pit", "no ending"};

// How one walk went.
struct Walk {
  int ending = kNoEnding;
  float heart = 0.0f;  // the meter when it ended
  float z = 0.0f;      // where the couple was then
  std::string error;   // the first error line, if any
};

std::string walkBytes(const Walk& w) {
  std::string out;
  Bytes::put(out, w.ending);
  Bytes::put(out, w.heart);
  Bytes::put(out, w.z);
  Bytes::put(out, w.error);
  return out;
}

bool readWalk(const std::string& in, Walk& w) {
  size_t at = 0;
  return Bytes::get(in, at, w.ending) && Bytes::get(in, at, w.heart) && Bytes::get(in, at, w.z) &&
         Bytes::get(in, at, w.error);
}

// A pit on the course: the z its "Dead" triggers cover.
struct Pit {
  float minZ = 0, maxZ = 0;
  float middle() const { return (minZ + maxZ) * 0.5f; }
};

// What the walks need to know of the course before they start.
struct Survey {
  std::vector<Pit> pits;  // in z order
  double timeLimit = 120.0;
};

// The random numbers of one walk. Drawn from the engine's raw output, never through the standard
// library's distributions, whose results differ between standard libraries.
class Dice {
 public:
  Dice(uint32_t seed, int kind, int walk) {
    std::seed_seq seq{seed, static_cast<uint32_t>(kind), static_cast<uint32_t>(walk)};
    engine_.seed(seq);
  }
  double unit() { return static_cast<double>(engine_() >> 8) / 16777216.0; }  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }

 private:
  std::mt19937 engine_;
};

// One outside player's hand on the screen: what it is doing now and when it next changes its mind.
class Player {
 public:
  Player(Kind kind, Dice& dice) : kind_(kind), dice_(dice) { nextAt_ = dice_.between(kLeastWait, kMostWait); }

  // The axis of this frame's drag (0: the finger rests).
  float drag(World& world, PlayerControl& pc, const Node& man, int steps) {
    if (world.time() >= nextAt_) {
      decide(*world.scene(), man);
      nextAt_ = world.time() + dice_.between(kLeastWait, kMostWait);
    }
    // No steering while a flight lifts the couple: it holds the pair where it wants them.
    if (steps <= 0 || !pc.steering || pc.climbing || pc.laneHalfWidth != kLaneEdge) return 0.0f;
    float want = 0.0f;
    switch (doing_) {
      case Doing::Rest: return 0.0f;
      case Doing::Join:
        if (pc.holdingHands) {
          doing_ = Doing::Rest;
          return 0.0f;
        }
        [[fallthrough]];
      case Doing::Lane:
        // Joined, the pair does not move: dragging on parts them, as a finger that wants a lane does.
        want = target_ - man.position().x;
        if (std::fabs(want) <= kOnLane) {
          doing_ = Doing::Rest;
          return 0.0f;
        }
        break;
      case Doing::Swipe: want = swipeLeft_; break;
    }
    const float reach =
        kHandSpeed * static_cast<float>(steps) * static_cast<float>(world.settings().fixedStep);
    const float move = std::clamp(want, -reach, reach);
    if (doing_ == Doing::Swipe) {
      swipeLeft_ -= move;
      if (std::fabs(swipeLeft_) < 1e-6f) doing_ = Doing::Rest;
    }
    return move / (kDragFactor * static_cast<float>(steps));
  }

 private:
  enum class Doing { Rest, Lane, Join, Swipe };

  void decide(const Scene& scene, const Node& man) {
    if (kind_ == kCasual && dice_.unit() < 0.5) {
      float x = 0.0f;
      if (eye_.targetX(scene, man, x, kSight)) {
        doing_ = Doing::Lane;
        target_ = x;
        return;
      }
    }
    switch (dice_.below(3)) {
      case 0:
        doing_ = Doing::Lane;
        target_ = static_cast<float>(dice_.between(-kLaneEdge, kLaneEdge));
        break;
      case 1:
        doing_ = Doing::Join;
        target_ = 0.0f;
        break;
      default:
        doing_ = Doing::Swipe;
        swipeLeft_ = dice_.below(2) == 0 ? -kSwipe : kSwipe;
        break;
    }
  }

  Kind kind_;
  Dice& dice_;
  Autoplay eye_;  // only its look ahead: what is worth steering for
  Doing doing_ = Doing::Rest;
  float target_ = 0.0f;
  float swipeLeft_ = 0.0f;
  double nextAt_ = 0.0;
};

bool survey(const PlaytestOptions& options, const GameHooks& hooks, Survey& out, std::string& error) {
  CoupleSession s(options.runner, hooks);
  if (!s.open(error)) return false;
  Scene& scene = *s.session.world().scene();
  std::vector<Node*> found;
  scene.findAllWithTag("Dead", found);
  std::vector<Pit> pits;
  for (Node* n : found) {
    const Extent e = extentOf(*n);
    pits.push_back({e.minZ, e.maxZ});
  }
  std::sort(pits.begin(), pits.end(), [](const Pit& a, const Pit& b) { return a.minZ < b.minZ; });
  for (const Pit& p : pits) {
    if (!out.pits.empty() && p.minZ <= out.pits.back().maxZ + kSamePit)
      out.pits.back().maxZ = std::max(out.pits.back().maxZ, p.maxZ);
    else
      out.pits.push_back(p);
  }
  found.clear();
  scene.findAllWithTag("End", found);
  float farZ = out.pits.empty() ? 0.0f : out.pits.back().maxZ;
  for (Node* n : found) farZ = std::max(farZ, extentOf(*n).maxZ);
  // Time enough to walk to the gate at the landing pace, and then some.
  out.timeLimit = farZ / 3.0 + 30.0;
  return true;
}

Walk walk(const PlaytestOptions& options, const GameHooks& hooks, const Survey& course, Kind kind,
          int number) {
  Walk w;
  CoupleSession s(options.runner, hooks);
  if (!s.open(w.error)) return w;
  World& world = s.session.world();
  Dice dice(options.runner.seed, kind, number);
  Player player(kind, dice);
  const auto dt = static_cast<float>(options.runner.dt);
  s.session.press();
  // The first frame goes by before anything is read: the track hides its end scenes only then.
  for (bool first = true;; first = false) {
    w.heart = s.couple->love;
    w.z = s.root->position().z;
    const std::string_view ending = first ? std::string_view() : s.ending();
    for (int e = 0; e < kNoEnding; ++e)
      if (ending == kEndingName[e]) w.ending = e;
    if (w.ending != kNoEnding || world.time() > course.timeLimit) break;
    const float axis = player.drag(world, *s.couple, *s.man, world.fixedStepsFor(dt));
    if (axis != 0.0f) s.session.queueDrag(axis);
    s.session.frame();
  }
  if (s.sink.errors() > 0) w.error = s.sink.first();
  return w;
}

// A share as a whole percentage.
std::string percent(size_t part, size_t whole) {
  return std::to_string(
             whole == 0 ? 0 : std::lround(100.0 * static_cast<double>(part) / static_cast<double>(whole))) +
         "%";
}

std::string decimal(double v, int places) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// The q-th quantile of sorted values, between the two nearest ranks.
double quantile(const std::vector<float>& sorted, double q) {
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

void report(std::ostream& out, Kind kind, const std::vector<Walk>& walks, const Survey& course) {
  std::array<size_t, kEndingCount> count{};
  std::vector<float> atGate;
  std::vector<size_t> falls(course.pits.size(), 0);
  std::map<long, size_t> elsewhere;  // falls near no pit, by z in whole units
  for (const Walk& w : walks) {
    ++count[static_cast<size_t>(w.ending)];
    if (w.ending == kWedding || w.ending == kDance || w.ending == kParting) atGate.push_back(w.heart);
    if (w.ending != kPit) continue;
    size_t nearest = course.pits.size();
    float gap = kPitReach;
    for (size_t p = 0; p < course.pits.size(); ++p) {
      const float d = std::max({course.pits[p].minZ - w.z, w.z - course.pits[p].maxZ, 0.0f});
      if (d <= gap) {
        gap = d;
        nearest = p;
      }
    }
    if (nearest < course.pits.size())
      ++falls[nearest];
    else
      ++elsewhere[std::lround(w.z)];
  }
  out << kKindName[kind] << ":";
  for (int e = 0; e < kEndingCount; ++e) {
    if (e == kNoEnding && count[e] == 0) continue;
    out << (e == 0 ? " " : ", ") << kEndingName[e] << " " << percent(count[e], walks.size());
  }
  out << " (" << walks.size() << " walks)\n";
  out << "  meter at the gate:";
  if (atGate.empty()) {
    out << " nobody reached it\n";
  } else {
    std::sort(atGate.begin(), atGate.end());
    double sum = 0.0;
    for (float h : atGate) sum += h;
    out << " mean " << decimal(sum / static_cast<double>(atGate.size()), 2) << ", quartiles "
        << decimal(quantile(atGate, 0.25), 2) << " / " << decimal(quantile(atGate, 0.5), 2) << " / "
        << decimal(quantile(atGate, 0.75), 2) << " (" << atGate.size() << " at the gate)\n";
  }
  out << "  falls:";
  if (course.pits.empty() && elsewhere.empty()) out << " no pit on this course";
  const char* separator = " ";
  for (size_t p = 0; p < course.pits.size(); ++p, separator = ", ")
    out << separator << "pit at z " << decimal(course.pits[p].middle(), 1) << ": " << falls[p];
  for (const auto& [z, n] : elsewhere) {
    out << separator << "off the pits at z " << z << ": " << n;
    separator = ", ";
  }
  out << "\n";
}

}  // namespace

bool parsePlaytestOptions(const std::vector<std::string>& args, PlaytestOptions& options,
                          std::string& error) {
  options.jobs = jobsPerCore();
  return parseLevelToolOptions(
      args, "playtest", {{"--players", 1, 100000, &options.players}, {"--jobs", 1, 256, &options.jobs}}, {},
      options.runner, error);
}

int runPlaytest(const PlaytestOptions& options, const GameHooks& hooks, std::ostream& out,
                std::ostream& err) {
  const auto began = std::chrono::steady_clock::now();
  Survey course;
  std::string error;
  if (!survey(options, hooks, course, error)) {
    err << "sidebyside playtest: " << error << "\n";
    return 1;
  }
  const RunnerOptions& o = options.runner;
  const std::string label = o.source == RunnerOptions::SceneSource::Level
                                ? "level" + std::to_string(o.level)
                                : std::filesystem::path(o.sceneFile).stem().string();
  out << "playtest: " << label << ", " << options.players << " walks of each kind, seed " << o.seed << "\n";
  const auto players = static_cast<size_t>(options.players);
  // Walk i is the careless player's walk i for i < K, else the casual player's walk i - K.
  const std::vector<std::string> bytes = playForked(players * kKindCount, options.jobs, [&](size_t i) {
    const auto kind = static_cast<Kind>(i / players);
    return walkBytes(walk(options, hooks, course, kind, static_cast<int>(i % players)));
  });
  int status = 0;
  for (int kind = 0; kind < kKindCount; ++kind) {
    std::vector<Walk> walks(players);
    for (size_t i = 0; i < players; ++i) {
      Walk& w = walks[i];
      if (!readWalk(bytes[static_cast<size_t>(kind) * players + i], w))
        w.error = "the walk came back cut short";
      if (!w.error.empty() && status == 0) {
        err << "sidebyside playtest: " << kKindName[kind] << " walk " << i + 1 << ": " << w.error << "\n";
        status = 1;
      }
    }
    report(out, static_cast<Kind>(kind), walks, course);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  out << "time: " << players * kKindCount << " walks in " << decimal(seconds, 1) << " s with " << options.jobs
      << (options.jobs == 1 ? " job" : " jobs") << "\n";
  return status;
}

}  // namespace sbs
