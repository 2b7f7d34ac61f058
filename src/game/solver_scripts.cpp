/*
 * Turns a run into runner script text and proves such text by playing it. scriptText writes the
 * moves between a press and a closing wait, then asks for a dump of the headline node.
 * replayedEnding feeds the text to runHeadless, picks that dump out of the output lines and
 * matches its text to an ending. Both name the node by kHeadline, so the dump written is the one
 * looked up.
 */
#include "game/solver_scripts.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sbs::solving {

namespace {

constexpr double kAfterGate = 7.5;  // the end page comes 7 s after the gate
constexpr double kAfterFall = 2.0;  // the retry page 1.5 s after a fall
const char* const kHeadline = "tag:UIM/Game Interface/Text";

std::string replayArgs(const RunnerOptions& o) {
  std::string args = o.source == RunnerOptions::SceneSource::Level ? "--level " + std::to_string(o.level)
                                                                   : "--scene-file " + o.sceneFile;
  // Only values that differ from a default RunnerOptions are written, so the line stays short and
  // still gives the same run.
  if (o.dt != RunnerOptions{}.dt) args += " --dt " + numberText(o.dt);
  if (o.seed != RunnerOptions{}.seed) args += " --seed " + std::to_string(o.seed);
  return args;
}

std::string lanesLine(const Course& course, const std::vector<float>& plan) {
  std::string out;
  int shown = 0;
  float last = -kInnerLane;  // the man starts on the inner lane at the left
  for (size_t k = 0; k < plan.size(); ++k) {
    // Stretches that keep the lane are left out: -0.5, 1.25, 1.25, 2 lists only 1.25 and 2, each
    // with the z where it begins. The first stretch prints z 0, because its start is minus
    // infinity.
    if (plan[k] == last) continue;
    last = plan[k];
    out += (shown % 6 == 0 ? "\n#   " : ", ") + numberText(hundredths(plan[k])) + " from z " +
           numberText(k == 0 ? 0.0 : std::round(course.starts[k] * 10.0f) / 10.0);
    ++shown;
  }
  return shown == 0 ? "\n#   -0.5 all the way" : out;
}

}  // namespace

std::string sceneLabel(const RunnerOptions& o) {
  if (o.source == RunnerOptions::SceneSource::Level) return "level" + std::to_string(o.level);
  return std::filesystem::path(o.sceneFile).stem().string();
}

// The ending indexes the name and headline tables, so it must be a reached one, not -1.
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
  // The moves end on the frame where play saw the ending, before its page is up, so the dump has
  // to wait.
  s << "seconds " << numberText(ending == kPit ? kAfterFall : kAfterGate) << "  # until the page shows\n";
  s << "dump \"" << kHeadline << "\"\n";
  return s.str();
}

std::string replayedEnding(const SolveOptions& options, const GameHooks& hooks, const std::string& script,
                           std::string& replay, std::string& why) {
  RunnerOptions o = options.runner;
  o.script = "-";
  o.autoplay = false;
  // The proof run is recorded, for the replay written beside the script.
  static int proofs = 0;
  // The process id and the counter keep the names apart, both between forked copies and between
  // proofs in one process.
  const std::filesystem::path recorded =
      std::filesystem::temp_directory_path() /
      ("sbs-solve-" + std::to_string(::getpid()) + "-" + std::to_string(proofs++) + ".replay");
  o.record = recorded.string();
  std::istringstream in(script);
  std::ostringstream out;
  const int status = runHeadless(o, hooks, in, out);
  {
    // The inner block closes the file before it is removed. The replay is filled before the checks
    // below, so it can hold text even when the proof fails.
    std::ifstream f(recorded, std::ios::binary);
    std::getline(f, replay);
  }
  std::error_code ec;
  std::filesystem::remove(recorded, ec);
  std::istringstream lines(out.str());
  std::string line;
  Json page;
  while (std::getline(lines, line)) {
    // With exceptions off, a line that is not JSON comes back discarded and is skipped.
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.value("event", "") == "error") {
      why = "the replay wrote an error: " + j.value("text", "");
      return {};
    }
    // A later dump replaces an earlier one; with none, page stays null and fails the object check
    // below.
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
  // The text must equal a headline exactly; anything else is reported through why.
  for (int e = 0; e < kEndingCount; ++e)
    if (text == kEndingHeadline[e]) return kEndingName[e];
  why = "the page read \"" + text + "\"";
  return {};
}

}  // namespace sbs::solving
