// The autoplay bot: plays a level on its own, for a machine without a display and for tests. It
// presses once to start the walk, then each frame steers the man to the nearest gift ahead that is
// good for the couple (his own "ManItem", the "BothItem" in the middle), passing over any gift
// whose lane holds a "WomanItem" on the way (she loves those; he does not), and goes for a floor
// button ("Button") first when one lies close ahead, so its flight carries the couple over the pit.
// When the walk ends it waits for the end page and writes one line saying how:
//
//   {"event":"ending","name":"wedding"|"dance"|"parting"|"pit","heart":H,"frame":N}
//
// Steering queues the horizontal axis with the pointer held, as a finger would, sized so the man
// lands on the target's x in one physics step and never overshoots it. Everything it reads is the
// scene's own state, so the same level and frame time give the same run every time.
//
// The bot costs little next to the game's own frame: it finds the couple, the track and the tagged
// nodes once and keeps handles to them, searching the tree again only when one of them is gone
// (destroyed, or the scene replaced). Each frame it reads those that are active and still carry
// their tag, in the order a search of the tree would give them.
//
//   Autoplay bot;
//   while (bot.step(world)) world.frame(dt);
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/scene/handle_types.h"
#include "platform/scene/node.h"

namespace sbs {

class CreateTerrain;
class Node;
class Scene;
class World;
class PlayerControl;

// How the walk has ended so far: "wedding", "dance" or "parting" once the gate shows that end
// scene, "pit" once the couple sinks after a fall, empty while it goes on. `track` may be null.
std::string_view endingShown(const CreateTerrain* track, const PlayerControl& couple);

// The nodes of a scene that carry one tag, found once (in scene order, inactive ones too) and kept
// as handles. forEach() visits those a tree search would find now: alive, active in the hierarchy
// and still tagged so. A gone node, or another scene, makes it search again.
class TaggedNodes {
 public:
  explicit TaggedNodes(std::string_view tag) : tag_(tag) {}

  template <class Fn>
  void forEach(const Scene& scene, Fn&& visit);  // visit(const Node&)
  // Searches the scene again if a kept node is gone or the scene is another.
  void refresh(const Scene& scene);
  // How many the last search found (some may be inactive now).
  size_t found() const { return nodes_.size(); }

 private:
  std::string_view tag_;
  const Scene* scene_ = nullptr;
  std::vector<NodeRef> nodes_;
};

class Autoplay {
 public:
  // Queues this frame's input. Returns false once the run is over: the ending line is written, or
  // the scene has no couple, or no ending came within the time limit (an error line).
  bool step(World& world);

  // The ending reached so far ("wedding", "dance", "parting", "pit"), empty while walking.
  std::string_view ending() const { return ending_; }

  // The x the man should be at now, or false when nothing worth steering for lies ahead, or
  // nothing within `sight` units ahead of him (a player who looks only so far).
  bool targetX(const Scene& scene, const Node& man, float& x, float sight = INFINITY);

 private:
  std::string_view endingOf(const Scene& scene, const PlayerControl& couple);
  // The couple, kept between frames while its node stays active and tagged "Player".
  PlayerControl* couple(const Scene& scene);

  bool finish(World& world);  // lifts the finger and ends the run; always false

  bool started_ = false;
  bool done_ = false;
  double startedAt_ = 0.0;
  std::string_view ending_;
  double endedAt_ = 0.0;
  Handle<PlayerControl> couple_;
  Handle<CreateTerrain> track_;
  const Scene* trackScene_ = nullptr;
  TaggedNodes buttons_{"Button"};
  TaggedNodes manGifts_{"ManItem"};
  TaggedNodes bothGifts_{"BothItem"};
  TaggedNodes traps_{"WomanItem"};
  std::vector<const Node*> trapsAhead_;  // scratch, kept between frames so steering does not allocate
};

// The bot of a player's window or page with autoplay on: it plays every level, one after the
// other. Each level is an Autoplay run; once its ending line is written and the page has been up
// for 2.5 s more, the loop taps the page's button (Continue, or Retry after a pit) where it is
// drawn, as a finger would, waits until the next walk stands ready at TAP TO PLAY, and plays that
// one too. It stops, and leaves the game to the player, only when a run ends without an ending
// (its error line says why).
class AutoplayLoop {
 public:
  // Queues this frame's input; false once the loop has stopped.
  bool step(World& world);
  // Levels played to an ending so far.
  int endings() const { return endings_; }

 private:
  enum class Phase { Playing, ToPage, Lifting, Waiting, Stopped };
  Autoplay bot_;
  Phase phase_ = Phase::Playing;
  int endings_ = 0;
  double pageShownAt_ = -1.0;  // game time the page's button was first seen shown, -1 when not
};

template <class Fn>
void TaggedNodes::forEach(const Scene& scene, Fn&& visit) {
  refresh(scene);
  for (const NodeRef& ref : nodes_) {
    const Node* n = ref.get();
    if (n->activeInHierarchy() && n->tag == tag_) visit(*n);
  }
}

}  // namespace sbs
