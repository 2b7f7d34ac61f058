// Animators and their controllers: states and parameters, transitions (from a state and from any
// state, with exit times), playback speed, keyframe sampling of child nodes, and the reports for
// bad names, bad calls and broken controller files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/controller_file.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Drives animators through a small Man scene in a test world and checks the state, clock, node
// poses and logged errors they leave behind. The fixture's build() names a controller, installs
// the scene and keeps raw pointers to its nodes. Each test then sets parameters or calls play(),
// steps frames of 0.05 s and reads the result back. The numbers expected depend on the clips in
// the walker fixture, so a change to its durations, keys or transition order changes what passes
// here. The last group of tests needs no scene: it hands controller files or JSON text to the
// loader and validator and compares the problems reported.
const std::string kAnimDir = std::string(SBS_FIXTURES_DIR) + "/anim";

// The store path stays empty, so TestWorld turns the persistent store off and gives seed 0 the
// value 1; only the assets folder differs from a default test world.
WorldSettings fixtureSettings() {
  WorldSettings s;
  s.assetsDir = SBS_FIXTURES_DIR;  // controllers come from tests/fixtures/anim/
  return s;
}

// Angle in degrees between two rotations (0 when they are the same orientation).
float angleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same rotation, hence fabs. Rounding can push the dot
  // product just above 1, where acos gives NaN, hence the min. The dot product is the cosine of
  // half the angle: 90 degrees apart gives about 0.707, acos gives 45, and doubling restores 90.
  const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

// A macro, so that a failure is reported at the line of the test. The bound of 0.05 degrees is
// close to what floats allow here: a dot product one float step below 1 already reads as about
// 0.04 degrees. Pass the angles as Vec3(...), since commas inside bare braces would split the
// macro's arguments.
#define EXPECT_ROTATION_NEAR(actual, eulerDegrees) \
  EXPECT_LT(angleBetween((actual), quatFromEuler(eulerDegrees)), 0.05f)

// A character like the game's: Man / Body / {ArmL, Head}, the animator on Man.
class AnimatorTest : public ::testing::Test {
 protected:
  // The settings must reach the world's constructor, because TestWorld builds its World at once
  // and the assets folder is part of what it is built from.
  AnimatorTest() : tw(fixtureSettings()) {}

  // Builds the scene with an animator naming `controller` (set through its field, as a scene
  // file would). `withHead` false leaves out a node the controller animates.
  Animator* build(const std::string& controller = "walker", bool withHead = true) {
    // The whole tree and its animator are put together before the world gets the scene, so the
    // animator already has its controller name when the scene goes live.
    auto scene = std::make_unique<Scene>("anim");
    man = scene->addRoot("Man");
    body = man->addChild("Body");
    arm = body->addChild("ArmL");
    if (withHead) head = body->addChild("Head");
    auto animator = std::make_unique<Animator>();
    // The field is looked up by name in the type's table, the same table the dump test reads. A
    // renamed field would give a null pointer here and the next line would dereference it.
    const FieldInfo* field = Animator::staticType().field("controller");
    // writeField answers with an error text, empty on success. EXPECT is used because gtest's
    // ASSERT macros return without a value, which a function returning a pointer cannot do.
    EXPECT_EQ(writeField(*field, *animator, controller, {}), "");
    // Ownership moves to the node here, so from now on the animator is reached only through the
    // raw pointer that addComponent hands back.
    am = static_cast<Animator*>(man->addComponent(std::move(animator)));
    // Moving the unique_ptr hands over the scene without moving the nodes, so man, body, arm, head
    // and am stay valid. Tests read currentState() right after this, without a frame in between.
    tw.world->setScene(std::move(scene));
    return am;
  }

  // Reads the sink afresh on each call, so the list grows during a test. Take its size first when
  // a later step must add nothing.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& l : tw.sink.of("error")) out.push_back(l["text"].get<std::string>());
    return out;
  }
  // Error lines that mention `text`.
  int errorsMentioning(const std::string& text) const {
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice still adds 1. This is what
    // lets a test claim that something was reported once.
    for (const auto& e : errors()) n += e.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Steps of 0.05 s instead of TestWorld's 1/60 s keep the sums easy: 5 frames are 0.25 s, a
  // quarter of a clip that lasts one second.
  void frames(int n, float dt = 0.05f) { tw.frames(n, dt); }

  // The world owns the scene, so the pointers below are borrowed. They stay null until build()
  // runs, and head stays null when withHead is false. After a test destroys man, none of them may
  // be used.
  test::TestWorld tw;
  Node* man = nullptr;
  Node* body = nullptr;
  Node* arm = nullptr;
  Node* head = nullptr;
  Animator* am = nullptr;
};

