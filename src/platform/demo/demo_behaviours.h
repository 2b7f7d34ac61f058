// The behaviours of the bundled demo scene (assets/scenes/demo.json): a walker that crosses trigger
// gates, gates that log their contacts, a spinner turned by an endless tween, and a delayed call.
// They show the engine working end to end and give the runner's scenario tests a scene that does
// not depend on the game.
#pragma once

#include "platform/scene/component.h"

namespace sbs {

// Moves its node forward (+z) at `speed` units per second in each physics step; one second after
// it starts it announces itself through a delayed call.
class DemoWalker : public Behaviour {
  SBS_COMPONENT(DemoWalker)
 public:
  float speed = 2.0f;
  int gatesCrossed = 0;

  void onStart() override;
  void onFixedUpdate() override;
  void onContactBegin(Node& other) override;
  void Announce();
};

// Logs contact begin and end with the walker.
class DemoGate : public Behaviour {
  SBS_COMPONENT(DemoGate)
 public:
  int entered = 0;
  int left = 0;

  void onContactBegin(Node& other) override;
  void onContactEnd(Node& other) override;
};

// Spins its node about y forever with a relative tween: one turn every `secondsPerTurn`.
class DemoSpinner : public Behaviour {
  SBS_COMPONENT(DemoSpinner)
 public:
  float secondsPerTurn = 2.0f;

  void onStart() override;
};

void registerDemoTypes();

}  // namespace sbs
