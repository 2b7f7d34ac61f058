// Markers of the track: empty behaviours that code finds nodes by. `Cube` sits on each stair block
// of a button-raised flight (the reset lowers and hides them); `ZaoXing` on each heart-shape
// course object "zaoxing1" to "zaoxing6" (the generator gives them back to the pool).
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class StairBlockMarker : public Behaviour {
  SBS_COMPONENT(StairBlockMarker)
};

class HeartShapeMarker : public Behaviour {
  SBS_COMPONENT(HeartShapeMarker)
};

}  // namespace sbs
