#include "game/autoplay.h"

#include <algorithm>
#include <cmath>

#include "couple/player_control.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/event_sink.h"
#include "platform/ui/ui_system.h"
#include "track/create_terrain.h"

namespace sbs {

namespace {

constexpr float kDragFactor = 0.2f;  // the man's x moves 0.2 per unit of axis in a physics step
// A gift this far behind the man's centre may still touch his volume; further back it is gone.
constexpr float kBehind = 0.3f;
// A floor button within this distance ahead wins over any gift: missing it means the pit.
constexpr float kButtonReach = 12.0f;
// A "WomanItem" this close to a gift's lane, on the way to it, would be picked first.
constexpr float kLaneHalfWidth = 0.8f;
// The end page comes 7 s after the gate, the retry page 1.5 s after a fall: wait for both.
constexpr double kAfterEnding = 7.5;
constexpr double kTimeLimit = 180.0;  // game seconds; level 1 ends in under a minute
constexpr float kSinking = -0.5f;     // the man's local y once a fall has him sinking
// How long the page with Continue or Retry stays up before the bot of a watched game presses it.
constexpr double kPageLinger = 2.5;

bool shown(const NodeRef& ref) {
  const Node* n = ref.get();
  return n && n->activeInHierarchy();
}

// Rounded to `decimals` places, dividing by a whole power of ten: a multiple of 1e-4 would
// print as 28.200000000000003, the quotient prints as 28.2.
double rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

void TaggedNodes::refresh(const Scene& scene) {
  if (scene_ == &scene && std::all_of(nodes_.begin(), nodes_.end(), [](const NodeRef& n) { return n.get(); }))
    return;
  scene_ = &scene;
  nodes_.clear();
  scene.forEachNode([&](const Node& n) {
    if (n.tag == tag_) nodes_.emplace_back(const_cast<Node*>(&n));
  });
}

PlayerControl* Autoplay::couple(const Scene& scene) {
  PlayerControl* pc = couple_.get();
  const Node* root = pc ? pc->node() : nullptr;
  if (root && root->scene() == &scene && root->activeInHierarchy() && root->tag == "Player") return pc;
  // The first active "Player" carries the couple, as a search of the tree finds it.
  Node* found = scene.findWithTag("Player");
  pc = found ? found->getComponent<PlayerControl>() : nullptr;
  couple_ = pc;
  return pc;
}

bool Autoplay::finish(World& world) {
  // The finger lifts when the run is over, so whoever plays next (a script, the mouse) starts
  // with a press of its own rather than a move of the bot's held finger.
  if (started_) world.input().queuePointerUp();
  done_ = true;
  return false;
}

bool Autoplay::step(World& world) {
  if (done_) return false;
  const Scene* scene = world.scene();
  PlayerControl* couple = scene ? this->couple(*scene) : nullptr;
  Node* man = couple ? couple->manCarrier.get() : nullptr;
  if (!man) {
    world.sink().emit(Json{{"event", "error"}, {"text", "autoplay: the scene has no couple to play"}});
    done_ = true;
    return false;
  }
  Input& input = world.input();
  if (!started_) {
    // One press starts the walk; the finger then stays down for the whole run.
    const Vec2 centre = world.settings().screenSize * 0.5f;
    input.queuePointerMove(centre);
    input.queuePointerDown(centre);
    started_ = true;
    startedAt_ = world.time();
    return true;
  }
  if (ending_.empty()) {
    ending_ = endingOf(*scene, *couple);
    endedAt_ = world.time();
  }
  if (!ending_.empty()) {
    if (world.time() - endedAt_ < kAfterEnding) return true;
    world.sink().emit(Json{{"event", "ending"},
                           {"name", ending_},
                           {"heart", rounded(couple->love, 4)},
                           {"frame", world.frameCount()}});
    return finish(world);
  }
  if (world.time() - startedAt_ > kTimeLimit) {
    world.sink().emit(Json{{"event", "error"}, {"text", "autoplay: no ending within 180 s of game time"}});
    return finish(world);
  }
  float x = 0.0f;
  if (couple->steering && targetX(*scene, *man, x)) {
    const float gap = x - man->position().x;
    if (std::fabs(gap) > 1e-4f) input.queueAxis(gap / kDragFactor);
  }
  return true;
}

std::string_view endingShown(const CreateTerrain* track, const PlayerControl& couple) {
  if (track) {
    if (shown(track->weddingScene)) return "wedding";
    if (shown(track->danceScene)) return "dance";
    if (shown(track->partingScene)) return "parting";
  }
  const Node* man = couple.manCarrier.get();
  if (!couple.canSteer && man && man->localPosition().y < kSinking) return "pit";
  return {};
}

std::string_view Autoplay::endingOf(const Scene& scene, const PlayerControl& couple) {
  // The first active "Terrain" holds the track, as a search of the tree finds it; kept while it
  // stays so.
  const CreateTerrain* track = track_.get();
  const Node* root = track ? track->node() : nullptr;
  if (trackScene_ != &scene || !root || root->scene() != &scene || !root->activeInHierarchy() ||
      root->tag != "Terrain") {
    Node* terrain = scene.findWithTag("Terrain");
    track_ = terrain ? terrain->getComponent<CreateTerrain>() : nullptr;
    trackScene_ = &scene;
    track = track_.get();
  }
  return endingShown(track, couple);
}

bool Autoplay::targetX(const Scene& scene, const Node& man, float& x, float sight) {
  const Vec3 at = man.position();

  float best = std::min(kButtonReach, sight);
  bool found = false;
  buttons_.forEach(scene, [&](const Node& b) {
    const Vec3 p = b.position();
    const float ahead = p.z - at.z;
    if (ahead > -kBehind && ahead < best) {
      best = ahead;
      x = p.x;
      found = true;
    }
  });
  if (found) return true;

  // Only the traps not yet behind the man can be on the way to a gift.
  traps_.refresh(scene);
  trapsAhead_.clear();
  trapsAhead_.reserve(traps_.found());
  traps_.forEach(scene, [&](const Node& t) {
    if (t.position().z - at.z > -kBehind) trapsAhead_.push_back(&t);
  });
  best = sight;
  auto consider = [&](const Node& g) {
    const Vec3 p = g.position();
    const float ahead = p.z - at.z;
    if (ahead <= -kBehind || ahead >= best) return;
    for (const Node* t : trapsAhead_) {
      const Vec3 q = t->position();
      if (std::fabs(q.x - p.x) < kLaneHalfWidth && q.z <= p.z + kBehind) return;
    }
    best = ahead;
    x = p.x;
    found = true;
  };
  manGifts_.forEach(scene, consider);
  bothGifts_.forEach(scene, consider);
  return found;
}

namespace {

// The walk stands ready for a press: the couple frozen at the start with control given, and no
// page button waiting to be pressed.
bool readyToWalk(World& world, const Scene& scene) {
  const Node* found = scene.findWithTag("Player");
  const PlayerControl* couple = found ? found->getComponent<PlayerControl>() : nullptr;
  return couple && couple->canSteer && !couple->steering && couple->walkSpeed == 0.0f &&
         !world.ui().submitButton();
}

}  // namespace

bool AutoplayLoop::step(World& world) {
  Input& input = world.input();
  switch (phase_) {
    case Phase::Playing:
      if (bot_.step(world)) return true;
      if (bot_.ending().empty()) {  // no ending to go on from: the player takes over
        phase_ = Phase::Stopped;
        return false;
      }
      ++endings_;
      phase_ = Phase::ToPage;
      return true;
    case Phase::ToPage: {
      // The page's button, pressed where it is drawn once a watcher has had time to read the
      // page: the press shows on it, and the release clicks it as a player's finger would.
      const Button* page = world.ui().submitButton();
      if (!page) {
        pageShownAt_ = -1.0;
        return true;
      }
      if (pageShownAt_ < 0.0) pageShownAt_ = world.time();
      if (world.time() - pageShownAt_ >= kPageLinger) {
        const Rect r = world.ui().screenRect(*page->node());
        const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        input.queuePointerMove(centre);
        input.queuePointerDown(centre);
        phase_ = Phase::Lifting;
        pageShownAt_ = -1.0;
      }
      return true;
    }
    case Phase::Lifting:
      input.queuePointerUp();
      phase_ = Phase::Waiting;
      return true;
    case Phase::Waiting:
      if (!world.scene()) return true;
      // A tap that did not take leaves the button waiting: press it again.
      if (world.ui().submitButton()) {
        phase_ = Phase::ToPage;
        return true;
      }
      if (!readyToWalk(world, *world.scene())) return true;
      bot_ = Autoplay();
      phase_ = Phase::Playing;
      return step(world);
    case Phase::Stopped: return false;
  }
  return false;
}

}  // namespace sbs
