// What the couple controller and the overlay look up when a level starts, checked before it runs:
// `sidebyside validate` and the scene loader report each missing node, tag or component as
//
//   level1.json: /nodes/0/components/0: PlayerControl looks for a child "Man" of the node tagged "Player"
//
// so a level that would play with a piece missing fails in the editor's loop first.
#pragma once

#include "platform/assets/problem.h"

namespace sbs {

class Scene;
class Node;

// Registers the checks below with the validator (see platform/assets/validate.h). Once per process;
// later calls do nothing.
void registerSceneContracts();

// The lookups of PlayerControl's creation, for the PlayerControl on `owner`.
void checkPlayerControlContract(const Scene& scene, const Node& owner, Problems& problems);
// The lookups of UIManager's creation, for the UIManager on `owner`.
void checkUIManagerContract(const Scene& scene, const Node& owner, Problems& problems);

}  // namespace sbs
