// The checks of how game code calls the tweens, physics, animators and the interface: each table
// row makes one misuse and names the check that must fire for it, then pins what a build without
// checks goes on with (a refusal, an instant move, a miss). Rows of proper calls next to them must
// fire nothing, so a check that also catches good calls fails here as well.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/controller.h"
#include "platform/assets/json_file.h"
#include "platform/assets/prefab_library.h"
#include "platform/assets/scene_file.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/scene/node.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/recorded_checks.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

// NaN compares false with every number, so a condition such as `maxDistance >= 0` fails for it
// too, with no separate isfinite test.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A world playing a scene with one node "Thing" under a root.
struct Stage {
  // `thing` is taken before the scene is handed over. Moving the unique_ptr passes on ownership
  // and leaves the nodes where they are, so the pointer stays good once the world holds the scene.
  Stage() {
    auto scene = std::make_unique<Scene>("checks");
    thing = scene->addRoot("Root")->addChild("Thing");
    tw.world->setScene(std::move(scene));
  }
  TestWorld tw;
  // Not owned: it points into the scene that `tw`'s world holds, so it is good only while that
  // scene is the one being played.
  Node* thing = nullptr;
};

// One call; `check` is a part of the condition that must fail for it, or null for a proper call
// that must fire none; `after` sees what the call left.
struct CheckCase {
  const char* what;
  // Looked for as a substring of the recorded check text, so a telling fragment such as `==
  // buttons_.end()` is enough.
  const char* check;
  std::function<void(Stage&)> call;
  // Does nothing by default, so a row whose call has no result worth pinning can leave it out.
  std::function<void(Stage&)> after = [](Stage&) {};
};

// Runs each row on a stage and a recorder of its own, so nothing a row adds or breaks reaches the
// next. The recorder's list is compared between `call` and `after`: a check that fires in `after`
// is not compared with anything.
void expectChecks(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    // Made after the stage, so the recorder is there for the row's call and not for the building
    // of the world and its scene.
    RecordedChecks checks;
    c.call(stage);
    if (!c.check) {
      EXPECT_EQ(checks.failed(), std::vector<std::string>{});
    } else if (kAssertsEnabled) {
      // An ASSERT and not an EXPECT, because the next line reads element 0. When it fails it
      // leaves this function, so the row's `after` and all later rows are skipped. A misuse that
      // trips a second check fails here as well.
      ASSERT_EQ(checks.failed().size(), 1u) << "one check names the misuse";
      EXPECT_NE(checks.failed()[0].find(c.check), std::string::npos) << checks.failed()[0];
    }
    // Reached whether or not checks are compiled in, so what the misuse leaves behind is pinned
    // for both kinds of build.
    c.after(stage);
  }
}

// --- tweens ----------------------------------------------------------------------------------

