// The effects a level's pick-ups take from the pool, made when the level starts, so that no
// pick-up, drain or ending builds one while the couple walks (and no frame after the first
// allocates for them).
//
// An effect is out for its TimerToPool's interval (3 s), so at most as many of one kind are out at
// once as there are sources of it within that much walking, for both characters: the gifts (a
// heart or a broken heart over whoever picks one), the water pools (a drain every 0.8 s while
// standing in one) and the diamonds (their sparkle where they were). Each is built inactive
// (nothing plays, nothing sounds), with the timer a pick-up would hang on it and its particle table
// sized, and kept in the pool; the pool's lists for the gifts and diamonds it will be given back
// get their room too, and so do the track's list of picked gifts, the lists of children of the
// pool's node, of the characters (an effect over a character is its child while it is out) and of
// the track (a diamond's sparkle stays there), and the frames of the routines the stair buttons run.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sbs {

class ObjectPoolManager;
class Scene;

struct EffectStock {
  std::string_view effect;  // the pool name
  size_t count;
};

// How many of each effect the pick-ups of `scene` can have out at once, by the rule above.
std::vector<EffectStock> effectStock(const Scene& scene);

// Builds effectStock() of each effect into `pool` (on top of what it holds) and gives the lists
// room. Does nothing for a pool outside a world or a scene.
void warmEffects(ObjectPoolManager& pool);

}  // namespace sbs
