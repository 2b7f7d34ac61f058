// The layer table: 32 layer slots, some named. A node's `layer` is an index into it; ray casts
// filter by a mask with one bit per layer. Scene files may name more slots (levels add
// "OcclusionTran", for instance), so the names are data, not constants.
//
//   int occlusion = world.physics().layers().layerIndex("OcclusionTran");   // -1 if unnamed
//   int mask = 1 << occlusion;
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sbs {

constexpr int kLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
// Every layer but "Ignore Raycast": what a ray cast sees unless told otherwise.
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr int kAllLayers = ~0;

class LayerTable {
 public:
  // Starts with the built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
  // 5 "UI".
  LayerTable();

  // Index of the first slot with this name, -1 when no slot has it.
  int layerIndex(std::string_view name) const;
  // Name of a slot; empty for an unnamed slot or an index outside 0-31.
  const std::string& layerName(int index) const;
  // Names a slot (an empty name clears it). An index outside 0-31 is checked (SBS_ASSERT; scene
  // files have theirs checked as they load); a release build returns false, changing nothing.
  bool setLayerName(int index, std::string name);
  // A mask with the bits of the named layers; names no slot has are left out.
  int layerMask(std::initializer_list<std::string_view> names) const;
  // Back to the built-in names only (a new scene declares its own extra layers).
  void reset();

 private:
  std::array<std::string, kLayerCount> names_;
};

}  // namespace sbs
