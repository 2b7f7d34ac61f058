// What the level tools (the solver, the playtest) share to play many headless runs of a level:
// a sink that keeps only the errors, the fresh progress each run starts from, where a thing lies
// on the course, the copies of the process that play runs side by side, the bytes a run comes
// back in, and the options every such tool reads.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/headless.h"
#include "platform/services/event_sink.h"

namespace sbs {

class CreateTerrain;
class Node;
class PlayerControl;

// Simulated runs keep only what decides them: how many error lines, and the first one.
class QuietSink : public EventSink {
 public:
  void emit(const Json& line) override;
  int errors() const { return errors_; }
  const std::string& first() const { return first_; }

 private:
  int errors_ = 0;
  std::string first_;
};

// A fresh headless session on the options' scene, from a fresh store, with the couple and the
// track found: what one simulated walk plays on.
//
//   CoupleSession s(options.runner, hooks);
//   if (!s.open(error)) return;
//   s.session.press();
//   while (s.ending().empty()) { ...; s.session.frame(); }
struct CoupleSession {
  CoupleSession(const RunnerOptions& options, const GameHooks& hooks);
  // False with `error` set when the scene did not load, wrote an error line as it loaded (a part
  // its behaviours look up is missing) or has no couple to play.
  bool open(std::string& error);
  // How the walk has ended so far: endingShown's name, or "pit" as soon as a fall stops the
  // couple for good (without waiting for the sinking the page waits for); empty while it goes on.
  std::string_view ending() const;

  QuietSink sink;
  HeadlessSession session;
  Node* root = nullptr;  // the couple's root, tagged "Player"
  PlayerControl* couple = nullptr;
  Node* man = nullptr;
  const CreateTerrain* track = nullptr;  // may be null
};

// The ground a thing covers: its collider's bounds, else a unit square around its place.
struct Extent {
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};
Extent extentOf(Node& n);

// Plays `count` runs and gives their bytes in order: play(i) plays run i. With more than one job
// the runs are shared out among forked copies of this process (run i to copy i mod jobs), each on
// worlds of its own, so play(i) must depend on i alone, not on the runs before it. A copy that
// fails leaves its runs to this process. Without fork (the browser build) every run plays here.
std::vector<std::string> playForked(size_t count, int jobs, const std::function<std::string(size_t)>& play);

// The default of --jobs: one per core.
int jobsPerCore();

// A run's numbers and texts as bytes, for a forked copy to hand back.
class Bytes {
 public:
  template <class T>
  static void put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  static void put(std::string& out, const std::string& text) {
    put(out, text.size());
    out += text;
  }
  // False when the bytes end early.
  template <class T>
  static bool get(const std::string& in, size_t& at, T& v) {
    if (in.size() - at < sizeof v) return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
  }
  static bool get(const std::string& in, size_t& at, std::string& text) {
    size_t n = 0;
    if (!get(in, at, n) || in.size() - at < n) return false;
    text.assign(in, at, n);
    at += n;
    return true;
  }
};

// A level tool's option that takes a whole number within bounds.
struct WholeOption {
  const char* name;
  long least;
  long most;
  int* value;
};
// One that takes any text.
struct TextOption {
  const char* name;
  std::string* value;
};

// Reads a level tool's options (argv after its command): the scene (--level N or --scene-file
// PATH, one of them required), --dt and --seed go to the runner, the others to `whole` and
// `text`. False with `error` set on a bad or unknown one.
bool parseLevelToolOptions(const std::vector<std::string>& args, const char* command,
                           std::initializer_list<WholeOption> whole, std::initializer_list<TextOption> text,
                           RunnerOptions& runner, std::string& error);

}  // namespace sbs