// --- states and parameters -------------------------------------------------------------------

TEST_F(AnimatorTest, StartsInDefaultStateAndPlaySwitchesAtOnceFromTimeZero) {
  build();
  EXPECT_EQ(am->currentState(), "SadWalk");
  EXPECT_FLOAT_EQ(am->normalizedTime(), 0.0f);
  frames(5);
  // 5 frames of 0.05 s read as 0.25, so normalized time is the seconds played divided by the
  // clip's length, here 1 s for SadWalk.
  EXPECT_NEAR(am->normalizedTime(), 0.25f, 1e-5f);

  am->play("ManKiss");
  EXPECT_EQ(am->currentState(), "ManKiss");  // at once, not at the next pass
  EXPECT_FLOAT_EQ(am->normalizedTime(), 0.0f);
  frames(4);
  EXPECT_NEAR(am->normalizedTime(), 0.2f, 1e-5f);

  am->play("ManKiss");  // playing the current state restarts it
  EXPECT_FLOAT_EQ(am->normalizedTime(), 0.0f);
  EXPECT_TRUE(am->hasState("NormalWalk"));
  // State names are matched with their case. Asking about a state that does not exist is no error
  // either, as the empty error list below confirms, unlike playing one.
  EXPECT_FALSE(am->hasState("normalwalk"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
  build();
  EXPECT_FLOAT_EQ(am->getFloat("Heart"), 0.0f);
  EXPECT_EQ(am->getInteger("TLR"), 0);
  EXPECT_FALSE(am->getBool("Landing"));
  EXPECT_TRUE(am->hasParameter("TLR"));
  EXPECT_FALSE(am->hasParameter("Speed"));

  am->setFloat("Heart", 2.4f);
  am->setInteger("TLR", 3);
  am->setBool("Landing", true);
  EXPECT_FLOAT_EQ(am->getFloat("Heart"), 2.4f);
  EXPECT_EQ(am->getInteger("TLR"), 3);
  EXPECT_TRUE(am->getBool("Landing"));
  // The JSON must hold 2.4 itself. Plain widening of the float 2.4f to a double gives about
  // 2.4000000954, which would not compare equal to the parsed 2.4.
  EXPECT_EQ(am->paramsJson(), Json::parse(R"({"Heart":2.4,"TLR":3,"Landing":true})"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(AnimatorTest, DumpFieldsShowStateParamsAndNormalizedTime) {
  build();
  am->setInteger("TLR", 2);
  frames(2);
  const TypeInfo& type = Animator::staticType();
  EXPECT_EQ(readField(*type.field("state"), *am, {}), "SadWalk");
  // JSON numbers compare by value, so the 0 written here matches a float parameter stored as 0.0.
  // TLR shows the value just set, the other two their defaults.
  EXPECT_EQ(readField(*type.field("params"), *am, {}), Json::parse(R"({"Heart":0,"TLR":2,"Landing":false})"));
  EXPECT_NEAR(readField(*type.field("normalizedTime"), *am, {}).get<double>(), 0.1, 1e-5);
  EXPECT_EQ(readField(*type.field("speed"), *am, {}), 1);
  // These three are worked out from the running animator. Marking them read-only tells them apart
  // from fields such as controller and speed, which the tests do write.
  for (const char* computed : {"state", "params", "normalizedTime"}) {
    EXPECT_TRUE(type.field(computed)->readOnly) << computed;
  }
}

// --- transitions ---------------------------------------------------------------------------

TEST_F(AnimatorTest, HeartAboveThreeWalksNormallyAndBelowThreeSadly) {
  build();
  struct Step {
    float heart;
    const char* state;
  };
  // Boundaries are strict: exactly 3 neither leaves SadWalk nor leaves NormalWalk.
  const Step steps[] = {{2.0f, "SadWalk"},    {3.0f, "SadWalk"}, {3.5f, "NormalWalk"},
                        {3.0f, "NormalWalk"}, {2.9f, "SadWalk"}, {8.0f, "NormalWalk"}};
  // The steps share one animator, so their order matters: Heart 3.0 expects SadWalk the first time
  // and NormalWalk the second, because 3.5 came between. Swapping rows changes the expected
  // states.
  for (const Step& s : steps) {
    am->setFloat("Heart", s.heart);
    frames(1);
    EXPECT_EQ(am->currentState(), s.state) << "Heart " << s.heart;
  }
}

TEST_F(AnimatorTest, TransitionEnteredThisPassStartsFromTimeZero) {
  build();
  // These 0.35 s in SadWalk must not leak into the next state. Carried over, the clock would read
  // 0.4 / 0.8 = 0.5 after the next frame instead of 0.0625.
  frames(7);
  am->setFloat("Heart", 5.0f);
  frames(1);  // transition first, then this pass's time: one frame into NormalWalk (0.8 s)
  EXPECT_EQ(am->currentState(), "NormalWalk");
  EXPECT_NEAR(am->normalizedTime(), 0.05f / 0.8f, 1e-5f);
}

TEST_F(AnimatorTest, IntegerConditionsEqualsAndNotEqual) {
  build();
  // Heart starts at 0, which is below 3, so without this line the first frame would leave
  // NormalWalk before TLR was looked at.
  am->setFloat("Heart", 5.0f);  // keeps NormalWalk from falling back to SadWalk
  am->play("NormalWalk");
  // TLR 2 first shows that the equals condition is not met by just any value other than 0. The
  // repeated 1 shows that HandInHand holds for as long as the value stays, and 0 then lets it go.
  const std::pair<int, const char*> steps[] = {
      {2, "NormalWalk"}, {1, "HandInHand"}, {1, "HandInHand"}, {0, "NormalWalk"}};
  for (const auto& [tlr, state] : steps) {
    am->setInteger("TLR", tlr);
    frames(1);
    EXPECT_EQ(am->currentState(), state) << "TLR " << tlr;
  }
}

TEST_F(AnimatorTest, AnyStateTransitionFiresFromEveryStateButNeverIntoItself) {
  build();
  for (const char* from : {"SadWalk", "NormalWalk", "HandInHand", "ManKiss"}) {
    // Must come before play(): Landing is still true from the round before, and the any-state
    // transition would fire again in the next frame.
    am->setBool("Landing", false);
    am->play(from);
    am->setFloat("Heart", std::string(from) == "SadWalk" ? 0.0f : 5.0f);  // keep from where it is
    // Only HandInHand needs TLR at 1 to stay put. In NormalWalk a 1 would move on to HandInHand,
    // so every other state gets 0.
    am->setInteger("TLR", std::string(from) == "HandInHand" ? 1 : 0);
    frames(1);
    // Proves that the starting state survives a frame by itself. Without it the check for Landing
    // could pass from some other state than the one named.
    ASSERT_EQ(am->currentState(), from);
    am->setBool("Landing", true);
    frames(1);
    EXPECT_EQ(am->currentState(), "Landing") << "from " << from;
  }
  // While the condition keeps holding, Landing plays on instead of restarting every pass.
  frames(3);
  EXPECT_EQ(am->currentState(), "Landing");
  // One frame on entry and three more make 0.2 s of a 0.5 s clip, which is 0.4. A transition that
  // restarted Landing on each pass would leave it at 0.1.
  EXPECT_NEAR(am->normalizedTime(), 4 * 0.05f / 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, ExitTimeHoldsTheTransitionUntilTheClipHasPlayedThrough) {
  build();
  am->setBool("Landing", true);
  frames(1);
  ASSERT_EQ(am->currentState(), "Landing");
  am->setBool("Landing", false);  // the condition holds now, the exit time does not yet
  frames(8);                      // 0.45 s of a 0.5 s clip
  EXPECT_EQ(am->currentState(), "Landing");
  // Frame 10 brings the clip to 0.5 s. Transitions are looked at before time advances, so frame 11
  // is the first that can leave, and one more gives room for rounding in the summed steps.
  frames(3);
  EXPECT_EQ(am->currentState(), "SadWalk");
}

// --- speed -----------------------------------------------------------------------------------

TEST_F(AnimatorTest, SpeedZeroFreezesTimePoseAndTransitions) {
  build();
  frames(3);
  am->setSpeed(0.0f);
  // Time and pose are compared exactly further down, not within a tolerance: at speed 0 nothing
  // may move them even by a rounding error.
  const float time = am->normalizedTime();
  const Quat armRotation = arm->localRotation();
  const Vec3 bodyPosition = body->localPosition();
  // The condition for NormalWalk now holds during ten frozen frames without firing. Nothing is
  // lost, since the first frame after the speed returns to 1 takes the transition.
  am->setFloat("Heart", 5.0f);
  frames(10);
  EXPECT_EQ(am->normalizedTime(), time);
  EXPECT_EQ(arm->localRotation(), armRotation);
  EXPECT_EQ(body->localPosition(), bodyPosition);
  EXPECT_EQ(am->currentState(), "SadWalk");

  am->setSpeed(1.0f);
  frames(1);
  EXPECT_EQ(am->currentState(), "NormalWalk");
}

TEST_F(AnimatorTest, PlayWhileFrozenShowsTheNewStatesFirstPoseAndHoldsIt) {
  build();
  frames(4);
  am->setSpeed(0.0f);
  am->play("NormalWalk");
  // With time standing still the pose can only come from the new state's keys at time 0, where
  // NormalWalk has the arm at 30 degrees about x. SadWalk's swing turns it about y, so a leftover
  // pose would fail.
  frames(3);
  EXPECT_FLOAT_EQ(am->normalizedTime(), 0.0f);
  EXPECT_ROTATION_NEAR(arm->localRotation(), Vec3(30, 0, 0));
}

TEST_F(AnimatorTest, SpeedScalesTheClock) {
  build();
  am->setSpeed(2.0f);
  frames(4);  // 0.2 s at double speed
  EXPECT_NEAR(am->normalizedTime(), 0.4f, 1e-5f);
  // A scene file may write a negative speed (code may not: setSpeed checks it); it counts as frozen.
  EXPECT_EQ(writeField(*Animator::staticType().field("speed"), *am, -1.0f, {}), "");
  // At speed -1 four frames would run the clock back from 0.4 to 0.2 if the sign were used; it has
  // to stay at 0.4.
  frames(4);
  EXPECT_NEAR(am->normalizedTime(), 0.4f, 1e-5f);
}

// --- keyframes -------------------------------------------------------------------------------

TEST_F(AnimatorTest, KeyframesMoveNamedChildrenBetweenKeys) {
  build();
  frames(5);  // 0.25 s into SadWalk: a quarter of the arm's swing, half the body's rise
  EXPECT_ROTATION_NEAR(arm->localRotation(), Vec3(0, 22.5f, 0));
  EXPECT_NEAR(body->localPosition().y, 1.1f, 1e-4f);
  // The clock now reads 0.5. The arm has gone from 22.5 to 45 degrees in equal steps for equal
  // time, and the body from 1.1 to 1.2.
  frames(5);  // 0.5 s: on the body's middle key
  EXPECT_ROTATION_NEAR(arm->localRotation(), Vec3(0, 45, 0));
  EXPECT_NEAR(body->localPosition().y, 1.2f, 1e-4f);
  EXPECT_EQ(man->localPosition(), Vec3(0.0f));  // only the tracks' nodes move

  am->play("ManKiss");  // a track with both position and rotation keys
  // 10 frames are half of the one-second ManKiss clip: the head is at 20 of the 40 degrees it
  // holds at the end. Position and rotation from the same track are both applied.
  frames(10);
  EXPECT_ROTATION_NEAR(head->localRotation(), Vec3(20, 0, 0));
  EXPECT_NEAR(head->localPosition().z, 0.1f, 1e-4f);
  EXPECT_NEAR(head->localPosition().y, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, LoopingClipsWrapAndOthersHoldTheirLastKey) {
  build();
  struct Case {
    const char* state;
    int frames;  // of 0.05 s
    const char* node;
    Vec3 euler;
    float y;  // the node's local y
  };
  // Each case starts with play(), which sets the clock back to 0 even when the state is already
  // playing. Without that, the second case would stand at 70 frames, 3.5 s, and read 45 degrees
  // instead of 22.5.
  const Case cases[] = {
      {"SadWalk", 25, "Body/ArmL", {0, 22.5f, 0}, 0.0f},  // looping, 1.25 s reads as 0.25 s
      {"SadWalk", 45, "Body/ArmL", {0, 22.5f, 0}, 0.0f},  // and 2.25 s too
      {"ManKiss", 30, "Body/Head", {40, 0, 0}, 0.5f},     // not looping: held at its end
  };
  for (const Case& c : cases) {
    am->play(c.state);
    frames(c.frames);
    // The path is relative to Man, the node the animator sits on, as the paths of the tracks are.
    Node* n = man->find(c.node);
    EXPECT_ROTATION_NEAR(n->localRotation(), c.euler) << c.state << " after " << c.frames;
    EXPECT_NEAR(n->localPosition().y, c.y, 1e-4f) << c.state;
  }
  // Relies on the ManKiss case being last: its 30 frames of 0.05 s make 1.5 s of a one-second
  // clip, so the clock passes 1 although the pose stopped there.
  EXPECT_NEAR(am->normalizedTime(), 1.5f, 1e-4f);  // held clips keep counting
}

// --- reports ---------------------------------------------------------------------------------

TEST_F(AnimatorTest, UnknownStatesAndParametersAreReportedOnceAndChangeNothing) {
  build();
  frames(2);
  const Json paramsBefore = am->paramsJson();
  // Three rounds of the same mistakes must give one line for each name, since game code may make
  // such a call every frame. Getters with a bad name or the wrong type answer 0 or false.
  for (int i = 0; i < 3; ++i) {
    am->play("Flying");
    am->setFloat("Speed", 2.0f);
    am->setInteger("Heart", 4);  // a float parameter used as an int
    EXPECT_EQ(am->getInteger("Nope"), 0);
    EXPECT_FALSE(am->getBool("TLR"));
  }
  EXPECT_EQ(am->currentState(), "SadWalk");
  EXPECT_NEAR(am->normalizedTime(), 0.1f, 1e-5f);
  EXPECT_EQ(am->paramsJson(), paramsBefore);
  // The searches include the quotation marks, so they match a name as the message quotes it and
  // not the same word elsewhere in a line.
  EXPECT_EQ(errorsMentioning("\"Flying\""), 1);
  EXPECT_EQ(errorsMentioning("\"Speed\""), 1);
  EXPECT_EQ(errorsMentioning("\"Nope\""), 1);
  EXPECT_EQ(errorsMentioning("\"Heart\" is float"), 1);
  EXPECT_EQ(errorsMentioning("\"TLR\" is int"), 1);
  for (const auto& e : errors()) EXPECT_NE(e.find("Animator on \"Man\""), std::string::npos) << e;
  frames(2);  // still runs
  EXPECT_NEAR(am->normalizedTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, MissingTrackNodeIsReportedOnceAndTheOtherTracksStillPlay) {
  build("walker", /*withHead=*/false);
  // ManKiss is entered twice with SadWalk in between, so the missing node is met on two separate
  // entries. The single report shows that the animator remembers it across state changes.
  am->play("ManKiss");
  am->play("SadWalk");
  am->play("ManKiss");
  EXPECT_EQ(errorsMentioning("\"Body/Head\""), 1);
  am->play("SadWalk");
  frames(5);
  EXPECT_ROTATION_NEAR(arm->localRotation(), Vec3(0, 22.5f, 0));
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesThePassAndDestroyedOneIsForgotten) {
  build();
  EXPECT_EQ(tw.world->animation().animatorCount(), 1u);
  frames(2);
  am->setEnabled(false);
  // The count drops with no frame in between, so disabling takes the animator out of the pass at
  // once. The four frames that follow leave its clock at 0.1.
  EXPECT_EQ(tw.world->animation().animatorCount(), 0u);
  frames(4);
  EXPECT_NEAR(am->normalizedTime(), 0.1f, 1e-5f);
  am->setEnabled(true);
  frames(2);
  EXPECT_NEAR(am->normalizedTime(), 0.2f, 1e-5f);  // enabling again carries on where it was
  // From here am and the node pointers must not be touched, which is why the test only asks the
  // world for its count.
  tw.world->destroy(man);
  frames(2);
  EXPECT_EQ(tw.world->animation().animatorCount(), 0u);
}

TEST(AnimatorNames, ControllerNamesThatAreNotPlainOrMissingAreReported) {
  // Two names with a folder in them, an empty one and one with no file behind it. Each gets a
  // world of its own, so the first error in the sink belongs to that name.
  for (const std::string name : {"../walker", "anim/walker", "", "nosuch"}) {
    test::TestWorld local(fixtureSettings());
    auto scene = std::make_unique<Scene>("anim");
    Node* n = scene->addRoot("Man");
    auto* a = n->addComponent<Animator>();
    a->setController(name);
    local.world->setScene(std::move(scene));
    local.frames(3);
    // Calls on an animator without a controller must do no harm and leave the state name empty.
    // They come after the frames, so the complaint about the controller is still the first error
    // checked below.
    a->play("SadWalk");
    a->setFloat("Heart", 1.0f);
    EXPECT_EQ(a->currentState(), "") << name;
    EXPECT_FALSE(a->hasController());
    const auto errs = local.sink.of("error");
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(errs.empty()) << name;
    EXPECT_NE(errs.front()["text"].get<std::string>().find("controller \"" + name + "\""), std::string::npos)
        << errs.front()["text"];
  }
}

TEST_F(AnimatorTest, ControllerFilesAreReadOnceAndShared) {
  build("broken");
  // One broken file gives several errors, so the count is kept and compared later instead of
  // expecting a fixed number.
  const size_t errorsAfterOne = errors().size();
  EXPECT_GT(errorsAfterOne, 0u);
  EXPECT_EQ(am->currentState(), "");
  auto woman = std::make_unique<Node>("Women");
  woman->addComponent<Animator>()->setController("broken");
  // The second animator asks for the same broken controller in a scene that is already live. No
  // new error lines means that a failed load is remembered as well as a good one.
  tw.world->scene()->addRoot(std::move(woman));  // enabled now: the controller is already known broken
  frames(2);
  EXPECT_EQ(errors().size(), errorsAfterOne);

  auto first = tw.world->animation().controller("walker");
  auto second = tw.world->animation().controller("walker");
  ASSERT_NE(first, nullptr);
  // Both calls hand out the same object. Anything that differs from one animator to another, such
  // as its clock or parameter values, must therefore stay out of the controller.
  EXPECT_EQ(first.get(), second.get());
}

// --- controller files ------------------------------------------------------------------------

TEST(ControllerFile, FixtureControllerIsValidAndReadsAsWritten) {
  Problems problems;
  auto c = loadControllerFile(kAnimDir + "/walker.json", problems);
  // Prints the problems before the ASSERT below ends the test, so a broken fixture says what is
  // wrong with it and not merely that the pointer was null.
  for (const auto& p : problems) ADD_FAILURE() << formatProblem(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "walker");
  EXPECT_EQ(c->states[static_cast<size_t>(c->defaultState)].name, "SadWalk");
  EXPECT_EQ(c->maxTracks, 2u);
  // Transitions keep the order of the file, so the indexes 4 and 5 are tied to walker.json.
  // Inserting one earlier in that file means changing them here.
  const Transition& any = c->transitions[4];
  EXPECT_EQ(any.from, Transition::kAnyState);
  EXPECT_EQ(c->states[static_cast<size_t>(any.to)].name, "Landing");
  EXPECT_TRUE(c->transitions[5].hasExitTime);
  EXPECT_FALSE(c->states[static_cast<size_t>(c->findState("Landing"))].clip.loop);  // loop defaults to off
}

TEST(ControllerFile, BrokenFileListsEveryProblemWithItsPointer) {
  const std::string path = kAnimDir + "/broken.json";
  struct Expected {
    const char* where;
    const char* says;
  };
  // Each row is a pointer into the file and a piece of the message found there. A duplicate is
  // reported at the later entry and names the first. The misspelled "conditon" is a key in the
  // fixture, there to be reported as unknown, so do not correct it.
  const Expected expected[] = {
      {"/parameters/1/type", "unknown parameter type \"string\""},
      {"/parameters/2/name", "duplicate parameter \"Heart\" (first at /parameters/0)"},
      {"/parameters/3", "missing member \"name\""},
      {"/parameters/4/default", "expected an integer, got a number"},
      {"/states/0/clip/tracks/0/rotation/2/time", "keys out of order"},
      {"/states/0/clip/tracks/1/path", "empty part"},
      {"/states/0/clip/tracks/1/position/0/time", "after the clip's end"},
      {"/states/0/clip/tracks/1/position/0/value", "array of 3 numbers"},
      {"/states/1/name", "duplicate state \"Walk\" (first at /states/0)"},
      {"/states/1/clip/duration", "more than 0"},
      {"/states/2", "missing member \"clip\""},
      {"/defaultState", "\"Idle\" is not a state"},
      {"/transitions/0/to", "\"Fly\" is not a state"},
      {"/transitions/1/conditions/0/parameter", "\"Speed\" is not a parameter"},
      {"/transitions/2/conditions/0/op", "op \"true\" does not apply to the float parameter \"Heart\""},
      {"/transitions/3/conditions/0/value",
       "expected an integer, got a string for the int parameter \"TLR\""},
      {"/transitions/4", "into itself"},
      {"/transitions/5/exitTime", "expected a number, got a string"},
      {"/transitions/5/conditon", "unknown member \"conditon\""},
  };
  Problems problems;
  // A file with problems gives no controller at all, and the loader still goes on past the first
  // problem to collect the rest.
  EXPECT_EQ(loadControllerFile(path, problems), nullptr);
  std::vector<std::string> unexpected;
  for (const auto& p : problems) {
    EXPECT_EQ(p.file, path);
    const bool known = std::any_of(std::begin(expected), std::end(expected),
                                   [&](const Expected& e) { return p.where == e.where; });
    // The check runs both ways: this loop catches problems that nobody listed, the next one
    // catches listed problems that were not reported. Order does not matter in either.
    if (!known) unexpected.push_back(formatProblem(p));
  }
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
  for (const Expected& e : expected) {
    auto it =
        std::find_if(problems.begin(), problems.end(), [&](const Problem& p) { return p.where == e.where; });
    if (it == problems.end()) {
      ADD_FAILURE() << "no problem reported at " << e.where;
      // There is no problem to read at the end iterator, so the row is reported as failed and the
      // rest still get checked.
      continue;
    }
    EXPECT_NE(it->message.find(e.says), std::string::npos) << e.where << ": " << it->message;
  }
}

TEST(ControllerFile, NumbersBeyondWhatTheControllerHoldsAreRefused) {
  // A float that would read as infinity, an integer past 32 bits: each one problem at its place.
  struct Case {
    const char* change;  // a JSON pointer and the value it gets
    Json value;
    const char* line;
  };
  // A small valid controller with an int and a float parameter, a keyed track and a conditional
  // transition, so that each kind of number has a place to be spoiled.
  const Json base = Json::parse(R"({
    "parameters": [{"name": "N", "type": "int"}, {"name": "F", "type": "float"}],
    "defaultState": "A",
    "states": [{"name": "A", "clip": {"duration": 1, "tracks": [{"path": "", "position": [{"time": 0, "value": [0, 0, 0]}]}]}},
               {"name": "B", "clip": {"duration": 1}}],
    "transitions": [{"from": "A", "to": "B", "exitTime": 1, "conditions": [{"parameter": "N", "op": "equals", "value": 1}]}]})");
  const Case cases[] = {
      {"/parameters/0/default", 3000000000u,
       "c.json: /parameters/0/default: 3000000000 is out of range for an integer (-2147483648 to "
       "2147483647)"},
      {"/parameters/1/default", 1e39,
       "c.json: /parameters/1/default: 1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {"/states/1/clip/duration", 1e39,
       "c.json: /states/1/clip/duration: 1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {"/states/0/clip/tracks/0/position/0/time", -1e300,
       "c.json: /states/0/clip/tracks/0/position/0/time: -1e+300 is too large for a number (at most about "
       "3.4e38 "
       "either way)"},
      {"/states/0/clip/tracks/0/position/0/value/1", 1e39,
       "c.json: /states/0/clip/tracks/0/position/0/value/1: 1e+39 is too large for a number (at most about "
       "3.4e38 "
       "either way)"},
      {"/transitions/0/exitTime", 1e39,
       "c.json: /transitions/0/exitTime: 1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {"/transitions/0/conditions/0/value", -3000000000LL,
       "c.json: /transitions/0/conditions/0/value: -3000000000 is out of range for an integer (-2147483648 "
       "to "
       "2147483647) for the int parameter \"N\""},
  };
  // The base must have no problems of its own, or the count of exactly one after each change would
  // prove nothing.
  EXPECT_TRUE(validateController(base, "c.json").empty());
  for (const Case& c : cases) {
    Json doc = base;
    // Writing through a JSON pointer also creates a member that is not there yet, such as a
    // parameter's default. The change goes into a copy, so cases do not add up.
    doc[Json::json_pointer(c.change)] = c.value;
    const Problems problems = validateController(doc, "c.json");
    ASSERT_EQ(problems.size(), 1u) << c.change;
    EXPECT_EQ(formatProblem(problems[0]), c.line);
  }
}

TEST(ControllerFile, MalformedJsonIsOneProblemWithLineAndColumn) {
  const std::string path = kAnimDir + "/malformed.json";
  Problems problems;
  EXPECT_EQ(loadControllerFile(path, problems), nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, path);
  EXPECT_EQ(problems[0].where, "line 4, column 26");  // the end of the "clip" key where a comma belongs
  EXPECT_NE(problems[0].message.find("malformed JSON"), std::string::npos);
  // The parser library starts its own messages with an internal tag containing this text. The
  // report must be worded without it.
  EXPECT_EQ(problems[0].message.find("json.exception"), std::string::npos) << problems[0].message;
}

TEST(ControllerFile, ValidationOfDocumentsThatAreNotControllers) {
  struct Case {
    const char* doc;
    const char* where;
    const char* says;
  };
  // An empty pointer means the whole document, so a missing top-level member is reported there, at
  // the object that lacks it. A member that is present but wrong is reported at its own place.
  const Case cases[] = {
      {R"([1, 2])", "", "must be a JSON object"},
      {R"({"defaultState": "A"})", "", "missing member \"states\""},
      {R"({"states": [], "defaultState": "A"})", "/states", "at least one state"},
      {R"({"states": [{"name": "A", "clip": {"duration": 1, "tracks": [{"path": "X"}]}}], "defaultState": "A"})",
       "/states/0/clip/tracks/0", "needs \"position\" or \"rotation\""},
      {R"({"states": [{"name": "A", "clip": {"duration": 1}}], "defaultState": "A",
           "transitions": [{"from": "A", "to": "*"}]})",
       "/transitions/0/to", "only stand in \"from\""},
      {R"({"parameters": [{"name": "B", "type": "bool"}], "states": [{"name": "A", "clip": {"duration": 1}},
           {"name": "C", "clip": {"duration": 1}}], "defaultState": "A",
           "transitions": [{"from": "A", "to": "C", "conditions": [{"parameter": "B", "op": "true", "value": 1}]}]})",
       "/transitions/0/conditions/0/value", "takes no value"},
      {R"({"parameters": [{"name": "N", "type": "float"}], "states": [{"name": "A", "clip": {"duration": 1}},
           {"name": "C", "clip": {"duration": 1}}], "defaultState": "A",
           "transitions": [{"from": "A", "to": "C", "conditions": [{"parameter": "N", "op": "above", "value": 1}]}]})",
       "/transitions/0/conditions/0/op", "unknown op \"above\""},
  };
  for (const Case& c : cases) {
    // Each text here is well-formed JSON; Json::parse would throw on a slip in a literal. The
    // faults are ones that only the controller rules can see.
    const Problems problems = validateController(Json::parse(c.doc), "x.json");
    ASSERT_EQ(problems.size(), 1u) << c.doc;
    EXPECT_EQ(problems[0].where, c.where) << c.doc;
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
  }
}

}  // namespace
}  // namespace sbs
