// Vector and rotation types of the engine, with the Euler-degree conversions used at the edges
// (files, dumps, game code). Internally rotations are quaternions.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sbs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

// Euler angles in degrees, applied in the order z, then x, then y (as the scene files expect).
Quat quatFromEuler(const Vec3& degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Rotation of `degrees` about `axis` (need not be normalised).
Quat quatAngleAxis(float degrees, const Vec3& axis);

// True when no component is NaN or infinite: what the engine's checks ask of a position, a size or
// a direction a caller hands over.
inline bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(const Quat& q) { return isFinite(Vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

}  // namespace sbs
