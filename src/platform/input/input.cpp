#include "platform/input/input.h"

#include <algorithm>

#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

Input::Input(World& world) : world_(world) { queue_.reserve(64); }

// --- front end -------------------------------------------------------------------------------

void Input::queuePointerDown(Vec2 windowPx) {
  queue_.push_back({EventKind::Down, TouchPhase::Began, -1, windowPx});
}

void Input::queuePointerUp() { queue_.push_back({EventKind::Up, TouchPhase::Ended, -1, position_}); }

void Input::queuePointerMove(Vec2 windowPx) {
  queue_.push_back({EventKind::Move, TouchPhase::Moved, -1, windowPx});
}

void Input::queueAxis(float v) {
  queuedAxis_ = v;
  axisQueued_ = true;
}

void Input::queueTouch(int id, TouchPhase phase, Vec2 windowPx) {
  queue_.push_back({EventKind::Touch, phase, id, windowPx});
}

void Input::queueSteerKeys(int direction) {
  queue_.push_back({EventKind::Steer, TouchPhase::Moved, std::clamp(direction, -1, 1), position_});
}

void Input::queueKeyTap() {
  queue_.push_back({EventKind::KeyDown, TouchPhase::Began, -1, position_});
  queue_.push_back({EventKind::KeyUp, TouchPhase::Ended, -1, position_});
}

// --- frame -----------------------------------------------------------------------------------

void Input::beginFrame(float dt, int steps) {
  framesSteps_ = steps;
  pressed_ = released_ = false;
  pressSource_ = PressSource::Pointer;
  movedX_ = 0.0f;
  size_t applied = 0;
  while (applied < queue_.size() && apply(queue_[applied])) ++applied;
  // What is left waits for the next frame, in order.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));

  const WorldSettings& settings = world_.settings();
  const float keyRate = static_cast<float>(steerDirection_) * kKeyAxisPerSecond;
  keyAxis_ = keyRate * settings.fixedStep;
  axisOverride_ = axisQueued_;
  if (axisQueued_) {
    frameAxis_ = queuedAxis_;
  } else {
    const float moved = toAxis(movedX_);
    frameAxis_ = moved + keyRate * dt;
    unstepped_ += moved;
  }
  axisX_ = frameAxis_;
  axisQueued_ = false;

  const bool multiTouch = world_.services().screen.multiTouchEnabled;
  countedTouches_ = multiTouch ? touchCount_ : (pointerTouch_ >= 0 ? 1 : 0);
}

void Input::beginSteps(int count) { stepsLeft_ = count; }

void Input::beginStep() {
  if (axisOverride_) {
    axisX_ = frameAxis_;
    return;
  }
  // An even share of what no step has applied yet: the last step of the frame takes the rest, so
  // every pixel is applied exactly once.
  const float share = stepsLeft_ > 1 ? unstepped_ / static_cast<float>(stepsLeft_) : unstepped_;
  unstepped_ -= share;
  if (stepsLeft_ > 0) --stepsLeft_;
  axisX_ = share + keyAxis_;
}

void Input::endSteps() {
  stepsLeft_ = 0;
  axisX_ = frameAxis_;
}

bool Input::apply(const Event& e) {
  switch (e.kind) {
    case EventKind::Down: return down(e.position);
    case EventKind::Up: return keyHold_ || pointerUp();  // the mouse lets go of nothing the keys hold
    case EventKind::Move: moveTo(e.position); return true;
    case EventKind::Touch: return applyTouch(e);
    case EventKind::Steer: return steer(e.id);
    case EventKind::KeyDown: return keyDown(PressSource::KeyTap);
    case EventKind::KeyUp:
      // A steering key still down keeps holding the pointer.
      if (!keyHold_ || steerDirection_ != 0) return true;
      if (!up()) return false;
      keyHold_ = false;
      return true;
  }
  return true;
}

