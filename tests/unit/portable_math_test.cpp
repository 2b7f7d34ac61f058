// The engine's own trigonometry: the same bits on every build, and as accurate as the C library's
// double functions rounded to float, including at the quadrant edges and the special cases that
// rotations meet (atan2 of a zero vector, asin just past 1 from rounding, slerp the long way).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/portable_math.h"

namespace sbs {
namespace {

// Distance in units in the last place between two finite floats of the same sign.
int ulps(float a, float b) {
  if (a == b) return 0;
  if ((a < 0) != (b < 0)) return std::numeric_limits<int>::max();
  int32_t ia = 0, ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return std::abs(ia - ib);
}

TEST(PortableMath, SinCosMatchTheRoundedDoubleResultAcrossQuadrants) {
  // Angles a game meets, the quadrant edges (multiples of pi/2 as floats) and a few far turns.
  const float angles[] = {0.0f,        1e-6f, 0.5f,      0.7853982f, 1.5707964f, 2.0f,
                          3.1415927f,  3.5f,  4.712389f, 6.2831855f, -0.25f,     -1.5707964f,
                          -3.1415927f, 10.0f, -57.3f,    1000.5f};
  for (float a : angles) {
    SCOPED_TRACE(a);
    EXPECT_LE(ulps(pmath::sin(a), static_cast<float>(std::sin(static_cast<double>(a)))), 1);
    EXPECT_LE(ulps(pmath::cos(a), static_cast<float>(std::cos(static_cast<double>(a)))), 1);
  }
  // A sweep: every sample within one unit in the last place.
  int worst = 0;
  for (int i = -20000; i <= 20000; ++i) {
    const float a = static_cast<float>(i) * 0.000731f * 7.0f;
    worst = std::max(worst, ulps(pmath::sin(a), static_cast<float>(std::sin(static_cast<double>(a)))));
    worst = std::max(worst, ulps(pmath::cos(a), static_cast<float>(std::cos(static_cast<double>(a)))));
  }
  EXPECT_LE(worst, 1);
}

TEST(PortableMath, Atan2CoversEveryQuadrantAndTheAxes) {
  struct Case {
    float y, x;
  };
  const Case cases[] = {{0, 1},  {1, 1},    {1, 0},    {1, -1},     {0, -1},    {-1, -1},     {-1, 0},
                        {-1, 1}, {0.3f, 5}, {5, 0.3f}, {-2, -7.5f}, {1e-8f, 1}, {0.2679f, 1}, {0.268f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ", " << c.x);
    EXPECT_LE(ulps(pmath::atan2(c.y, c.x), static_cast<float>(std::atan2(double{c.y}, double{c.x}))), 1);
  }
  // A zero vector has no direction; rotations read it as angle 0 rather than NaN.
  EXPECT_EQ(pmath::atan2(0.0f, 0.0f), 0.0f);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FLOAT_EQ(pmath::atan2(1.0f, inf), 0.0f);
  EXPECT_FLOAT_EQ(pmath::atan2(inf, 1.0f), 1.5707964f);
  EXPECT_TRUE(std::isnan(pmath::atan2(std::nanf(""), 1.0f)));
}

TEST(PortableMath, AsinAndAcosClampInputsThatRoundingPushedPastOne) {
  for (float x : {-1.0f, -0.999f, -0.5f, 0.0f, 0.1f, 0.70710677f, 0.99999f, 1.0f}) {
    SCOPED_TRACE(x);
    EXPECT_LE(ulps(pmath::asin(x), static_cast<float>(std::asin(double{x}))), 1);
    EXPECT_LE(ulps(pmath::acos(x), static_cast<float>(std::acos(double{x}))), 1);
  }
  EXPECT_EQ(pmath::asin(1.0000001f), pmath::asin(1.0f));
  EXPECT_EQ(pmath::acos(-1.0000001f), pmath::acos(-1.0f));
}

TEST(PortableMath, SlerpEndsAtItsEndsAndTakesTheShortWay) {
  const Quat a = pmath::angleAxis(0.3f, Vec3(0, 1, 0));
  const Quat b = pmath::angleAxis(2.1f, Vec3(0, 1, 0));
  const Quat half = pmath::slerp(a, b, 0.5f);
  const Quat expected = pmath::angleAxis(1.2f, Vec3(0, 1, 0));
  EXPECT_NEAR(glm::dot(half, expected), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::dot(pmath::slerp(a, b, 0.0f), a), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::dot(pmath::slerp(a, b, 1.0f), b), 1.0f, 1e-6f);
  // -b is the same rotation as b: the blend goes the short way, so it still passes through 1.2.
  EXPECT_NEAR(std::abs(glm::dot(pmath::slerp(a, -b, 0.5f), expected)), 1.0f, 1e-6f);
  // Nearly equal rotations blend linearly instead of dividing by sin of a tiny angle.
  const Quat c = pmath::angleAxis(0.3f + 1e-7f, Vec3(0, 1, 0));
  const Quat mid = pmath::slerp(a, c, 0.5f);
  EXPECT_FALSE(std::isnan(mid.w));
  EXPECT_NEAR(glm::dot(mid, a), 1.0f, 1e-6f);
}

TEST(PortableMath, AngleAxisAgreesWithGlm) {
  const Vec3 axis = glm::normalize(Vec3(1, 2, -0.5f));
  for (float angle : {0.0f, 0.4f, -1.3f, 3.1415927f, 5.9f}) {
    SCOPED_TRACE(angle);
    const Quat ours = pmath::angleAxis(angle, axis);
    const Quat theirs = glm::angleAxis(angle, axis);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-6f);
  }
}

}  // namespace
}  // namespace sbs
