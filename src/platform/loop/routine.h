// Waiting routines: a behaviour's operation that runs across frames, written as a C++20
// coroutine that waits for game time with co_await.
//
//   Routine Blink::flash() {
//     for (int i = 0; i < 3; ++i) {
//       node()->setActive(...);
//       co_await seconds(0.5f);  // resumes once half a second of game time has passed
//     }
//   }
//   ...
//   startRoutine(flash());       // or world()->scheduler().start(*this, flash())
//
// A Routine only holds the suspended coroutine; nothing runs until the scheduler starts it. The
// start runs the body at once up to its first wait; the scheduler resumes it in later frames. It
// stops (its frame is destroyed without resuming) when its behaviour's node is deactivated or
// destroyed, or when the behaviour is destroyed. A Routine dropped without being started frees its
// frame.
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

#include "platform/core/coroutine.h"

namespace sbs {

class Routine {
 public:
  struct promise_type {
    // Set by the awaitable when the routine suspends; read by the scheduler right after.
    float wait = 0.0f;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    // Stays suspended at the end so the scheduler sees done() and destroys the frame itself.
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from blocks this thread keeps (reserveRoutineFrames): a routine started in play
    // takes the block of one that ended, so play does not allocate for it.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using CoHandle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over (to the scheduler); the Routine is empty afterwards.
  CoHandle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(CoHandle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  CoHandle handle_;
};

// Makes sure this thread keeps at least `count` free blocks for routine frames, so that as many
// routines can run at once without an allocation (a level's start calls it for what it can run).
void reserveRoutineFrames(size_t count);

// `co_await Wait{s}` inside a Routine suspends it until s seconds of game time have passed since
// it suspended; 0 (or less) resumes it in the next frame (the next in which game time moves on).
struct Wait {
  float seconds = 0.0f;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const noexcept { h.promise().wait = seconds; }
  void await_resume() const noexcept {}
};

inline Wait seconds(float s) { return Wait{s}; }

}  // namespace sbs
