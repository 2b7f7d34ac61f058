// The track generator, on the node tagged "Terrain". This is where the course reset (doors, end
// scenes, floor buttons, stairs and the picked gifts in `ZhangAis` shown again) and the generator
// operations for course objects live. Until they are written the type only exists so that scenes
// can carry it and the overlay can find it.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class CreateTerrain : public Behaviour {
  SBS_COMPONENT(CreateTerrain)
};

}  // namespace sbs
