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
//   Autoplay bot;
//   while (bot.step(world)) world.frame(dt);
#pragma once

#include <string_view>
#include <vector>

namespace sbs {

class CreateTerrain;
class Node;
class World;
class PlayerControl;

// How the walk has ended so far: "wedding", "dance" or "parting" once the gate shows that end
// scene, "pit" once the couple sinks after a fall, empty while it goes on. `track` may be null.
std::string_view endingShown(const CreateTerrain* track, const PlayerControl& couple);

class Autoplay {
 public:
  // Queues this frame's input. Returns false once the run is over: the ending line is written, or
  // the scene has no couple, or no ending came within the time limit (an error line).
  bool step(World& world);

  // The ending reached so far ("wedding", "dance", "parting", "pit"), empty while walking.
  std::string_view ending() const { return ending_; }

 private:
  std::string_view endingOf(World& world, const PlayerControl& couple) const;
  // The x the man should be at now, or false when nothing worth steering for lies ahead.
  bool targetX(World& world, const Node& man, float& x);

  bool finish(World& world);  // lifts the finger and ends the run; always false

  bool started_ = false;
  bool done_ = false;
  std::string_view ending_;
  double endedAt_ = 0.0;
  std::vector<Node*> gifts_;  // scratch lists, kept between frames so steering does not allocate
  std::vector<Node*> traps_;
  std::vector<Node*> buttons_;
};

}  // namespace sbs
