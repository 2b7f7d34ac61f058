/*
 * Measures a level into rows and lanes, then plays lane plans on fresh headless sessions while
 * writing down the input given. The survey comes first, because play reads its starts and time
 * limit, and lanesFor its rows and lanes. On each frame play compares the man's x with the plan's
 * lane, queues at most one drag and hands the same move to record. The flights that play gathers
 * are judged by missedFlights before the session closes.
 */
#include "game/solver_plays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sbs::solving {

namespace {

constexpr float kDragFactor = 0.2f;   // the man's x moves 0.2 per unit of axis in a physics step
constexpr double kAnchorAxis = 25.0;  // 25 × 0.2 = 5: from anywhere in the lane to its far edge
constexpr float kOnLane = 1e-3f;
constexpr float kRowGap = 0.5f;      // rows of things closer than this are one row
constexpr float kRayLength = 1.25f;  // a flight's probe ray, along +x from its mark

}  // namespace

int endingIndex(std::string_view name) {
  for (int e = 0; e < kEndingCount; ++e)
    if (name == kEndingName[e]) return e;
  return -1;
}

std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
double asWritten(double v) { return std::strtod(numberText(v).c_str(), nullptr); }
double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

void RunCodec::put(std::string& out, const Run& r) {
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

// Reads the fields in the order put wrote them, so the two must change together. On false, r may
// be partly filled and at already moved. The move count is held to the input's length before the
// resize, so a garbled count cannot ask for a huge list.
bool RunCodec::get(const std::string& in, size_t& at, Run& r) {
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

bool Simulator::survey(Course& course, std::string& error) {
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

  // The rows are built in one pass that looks only at the last row, so this order is needed.
  std::sort(things.begin(), things.end(),
            [](const Thing& a, const Thing& b) { return a.at.minZ < b.at.minZ; });
  for (const Thing& t : things) {
    // With a reach of 0.3, a thing at z 10 to 11 spans 9.7 to 11.3. One starting at 11.8 has lo
    // 11.5, not past 11.3 + 0.5, and joins the row; one starting at 12.5 has lo 12.2 and opens a
    // new one.
    const float lo = t.at.minZ - reach, hi = t.at.maxZ + reach;
    if (course.rows.empty() || lo > course.rows.back().maxZ + kRowGap) course.rows.push_back({lo, hi, {}});
    Row& row = course.rows.back();
    row.maxZ = std::max(row.maxZ, hi);
    row.things.push_back(t);
  }
  // A stretch begins midway between two rows: 11.3 and 14.7 give 13.
  for (size_t k = 0; k < course.rows.size(); ++k)
    course.starts.push_back(k == 0 ? -INFINITY : (course.rows[k - 1].maxZ + course.rows[k].minZ) * 0.5f);

  // Lanes: the start lanes, the edges, each thing's middle for the man or for the woman, and
  // the lanes halfway between those, to pass between things.
  std::set<float> half = {kInnerLane, kLaneEdge};
  for (const Thing& t : things) {
    if (t.tag == "End" || t.tag == "Flight") continue;
    // The side is dropped because each lane is added with both signs below: a middle at -1.237
    // gives 1.24 and -1.24.
    const float x = std::round(std::fabs((t.at.minX + t.at.maxX) * 0.5f) * 100.0f) / 100.0f;
    half.insert(std::clamp(x, kInnerLane, kLaneEdge));
  }
  // The halfway lanes come from a sorted copy, so new ones are not halved again; 0.5 and 2 give
  // 1.25.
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

// Groups the lanes by signature, each group ascending because course.lanes is. From -2, -1.25 and
// -0.5 the pick is index 1, -1.25. The group matching the current lane gives that lane instead,
// which spares a lane change.
std::vector<float> Simulator::lanesFor(const Course& course, size_t row, float current) const {
  std::map<std::vector<bool>, std::vector<float>> bySignature;
  for (float lane : course.lanes) bySignature[signature(course, row, lane)].push_back(lane);
  const std::vector<bool> own = signature(course, row, current);
  std::vector<float> out;
  out.reserve(bySignature.size());
  for (const auto& [sig, lanes] : bySignature) out.push_back(sig == own ? current : lanes[lanes.size() / 2]);
  return out;
}

Run Simulator::play(const Course& course, const std::vector<float>& plan, float stopZ) {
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
  // These pointers belong to this session's scene, so they are good only until play returns and
  // are gathered anew each run.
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
    // The ending is looked for before stopZ, so a run that meets both counts as ended. A run out
    // of time has neither set.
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
    // The last lane holds once the plan runs out; the plan must have at least one.
    const float target = plan[std::min(stretch, plan.size() - 1)];

    Move move;
    // A frame without a physics step gets no drag, and steps divides the axis below, so it must be
    // above zero there.
    const int steps = world.fixedStepsFor(dt);
    // No steering while a flight lifts the couple: it holds the pair where it wants them.
    if (steps > 0 && pc->steering && !pc->climbing && pc->laneHalfWidth == kLaneEdge) {
      const float x = man->position().x;
      if (std::fabs(x - target) > kOnLane) {
        const float edge = target < 0.0f ? -kLaneEdge : kLaneEdge;
        move.drag = true;
        // Exact equality works because the clamp stops x at the edge itself. For lane -1.25 the
        // gap from -2 is 0.75, so the axis is 3.75 with one step and 1.875 with two. Rounding to
        // four decimals clears the float error of 0.2f.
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
    // Idle frames are recorded too, since they set when the next drag falls in the replay.
    record(run.moves, std::move(move));
    session.frame();
  }
  run.heart = pc->love;
  run.missedFlights = missedFlights(root->position().z);
  if (s.sink.errors() > 0 && run.error.empty()) run.error = s.sink.first();
  return run;
}

// Two bits for each thing: touched by the man at lane, then by the woman at -lane, both with the
// man's half-width. With 0.3 and a thing from x 1 to 1.5, lane 0.8 gives true, false: he covers
// 0.5 to 1.1, she -1.1 to -0.5.
std::vector<bool> Simulator::signature(const Course& course, size_t row, float lane) const {
  std::vector<bool> sig;
  const float r = course.manHalfWidth;
  for (const Thing& t : course.rows[row].things) {
    sig.push_back(lane + r >= t.at.minX && lane - r <= t.at.maxX);
    sig.push_back(-lane + r >= t.at.minX && -lane - r <= t.at.maxX);
  }
  return sig;
}

int Simulator::missedFlights(float z) const {
  std::map<int, bool> lifted;
  for (const ClimbStairs* f : flights_) {
    const Node* ray = f->stepRayUpper.get();
    if (!ray || !f->node()->activeInHierarchy() || ray->position().z > z) continue;
    // The key is z in tenths, so probes at 41.98 and 42.03 both fall on 420 and make one flight,
    // lifted if either started the climb.
    bool& l = lifted[static_cast<int>(std::lround(ray->position().z * 10.0f))];
    l = l || f->startClimb;
  }
  int missed = 0;
  for (const auto& [at, l] : lifted) missed += l ? 0 : 1;
  return missed;
}

void Simulator::record(std::vector<Move>& moves, Move move) {
  move.frames = 1;
  // Only moves without a note are merged: three idle frames, a noted drag and two idle frames
  // become three entries of 3, 1 and 2 frames.
  if (!moves.empty() && move.note.empty()) {
    Move& last = moves.back();
    if (last.drag == move.drag && last.axis == move.axis && last.note.empty()) {
      ++last.frames;
      return;
    }
  }
  moves.push_back(std::move(move));
}

}  // namespace sbs::solving
