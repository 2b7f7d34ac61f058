// The stair flights: which kind casts, when the lift starts, how high and how long it goes, what
// the couple's lane does meanwhile, that a flight lifts once, and that a flight missing a piece
// stays still.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "couple/climb_stairs.h"
#include "couple_scene.h"
#include "game/scene_contracts.h"
#include "platform/physics/colliders.h"
#include "track/create_terrain.h"

namespace sbs {
namespace {

using test::CoupleScene;

constexpr float kFlightZ = 10.0f;
constexpr float kTopY = 1.2f;

// A flight at z along the track: its ray starts 1.5 to the left of the centre at hip height
// (above the floor at rayY - 0.5) and reaches to -0.25, across the man's lane at his start spacing.
Node* addFlight(Scene& scene, const std::string& name, float z, float topY = kTopY, float yaw = 0.0f,
                float rayY = 0.5f) {
  Node* flight = scene.addRoot(name);
  flight->setLocalPosition(Vec3(0.0f, 0.0f, z));
  flight->setLocalEulerAngles(Vec3(0.0f, yaw, 0.0f));
  for (const char* mark : {"stepRayUpper", "stepTopPos", "stepJumpPos", "HideStair", "stairs"})
    flight->addChild(mark);
  flight->find("stepRayUpper")->setPosition(Vec3(-1.5f, rayY, z));
  flight->find("stepTopPos")->setPosition(Vec3(0.0f, topY, z + 3.0f));
  flight->addComponent<ClimbStairs>();
  return flight;
}

// The man and the woman as the ray sees them: a box from the floor to hip height and above.
void giveCoupleVolumes(CoupleScene& s) {
  for (Node* carrier : {s.man, s.woman}) {
    auto* box = carrier->addComponent<BoxCollider>();
    box->setSize(Vec3(0.4f, 1.0f, 0.4f));
    box->setCenter(Vec3(0.0f, 0.5f, 0.0f));
  }
}

struct StairsScene : CoupleScene {
  explicit StairsScene(const std::function<void(Scene&, CoupleScene&)>& addFlights)
      : CoupleScene([](World&) {},
                    [&](Scene& scene, CoupleScene& s) {
                      giveCoupleVolumes(s);
                      addFlights(scene, s);
                    }) {}

