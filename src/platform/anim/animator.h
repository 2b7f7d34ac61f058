// The Animator component: plays one controller (assets/anim/NAME.json) on its node's subtree.
//
//   auto* am = node->getComponent<Animator>();
//   am->setFloat("Heart", 4.2f);   // transitions read parameters on the next animation pass
//   am->play("NormalWalk");         // switch now, from the start of the clip
//   am->setSpeed(0);               // freeze: time, pose and transitions hold
//
// The controller is looked up the first time it is needed (enable or any call), so game code may
// set parameters from its own creation hooks whatever order the scene's components come in.
// Unknown states and parameters, and a parameter used as the wrong type, are reported through the
// log once per name and change nothing: which states and parameters there are is the controller
// file's to say, so a mismatch is the data's fault as much as the code's. What only code can get
// wrong is checked (SBS_ASSERT, see platform/core/assert.h): a playback speed that is not a number
// of 0 or more, and an animation pass of a negative or non-finite time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/scene/component.h"

namespace sbs {

class Animation;

class Animator : public Component {
  SBS_COMPONENT(Animator)

 public:
  ~Animator() override;

  // --- controller ----------------------------------------------------------------------------
  const std::string& controllerName() const { return controller_; }
  // Names another controller; it is loaded and entered at its default state on next use.
  void setController(std::string name) { controller_ = std::move(name); }
  // True once a controller has been loaded (false when it is missing or broken).
  bool hasController() const { return ready(); }

  // --- states --------------------------------------------------------------------------------
  // Switches to the state at once, at time 0; the pose follows on this frame's animation pass.
  void play(std::string_view stateName);
  bool hasState(std::string_view stateName) const;
  // Name of the current state; "" without a controller.
  const std::string& currentState() const;
  // Time in the current state over its clip's duration; the integer part counts finished loops
  // (so a clip that does not loop reads 1 at its end and keeps growing while it holds).
  float normalizedTime() const;

  // --- parameters ----------------------------------------------------------------------------
  bool hasParameter(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  void setFloat(std::string_view name, float value);
  void setBool(std::string_view name, bool value);
  int getInteger(std::string_view name) const;
  float getFloat(std::string_view name) const;
  bool getBool(std::string_view name) const;

  // --- playback speed ------------------------------------------------------------------------
  // 1 is normal, 0 freezes the character. A negative or NaN speed is checked; a release build, and
  // the scene file's `speed`, count a negative one as 0.
  float speed() const { return speed_; }
  void setSpeed(float s);

  // --- engine side ---------------------------------------------------------------------------
  void onEnable() override;
  void onDisable() override;
  // One animation pass: transitions, then time, then the pose. Called by Animation::update.
  void advance(float dt);
  // Parameter values by name, as dumps show them.
  Json paramsJson() const;

 private:
  bool ready() const;  // loads the named controller if needed; true when one is in use
  bool load();
  void enterState(int index);
  bool conditionsHold(const Transition& t) const;
  void applyPose();
  // Index of the parameter if it exists and has this type, reporting otherwise; -1 on failure.
  int paramFor(std::string_view name, ParamType type, const char* use) const;
  void reportOnce(std::string key, const std::string& message) const;
  std::string who() const;

  friend class Animation;

  // Settings (scene file fields).
  std::string controller_;
  float speed_ = 1.0f;

  // Runtime.
  Animation* joined_ = nullptr;
  bool loadTried_ = false;
  std::string loadedName_;  // controller_ as it was when loading was tried
  std::shared_ptr<const Controller> ctrl_;
  std::vector<ParamValue> params_;
  int state_ = -1;
  double time_ = 0.0;  // seconds in the current state (double: loops may run for hours)
  bool poseDirty_ = false;
  std::vector<Handle<Node>> targets_;  // one per track of the current state's clip
  mutable std::vector<std::string> reported_;
};

}  // namespace sbs
