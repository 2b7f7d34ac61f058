// The effects the pick-ups show, by their pool names (also their resources under "Prefabs/"): the
// contacts take them from the pool, the pool's warm-up makes them before the couple walks.
#pragma once

namespace sbs {

inline constexpr const char* kHeartEffect = "Heart filled with";
inline constexpr const char* kBrokenHeartEffect = "Heart-broken";
inline constexpr const char* kDebuffEffect = "HitDebuff";
inline constexpr const char* kDiamondEffect = "FX_Death";
inline constexpr const char* kDiamond2Effect = "FX_Death2";

}  // namespace sbs