bool Input::down(Vec2 p) {
  if (held_) {  // a repeated press is only a move
    moveTo(p);
    keyHold_ = false;  // the finger or the mouse has it now, and its release ends it
    return true;
  }
  if (released_) return false;  // released this frame: the new press is next frame's
  held_ = true;
  pressed_ = true;
  // Landing somewhere is not movement: a finger put down across the screen must not steer, and
  // what the pointer did before it landed steers nothing either.
  position_ = p;
  movedX_ = 0.0f;
  unstepped_ = 0.0f;
  return true;
}

float Input::toAxis(float pixels) const {
  const float width = world_.settings().screenSize.x;
  return width > 0.0f ? pixels / width * world_.settings().axisScale : 0.0f;
}

bool Input::pointerUp() {
  // Steering stops at the release: movement that no step has applied yet would be lost with it.
  const float waiting = unstepped_ + (axisQueued_ ? 0.0f : toAxis(movedX_));
  if (held_ && framesSteps_ == 0 && waiting != 0.0f) return false;
  return up();
}

bool Input::keyDown(PressSource source) {
  if (held_) return true;  // a finger or the mouse is down already: nothing to press
  if (!down(position_)) return false;
  keyHold_ = true;
  pressSource_ = source;
  return true;
}

bool Input::steer(int direction) {
  if (direction == steerDirection_) return true;
  if (direction != 0 && steerDirection_ == 0) {
    if (!keyDown(PressSource::SteerKey)) return false;
  } else if (direction == 0 && keyHold_) {
    if (!up()) return false;
    keyHold_ = false;
  }
  steerDirection_ = direction;
  return true;
}

bool Input::up() {
  if (!held_) return true;
  if (pressed_) return false;  // pressed this frame: the release is next frame's
  held_ = false;
  released_ = true;
  return true;
}

void Input::moveTo(Vec2 p) {
  movedX_ += p.x - position_.x;
  position_ = p;
}

int Input::findTouch(int id) const {
  for (int i = 0; i < touchCount_; ++i)
    if (touches_[i] == id) return i;
  return -1;
}

void Input::removeTouch(int index) {
  for (int i = index; i + 1 < touchCount_; ++i) touches_[i] = touches_[i + 1];
  --touchCount_;
  if (touchCount_ == 0) gestureLocked_ = false;
}

bool Input::applyTouch(const Event& e) {
  const int index = findTouch(e.id);
  switch (e.phase) {
    case TouchPhase::Began: {
      if (index >= 0) {  // a repeated begin of a finger already down
        if (e.id == pointerTouch_) moveTo(e.position);
        return true;
      }
      const bool multiTouch = world_.services().screen.multiTouchEnabled;
      const bool takes = pointerTouch_ < 0 && (multiTouch || !gestureLocked_);
      if (takes && released_) return false;  // the pointer was released this frame
      if (touchCount_ == kMaxTouches) return true;
      touches_[touchCount_++] = e.id;
      if (takes) {
        pointerTouch_ = e.id;
        gestureLocked_ = true;
        down(e.position);
      }
      return true;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (index >= 0 && e.id == pointerTouch_) moveTo(e.position);
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (index < 0) return true;
      if (e.id == pointerTouch_) {
        if (pressed_) return false;  // landed this frame: the lift is next frame's
        moveTo(e.position);
        if (!keyHold_ && !pointerUp()) return false;
        pointerTouch_ = -1;
      }
      removeTouch(index);
      return true;
  }
  return true;
}

// --- game ------------------------------------------------------------------------------------

float Input::getAxis(std::string_view name) {
  if (name == "Mouse X") return axisX_;
  if (std::find(reportedAxes_.begin(), reportedAxes_.end(), name) == reportedAxes_.end()) {
    reportedAxes_.emplace_back(name);
    world_.services().log.error("input: unknown axis \"" + std::string(name) + "\" (known: \"Mouse X\")");
  }
  return 0.0f;
}

}  // namespace sbs
