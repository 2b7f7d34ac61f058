#include "platform/core/portable_math.h"

#include <cmath>
#include <limits>

namespace sbs::pmath {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// pi/2 split so that k * kHalfPiHigh is exact for the multiples of pi/2 a game meets (|k| < 2^20).
constexpr double kHalfPiHigh = 1.5707963267341256e+00;  // the first 33 bits of pi/2
constexpr double kHalfPiLow = 6.0771005065061922e-11;   // pi/2 - kHalfPiHigh
constexpr double kTwoOverPi = 0.63661977236758134308;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kTanPiOver12 = 0.26794919243112270647;  // 2 - sqrt(3)

// Taylor series on |r| <= pi/4, far past float precision (the last term is below 1e-19).
double sinPoly(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  // 1/(2n+1)! for n = 8 down to 1, alternating signs, Horner form.
  constexpr double c[] = {
      -1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,          1.0 / 362880.0,
      -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
  for (int i = 7; i >= 0; --i) sum = (sum + c[i]) * r2;
  return r + r * sum;
}

double cosPoly(double r) {
  const double r2 = r * r;
  double sum = 0.0;
  constexpr double c[] = {-1.0 / 2.0,
                          1.0 / 24.0,
                          -1.0 / 720.0,
                          1.0 / 40320.0,
                          -1.0 / 3628800.0,
                          1.0 / 479001600.0,
                          -1.0 / 87178291200.0,
                          1.0 / 20922789888000.0,
                          -1.0 / 6402373705728000.0};
  for (int i = 8; i >= 0; --i) sum = (sum + c[i]) * r2;
  return 1.0 + sum;
}

// sin (wantCos false) or cos of x by reduction to a quadrant and the series above.
double sinOrCos(double x, bool wantCos) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  // fmod of a whole number is exact, so the quadrant is the same everywhere.
  int quadrant = static_cast<int>(std::fmod(k, 4.0));
  if (quadrant < 0) quadrant += 4;
  if (wantCos) quadrant = (quadrant + 1) % 4;
  switch (quadrant) {
    case 0: return sinPoly(r);
    case 1: return cosPoly(r);
    case 2: return -sinPoly(r);
    default: return -cosPoly(r);
  }
}

// atan on [0, 1]: one step of atan(t) = pi/6 + atan((t*sqrt3 - 1) / (t + sqrt3)) brings t below
// tan(pi/12), where the series needs 14 terms for double precision.
double atanUnit(double t) {
  double offset = 0.0;
  if (t > kTanPiOver12) {
    t = (t * kSqrt3 - 1.0) / (t + kSqrt3);
    offset = kPi / 6.0;
  }
  const double t2 = t * t;
  double sum = 0.0;
  for (int n = 15; n >= 1; --n) sum = (sum + ((n % 2) ? -1.0 : 1.0) / (2.0 * n + 1.0)) * t2;
  return offset + (t + t * sum);
}

double atan2d(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a;
  if (std::isinf(ax) || std::isinf(ay)) {
    a = std::isinf(ax) ? (std::isinf(ay) ? kPi / 4.0 : 0.0) : kHalfPi;
  } else if (ay <= ax) {
    a = atanUnit(ay / ax);
  } else {
    a = kHalfPi - atanUnit(ax / ay);
  }
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

double clampUnit(float x) { return x > 1.0f ? 1.0 : (x < -1.0f ? -1.0 : static_cast<double>(x)); }

}  // namespace

float sin(float radians) { return static_cast<float>(sinOrCos(radians, false)); }
float cos(float radians) { return static_cast<float>(sinOrCos(radians, true)); }
float atan2(float y, float x) { return static_cast<float>(atan2d(y, x)); }

float asin(float x) {
  const double v = clampUnit(x);
  return static_cast<float>(atan2d(v, std::sqrt((1.0 - v) * (1.0 + v))));
}

float acos(float x) {
  const double v = clampUnit(x);
  return static_cast<float>(atan2d(std::sqrt((1.0 - v) * (1.0 + v)), v));
}

Quat angleAxis(float radians, const Vec3& unitAxis) {
  const float half = radians * 0.5f;
  const float s = sin(half);
  return Quat(cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

Quat slerp(const Quat& from, const Quat& to, float share) {
  Quat z = to;
  float cosTheta = glm::dot(from, to);
  // The shorter way round.
  if (cosTheta < 0.0f) {
    z = -to;
    cosTheta = -cosTheta;
  }
  // Nearly the same rotation: sin(angle) would be close to 0, so blend linearly.
  if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon()) {
    return Quat(glm::mix(from.w, z.w, share), glm::mix(from.x, z.x, share), glm::mix(from.y, z.y, share),
                glm::mix(from.z, z.z, share));
  }
  const float angle = acos(cosTheta);
  return (sin((1.0f - share) * angle) * from + sin(share * angle) * z) / sin(angle);
}

}  // namespace sbs::pmath
