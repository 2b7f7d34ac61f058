// Environment: a scene's sky, fog and ambient light, so each level can have its own time of day.
//
//   { "type": "Environment", "skyHorizon": [1, 0.6, 0.45, 1], "skyTop": [0.35, 0.3, 0.6, 1],
//     "ambient": [0.4, 0.4, 0.55, 1], "fogStart": 25, "fogEnd": 100 }
//
// The first live Environment of the scene is the one drawn; without one the renderer keeps its
// own defaults (a peach horizon under a lilac sky). Fog melts lit colours into the sky colour seen
// in the same direction, so keep the horizon colour close to what the ground fades into.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace sbs {

class Environment : public Component {
  SBS_COMPONENT(Environment)
 public:
  Color skyHorizon{1.0f, 0.80f, 0.66f, 1.0f};
  Color skyTop{0.71f, 0.62f, 0.90f, 1.0f};
  Color ambient{0.46f, 0.49f, 0.62f, 1.0f};
  float fogStart = 30.0f;
  float fogEnd = 120.0f;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace sbs