TEST(EngineChecks, TweensCheckTheirNodeTimeTargetsAndLoops) {
  // The return type is spelled out because a plain lambda would deduce `Tweens` by value and drop
  // the reference.
  auto tweens = [](Stage& s) -> Tweens& { return s.tw.world->tweens(); };
  // For rows that move x to 2: a tween that took the bad duration for a real one would still be
  // active, or short of 2, after a single frame.
  auto landsAtOnce = [&](Stage& s) {
    s.tw.frames(1);
    EXPECT_EQ(s.thing->localPosition().x, 2.0f) << "played as an instant move";
    EXPECT_EQ(tweens(s).activeCount(), 0u);
  };
  // No frame is run first, so a count of 0 means the tween was never started, not that it started
  // and ended.
  auto noTween = [&](Stage& s) {
    EXPECT_EQ(tweens(s).activeCount(), 0u);
    EXPECT_EQ(s.tw.sink.of("error").size(), 1u) << "the refusal is logged";
  };
  // `detached` and `other` are captured by reference in the rows, so they must outlive the
  // expectChecks call. `other.thing` does have a scene, so it is the comparison with this world's
  // scene that fails for it.
  Node detached("Detached");
  Stage other;
  expectChecks({
      {"a negative duration", "duration >= 0",
       [&](Stage& s) { tweens(s).moveLocalAxis(*s.thing, Axis::X, 2.0f, -1.0f); }, landsAtOnce},
      {"a NaN duration", "isfinite(duration)",
       [&](Stage& s) { tweens(s).moveLocal(*s.thing, Vec3(2, 0, 0), kNaN); }, landsAtOnce},
      {"a node of no scene", "node.scene()",
       [&](Stage& s) { tweens(s).moveLocal(detached, Vec3(1.0f), 1.0f); }},
      {"a node of another world's scene", "node.scene() == world_.scene()",
       [&](Stage& s) { tweens(s).rotateLocalEuler(*other.thing, Vec3(0, 90, 0), 1.0f); }},
      {"a NaN target", "isFinite(target)",
       [&](Stage& s) { tweens(s).move(*s.thing, Vec3(0, kNaN, 0), 1.0f); }},
      {"an infinite coordinate", "isfinite(target)",
       [&](Stage& s) { tweens(s).moveAxis(*s.thing, Axis::Y, kInfinity, 1.0f); }},
      {"a rotation to no rotation", "length(target) > 0",
       [&](Stage& s) { tweens(s).rotate(*s.thing, Quat(0, 0, 0, 0), 1.0f); }},
      {"a spin about no axis", "hasAxis",
       [&](Stage& s) { tweens(s).spinLocal(*s.thing, Vec3(0.0f), 360.0f, 1.0f); }, noTween},
      {"a spin by a NaN angle", "isfinite(degrees)",
       [&](Stage& s) { tweens(s).spinLocal(*s.thing, Vec3(0, 0, 1), kNaN, 1.0f); }},
      {"no runs", "count >= 1",
       [&](Stage& s) { tweens(s).moveLocalAxis(*s.thing, Axis::X, 2.0f, 0.5f).loops(0); },
       [&](Stage& s) {
         // At 1/60 s a frame a run of 0.5 s takes 30 frames, and one more leaves room for
         // rounding. By then a single run has landed and gone.
         s.tw.frames(31);
         EXPECT_EQ(s.thing->localPosition().x, 2.0f) << "read as once";
         EXPECT_EQ(tweens(s).activeCount(), 0u);
       }},
      {"a loop count below forever", "count == -1",
       [&](Stage& s) { tweens(s).spinLocal(*s.thing, Vec3(0, 0, 1), 90.0f, 0.5f).loops(-3); },
       [&](Stage& s) {
         // At 1/60 s a frame this is 2 s, or four runs of 0.5 s. Had -3 been read as three runs,
         // the spin would have ended at 1.5 s and the count would be 0.
         s.tw.frames(120);
         EXPECT_EQ(tweens(s).activeCount(), 1u) << "read as forever";
       }},
      {"an instant move, an endless spin", nullptr,
       [&](Stage& s) {
         // The edges of what is proper: a duration of 0 meets `duration >= 0`, an axis of length 2
         // is still an axis, and -1 is the one negative loop count allowed. The two tweens run on
         // different nodes.
         tweens(s).moveLocalAxis(*s.thing, Axis::X, 2.0f, 0.0f);
         tweens(s).spinLocal(*s.thing->parent(), Vec3(0, 0, 2), 720.0f, 1.0f).ease(Ease::Linear).loops(-1);
       },
       [&](Stage& s) {
         s.tw.frames(1);
         EXPECT_EQ(s.thing->localPosition().x, 2.0f);
         // The instant move has left the list after one frame, so the one still counted is the
         // endless spin.
         EXPECT_EQ(tweens(s).activeCount(), 1u);
       }},
  });
}

// --- physics ---------------------------------------------------------------------------------

// Casts from inside its contact callback: a pass asked for from inside a pass.
class NestedStep : public Behaviour {
  SBS_COMPONENT(NestedStep)
 public:
  // Counts before it asks for the pass, so the contact is counted even though the pass is refused.
  void onContactBegin(Node& /*other*/) override {
    ++begins;
    world()->physics().step();
  }
  int begins = 0;
};

