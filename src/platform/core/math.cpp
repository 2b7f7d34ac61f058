#include "platform/core/math.h"

#include <cmath>

#include "platform/core/portable_math.h"

namespace sbs {

namespace {
float wrapDegrees(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // Values that round to 360 are read as 0 so dumps stay stable.
  if (r >= 359.9995f) r = 0.0f;
  return r;
}
}  // namespace

Quat quatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = pmath::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = pmath::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = pmath::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read x from m[2][1] (row 1, column 2).
  const glm::mat3 m = glm::mat3_cast(q);
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = pmath::asin(sx);
    y = pmath::atan2(m[2][0], m[2][2]);
    z = pmath::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = pmath::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat quatAngleAxis(float degrees, const Vec3& axis) {
  return pmath::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace sbs
