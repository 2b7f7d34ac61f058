// Numbers as a person types them on the command line or in a runner script: plain decimal only.
// strtod and strtol take more than anyone means to give (" 3", "0x10", "1e3" for a count, "inf"), and
// what they take silently becomes a different run; these refuse it instead.
//
//   int64_t level = 0;
//   if (!parseDecimalInteger(arg, INT32_MIN, INT32_MAX, level)) ... refuse "--level 0x10"
#pragma once

#include <cstdint>
#include <string>

namespace sbs {

// An optional '-' and one or more digits, nothing else, within lo..hi (which lie within +-10^18).
bool parseDecimalInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out);

// An optional '-', digits with an optional fraction ("2", "0.5", ".5", "2."), an optional exponent
// ("1e-3"); finite. No spaces, no '+', no hexadecimal, no "inf" or "nan".
bool parseDecimalNumber(const std::string& text, double& out);

}  // namespace sbs