// The function-local static builds the description once, on the first call, and later calls return
// the same object.
const TypeInfo& NestedStep::staticType() {
  static const TypeInfo type = TypeBuilder<NestedStep>("NestedStep").build();
  return type;
}

TEST(EngineChecks, PhysicsChecksItsRaysShapesLayersAndPasses) {
  auto physics = [](Stage& s) -> Physics& { return s.tw.world->physics(); };
  // A box on the ray's way, so that a miss below is the refusal's and not the scene's.
  auto withBox = [](Stage& s) {
    // A ray of length 10 from the origin along +z would reach this box at z 5, as the endless ray
    // below does.
    s.thing->setPosition({0, 0, 5});
    s.thing->addComponent<BoxCollider>();
  };
  auto castMisses = [&](const Vec3& origin, const Vec3& direction, float length) {
    // The ray's values are captured by copy because the arguments are temporaries, gone before the
    // row runs. `physics` and `withBox` live in the test body until the table is done, so
    // references to them will do.
    return [&, origin, direction, length](Stage& s) {
      withBox(s);
      RaycastHit hit;
      // A leftover value that no refused cast should keep: finding 0 afterwards shows that the
      // refusal writes to the hit and does not just return false.
      hit.distance = 7.0f;
      EXPECT_FALSE(physics(s).raycast(origin, direction, length, hit));
      EXPECT_EQ(hit.collider, nullptr);
      EXPECT_EQ(hit.distance, 0.0f) << "the hit is cleared";
    };
  };
  auto capsule = [](Stage& s) { return s.thing->addComponent<CapsuleCollider>(); };
  expectChecks({
      {"a ray with no direction", "length(direction) > 0", castMisses({0, 0, 0}, Vec3(0.0f), 10.0f)},
      {"a ray with a NaN direction", "isFinite(direction)", castMisses({0, 0, 0}, {0, kNaN, 1}, 10.0f)},
      {"a ray from a NaN origin", "isFinite(origin)", castMisses({kNaN, 0, 0}, {0, 0, 1}, 10.0f)},
      {"a ray of negative length", "maxDistance >= 0", castMisses({0, 0, 0}, {0, 0, 1}, -1.0f)},
      {"a ray of NaN length", "maxDistance >= 0", castMisses({0, 0, 0}, {0, 0, 1}, kNaN)},
      {"every hit of a ray with no direction", "length(direction) > 0",
       [&](Stage& s) {
         withBox(s);
         // Starts with three entries, so an empty list afterwards shows that the refused call
         // clears what the caller passed in.
         std::vector<RaycastHit> hits(3);
         EXPECT_EQ(physics(s).raycastAll({0, 0, 0}, Vec3(0.0f), 10.0f, hits), 0);
         EXPECT_TRUE(hits.empty());
       }},
      {"an endless ray", nullptr,
       [&](Stage& s) {
         withBox(s);
         RaycastHit hit;
         // Infinity meets `maxDistance >= 0`, and a direction of length 3 is proper too: it has to
         // be finite and longer than 0, not of unit length.
         EXPECT_TRUE(physics(s).raycast({0, 0, 0}, {0, 0, 3}, kInfinity, hit));
       }},
      {"a NaN centre", "isFinite(center)",
       [](Stage& s) {
         s.thing->addComponent<BoxCollider>()->setCenter({0, kNaN, 0});
       }},
      {"a box of negative size", "isLength(size.y)",
       [](Stage& s) {
         s.thing->addComponent<BoxCollider>()->setSize({1, -1, 1});
       }},
      {"a sphere of negative radius", "isLength(radius)",
       [](Stage& s) { s.thing->addComponent<SphereCollider>()->setRadius(-0.5f); }},
      {"a capsule of infinite height", "isLength(height)",
       [&](Stage& s) { capsule(s)->setHeight(kInfinity); }},
      {"a capsule along no axis", "direction <= 2",
       [&](Stage& s) {
         CapsuleCollider* c = capsule(s);
         c->setHeight(4.0f);
         // 3 is the first value past the allowed 0 to 2. The shape is read back after it to show
         // that the capsule still lies along y, so the bad value did not reach the geometry.
         c->setDirection(3);
         EXPECT_NEAR(c->worldShape().axis[0].y, 1.0f, 1e-6f) << "kept along y";
       }},
      {"shapes of size nought", nullptr,
       [&](Stage& s) {
         // Nought counts as a length for these setters, whereas the negative and infinite sizes
         // above do not.
         s.thing->addComponent<BoxCollider>()->setSize(Vec3(0.0f));
         capsule(s)->setRadius(0.0f);
       }},
      {"a layer past the last", "slot",
       [&](Stage& s) { EXPECT_FALSE(physics(s).layers().setLayerName(kLayerCount, "Nowhere")); },
       [&](Stage& s) { EXPECT_EQ(physics(s).layers().layerIndex("Nowhere"), -1); }},
      {"a contact pass from inside a contact pass", "!stepping_",
       [](Stage& s) {
         // Thing sits at its parent's origin, so its sphere overlaps the parent's box from the
         // start and a contact begins without anything having to move into place. The three frames
         // give the physics time to run its own pass, from which NestedStep asks for another.
         s.thing->addComponent<Body>();
         s.thing->addComponent<SphereCollider>();
         s.thing->parent()->addComponent<BoxCollider>();
         s.thing->addComponent<NestedStep>();
         s.tw.frames(3);
       },
       [](Stage& s) {
         // One begin over all three frames: the contact goes on and is not announced again, and
         // the refused pass adds none.
         EXPECT_EQ(s.thing->getComponent<NestedStep>()->begins, 1) << "the nested pass did not run";
       }},
  });
}

