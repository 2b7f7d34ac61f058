// Pointer input: the mouse, or the first finger on a touch screen, as one pointer with a button
// (0), a position and a horizontal movement axis; on a desktop the keyboard can hold it too.
//
// The front end queues what happened since the last frame (queuePointer*, queueTouch, queueAxis,
// queueSteerKeys, queueKeyTap); World::frame calls beginFrame() first, which turns the queue into
// this frame's state. Game code then reads edges and positions that stay fixed for the whole frame:
//
//   if (input.getMouseButtonDown(0)) startWalking();        // pressed this frame
//   if (input.getMouseButtonUp(0)) stopSteering();          // released this frame
//   float dx = input.getAxis("Mouse X");                    // window widths x axisScale
//
// A press and a release that arrive for the same frame are both seen: the second edge waits for
// the next frame, so a quick tap is never lost.
//
// Inside a physics step "Mouse X" is the movement since the last step, not the frame's: the
// frame's pixels are shared out among its steps, and a frame without a step keeps them for the
// next one, so a drag steers as far at 30 Hz as at 144 Hz. Outside the steps it is the frame's
// movement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

class World;
struct ReplayEvent;
struct ReplayInputState;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The desktop's steering keys as a front end sees them (left arrow or A, right arrow or D): it
// records each change and passes direction() to Input::queueSteerKeys.
struct SteerKeys {
  bool left = false;
  bool right = false;
  int direction() const { return (right ? 1 : 0) - (left ? 1 : 0); }
};

class Input {
 public:
  explicit Input(World& world);

  // --- frame ---------------------------------------------------------------------------------
  // Applies the queued events to this frame's state (called by World before anything else).
  // `steps`: how many physics steps this frame runs. A release waits for a frame with a step while
  // movement made before it has not been stepped, so the end of a flick still steers.
  void beginFrame(float dt, int steps);
  // World calls these around the physics steps of a frame: `count` steps follow, each opened by
  // beginStep(), which gives it its share of the movement not yet stepped.
  void beginSteps(int count);
  void beginStep();
  void endSteps();

  // --- front end -----------------------------------------------------------------------------
  void queuePointerDown(Vec2 windowPx);
  void queuePointerUp();
  void queuePointerMove(Vec2 windowPx);
  // The next frame's "Mouse X" is exactly v in each of its steps, whatever the pointer or the keys
  // do (scripted drags and the bot). The pointer's own movement in that frame is not kept.
  void queueAxis(float v);
  // The desktop's steering keys: -1 (left held), 0 (none, or both), +1 (right held). While one is
  // held the pointer is held too (pressed at its position if it was up, no button of the
  // interface taken) and "Mouse X" moves steadily at kKeyAxisPerSecond.
  void queueSteerKeys(int direction);
  // Space or Enter: a tap at the pointer's position that clicks the shown submit button (see
  // Button::submitKey) instead of whatever button lies under the pointer.
  void queueKeyTap();
  // M: the sound on or off, at the next frame (so a replay toggles it where the player did).
  void queueMuteToggle();
  static constexpr float kKeyAxisPerSecond = 15.0f;  // axis units a second while a steering key is down
  // With multi-touch off (world.services().screen), only the first finger of a gesture drives the
  // pointer; other fingers are ignored until every finger has lifted. With it on, a finger that
  // lands while the pointer is up takes the pointer at once.
  void queueTouch(int id, TouchPhase phase, Vec2 windowPx);

  // --- game ----------------------------------------------------------------------------------
  bool getMouseButtonDown(int button) const { return button == 0 && pressed_; }
  bool getMouseButtonUp(int button) const { return button == 0 && released_; }
  bool getMouseButton(int button) const { return button == 0 && held_; }
  // Window pixels from the top left.
  Vec2 mousePosition() const { return position_; }
  // "Mouse X": the pointer's horizontal movement in window widths times settings().axisScale,
  // positive to the right, 0 when still: inside a physics step its share of the movement since the
  // last step, elsewhere the movement over the last frame. Unknown names give 0 and one log error
  // per name.
  float getAxis(std::string_view name);
  // Fingers on the screen that count (at most one with multi-touch off).
  int touchCount() const { return countedTouches_; }
  // How this frame's press came: from the pointer, a steering key or a key tap.
  enum class PressSource : uint8_t { Pointer, SteerKey, KeyTap };
  PressSource pressSource() const { return pressSource_; }

  // --- replays -------------------------------------------------------------------------------
  // Every position queued is put on the replay's grid (an eighth of a pixel), so what a replay
  // keeps is exactly what played. A recording world's queue calls also go to its recorder.
  static Vec2 onGrid(Vec2 windowPx);
  // What lasts from frame to frame, for a replay that starts here; restore() sets it back in a
  // fresh world before its first frame.
  ReplayInputState state() const;
  void restore(const ReplayInputState& state);
  // The events still queued (waiting for a later frame), as a replay's events of `frame`.
  void pendingEvents(uint32_t frame, std::vector<ReplayEvent>& out) const;
  // Queues one recorded event as the front end queued it.
  void queueRecorded(const ReplayEvent& e);

 private:
  enum class EventKind : uint8_t { Down, Up, Move, Touch, Steer, KeyDown, KeyUp, Mute };
  struct Event {
    EventKind kind;
    TouchPhase phase;
    int id;
    Vec2 position;
  };

  // Returns false when the event must wait for the next frame (a second edge in one frame).
  bool apply(const Event& e);
  void record(const Event& e);
  // The replay's form of a queued event; false for one a replay does not keep (a tap's release,
  // which the tap queues itself).
  static bool asReplayEvent(const Event& e, ReplayEvent& r);
  bool applyTouch(const Event& e);
  bool down(Vec2 p);
  bool up();
  // A release of the finger or the mouse: false (wait) while its movement awaits a step.
  bool pointerUp();
  float toAxis(float pixels) const;
  bool steer(int direction);
  // A press that the keys make at the pointer's position: false when it must wait a frame.
  bool keyDown(PressSource source);
  void moveTo(Vec2 p);
  int findTouch(int id) const;
  void removeTouch(int index);

  World& world_;
  std::vector<Event> queue_;
  float queuedAxis_ = 0.0f;
  bool axisQueued_ = false;

  bool pressed_ = false;
  bool released_ = false;
  bool held_ = false;
  Vec2 position_{0.0f};
  float movedX_ = 0.0f;  // pixels moved this frame
  float axisX_ = 0.0f;   // the frame's "Mouse X", or the step's inside one
  float frameAxis_ = 0.0f;
  float keyAxis_ = 0.0f;       // what the held steering key adds in one step
  float unstepped_ = 0.0f;     // axis moved since the last physics step that no step has applied
  bool axisOverride_ = false;  // this frame's axis was queued: each step reads it as it is
  int stepsLeft_ = 0;
  int framesSteps_ = 0;  // physics steps of the frame being sampled
  int steerDirection_ = 0;
  bool keyHold_ = false;  // the keys hold the pointer, not a finger or the mouse
  PressSource pressSource_ = PressSource::Pointer;

  // Fingers currently down, in landing order; a fixed table so touches never allocate.
  static constexpr int kMaxTouches = 10;
  std::array<int, kMaxTouches> touches_{};  // finger ids
  int touchCount_ = 0;
  int pointerTouch_ = -1;       // id of the finger that drives the pointer, -1 when none
  bool gestureLocked_ = false;  // multi-touch off: the first finger was taken; wait for all to lift
  int countedTouches_ = 0;

  std::vector<std::string> reportedAxes_;
};

}  // namespace sbs
