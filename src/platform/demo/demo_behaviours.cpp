/*
 * Three behaviours describe themselves to the type registry and act through engine callbacks. Each
 * staticType() builds its description once, on the first call, and registerDemoTypes() hands all
 * three to the global registry. The walker moves its node itself, the spinner leaves the motion to
 * a tween, and the gates count and log contacts.
 */
#include "platform/demo/demo_behaviours.h"

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"

namespace sbs {

const TypeInfo& DemoWalker::staticType() {
  static const TypeInfo type = TypeBuilder<DemoWalker>("DemoWalker")
                                   .field("speed", &DemoWalker::speed)
                                   .state("gatesCrossed", &DemoWalker::gatesCrossed)
                                   .method("Announce", &DemoWalker::Announce)
                                   .build();
  return type;
}

// The string must match the method name given in staticType().
void DemoWalker::onStart() { invoke("Announce", 1.0f); }

void DemoWalker::onFixedUpdate() {
  Vec3 p = node()->localPosition();
  // Local z follows the parent's axes, so turning this node does not change its course. At speed 2
  // a deltaTime of 0.02 adds 0.04.
  p.z += speed * world()->deltaTime();
  node()->setLocalPosition(p);
}

void DemoWalker::onContactBegin(Node& /*other*/) { ++gatesCrossed; }

void DemoWalker::Announce() { world()->services().log.debug(node()->name + " has walked for one second"); }

const TypeInfo& DemoGate::staticType() {
  static const TypeInfo type = TypeBuilder<DemoGate>("DemoGate")
                                   .state("entered", &DemoGate::entered)
                                   .state("left", &DemoGate::left)
                                   .build();
  return type;
}

void DemoGate::onContactBegin(Node& other) {
  ++entered;
  world()->services().log.debug(other.name + " entered " + node()->name);
}

void DemoGate::onContactEnd(Node& other) {
  // While each begin gets its end, entered minus left is the number of contacts still open.
  ++left;
  world()->services().log.debug(other.name + " left " + node()->name);
}

const TypeInfo& DemoSpinner::staticType() {
  // A turn's time feeds a tween, which takes no negative one: a file is told so as it loads.
  static const TypeInfo type = TypeBuilder<DemoSpinner>("DemoSpinner")
                                   .field("secondsPerTurn", &DemoSpinner::secondsPerTurn)
                                   .atLeast(0)
                                   .build();
  return type;
}

void DemoSpinner::onStart() {
  // Linear easing keeps the speed even where one turn meets the next: 2 seconds per turn gives a
  // steady 180 degrees a second.
  world()->tweens().spinLocal(*node(), {0, 1, 0}, 360.0f, secondsPerTurn).ease(Ease::Linear).loops(-1);
}

void registerDemoTypes() {
  TypeRegistry::global().add(DemoWalker::staticType());
  TypeRegistry::global().add(DemoGate::staticType());
  TypeRegistry::global().add(DemoSpinner::staticType());
}

}  // namespace sbs