// --- animators -------------------------------------------------------------------------------

TEST(EngineChecks, AnimatorsCheckTheirSpeedAndTheTimeTheyAreGiven) {
  // Adds a new Animator at each call, so a row calls it once and keeps the pointer, or finds the
  // component again with getComponent.
  auto animator = [](Stage& s) { return s.thing->addComponent<Animator>(); };
  expectChecks({
      {"a negative speed", "s >= 0", [&](Stage& s) { animator(s)->setSpeed(-1.0f); },
       [](Stage& s) {
         EXPECT_EQ(s.thing->getComponent<Animator>()->speed(), -1.0f) << "kept, and counted as frozen";
       }},
      {"a NaN speed", "isfinite(s)", [&](Stage& s) { animator(s)->setSpeed(kNaN); }},
      {"a pass back in time", "dt >= 0", [&](Stage& s) { animator(s)->advance(-0.1f); }},
      {"a clip of no length", "clip.duration > 0",
       [](Stage&) {
         Clip clip;
         // Nought is itself the misuse here, since the condition is a strict `> 0`. A tween's
         // duration, by contrast, may be 0.
         clip.duration = 0.0f;
         clipTime(clip, 1.0);
       }},
      {"frozen, then at double speed", nullptr,
       [&](Stage& s) {
         Animator* a = animator(s);
         a->setSpeed(0.0f);
         a->setSpeed(2.0f);
         // Runs frames so that the animator is also advanced at the new speed, with the time steps
         // of real play, and not just set.
         s.tw.frames(2);
       }},
  });
}

// A key list with nothing in it has no value to give: the check stops the call before it reads
// past the list, in whatever build keeps checks.
TEST(EngineChecks, SamplingAnEmptyTrackStopsAtItsCheck) {
  // Without the check the call would go on to read from an empty list, so there is nothing defined
  // to pin in such a build.
  if (!kAssertsEnabled) GTEST_SKIP() << "this build compiles the checks out";
  // This style starts the test program afresh for the dying call instead of going on from a bare
  // fork, which matters if other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is a regular expression matched against what the dying process writes to stderr,
  // hence the escaped dot and brackets. It leaves the line number open, so edits to controller.cpp
  // do not break it.
  EXPECT_DEATH(samplePosition({}, 0.5f), "controller\\.cpp:[0-9]+: assertion failed: !keys\\.empty\\(\\)");
  EXPECT_DEATH(sampleRotation({}, 0.5f), "assertion failed: !keys\\.empty\\(\\)");
}

