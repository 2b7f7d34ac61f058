// ShowStairs: an empty behaviour. Level scenes carry it on stair scenery; it has no fields and no
// hooks, and nothing looks for it.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class ShowStairs : public Behaviour {
  SBS_COMPONENT(ShowStairs)
};

}  // namespace sbs
