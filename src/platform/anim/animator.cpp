/*
 * Plays a controller's clips on the nodes below its own. Calls that need controller data go
 * through ready(), which loads the named controller if that name has not been tried yet; load()
 * resets the runtime state and enters the default state. play() and transitions share
 * enterState(), which restarts the clock and finds the nodes of the clip's tracks. Setters only
 * store values; advance() later tests transitions, moves the time and writes the pose. params_
 * matches the controller's parameters by index, and targets_ the current clip's tracks.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/anim/controller_file.h"
#include "platform/core/assert.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

const TypeInfo& Animator::staticType() {
  // Built once, on the first call. The computed fields go through the public readers, so dumping
  // an animator may itself trigger the loading of its controller.
  static const TypeInfo type =
      TypeBuilder<Animator>("Animator")
          .field("controller", &Animator::controller_)
          // No controller yet is allowed (code may name one later); a name must stay in anim/.
          .checkedBy(
              [](const std::string& name) { return name.empty() ? name : controllerNameProblem(name); })
          .field("speed", &Animator::speed_)
          .computed("state", FieldKind::String, [](const Animator& a) { return Json(a.currentState()); })
          .computed("params", FieldKind::AnyJson, [](const Animator& a) { return a.paramsJson(); })
          .computed("normalizedTime", FieldKind::Float,
                    [](const Animator& a) { return floatJson(a.normalizedTime()); })
          .build();
  return type;
}

Animator::~Animator() {
  // Covers an animator destroyed while still joined; otherwise the animation system would keep a
  // dangling pointer and advance it on the next pass.
  if (joined_) joined_->remove(*this);
}

// --- lifecycle -------------------------------------------------------------------------------

void Animator::onEnable() {
  if (World* w = world()) w->animation().add(*this);
  // A missing or broken controller is reported as the scene starts, not at first use. An empty
  // name waits for the first pass: code that adds an animator names its controller right after.
  if (!controller_.empty()) ready();
}

// Only leaves the pass: state, time and parameter values stay, so an animator enabled again under
// the same controller name carries on where it stopped.
void Animator::onDisable() {
  if (joined_) joined_->remove(*this);
}

// --- controller ------------------------------------------------------------------------------

bool Animator::ready() const {
  // A failed load counts as tried, so a bad name costs one attempt, not one per frame. Comparing
  // names is what makes setController work: after a change from "A" to "B", loadedName_ is still
  // "A", the test fails and load() runs.
  if (loadTried_ && loadedName_ == controller_) return ctrl_ != nullptr;
  // Loading on first use is part of reading, so const readers may trigger it.
  return const_cast<Animator*>(this)->load();
}

bool Animator::load() {
  World* w = world();
  if (!w) return false;  // not in a world yet; the next call tries again
  loadTried_ = true;
  loadedName_ = controller_;
  ctrl_ = w->animation().controller(controller_);
  // Cleared before the null check, so a failed load leaves no state, targets or values of the
  // previous controller behind. Parameter values set under the old controller are lost too.
  state_ = -1;
  time_ = 0.0;
  targets_.clear();
  params_.clear();
  if (!ctrl_) return false;
  // One value per declared parameter, in the same order: an index from findParameter or from a
  // condition is used directly on params_.
  for (const Parameter& p : ctrl_->parameters) params_.push_back(p.initial);
  // Entering a state refills targets_; reserving the largest clip once keeps that allocation-free.
  targets_.reserve(ctrl_->maxTracks);
  enterState(ctrl_->defaultState);
  return true;
}

std::string Animator::who() const {
  return "Animator on \"" + (node() ? node()->path() : std::string("?")) + "\"";
}

// Logs a message the first time its key is seen. These calls can come every frame, and without the
// key list one wrong name would flood the log. The list is not cleared when the controller
// changes.
void Animator::reportOnce(std::string key, const std::string& message) const {
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(std::move(key));
  if (World* w = world()) w->services().log.error(message);
}

// --- states ----------------------------------------------------------------------------------

void Animator::enterState(int index) {
  // Entering the state that is already current is allowed and restarts it from time 0, which is
  // what play() does with the current state's name.
  state_ = index;
  time_ = 0.0;
  // Makes the next pass write a pose even at speed 0, so a play() on a frozen character still
  // shows the start of the new state.
  poseDirty_ = true;
  targets_.clear();
  const State& s = ctrl_->states[static_cast<size_t>(index)];
  for (const Track& track : s.clip.tracks) {
    Node* target = node() ? node()->find(track.path) : nullptr;
    if (!target)
      reportOnce("track:" + track.path, who() + ": state \"" + s.name + "\" animates \"" + track.path +
                                            "\", which is not a node below it");
    // A missing node is stored as null rather than left out, so targets_[i] still belongs to
    // clip.tracks[i]. The lookup happens only on entry: a node added later under that path is not
    // animated until the state is entered again.
    targets_.emplace_back(target);
  }
}

void Animator::play(std::string_view stateName) {
  if (!ready()) {
    reportOnce("play:" + std::string(stateName), who() + ": no controller loaded (\"" + controller_ +
                                                     "\"); cannot play \"" + std::string(stateName) + "\"");
    return;
  }
  const int index = ctrl_->findState(stateName);
  if (index < 0) {
    reportOnce("state:" + std::string(stateName), who() + ": controller \"" + ctrl_->name +
                                                      "\" has no state \"" + std::string(stateName) + "\"");
    return;
  }
  enterState(index);
}

bool Animator::hasState(std::string_view stateName) const {
  return ready() && ctrl_->findState(stateName) >= 0;
}

const std::string& Animator::currentState() const {
  static const std::string none;
  return ready() && state_ >= 0 ? ctrl_->states[static_cast<size_t>(state_)].name : none;
}

float Animator::normalizedTime() const {
  if (!ready() || state_ < 0) return 0.0f;
  // With a 2 second clip and 5 seconds in the state this gives 2.5: two finished loops and half of
  // the third.
  return static_cast<float>(time_ /
                            static_cast<double>(ctrl_->states[static_cast<size_t>(state_)].clip.duration));
}

// --- parameters ------------------------------------------------------------------------------

bool Animator::hasParameter(std::string_view name) const {
  return ready() && ctrl_->findParameter(name) >= 0;
}

int Animator::paramFor(std::string_view name, ParamType type, const char* use) const {
  const std::string n(name);
  if (!ready()) {
    reportOnce("param:" + n, who() + ": no controller loaded (\"" + controller_ + "\"); " + use + "(\"" + n +
                                 "\") ignored");
    return -1;
  }
  const int index = ctrl_->findParameter(name);
  if (index < 0) {
    // Setters and getters share this key, so an unknown name is reported once in all. The type
    // mismatch below has the caller's name in its key, so setInteger and getInteger on the same
    // float are each reported.
    reportOnce("param:" + n, who() + ": controller \"" + ctrl_->name + "\" has no parameter \"" + n + "\"");
    return -1;
  }
  const ParamType actual = ctrl_->parameters[static_cast<size_t>(index)].type;
  if (actual != type) {
    reportOnce(std::string(use) + ":" + n, who() + ": parameter \"" + n + "\" is " + paramTypeName(actual) +
                                               ", so " + use + " does not apply to it");
    return -1;
  }
  return index;
}

void Animator::setInteger(std::string_view name, int value) {
  if (int i = paramFor(name, ParamType::Int, "setInteger"); i >= 0) params_[static_cast<size_t>(i)].i = value;
}

void Animator::setFloat(std::string_view name, float value) {
  if (int i = paramFor(name, ParamType::Float, "setFloat"); i >= 0) params_[static_cast<size_t>(i)].f = value;
}

void Animator::setBool(std::string_view name, bool value) {
  if (int i = paramFor(name, ParamType::Bool, "setBool"); i >= 0) params_[static_cast<size_t>(i)].b = value;
}

int Animator::getInteger(std::string_view name) const {
  const int i = paramFor(name, ParamType::Int, "getInteger");
  return i >= 0 ? params_[static_cast<size_t>(i)].i : 0;
}

float Animator::getFloat(std::string_view name) const {
  const int i = paramFor(name, ParamType::Float, "getFloat");
  return i >= 0 ? params_[static_cast<size_t>(i)].f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
  const int i = paramFor(name, ParamType::Bool, "getBool");
  return i >= 0 && params_[static_cast<size_t>(i)].b;
}

Json Animator::paramsJson() const {
  Json out = Json::object();
  if (!ready()) return out;
  for (size_t i = 0; i < ctrl_->parameters.size(); ++i) {
    const Parameter& p = ctrl_->parameters[i];
    switch (p.type) {
      case ParamType::Int: out[p.name] = params_[i].i; break;
      case ParamType::Float: out[p.name] = floatJson(params_[i].f); break;
      case ParamType::Bool: out[p.name] = params_[i].b; break;
    }
  }
  return out;
}

// --- playback speed ------------------------------------------------------------------------------

void Animator::setSpeed(float s) {
  SBS_ASSERT(std::isfinite(s) && s >= 0.0f);
  speed_ = s;
}

// --- per frame -------------------------------------------------------------------------------

bool Animator::conditionsHold(const Transition& t) const {
  // All conditions must hold, and an empty list holds at once: such a transition depends only on
  // its source state and its exit time, if it has one.
  for (const Condition& c : t.conditions) {
    const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
    const bool isInt = ctrl_->parameters[static_cast<size_t>(c.parameter)].type == ParamType::Int;
    bool holds = false;
    switch (c.op) {
      case ConditionOp::Greater: holds = isInt ? v.i > c.value.i : v.f > c.value.f; break;
      case ConditionOp::Less: holds = isInt ? v.i < c.value.i : v.f < c.value.f; break;
      // Floats are compared exactly, with no tolerance, so a computed value that is off by a
      // rounding error does not match.
      case ConditionOp::Equals: holds = isInt ? v.i == c.value.i : v.f == c.value.f; break;
      case ConditionOp::NotEqual: holds = isInt ? v.i != c.value.i : v.f != c.value.f; break;
      case ConditionOp::IsTrue: holds = v.b; break;
      case ConditionOp::IsFalse: holds = !v.b; break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::advance(float dt) {
  SBS_ASSERT(std::isfinite(dt) && dt >= 0.0f);
  if (!ready()) return;
  // A frozen character holds everything: its time, its pose and its state.
  const float rate = std::max(speed_, 0.0f);
  if (rate > 0.0f) {
    // First transition (in file order) that applies wins; at most one per pass.
    for (const Transition& t : ctrl_->transitions) {
      // Skipping transitions into the current state keeps an any-state transition whose conditions
      // stay true from restarting its clip on each pass.
      if (t.to == state_ || (t.from != Transition::kAnyState && t.from != state_)) continue;
      // Exit time is counted in clip lengths: 0.9 on a 2 second clip opens the transition at 1.8
      // seconds. The time tested is the one reached by the previous pass, since this pass adds its
      // step further down.
      if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
      if (!conditionsHold(t)) continue;
      enterState(t.to);
      break;
    }
    // Added after the transitions, so a state entered in this pass already gets this frame's step:
    // with dt 0.02 and speed 0.5, its first pose is taken at 0.01 seconds, not at 0.
    time_ += static_cast<double>(dt) * static_cast<double>(rate);
  }
  if (rate > 0.0f || poseDirty_) applyPose();
}

void Animator::applyPose() {
  poseDirty_ = false;
  const Clip& clip = ctrl_->states[static_cast<size_t>(state_)].clip;
  const float t = clipTime(clip, time_);
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    Node* target = targets_[i].get();
    if (!target) continue;
    const Track& track = clip.tracks[i];
    // A track may carry only one kind of key. The sampling functions assert on an empty list, and
    // skipping it leaves that part of the node's transform as it was.
    if (!track.position.empty()) target->setLocalPosition(samplePosition(track.position, t));
    if (!track.rotation.empty()) target->setLocalRotation(sampleRotation(track.rotation, t));
  }
}

}  // namespace sbs
