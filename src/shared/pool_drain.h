// How often a water pool takes love from a character who stays in it: read by the contacts, which
// drain, and by the pool's warm-up, which makes the effects those drains hang.
#pragma once

namespace sbs {

// A pool drains a character again at the first physics step more than this long after the last loss.
inline constexpr double kDrainPeriod = 0.8;

}  // namespace sbs