  // The first flight of that name.
  ClimbStairs* flight(const std::string& name) {
    for (const auto& r : world().scene()->roots())
      if (r->name == name) return r->getComponent<ClimbStairs>();
    return nullptr;
  }
  // Puts the couple's root at z (keeping its height): in reach of a flight's ray at its z.
  void moveTo(float z) {
    Vec3 p = root->position();
    p.z = z;
    root->setPosition(p);
  }
  void seconds(float t) { steps(static_cast<int>(std::lround(t / kStep))); }
};

// --- the lift ----------------------------------------------------------------------------------

TEST(ClimbStairsTest, EachKindOfFlightLiftsTheCoupleOnceWithItsOwnLaneRule) {
  struct Case {
    const char* name;
    bool lifts;
    float seconds;
    float laneDuring;
    bool upStairDuring;
  } const cases[] = {
      {"stairs", true, 1.8f, 1.0f, false},   {"Stairs2", true, 2.0f, 2.0f, true},
      {"Stairs", false, 0.0f, 2.0f, false},  {"stairs2", false, 0.0f, 2.0f, false},
      {"Stairs1", false, 0.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StairsScene s([&](Scene& scene, CoupleScene&) { addFlight(scene, c.name, kFlightZ); });
    ClimbStairs& flight = *s.flight(c.name);
    PlayerControl& pc = *s.pc;

    s.steps(3);  // out of reach
    EXPECT_FALSE(flight.startClimb);
    EXPECT_FLOAT_EQ(s.root->position().y, 0.0f);
    if (c.lifts) {
      EXPECT_EQ(flight.ray.origin, Vec3(-1.5f, 0.5f, kFlightZ));
      EXPECT_EQ(flight.ray.direction, Vec3(1.0f, 0.0f, 0.0f));
    } else {
      EXPECT_EQ(flight.ray.direction, Vec3(0.0f)) << "another name casts no ray";
    }

    s.moveTo(kFlightZ);
    s.step();
    EXPECT_EQ(flight.startClimb, c.lifts) << "the lift starts in the first step the ray is crossed";
    EXPECT_FLOAT_EQ(pc.laneHalfWidth, c.laneDuring);
    EXPECT_EQ(pc.climbing, c.upStairDuring);
    if (!c.lifts) {
      s.seconds(3.0f);
      EXPECT_FLOAT_EQ(s.root->position().y, 0.0f);
      continue;
    }

    // The lift moved with the frame that started it: 0.02 s are gone. The couple walks on while
    // it rises.
    pc.walkSpeed = 4.5f;
    const float zAtStart = s.root->position().z;
    s.seconds(c.seconds / 2.0f - 0.02f);
    EXPECT_NEAR(s.root->localPosition().y, kTopY / 2.0f, 1e-4f) << "linear: halfway at half time";
    EXPECT_GT(s.root->position().z, zAtStart + 1.0f);
    s.seconds(c.seconds / 2.0f - 0.02f);
    EXPECT_FLOAT_EQ(pc.laneHalfWidth, c.laneDuring);
    EXPECT_EQ(pc.climbing, c.upStairDuring);
    s.step();
    EXPECT_FLOAT_EQ(s.root->localPosition().y, kTopY);
    EXPECT_FLOAT_EQ(pc.laneHalfWidth, 2.0f);
    EXPECT_FALSE(pc.climbing);

    // Spent: crossing the ray again, or after the couple's reset alone, lifts nothing (the track
    // reset makes it watch again: TheTrackResetMakesEveryFlightWatchAgain).
    pc.walkSpeed = 0.0f;
    s.root->setPosition(Vec3(0.0f, 0.0f, kFlightZ));
    s.seconds(1.0f);
    EXPECT_FLOAT_EQ(s.root->position().y, 0.0f);
    pc.Init();
    s.moveTo(kFlightZ);
    s.seconds(1.0f);
    EXPECT_FLOAT_EQ(s.root->position().y, 0.0f);
    EXPECT_FLOAT_EQ(pc.laneHalfWidth, 2.0f);
    EXPECT_TRUE(flight.startClimb);
  }
}

// Retry resets couple and track in place: every flight lifts again in the next attempt, the hidden
// ones too.
TEST(ClimbStairsTest, TheTrackResetMakesEveryFlightWatchAgain) {
  constexpr float kFarZ = 200.0f;
  StairsScene s([](Scene& scene, CoupleScene&) {
    addFlight(scene, "stairs", kFlightZ);
    addFlight(scene, "Stairs2", kFarZ);
    Node* hidden = scene.addRoot("Flights");
    Node* inside = addFlight(scene, "stairs", kFarZ + 50.0f);
    inside->setParent(hidden);
    scene.addRoot("Track")->addComponent<CreateTerrain>();
  });
  ClimbStairs& near = *s.flight("stairs");
  ClimbStairs& far = *s.flight("Stairs2");
  Node* hiddenFlights = s.world().scene()->find("Flights");
  ClimbStairs& hidden = *hiddenFlights->find("stairs")->getComponent<ClimbStairs>();
  CreateTerrain& track = *s.world().scene()->find("Track")->getComponent<CreateTerrain>();
  PlayerControl& pc = *s.pc;

  // The first attempt: the near flight lifts and is spent, the far one does not, the hidden one
  // was spent before its flights were hidden.
  s.moveTo(kFlightZ);
  s.step();
  hidden.startClimb = true;
  hiddenFlights->setActive(false);
  s.seconds(2.0f);
  ASSERT_TRUE(near.startClimb);
  ASSERT_FALSE(far.startClimb);

  pc.Init();
  track.Init();
  EXPECT_FALSE(near.startClimb);
  EXPECT_FALSE(hidden.startClimb);

  // The second attempt: the near flight lifts again, as on the first.
  s.moveTo(kFlightZ);
  s.step();
  EXPECT_TRUE(near.startClimb);
  EXPECT_FLOAT_EQ(pc.laneHalfWidth, 1.0f);
  s.seconds(2.0f);
  EXPECT_FLOAT_EQ(s.root->localPosition().y, kTopY);
  EXPECT_FALSE(far.startClimb);
}

TEST(ClimbStairsTest, TheRayRunsAlongWorldXWhateverTheFlightsTurn) {
  // Turned a quarter, the flight's own right is world -z: a ray along it would never cross the
  // man's lane.
  StairsScene s([](Scene& scene, CoupleScene&) { addFlight(scene, "stairs", kFlightZ, kTopY, 90.0f); });
  ClimbStairs& flight = *s.flight("stairs");
  s.moveTo(kFlightZ);
  s.step();
  EXPECT_EQ(flight.ray.direction, Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(flight.startClimb);
}

TEST(ClimbStairsTest, TheRayReachesOneAndAQuarterUnits) {
  struct Case {
    float manX;  // his box spans ±0.2 around it; the ray runs from x = -1.5
    bool hit;
  } const cases[] = {{-0.4f, true}, {-0.1f, true}, {0.0f, false}, {0.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manX);
    StairsScene s([](Scene& scene, CoupleScene&) { addFlight(scene, "stairs", kFlightZ); });
    // The woman out of the way, behind the flight.
    s.woman->setLocalPosition(Vec3(2.0f, 0.0f, -5.0f));
    s.man->setLocalPosition(Vec3(c.manX, 0.0f, 0.0f));
    s.moveTo(kFlightZ);
    s.step();
    EXPECT_EQ(s.flight("stairs")->startClimb, c.hit);
  }
}

TEST(ClimbStairsTest, TheProbesOfOneFlightLiftTheCoupleOnce) {
  // Two probes of one flight (same name, same place), the man crossing one ray and the woman the
  // other in the same step; a third node of that name elsewhere is a flight of its own.
  struct Case {
    const char* what;
    float secondZ;
    int lifts;
  } const cases[] = {{"one flight", kFlightZ, 1}, {"two flights side by side in z", kFlightZ + 0.01f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Node*> probes;
    StairsScene s([&](Scene& scene, CoupleScene&) {
      probes.push_back(addFlight(scene, "Stairs2", kFlightZ));
      probes.push_back(addFlight(scene, "Stairs2", c.secondZ));
      probes[1]->find("stepRayUpper")->setPosition(Vec3(0.0f, 0.5f, kFlightZ));  // reaches the woman
    });
    s.moveTo(kFlightZ);
    s.step();
    int lifts = 0;
    for (Node* p : probes) lifts += p->getComponent<ClimbStairs>()->startClimb ? 1 : 0;
    EXPECT_EQ(lifts, c.lifts);
    EXPECT_TRUE(s.pc->climbing);
    s.seconds(1.0f);
    s.moveTo(kFlightZ);  // through the rays again: the flight is spent
    s.step();
    lifts = 0;
    for (Node* p : probes) lifts += p->getComponent<ClimbStairs>()->startClimb ? 1 : 0;
    EXPECT_EQ(lifts, c.lifts);
  }
}

TEST(ClimbStairsTest, ProbesAreOfOneFlightWithTheSameNameAndPlaceUnderTheSameParent) {
  Scene scene;
  Node* track = scene.addRoot("Track");
  Node* other = scene.addRoot("Other");
  auto probe = [](Node* parent, const char* name, float z) {
    Node* n = parent->addChild(name);
    n->setLocalPosition(Vec3(0.0f, 0.0f, z));
    return n;
  };
  Node* a = probe(track, "stairs", 80.0f);
  struct Case {
    const char* what;
    Node* b;
    bool same;
  } const cases[] = {
      {"same name and place", probe(track, "stairs", 80.0f), true},
      {"another name", probe(track, "Stairs2", 80.0f), false},
      {"another place", probe(track, "stairs", 46.0f), false},
      {"another parent", probe(other, "stairs", 80.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sameFlight(*a, *c.b), c.same);
  }
  std::vector<const Node*> flight;
  forEachNodeOfFlight(*a, [&](const Node& n) { flight.push_back(&n); });
  EXPECT_EQ(flight, (std::vector<const Node*>{a, cases[0].b}));
}

// --- the couple during a lift ------------------------------------------------------------------

TEST(ClimbStairsTest, ANarrowFlightHoldsTheLaneAtOneUntilItsLiftEnds) {
  StairsScene s([](Scene& scene, CoupleScene&) { addFlight(scene, "stairs", kFlightZ); });
  s.press();
  s.pc->walkSpeed = 0.0f;
  s.moveTo(kFlightZ);
  s.step();
  ASSERT_TRUE(s.flight("stairs")->startClimb);
  for (int i = 0; i < 10; ++i) s.drag(-10.0f);
  EXPECT_FLOAT_EQ(s.man->position().x, -1.0f);
  EXPECT_FLOAT_EQ(s.woman->position().x, 1.0f);
  s.seconds(2.0f);
  for (int i = 0; i < 10; ++i) s.drag(-10.0f);
  EXPECT_FLOAT_EQ(s.man->position().x, -2.0f);
}

TEST(ClimbStairsTest, AWideFlightHoldsThePairOnTheOuterSidesWhileItLifts) {
  struct Case {
    float manX;
    float during;  // where the man is one step after being put at manX during the lift
    float after;   // the same after the lift
  } const cases[] = {
      {0.3f, 0.3f, 0.3f},    {-0.5f, -0.5f, -0.5f}, {0.6f, 1.8f, 0.6f},
      {-1.2f, -1.8f, -1.2f}, {1.9f, 1.9f, 1.9f},    {-1.8f, -1.8f, -1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manX);
    StairsScene s([](Scene& scene, CoupleScene&) { addFlight(scene, "Stairs2", kFlightZ); });
    s.moveTo(kFlightZ);
    s.step();
    ASSERT_TRUE(s.pc->climbing);
    auto putAndStep = [&] {
      s.man->setLocalPosition(Vec3(c.manX, 0.0f, 0.0f));
      s.woman->setLocalPosition(Vec3(-c.manX, 0.0f, 0.0f));
      s.step();
    };
    putAndStep();
    EXPECT_FLOAT_EQ(s.man->localPosition().x, c.during);
    EXPECT_FLOAT_EQ(s.woman->localPosition().x, -c.during);
    s.seconds(2.0f);
    ASSERT_FALSE(s.pc->climbing);
    putAndStep();
    EXPECT_FLOAT_EQ(s.man->localPosition().x, c.after);
  }
}

TEST(ClimbStairsTest, WhenTwoNarrowLiftsOverlapTheFirstToEndGivesTheLaneBack) {
  StairsScene s([](Scene& scene, CoupleScene&) {
    addFlight(scene, "stairs", kFlightZ);
    addFlight(scene, "stairs", kFlightZ + 5.0f, 2.4f, 0.0f, 1.0f);  // its foot is on the first's way up
  });
  s.moveTo(kFlightZ);
  s.step();  // the first flight lifts
  s.seconds(1.0f);
  s.moveTo(kFlightZ + 5.0f);
  s.step();  // the second one too, 1.02 s later
  EXPECT_FLOAT_EQ(s.pc->laneHalfWidth, 1.0f);
  s.seconds(0.78f);  // the first lift's end
  EXPECT_FLOAT_EQ(s.pc->laneHalfWidth, 2.0f);
  EXPECT_LT(s.root->position().y, 2.3f) << "the second lift still rises";
  s.seconds(1.1f);
  EXPECT_FLOAT_EQ(s.root->position().y, 2.4f);
}

// --- set-up and missing pieces -----------------------------------------------------------------

TEST(ClimbStairsTest, InitShowsTheFlightsSteps) {
  StairsScene s([](Scene& scene, CoupleScene&) { addFlight(scene, "stairs", kFlightZ); });
  ClimbStairs& flight = *s.flight("stairs");
  Node* steps = flight.node()->find("stairs");
  ASSERT_EQ(flight.shownFlight.get(), steps);
  steps->setActive(false);
  flight.Init();
  EXPECT_TRUE(steps->activeSelf());
}

TEST(ClimbStairsTest, AFlightMissingAPieceNeverLiftsAndNeverCrashes) {
  struct Case {
    const char* what;
    std::function<void(Node& flight, CoupleScene&)> takeAway;  // before the scene starts
    std::vector<std::string> reported;
  } const cases[] = {
      {"no ray mark",
       [](Node& f, CoupleScene&) { f.find("stepRayUpper")->name = "Elsewhere"; },
       {"ClimbStairs looks for a child \"stepRayUpper\" of \"stairs\""}},
      {"no top mark",
       [](Node& f, CoupleScene&) { f.find("stepTopPos")->name = "Elsewhere"; },
       {"ClimbStairs looks for a child \"stepTopPos\" of \"stairs\""}},
      {"no couple",
       [](Node&, CoupleScene& s) { s.root->tag = "Untagged"; },
       {"ClimbStairs looks for an active node tagged \"Player\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StairsScene s(
        [&](Scene& scene, CoupleScene& cs) { c.takeAway(*addFlight(scene, "stairs", kFlightZ), cs); });
    ClimbStairs& flight = *s.flight("stairs");
    s.moveTo(kFlightZ);
    s.seconds(2.0f);
    EXPECT_FALSE(flight.startClimb);
    EXPECT_FLOAT_EQ(s.root->position().y, 0.0f);
    EXPECT_FLOAT_EQ(s.pc->laneHalfWidth, 2.0f);

    Problems problems;
    checkClimbStairsContract(*s.world().scene(), *flight.node(), problems);
    std::vector<std::string> got;
    for (const Problem& p : problems) got.push_back(p.message);
    EXPECT_EQ(got, c.reported);
  }
}

TEST(ClimbStairsTest, TheSceneCheckNamesEveryMarkOfTheFlight) {
  // The marks the climb never reads are still named: the level is not built as its flights expect.
  StairsScene s([](Scene& scene, CoupleScene&) {
    Node* f = addFlight(scene, "Stairs2", kFlightZ);
    f->find("HideStair")->name = "Hidden";
    f->find("stairs")->name = "Steps";
  });
  s.moveTo(kFlightZ);
  s.step();
  EXPECT_TRUE(s.flight("Stairs2")->startClimb) << "the climb itself needs neither";
  Problems problems;
  checkClimbStairsContract(*s.world().scene(), *s.flight("Stairs2")->node(), problems);
  std::vector<std::string> got;
  for (const Problem& p : problems) got.push_back(p.message);
  EXPECT_EQ(got, (std::vector<std::string>{"ClimbStairs looks for a child \"HideStair\" of \"Stairs2\"",
                                           "ClimbStairs looks for a child \"stairs\" of \"Stairs2\""}));
}

}  // namespace
}  // namespace sbs
