#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/input/replay.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

Input::Input(World& world) : world_(world) { queue_.reserve(64); }

// --- front end -------------------------------------------------------------------------------

Vec2 Input::onGrid(Vec2 p) {
  auto grid = [](float v) {
    if (!std::isfinite(v)) return 0.0f;
    // Far past any screen the grid's floats stop being whole eighths; nothing lands there.
    const float clamped = std::clamp(v, -1.0e6f, 1.0e6f);
    return std::round(clamped * kReplayPositionGrid) / kReplayPositionGrid;
  };
  return {grid(p.x), grid(p.y)};
}

bool Input::asReplayEvent(const Event& e, ReplayEvent& r) {
  r.x = e.position.x;
  r.y = e.position.y;
  switch (e.kind) {
    case EventKind::Down: r.kind = ReplayEventKind::PointerDown; return true;
    case EventKind::Up: r.kind = ReplayEventKind::PointerUp; return true;
    case EventKind::Move: r.kind = ReplayEventKind::PointerMove; return true;
    case EventKind::Touch:
      r.id = e.id;
      // A still finger moves as a moving one does, and a cancelled one lifts as an ended one.
      r.kind = e.phase == TouchPhase::Began ? ReplayEventKind::TouchBegan
               : e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary
                   ? ReplayEventKind::TouchMoved
                   : ReplayEventKind::TouchEnded;
      return true;
    case EventKind::Steer:
      r.kind = ReplayEventKind::SteerKeys;
      r.id = e.id;
      return true;
    case EventKind::KeyDown: r.kind = ReplayEventKind::KeyTap; return true;
    case EventKind::KeyUp: return false;  // the tap's second half: KeyTap queues both
    case EventKind::Mute: r.kind = ReplayEventKind::MuteToggle; return true;
  }
  return false;
}

void Input::record(const Event& e) {
  ReplayRecorder* recorder = world_.recorder();
  ReplayEvent r;
  if (recorder && asReplayEvent(e, r)) recorder->record(r);
}

void Input::queuePointerDown(Vec2 windowPx) {
  queue_.push_back({EventKind::Down, TouchPhase::Began, -1, onGrid(windowPx)});
  record(queue_.back());
}

void Input::queuePointerUp() {
  queue_.push_back({EventKind::Up, TouchPhase::Ended, -1, position_});
  record(queue_.back());
}

void Input::queuePointerMove(Vec2 windowPx) {
  queue_.push_back({EventKind::Move, TouchPhase::Moved, -1, onGrid(windowPx)});
  record(queue_.back());
}

void Input::queueAxis(float v) {
  queuedAxis_ = v;
  axisQueued_ = true;
  if (ReplayRecorder* recorder = world_.recorder()) {
    ReplayEvent r;
    r.kind = ReplayEventKind::Axis;
    r.x = v;
    recorder->record(r);
  }
}

void Input::queueTouch(int id, TouchPhase phase, Vec2 windowPx) {
  queue_.push_back({EventKind::Touch, phase, id, onGrid(windowPx)});
  record(queue_.back());
}

void Input::queueSteerKeys(int direction) {
  queue_.push_back({EventKind::Steer, TouchPhase::Moved, std::clamp(direction, -1, 1), position_});
  record(queue_.back());
}

void Input::queueKeyTap() {
  queue_.push_back({EventKind::KeyDown, TouchPhase::Began, -1, position_});
  record(queue_.back());
  queue_.push_back({EventKind::KeyUp, TouchPhase::Ended, -1, position_});
}

void Input::queueMuteToggle() {
  queue_.push_back({EventKind::Mute, TouchPhase::Began, -1, position_});
  record(queue_.back());
}

// --- replays ---------------------------------------------------------------------------------

ReplayInputState Input::state() const {
  ReplayInputState s;
  s.position = position_;
  s.unstepped = unstepped_;
  s.held = held_;
  s.keyHold = keyHold_;
  s.gestureLocked = gestureLocked_;
  s.steerDirection = steerDirection_;
  s.pointerTouch = pointerTouch_;
  s.touches.assign(touches_.begin(), touches_.begin() + touchCount_);
  return s;
}

void Input::restore(const ReplayInputState& s) {
  position_ = onGrid(s.position);
  unstepped_ = s.unstepped;
  held_ = s.held;
  keyHold_ = s.keyHold;
  gestureLocked_ = s.gestureLocked;
  steerDirection_ = std::clamp(s.steerDirection, -1, 1);
  pointerTouch_ = s.pointerTouch;
  touchCount_ = static_cast<int>(std::min<size_t>(s.touches.size(), kMaxTouches));
  for (int i = 0; i < touchCount_; ++i) touches_[i] = s.touches[static_cast<size_t>(i)];
}

void Input::pendingEvents(uint32_t frame, std::vector<ReplayEvent>& out) const {
  for (const Event& e : queue_) {
    ReplayEvent r;
    r.frame = frame;
    if (asReplayEvent(e, r)) out.push_back(r);
  }
  if (axisQueued_) {
    ReplayEvent r;
    r.frame = frame;
    r.kind = ReplayEventKind::Axis;
    r.x = queuedAxis_;
    out.push_back(r);
  }
}

void Input::queueRecorded(const ReplayEvent& e) {
  const Vec2 at{e.x, e.y};
  switch (e.kind) {
    case ReplayEventKind::PointerDown: queuePointerDown(at); break;
    case ReplayEventKind::PointerUp: queuePointerUp(); break;
    case ReplayEventKind::PointerMove: queuePointerMove(at); break;
    case ReplayEventKind::TouchBegan: queueTouch(e.id, TouchPhase::Began, at); break;
    case ReplayEventKind::TouchMoved: queueTouch(e.id, TouchPhase::Moved, at); break;
    case ReplayEventKind::TouchEnded: queueTouch(e.id, TouchPhase::Ended, at); break;
    case ReplayEventKind::SteerKeys: queueSteerKeys(e.id); break;
    case ReplayEventKind::KeyTap: queueKeyTap(); break;
    case ReplayEventKind::Axis: queueAxis(e.x); break;
    case ReplayEventKind::MuteToggle: queueMuteToggle(); break;
    default: break;  // not the pointer's (the world's screen, a dump)
  }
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
    case EventKind::Mute: world_.audio().toggleMute(); return true;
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
  // Each unknown name is logged once, not on every frame that asks for it.
  if (std::find(reportedAxes_.begin(), reportedAxes_.end(), name) == reportedAxes_.end()) {
    reportedAxes_.emplace_back(name);
    world_.services().log.error("input: unknown axis \"" + std::string(name) + "\" (known: \"Mouse X\")");
  }
  return 0.0f;
}

}  // namespace sbs
