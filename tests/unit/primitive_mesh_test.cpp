/*
 * Builds each primitive by name at both details and checks that its box, its normals and its
 * winding are what a renderer can rely on, then compares the triangle counts of the two details.
 * One helper does the geometry checks, and a parameterised suite runs it on a table of names and
 * box sizes. A name without a shape must give an empty mesh, so the helper refuses an empty one
 * before it measures.
 */
#include "platform/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace sbs {
namespace {

struct PrimitiveCase {
  const char* name;
  Vec3 size;  // extent of the bounding box
};

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Both details must fit the same box: the renderer swaps one for the other by size on screen.
void expectFitsBoxAndWindsOutwards(const PrimitiveCase& c, MeshDetail detail) {
  SCOPED_TRACE(detail == MeshDetail::Coarse ? "coarse" : "full");
  const MeshData m = makePrimitiveMesh(c.name, detail);
  ASSERT_FALSE(m.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  // The box starts inside out, so the first vertex sets both corners.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << c.name;
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(hi[axis] - lo[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
    // Opposite faces that cancel out put the centre on the origin: 0.5 + -0.5 for a unit box.
    EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-4f) << c.name << " is centred on axis " << axis;
  }
  // The renderer culls by winding: every triangle's own normal must agree with its vertices'.
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& d = m.vertices[m.indices[i + 2]];
    // The cross product is as long as twice the triangle's area, so a triangle collapsed to a line
    // gives almost zero and has no side to compare.
    const Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
    if (glm::length(n) < 1e-7f) continue;  // the pole rows of round shapes
    EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0.0f) << c.name << " triangle " << i / 3;
  }
}

TEST_P(PrimitiveMeshTest, FitsItsUnitBoxAndWindsOutwards) {
  expectFitsBoxAndWindsOutwards(GetParam(), MeshDetail::Full);
  expectFitsBoxAndWindsOutwards(GetParam(), MeshDetail::Coarse);
}

TEST(PrimitiveMesh, CoarseRoundShapesHaveFewerTrianglesFlatOnesTheSame) {
  // Three indices make a triangle, so comparing index counts compares triangle counts.
  for (const char* name : {"sphere", "capsule", "cylinder", "cone"})
    EXPECT_LT(makePrimitiveMesh(name, MeshDetail::Coarse).indices.size(),
              makePrimitiveMesh(name).indices.size() * 2 / 3)
        << name;
  for (const char* name : {"box", "plane"})
    EXPECT_EQ(makePrimitiveMesh(name, MeshDetail::Coarse).indices.size(),
              makePrimitiveMesh(name).indices.size())
        << name;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveMeshTest,
    ::testing::Values(PrimitiveCase{"box", {1, 1, 1}}, PrimitiveCase{"sphere", {1, 1, 1}},
                      PrimitiveCase{"capsule", {0.5f, 1, 0.5f}}, PrimitiveCase{"cylinder", {1, 1, 1}},
                      PrimitiveCase{"cone", {1, 1, 1}}, PrimitiveCase{"plane", {1, 0, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PrimitiveMesh, UnknownNameIsEmpty) { EXPECT_TRUE(makePrimitiveMesh("teapot").empty()); }

}  // namespace
}  // namespace sbs
