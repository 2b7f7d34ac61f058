#include "platform/render/view_culling.h"

#include <gtest/gtest.h>

namespace sbs {
namespace {

// The game's camera set-up: left-handed, looking down +z from the origin, 60 degrees, 9:16.
struct GameView {
  Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 1000.0f);
  Mat4 view = glm::lookAtLH(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
  // The last argument is pixels per unit at distance one: proj[1][1] is 1 / tan(30°), about 1.732,
  // and half the 960-pixel height makes it about 831.
  ViewVolume volume{proj * view, Vec3(0.0f), 120.0f, proj[1][1] * 960.0f * 0.5f};
};

TEST(ViewCulling, SeesWhatTouchesTheFrustumNearerThanTheFarLimit) {
  const GameView g;
  struct Case {
    const char* what;
    BoundingSphere b;
    bool seen;
  } cases[] = {
      {"straight ahead", {{0, 0, 10}, 0.5f}, true},
      {"behind the eye", {{0, 0, -10}, 0.5f}, false},
      {"just behind, big enough to reach past the near plane", {{0, 0, -1}, 1.5f}, true},
      {"far off to the side (9:16 is narrow)", {{10, 0, 10}, 0.5f}, false},
      {"centre outside the side plane, edge inside", {{3.9f, 0, 10}, 1.0f}, true},
      {"above the top", {{0, 8, 10}, 0.5f}, false},
      {"past the fog's end", {{0, 0, 125}, 2.0f}, false},
      {"centre past the fog's end, edge before it", {{0, 0, 121}, 2.0f}, true},
      {"a long ground plane centred behind the eye", {{0, -1, -50}, 100.0f}, true},
  };
  // At z = 10 the half-width is about 3.25, so the centre at x = 3.9 lies some 0.62 outside the
  // side plane, less than its radius of 1.
  for (const Case& c : cases) EXPECT_EQ(g.volume.sees(c.b), c.seen) << c.what;
}

TEST(ViewCulling, BoundsHoldTheRotatedScaledUnitCube) {
  // A 4 x 1 x 1 box turned 45 degrees about y: its corners must stay inside the sphere.
  const Mat4 model =
      glm::scale(glm::rotate(glm::translate(Mat4(1.0f), Vec3(2, 3, 4)), glm::radians(45.0f), Vec3(0, 1, 0)),
                 Vec3(4, 1, 1));
  const BoundingSphere b = boundsOfUnitShape(model);
  // Exact equality holds because rotating and scaling after the translation leave the matrix's
  // translation column untouched.
  EXPECT_EQ(b.centre, Vec3(2, 3, 4));
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f})
        EXPECT_LE(glm::length(Vec3(model * Vec4(x, y, z, 1)) - b.centre), b.radius + 1e-5f);
}

TEST(ViewCulling, PixelRadiusShrinksWithDistance) {
  const GameView g;
  const float near = g.volume.pixelRadius({{0, 0, 10}, 0.5f});
  // One unit in front of the eye spans proj[1][1] * 480 pixels per unit.
  EXPECT_NEAR(near, 0.5f * g.proj[1][1] * 480.0f / 10.0f, 1e-3f);
  EXPECT_NEAR(g.volume.pixelRadius({{0, 0, 20}, 0.5f}), near / 2.0f, 1e-3f);
  // Plain division would give only about 2079 pixels here, so the eye inside the sphere needs its
  // own huge result.
  EXPECT_GT(g.volume.pixelRadius({{0, 0, 0.2f}, 0.5f}), 1e6f) << "the eye inside the sphere";
}

// The z range is what the frame list walks: anything seen must touch it, from any pose, or a
// still thing in view would go missing. A grid of points and spheres over eyes looking every way.
TEST(ViewCulling, EverythingSeenTouchesTheViewsZRange) {
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 1000.0f);
  const Vec3 eye(1.0f, 6.0f, 40.0f);
  int seen = 0;
  for (const Vec3 look : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, -1, 0.2f), Vec3(1, -1, 1)}) {
    const Mat4 view = glm::lookAtLH(eye, eye + look, std::abs(look.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const ViewVolume volume(proj * view, eye, 120.0f, proj[1][1] * 480.0f);
    ASSERT_LE(volume.zMin(), volume.zMax());
    EXPECT_LE(volume.zMax() - volume.zMin(), 240.0f) << "the far limit bounds it";
    for (float x = -130.0f; x <= 130.0f; x += 10.0f)
      for (float y = -60.0f; y <= 60.0f; y += 10.0f)
        for (float z = -100.0f; z <= 180.0f; z += 4.0f)
          for (float r : {0.5f, 6.0f}) {
            const BoundingSphere b{{x, y, z}, r};
            if (!volume.sees(b)) continue;
            ++seen;
            EXPECT_GE(z + r, volume.zMin());
            EXPECT_LE(z - r, volume.zMax());
          }
  }
  EXPECT_GT(seen, 100);
  // Looking along +z from the game's camera, the range starts near the eye, not at the far limit.
  const GameView g;
  EXPECT_GT(g.volume.zMin(), -1.0f);
  EXPECT_NEAR(g.volume.zMax(), 120.0f, 1e-3f);
}

}  // namespace
}  // namespace sbs
