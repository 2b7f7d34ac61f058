// The three endings the end gate starts, and the animation steps they end in. Each ending is a
// chain of tweens and completion callbacks made here: nothing polls a timer, so the couple's
// Init(), which kills the tweens of the root, the carriers and the camera, stops an ending wherever
// it has got to and none of its callbacks runs afterwards.
//
// The side of the whole sequence is read once, when the ending starts: the man is on the right only
// when his carrier stands strictly to the right of the woman's (in local x); a tie counts as left.
// A mark or carrier the scene lacks is skipped with what depends on it; the rest still plays.
#include <memory>
#include <string_view>

#include "couple/player_control.h"

#include "platform/anim/animator.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/node.h"
#include "platform/tween/tweens.h"

namespace sbs {

namespace {

// Where the endings take the camera and how long the moves last.
constexpr float kWalkInSeconds = 3.0f;
constexpr float kTurnSeconds = 0.5f;
constexpr float kCameraSwingSeconds = 3.0f;
constexpr float kCameraTurnSeconds = 1.0f;
constexpr Vec3 kEndCameraEuler{13.66f, 0.0f, 0.0f};
constexpr Vec3 kWeddingCamera{0.0f, 2.25f, 9.9f};
constexpr Vec3 kDanceCamera{0.0f, 2.25f, 8.0f};

constexpr Vec3 kPartingCamera{0.0f, 13.0f, 0.5f};
constexpr Vec3 kPartingCameraEuler{46.6f, 0.0f, 0.0f};
constexpr float kPartingCameraTurnSeconds = 2.0f;
constexpr float kPartingApproachSeconds = 1.5f;
constexpr float kSideStepSeconds = 0.5f;
constexpr float kSideStepX = 0.5f;
constexpr float kSideStepZ = 2.0f;
constexpr float kWalkOffYaw = 20.0f;
// The walk-off is slower when the man stood on the left.
constexpr float kWalkOffSecondsManRight = 6.0f;
constexpr float kWalkOffSecondsManLeft = 8.0f;

using safe::play;

bool manOnRight(const PlayerControl& pc) {
  const Node* man = pc.manCarrier.get();
  const Node* woman = pc.womanCarrier.get();
  return man && woman && man->localPosition().x > woman->localPosition().x;
}

EndMarks endMarks(const PlayerControl& pc) {
  EndMarks marks;
  if (const Node* end = pc.endArea.get()) EndMarks::lookups().resolve(*end, marks);
  return marks;
}

// The camera's swing to the view of an end scene: its local position over `moveSeconds` (linear
// or the default curve), its world rotation over `turnSeconds`.
void swingCamera(PlayerControl& pc, const Vec3& localTarget, float moveSeconds, bool linear,
                 const Vec3& worldEuler, float turnSeconds) {
  Node* camera = pc.followCamera.get();
  if (!camera) return;
  Tweens& tweens = pc.world()->tweens();
  Tween move = tweens.moveLocal(*camera, localTarget, moveSeconds);
  if (linear) move.ease(Ease::Linear);
  tweens.rotateEuler(*camera, worldEuler, turnSeconds);
}

// Brings one carrier to a world position over the walk-in time; on arrival it turns to face its
// partner (a local yaw) and then runs `onArrival`, if any.
void walkInAndTurn(PlayerControl& pc, const NodeRef& carrier, const Vec3& target, float yaw,
                   void (PlayerControl::*onArrival)()) {
  Node* n = carrier.get();
  if (!n) return;
  Tweens& tweens = pc.world()->tweens();
  Handle<PlayerControl> self(&pc);
  NodeRef who(n);
  tweens.move(*n, target, kWalkInSeconds).onComplete([self, who, yaw, onArrival] {
    PlayerControl* p = self.get();
    Node* arrived = who.get();
    if (!p || !arrived) return;
    p->world()->tweens().rotateLocalEuler(*arrived, Vec3(0.0f, yaw, 0.0f), kTurnSeconds);
    if (onArrival) (p->*onArrival)();
  });
}

// The wedding and the dance differ only in their marks, targets and final animation.
struct FaceToFace {
  float manX;  // the man's |x| at the mark; the woman stands at the mirror
  float manY;  // heights, absolute world y
  float womanY;
  float zOffset;  // from the mark's world z
  void (PlayerControl::*finale)();
};

void walkInFaceToFace(PlayerControl& pc, float s, const FaceToFace& f) {
  const bool right = manOnRight(pc);
  const float side = right ? 1.0f : -1.0f;
  // Each turns a quarter toward the other: the one on the right looks to -x.
  walkInAndTurn(pc, pc.manCarrier, Vec3(side * f.manX, f.manY, s + f.zOffset), -side * 90.0f, f.finale);
  walkInAndTurn(pc, pc.womanCarrier, Vec3(-side * f.manX, f.womanY, s + f.zOffset), side * 90.0f, nullptr);
}

// What the parting's callbacks share: the controller and the two walk-off marks, kept until the
// last callback has run.
struct PartingRecord {
  Handle<PlayerControl> pc;
  NodeRef endPos1;
  NodeRef endPos2;
  bool manRight = false;
};

// One character's walk-off: a 20 degree turn toward its own side, then a straight walk to the end
// mark of that side, whose position is read now.
void walkOff(Tweens& tweens, Node& carrier, bool onRight, const NodeRef& mark, float seconds) {
  carrier.setLocalEulerAngles(Vec3(0.0f, onRight ? kWalkOffYaw : -kWalkOffYaw, 0.0f));
  if (Node* m = mark.get()) tweens.move(carrier, m->position(), seconds).ease(Ease::Linear);
}

void sideStepAndWalkOff(const std::shared_ptr<PartingRecord>& record) {
  PlayerControl* pc = record->pc.get();
  if (!pc) return;
  Tweens& tweens = pc->world()->tweens();
  const float walkSeconds = record->manRight ? kWalkOffSecondsManRight : kWalkOffSecondsManLeft;

  auto sideStep = [&](const NodeRef& carrierRef, bool onRight) {
    Node* carrier = carrierRef.get();
    if (!carrier) return;
    NodeRef who(carrier);
    tweens.moveLocal(*carrier, Vec3(onRight ? kSideStepX : -kSideStepX, 0.0f, kSideStepZ), kSideStepSeconds)
        .ease(Ease::Linear)
        .onComplete([record, who, onRight, walkSeconds] {
          PlayerControl* p = record->pc.get();
          Node* c = who.get();
          if (!p || !c) return;
          walkOff(p->world()->tweens(), *c, onRight, onRight ? record->endPos2 : record->endPos1,
                  walkSeconds);
        });
  };
  sideStep(pc->manCarrier, record->manRight);
  sideStep(pc->womanCarrier, !record->manRight);
}

}  // namespace

void PlayerControl::letGoAndWalk() {
  if (womanAnimator) womanAnimator->setInteger("TLR", 0);
  if (manAnimator) manAnimator->setInteger("TLR", 0);
  play(manAnimator, "NormalWalk");
  play(womanAnimator, "NormalWalk");
}

void PlayerControl::startKiss() {
  play(manAnimator, "ManKiss");
  play(womanAnimator, "WomanKiss");
}

void PlayerControl::startDance() {
  play(manAnimator, "ManDance");
  play(womanAnimator, "WomanDance");
}

// The wedding: both walk to the wedding place, the man a little above the woman, turn to face each
// other and kiss as the man's turn begins.
void PlayerControl::walkToWeddingPlace() {
  letGoAndWalk();
  swingCamera(*this, kWeddingCamera, kCameraSwingSeconds, false, kEndCameraEuler, kCameraTurnSeconds);
  const Node* place = endMarks(*this).wedding.get();
  if (!place) return;
  walkInFaceToFace(*this, place->position().z, {0.25f, 0.1f, -0.1f, -0.05f, &PlayerControl::startKiss});
}

// The dance: as the wedding, further apart and level, without first leaving the joined pose.
void PlayerControl::walkToDancePlace() {
  const Node* place = endMarks(*this).dance.get();
  const float s = place ? place->position().z : 0.0f;
  swingCamera(*this, kDanceCamera, kCameraSwingSeconds, false, kEndCameraEuler, kCameraTurnSeconds);
  if (!place) return;
  walkInFaceToFace(*this, s, {0.5f, 0.1f, 0.1f, 0.0f, &PlayerControl::startDance});
}

// The parting: the camera rises to look down, the couple walks on to the parting place, each steps
// aside and walks off toward its own side's end mark.
void PlayerControl::walkApart() {
  auto record = std::make_shared<PartingRecord>();
  record->pc = Handle<PlayerControl>(this);
  const EndMarks marks = endMarks(*this);
  const Node* place = marks.parting.get();
  record->endPos1 = marks.partingEnd1;
  record->endPos2 = marks.partingEnd2;
  record->manRight = manOnRight(*this);

  swingCamera(*this, kPartingCamera, kCameraSwingSeconds, true, kPartingCameraEuler,
              kPartingCameraTurnSeconds);

  // Without the parting place the couple steps aside where it stands.
  if (!place) {
    sideStepAndWalkOff(record);
    return;
  }
  world()
      ->tweens()
      .moveAxis(*node(), Axis::Z, place->position().z, kPartingApproachSeconds)
      .ease(Ease::Linear)
      .onComplete([record] { sideStepAndWalkOff(record); });
}

}  // namespace sbs
