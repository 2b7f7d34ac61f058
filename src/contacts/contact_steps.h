// The steps the man's and the woman's contact behaviours share: a gift taken, a diamond taken, an
// effect hung over a character, what they announce, and the floor button. ManContacts and WomanContacts read
// like their reaction tables and call these.
//
//   showEffectOver(*node(), "Heart filled with", 1.5f);   // follows the character, back in 3 s
//
// Every step skips what the scene lacks (no pool, no overlay, no flights node) instead of failing;
// the scene checks of `sidebyside validate` name the missing pieces before a level runs.
#pragma once

#include <string_view>

#include "platform/scene/lookup_table.h"
#include "shared/effect_names.h"
#include "shared/pool_drain.h"

namespace sbs {

class Node;
class Component;
class CreateTerrain;
class BoxCollider;
struct GameEventInfo;

// Heights of the effects over a character's node.
inline constexpr float kHeartEffectHeight = 1.5f;
inline constexpr float kBrokenHeartEffectHeight = 2.5f;
inline constexpr float kDebuffEffectHeight = 1.5f;

// What a one-person gift does to the meter: +0.6 for the right person, -0.6 (clamped at 0) for the
// other.
inline constexpr float kGiftLove = 0.6f;
inline constexpr float kBothGiftLove = 1.2f;

// Takes `effectName` from the pool and hangs it under `character` at local (0, height, 0), so it
// moves with the character; its TimerToPool gives it back 3 s later. An effect that comes back from
// the pool still carries the timer of its earlier use, and that one (restarted by the activation)
// is used again rather than stacking a new timer per use. Returns the effect, or null without a
// pool.
Node* showEffectOver(Node& character, const char* effectName, float height);

// Gives a pool-made effect the one timer that sends it back 3 s after it was taken: the timer it
// already carries, set to 3 s whatever its prefab said, or a new one. Any further timer a prefab
// carries is switched off, so none can send the effect back early or keep it out late.
void timeOut(Node& effect);

// Whether a character in a pool since, or last drained at, game time `last` is drained again at
// `now`: the first physics step more than 0.8 s later. Both are readings of the world's clock as
// doubles; kept as a float, a time 35 minutes in is off by up to 1.2e-4 s and a drain can come a
// step early.
bool poolDrainDue(double now, double last);

// A one-person gift: listed in the track's pickedGifts (so the course reset shows it again) and
// hidden where it stands.
void takeGift(CreateTerrain* ct, Node& gift);

// A diamond: pop pulse, one more diamond, GameEvent::DiamondTaken (its sound, the counter), the
// diamond back to the pool under its own name, the effect `effectName` left under the track root
// where the diamond was.
void takeDiamond(Node& diamond, const char* effectName, Node* terrain);

// Tells the listeners of `from`'s world: the contacts' one way to the overlay, the effects and the
// sounds.
void announce(const Component& from, const GameEventInfo& event);

// The floor button pressed by a character. `byMan` adds the man's steps: the pop pulse and hiding
// the group's "BasicZoneYellow".
void pressFloorButton(Node& button, bool byMan);

// What a pressed button's group (its parent) holds for the press.
struct PressedGroupParts {
  // The sets of the table: what the woman's press finds, and what the man's does.
  static constexpr unsigned kByWoman = 1;
  static constexpr unsigned kByMan = 2;

  NodeRef flights;  // the flights node (kFlightsNode): shown, its flights raised
  NodeRef zone;     // "BasicZoneYellow", hidden by the man's press only
  static const LookupTable<PressedGroupParts>& lookups();
};

// The pool a button press switches off: the volume "Cube.003" of the node tagged "PoolDown", if the
// scene has one.
struct PoolDownParts {
  NodeRef volume;
  BoxCollider* box = nullptr;
  static const LookupTable<PoolDownParts>& lookups();
};

}  // namespace sbs
