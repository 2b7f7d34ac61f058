/*
 * Keeps the names of the layer slots and turns names into indices and ray cast masks by a linear
 * search.
 */
#include "platform/physics/layers.h"

#include "platform/core/assert.h"

namespace sbs {

LayerTable::LayerTable() { reset(); }

void LayerTable::reset() {
  // Clearing first drops the names an earlier scene added.
  for (auto& n : names_) n.clear();
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[kIgnoreRaycastLayer] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int LayerTable::layerIndex(std::string_view name) const {
  if (name.empty()) return -1;  // unnamed slots must not answer to ""
  for (int i = 0; i < kLayerCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::layerName(int index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string none;
  if (index < 0 || index >= kLayerCount) return none;
  return names_[static_cast<size_t>(index)];
}

bool LayerTable::setLayerName(int index, std::string name) {
  const bool slot = index >= 0 && index < kLayerCount;
  SBS_ASSERT(slot);
  if (!slot) return false;
  // Duplicates are accepted; layerIndex then answers with the lowest slot.
  names_[static_cast<size_t>(index)] = std::move(name);
  return true;
}

int LayerTable::layerMask(std::initializer_list<std::string_view> names) const {
  unsigned mask = 0;
  // "Default" and "Water" under the built-in names give 1 | 16 = 17. The shift is unsigned so that
  // slot 31 works too.
  for (std::string_view n : names)
    if (int i = layerIndex(n); i >= 0) mask |= 1u << i;
  return static_cast<int>(mask);
}

}  // namespace sbs
