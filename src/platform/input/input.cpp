/*
 * Collects pointer, touch and axis input between frames and turns it into per-frame state. The
 * queue functions only store events; beginFrame applies them in order until one asks to wait. That
 * keeps a press and its release in separate frames, so a quick tap is not lost. One finger at a
 * time drives the pointer, through the same down, moveTo and up as the mouse, while the others are
 * only tracked.
 */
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

// The last value queued before a frame wins, and even a 0 replaces the pointer's movement for that
// frame.
void Input::queueAxis(float v) {
  queuedAxis_ = v;
  axisQueued_ = true;
}

void Input::queueTouch(int id, TouchPhase phase, Vec2 windowPx) {
  queue_.push_back({EventKind::Touch, phase, id, windowPx});
}

// --- frame -----------------------------------------------------------------------------------

void Input::beginFrame() {
  // Cleared before any event is applied, because down() and up() read these flags as what has
  // happened this frame.
  pressed_ = released_ = false;
  movedX_ = 0.0f;
  size_t applied = 0;
  while (applied < queue_.size() && apply(queue_[applied])) ++applied;
  // What is left waits for the next frame, in order.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));

  // The axis is the share of the screen width moved, times axisScale: 50 of 1000 pixels at a scale
  // of 20 give 1.0. A width of 0 gives 0.
  const float width = world_.settings().screenSize.x;
  if (axisQueued_)
    axisX_ = queuedAxis_;
  else
    axisX_ = width > 0.0f ? movedX_ / width * world_.settings().axisScale : 0.0f;
  axisQueued_ = false;

  const bool multiTouch = world_.services().screen.multiTouchEnabled;
  countedTouches_ = multiTouch ? touchCount_ : (pointerTouch_ >= 0 ? 1 : 0);
}

// False means the event stays queued and blocks those behind it. Down, Up, Down queued together
// take three frames: the first Down, then the Up, then the second Down.
bool Input::apply(const Event& e) {
  switch (e.kind) {
    case EventKind::Down: return down(e.position);
    case EventKind::Up: return up();
    case EventKind::Move: moveTo(e.position); return true;
    case EventKind::Touch: return applyTouch(e);
  }
  return true;
}

bool Input::down(Vec2 p) {
  if (held_) {  // a repeated press is only a move
    moveTo(p);
    return true;
  }
  if (released_) return false;  // released this frame: the new press is next frame's
  held_ = true;
  pressed_ = true;
  // Landing somewhere is not movement: a finger put down across the screen must not steer.
  position_ = p;
  return true;
}

bool Input::up() {
  // A release with nothing held is used up, so it cannot block the queue.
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
  // The lock lasts until the last finger lifts.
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
      // With multi-touch off, the finger that starts a gesture is the only one to drive it. If
      // fingers 1 and 2 are down and 1 lifts, a new finger 3 is tracked but does not take the
      // pointer.
      const bool takes = pointerTouch_ < 0 && (multiTouch || !gestureLocked_);
      // Must come before the finger is stored: the same event is tried again next frame and would
      // then look like a repeated begin.
      if (takes && released_) return false;  // the pointer was released this frame
      // A finger beyond the limit is dropped, and its later moves and lift are ignored because
      // findTouch does not know it.
      if (touchCount_ == kMaxTouches) return true;
      touches_[touchCount_++] = e.id;
      if (takes) {
        pointerTouch_ = e.id;
        gestureLocked_ = true;
        // The result can be ignored, since the one case in which down() waits was ruled out above.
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
        // Returns before anything changes, so the whole lift can be repeated next frame.
        if (pressed_) return false;  // landed this frame: the lift is next frame's
        // The last stretch of travel still counts toward the axis.
        moveTo(e.position);
        up();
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
  // Each unknown name is logged once, not on every frame that asks for it.
  if (std::find(reportedAxes_.begin(), reportedAxes_.end(), name) == reportedAxes_.end()) {
    reportedAxes_.emplace_back(name);
    world_.services().log.error("input: unknown axis \"" + std::string(name) + "\" (known: \"Mouse X\")");
  }
  return 0.0f;
}

}  // namespace sbs
