/*
 * Plays headless walks of a level in bulk and reads the options that choose the level.
 * CoupleSession::open() loads the scene and looks up the couple and the track, and ending() reads
 * the couple it found, so it may be asked only after open() returned true. QuietSink sits under
 * the session, which is how an error written during loading makes open() fail. playForked() knows
 * nothing of sessions: it moves strings between processes, and any run whose bytes do not come
 * back whole is played again in the calling process.
 */
#include "game/level_runs.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "couple/player_control.h"
#include "game/autoplay.h"
#include "platform/loop/world.h"
#include "platform/physics/colliders.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "track/create_terrain.h"

namespace sbs {

void QuietSink::emit(const Json& line) {
  if (line.value("event", "") != "error") return;
  // The count rises on each error but the text is stored only at the first, since later errors
  // often follow from it.
  if (errors_++ == 0) first_ = line.value("text", "");
}

// The sink is declared ahead of the session, so it already exists when handed over here and
// outlives the session on destruction.
CoupleSession::CoupleSession(const RunnerOptions& options, const GameHooks& hooks)
    : session(options, hooks, sink) {}

bool CoupleSession::open(std::string& error) {
  if (!session.open() || sink.errors() > 0) {
    error = sink.first().empty() ? "the scene did not load" : sink.first();
    return false;
  }
  Scene& scene = *session.world().scene();
  root = scene.findWithTag("Player");
  couple = root ? root->getComponent<PlayerControl>() : nullptr;
  man = couple ? couple->manCarrier.get() : nullptr;
  Node* terrain = scene.findWithTag("Terrain");
  track = terrain ? terrain->getComponent<CreateTerrain>() : nullptr;
  if (!man) {
    error = "the scene has no couple to play";
    return false;
  }
  return true;
}

// The stopped-couple test decides only while endingShown() is still empty. It needs both signs,
// steering off and speed zero, so either one alone leaves the walk going on.
std::string_view CoupleSession::ending() const {
  const std::string_view shown = endingShown(track, *couple);
  if (!shown.empty()) return shown;
  return !couple->canSteer && couple->walkSpeed == 0.0f ? "pit" : std::string_view();
}

Extent extentOf(Node& n) {
  Extent e;
  if (auto* c = n.getComponent<Collider>()) {
    const Aabb& b = c->worldShape().bounds;
    e = {b.min.x, b.max.x, b.min.z, b.max.z};
  } else {
    const Vec3 p = n.position();
    e = {p.x - 0.5f, p.x + 0.5f, p.z - 0.5f, p.z + 0.5f};
  }
  return e;
}

// hardware_concurrency() may return 0 when the count is unknown, so the lower bound keeps at least
// one job.
int jobsPerCore() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)); }

std::vector<std::string> playForked(size_t count, int jobs, const std::function<std::string(size_t)>& play) {
  std::vector<std::string> runs(count);
  std::vector<bool> played(count, false);
#ifndef __EMSCRIPTEN__
  // Jobs below 1 count as 1, and there are never more copies than runs; with a count of 0 or 1
  // nothing is forked.
  const size_t copies = std::min(static_cast<size_t>(std::max(jobs, 1)), count);
  if (copies > 1) {
    std::vector<std::pair<pid_t, int>> children;
    for (size_t c = 0; c < copies; ++c) {
      int fd[2];
      if (pipe(fd) != 0) break;
      const pid_t pid = fork();
      if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        break;
      }
      if (pid == 0) {
        close(fd[0]);
        std::string bytes;
        // With 5 runs and 2 copies, copy 0 plays 0, 2, 4 and copy 1 plays 1, 3. The results are
        // gathered before any is written, so a full pipe cannot hold up the playing while the
        // parent reads another copy.
        for (size_t i = c; i < count; i += copies) Bytes::put(bytes, play(i));
        for (size_t at = 0; at < bytes.size();) {
          const ssize_t n = write(fd[1], bytes.data() + at, bytes.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        _exit(0);  // no exit handlers, no flush of what the parent had buffered
      }
      // Closed before the next fork, so no later copy inherits this write end; otherwise the
      // parent's read would not see the end until that copy exited too.
      close(fd[1]);
      children.emplace_back(pid, fd[0]);
    }
    // Copies that were made take every copies-th run from their own; the runs of copies that
    // could not be made fall to this process below.
    const size_t made = children.size();
    for (size_t c = 0; c < made; ++c) {
      std::string bytes;
      char buf[1 << 16];
      for (ssize_t n; (n = read(children[c].second, buf, sizeof buf)) > 0;)
        bytes.append(buf, static_cast<size_t>(n));
      close(children[c].second);
      // Waiting comes after reading to the end, because a copy blocked on a full pipe would never
      // exit.
      waitpid(children[c].first, nullptr, 0);
      size_t at = 0;
      // The stride is the planned number of copies, not the number made, to match the order in
      // which the copy wrote its runs.
      for (size_t i = c; i < count; i += copies) {
        if (!Bytes::get(bytes, at, runs[i])) break;
        played[i] = true;
      }
    }
  }
#else
  (void)jobs;
#endif
  for (size_t i = 0; i < count; ++i)
    if (!played[i]) runs[i] = play(i);
  return runs;
}

bool parseLevelToolOptions(const std::vector<std::string>& args, const char* command,
                           std::initializer_list<WholeOption> whole, std::initializer_list<TextOption> text,
                           RunnerOptions& runner, std::string& error) {
  std::vector<std::string> runnerArgs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const WholeOption* number = nullptr;
    for (const WholeOption& o : whole)
      if (a == o.name) number = &o;
    const TextOption* words = nullptr;
    for (const TextOption& o : text)
      if (a == o.name) words = &o;
    const bool forRunner = a == "--level" || a == "--scene-file" || a == "--dt" || a == "--seed";
    if (!number && !words && !forRunner) {
      error = "unknown option \"" + a + "\"";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like, even if it starts with
    // dashes.
    const std::string& v = args[++i];
    if (words) {
      *words->value = v;
    } else if (number) {
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
      // refused; an empty value needs its own test because end then already sits on the
      // terminator.
      if (v.empty() || *end != '\0' || n < number->least || n > number->most) {
        error = a;
        error += " needs a whole number from ";
        error += std::to_string(number->least);
        error += " to ";
        error += std::to_string(number->most);
        error += ", got \"";
        error += v;
        error += "\"";
        return false;
      }
      *number->value = static_cast<int>(n);
    } else {
      runnerArgs.push_back(a);
      runnerArgs.push_back(v);
    }
  }
  if (!parseRunnerOptions(runnerArgs, runner, error)) return false;
  if (runner.source != RunnerOptions::SceneSource::Level &&
      runner.source != RunnerOptions::SceneSource::File) {
    error = std::string(command) + " needs --level N or --scene-file PATH";
    return false;
  }
  return true;
}

}  // namespace sbs
