// Trigonometry that gives the same bits on every build.
//
// The C libraries disagree in the last bit: glibc's sinf, cosf, atan2f and asinf and those of
// musl (which emscripten compiles to WebAssembly) differ for about one input in a hundred (asin
// one in eleven), so a spinner or an animator walked by the same script reached different floats
// on the desktop and in the browser. These functions use only +, -, *, / and sqrt, which IEEE 754
// rounds the same everywhere (with -ffp-contract=off, which the build sets), evaluated in double
// and rounded once to float: accurate to the float's last bit and identical on every target.
// Engine code that turns angles into rotations or back calls these, never the C library.
#pragma once

#include "platform/core/math.h"

namespace sbs::pmath {

float sin(float radians);
float cos(float radians);
float atan2(float y, float x);  // in [-pi, pi]; atan2(0, 0) is 0
float asin(float x);            // x is clamped to [-1, 1]
float acos(float x);            // x is clamped to [-1, 1]

// glm::angleAxis and glm::slerp with the functions above (same formulas, same special cases).
Quat angleAxis(float radians, const Vec3& unitAxis);
Quat slerp(const Quat& from, const Quat& to, float share);

}  // namespace sbs::pmath