// --- interface -------------------------------------------------------------------------------

TEST(EngineChecks, ButtonsAndTheInterfaceCheckListenersAndWhoJoins) {
  // Adding the component already joins it to the world's interface, which is why one further
  // addButton in a row below is the second join.
  auto button = [](Stage& s) { return s.thing->addComponent<Button>(); };
  expectChecks({
      {"an empty listener", "static_cast<bool>(listener)",
       [&](Stage& s) { button(s)->addListener(std::function<void()>()); }},
      {"an id the button never gave out", "id < nextId_",
       [&](Stage& s) {
         Button* b = button(s);
         b->addListener([] {});
         // The one listener has id 1, so 2 is the first id not given out yet and fails `id <
         // nextId_`. The listener that does exist must survive the refusal.
         EXPECT_FALSE(b->removeListener(2));
         EXPECT_EQ(b->listenerCount(), 1);
       }},
      {"no id", "id > 0", [&](Stage& s) { EXPECT_FALSE(button(s)->removeListener(0)); }},
      {"an id removed already", nullptr,
       [&](Stage& s) {
         Button* b = button(s);
         const int id = b->addListener([] {});
         EXPECT_TRUE(b->removeListener(id));
         // Removing twice is no misuse: the id was given out once, so it passes both id checks,
         // and the second call just finds nothing and returns false.
         EXPECT_FALSE(b->removeListener(id));
       }},
      {"a button that joins twice", "== buttons_.end()",
       [&](Stage& s) { s.tw.world->ui().addButton(*button(s)); }},
      {"an image that joins twice", "== drawn_.end()",
       [](Stage& s) { s.tw.world->ui().addDrawn(*s.thing->addComponent<Image>()); }},
  });
}

// --- what files say ---------------------------------------------------------------------------

// The same values from a scene file are the file's fault, not the code's: each is a problem of the
// file at its place, the field keeps its default, and the scene plays without a check firing.
TEST(EngineChecks, AFilesBadValuesAreProblemsOfTheFileNotChecks) {
  // Must come before buildScene, which looks up the component types that the text gives by name.
  registerEngineTypes();
  const std::string text = R"({"name": "bad", "nodes": [
    {"name": "Spinner", "components": [{"type": "DemoSpinner", "secondsPerTurn": -2}]},
    {"name": "Ball", "components": [{"type": "SphereCollider", "radius": -1}]},
    {"name": "Pill", "components": [{"type": "CapsuleCollider", "direction": 3}]}]})";
  // In place before the text is parsed, so it covers the parsing, the building and the frames
  // played, and is read at the very end.
  RecordedChecks checks;
  Problems problems;
  PrefabLibrary prefabs("");
  std::optional<Json> doc = parseJsonText(text, "bad.json", problems);
  ASSERT_TRUE(doc);
  SceneBuild built = buildScene(*doc, "bad.json", prefabs, problems);
  std::vector<std::string> where;
  // Keeps the places alone, so the wording of the messages can change freely. The order is
  // compared as well: problems come in the order of the nodes in the file.
  for (const Problem& p : problems) where.push_back(p.where);
  EXPECT_EQ(where,
            (std::vector<std::string>{"/nodes/0/components/0/secondsPerTurn", "/nodes/1/components/0/radius",
                                      "/nodes/2/components/0/direction"}));
  // Three problems do not stop the build: the scene is still made, with each bad field left at its
  // default.
  ASSERT_TRUE(built.scene);
  TestWorld tw;
  tw.world->setScene(std::move(built.scene));
  tw.frames(30);
  // Had the -2 got through to the tweens, their duration check would have fired, and the instant
  // turn would have left no active tween.
  EXPECT_EQ(tw.world->tweens().activeCount(), 1u) << "the spinner turns at its default pace";
  EXPECT_EQ(checks.failed(), std::vector<std::string>{});
}

}  // namespace
}  // namespace sbs::test
