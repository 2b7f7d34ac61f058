// What the couple controller, the overlay, the track generator and the stair flights look up when a level
// starts, checked before it runs: `sidebyside validate` and the scene loader report each missing node, tag or
// component as
//
//   level1.json: /nodes/0/components/0: PlayerControl looks for a child "Man" of the node tagged "Player"
//
// so a level that would play with a piece missing fails in the editor's loop first. What is checked
// is each behaviour's own lookup table (platform/scene/lookup_table.h), the one its creation
// resolves; the button flights and the sight line are checked by their tables and nothing else.
#pragma once

#include <string>

#include "platform/assets/problem.h"

namespace sbs {

class Scene;
class Node;

// Registers the checks below with the validator (see platform/assets/validate.h). Once per process;
// later calls do nothing.
void registerSceneContracts();

// The lookups of PlayerControl's creation, for the PlayerControl on `owner`, and the marks its
// endings read under the end area.
void checkPlayerControlContract(const Scene& scene, const Node& owner, Problems& problems);
// The marks and the couple a stair flight finds at creation, for the ClimbStairs on `owner`.
void checkClimbStairsContract(const Scene& scene, const Node& owner, Problems& problems);
// The lookups of UIManager's creation, for the UIManager on `owner`.
void checkUIManagerContract(const Scene& scene, const Node& owner, Problems& problems);
// The lookups of CreateTerrain's creation and of its course reset (every button group and every
// "Stairs1" node), for the CreateTerrain on `owner`.
void checkCreateTerrainContract(const Scene& scene, const Node& owner, Problems& problems);
// What the man's and the woman's contact behaviours find (the couple, the track, the overlay) and
// what their floor-button reaction needs (each button group's flights node, for the man its
// "BasicZoneYellow", and the "PoolDown" pool's volume), for the behaviour on `owner`.
void checkManColiderContract(const Scene& scene, const Node& owner, Problems& problems);
void checkWomanColiderContract(const Scene& scene, const Node& owner, Problems& problems);

}  // namespace sbs
