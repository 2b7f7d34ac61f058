// BlobShadow: a soft round shadow on the ground under a node (characters, gifts). Cheap and
// readable on a small screen; the game needs no shadow maps.
//
// The shadow lies flat at height `groundY` under the node's world position; it is `radius` units
// across at the ground and shrinks and fades as the node rises (gone at `fadeHeight` above the
// ground), so a jump reads at a glance.
//
//   { "type": "BlobShadow", "radius": 0.45, "opacity": 0.35 }
#pragma once

#include "platform/scene/component.h"

namespace sbs {

class BlobShadow : public Component {
  SBS_COMPONENT(BlobShadow)
 public:
  float radius = 0.5f;
  float opacity = 0.35f;
  float groundY = 0.0f;
  float fadeHeight = 4.0f;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace sbs
