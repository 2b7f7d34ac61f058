// Pointer input: the mouse, or the first finger on a touch screen, as one pointer with a button
// (0), a position and a horizontal movement axis.
//
// The front end queues what happened since the last frame (queuePointer*, queueTouch, queueAxis);
// World::frame calls beginFrame() first, which turns the queue into this frame's state. Game code
// then reads edges and positions that stay fixed for the whole frame:
//
//   if (input.getMouseButtonDown(0)) startWalking();        // pressed this frame
//   if (input.getMouseButtonUp(0)) stopSteering();          // released this frame
//   float dx = input.getAxis("Mouse X");                    // window widths x axisScale
//
// A press and a release that arrive for the same frame are both seen: the second edge waits for
// the next frame, so a quick tap is never lost.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

class Input {
 public:
  explicit Input(World& world);

  // --- frame ---------------------------------------------------------------------------------
  // Applies the queued events to this frame's state (called by World before anything else).
  void beginFrame();

  // --- front end -----------------------------------------------------------------------------
  void queuePointerDown(Vec2 windowPx);
  void queuePointerUp();
  void queuePointerMove(Vec2 windowPx);
  // The next frame's "Mouse X" is exactly v, whatever the pointer does (scripted drags).
  void queueAxis(float v);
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
  // "Mouse X": the pointer's horizontal movement over the last frame in window widths times
  // settings().axisScale, positive to the right, 0 when still. Unknown names give 0 and one log
  // error per name.
  float getAxis(std::string_view name);
  // Fingers on the screen that count (at most one with multi-touch off).
  int touchCount() const { return countedTouches_; }

 private:
  enum class EventKind : uint8_t { Down, Up, Move, Touch };
  struct Event {
    EventKind kind;
    TouchPhase phase;
    int id;
    Vec2 position;
  };

  // Returns false when the event must wait for the next frame (a second edge in one frame).
  bool apply(const Event& e);
  bool applyTouch(const Event& e);
  bool down(Vec2 p);
  bool up();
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
  float axisX_ = 0.0f;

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
