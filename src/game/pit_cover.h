// Whether a pit can be seen. A pit is a node tagged "Dead" with a trigger box that the couple walks
// into; what the player sees of it is a gap in the floor. A floor box (a box mesh whose top lies
// at the floor's height) that still runs over the pit's part of the lane hides it: the couple
// falls where the sand looks whole. `sidebyside validate` warns at the pit's trigger box:
//
//   level.json: /nodes/2/children/6/components/0: warning: pit "Pit" at z 121.5: the floor
//   "Track/Ground/Sand" (z 119.5 to 123.5) runs over it (the pit is z 119.5 to 123.5), so it
//   cannot be seen; end the floor at the pit's near edge and start it again at its far edge
//
// The pit's own dressing (its dark hole, its edges) and the stair blocks of button-raised flights
// (nodes with the StairBlockMarker marker: raised over the pit only when the button is pressed) are not
// floor.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/problem.h"

namespace sbs {

class Scene;
class Node;

struct PitCover {
  const Node* floor = nullptr;
  double fromZ = 0.0, toZ = 0.0;  // the stretch of the pit it covers
};

// The floor boxes over the lane part of the pit `pit` (a node tagged "Dead"), in scene order.
std::vector<PitCover> floorsOverPit(const Scene& scene, const Node& pit);

// The validate check, for the BoxCollider on `owner`: the warning above when `owner` is a pit.
void checkPitCover(const Scene& scene, const Node& owner, Problems& problems);

}  // namespace sbs
