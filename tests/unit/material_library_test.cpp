// The shared material library: loaded by every world, checked by validate, each fault reported
// at its place.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/assets/material_library.h"
#include "platform/assets/validate.h"
#include "platform/render/material.h"
#include "platform/render/render.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// No library is loaded by hand here, so the lookups succeed only if building the world already did
// it.
TEST(MaterialLibrary, EveryWorldKnowsTheShippedMaterials) {
  test::TestWorld tw;
  const Material* ring = tw.world->render().material("RingBlue");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->shader, tw.world->render().shader("Standard"));
  EXPECT_FLOAT_EQ(ring->color("_Color").z, 0.95f);
  EXPECT_FLOAT_EQ(ring->color("_Color").w, 1.0f);  // three numbers mean opaque
  const Material* shadow = tw.world->render().material("BlobShadow");
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->shader, tw.world->render().shader("VelkShader/OcclusionTransparent"));
  EXPECT_TRUE(tw.sink.of("error").empty());
  EXPECT_TRUE(validateFile(std::string(SBS_ASSETS_DIR) + "/materials.json").empty());
}

// One valid entry stands among six faulty ones because a library is taken whole or not at all:
// "Good" has no fault of its own and must still be missing after the load.
TEST(MaterialLibrary, EachFaultIsReportedAtItsPointerAndNothingIsDefined) {
  // 1e39 parses as a double but lies beyond the largest float, about 3.4e38, so it could not be
  // kept as a colour component.
  const Json doc = Json::parse(R"({
    "Good": {"colors": {"_Color": [1, 0, 0]}},
    "NoObject": 3,
    "BadShader": {"shader": "Shiny"},
    "BadColor": {"colors": {"_Color": [1, 2, 0]}},
    "ShortColor": {"colors": {"_Tint": [1]}},
    "HugeColor": {"colors": {"_Color": [0, 1e39, 0]}},
    "Extra": {"glow": true}
  })");
  const Problems problems = validateMaterialLibrary(doc, "m.json");
  std::vector<std::string> places;
  for (const auto& p : problems) places.push_back(p.where);
  // The comparison is order-sensitive and expects the order of the document; with keys sorted by
  // name, "BadColor" would come before "BadShader".
  EXPECT_EQ(places, (std::vector<std::string>{"/NoObject", "/BadShader/shader", "/BadColor/colors/_Color",
                                              "/ShortColor/colors/_Tint", "/HugeColor/colors/_Color",
                                              "/Extra/glow"}));
  EXPECT_NE(problems[1].message.find("unknown shader \"Shiny\""), std::string::npos);

  const std::string path = ::testing::TempDir() + "/materials.json";
  // The temporary stream closes at the end of this statement, so the whole text is written before
  // the load reads it.
  std::ofstream(path) << doc.dump();
  test::TestWorld tw;
  EXPECT_EQ(loadMaterialLibrary(path, tw.world->render()).size(), problems.size());
  EXPECT_EQ(tw.world->render().material("Good"), nullptr);
  EXPECT_FALSE(validateMaterialLibrary(Json::array(), "m.json").empty());
}

}  // namespace
}  // namespace sbs
