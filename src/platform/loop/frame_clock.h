// The front ends' frame time: the time between two frames on the wall clock, with pauses taken out.
// A pause (window unfocused or iconified, browser tab hidden) plays no frames at all, so game time,
// physics, tweens, delayed calls and particles all stand still; the first frame after it, like the
// very first frame, gets one ordinary frame's time instead of the span the game was away.
//
//   FrameClock clock(world.settings().maxFrameTime);
//   clock.setPaused(!focused || iconified);      // from the window system's callbacks
//   if (!clock.paused()) world.frame(clock.tick(glfwGetTime()));
//
// Frame times are capped at maxFrameTime, as World::frame caps them, so what the particles are
// given matches what the game played, and come in whole 1/1200ths of a second (the time left over
// carried to the next frame): a replay keeps a run of frames of one length in a few bytes (a
// 60 Hz display gives 20 ticks a frame, 144 Hz 8 or 9), and the game's time still follows the wall
// clock.
#pragma once

namespace sbs {

class FrameClock {
 public:
  // One frame at 60 Hz: what the first frame and the first one after a pause are given.
  static constexpr double kResumeFrameTime = 1.0 / 60.0;
  static constexpr double kTicksPerSecond = 1200.0;

  explicit FrameClock(double maxFrameTime) : maxFrameTime_(maxFrameTime) {}

  // Pausing twice, or resuming a running clock, changes nothing.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // The frame time of a frame that starts at `now` (seconds, any clock that only goes forward),
  // between 0 and maxFrameTime. Not to be called while paused: a paused front end plays no frame.
  float tick(double now);

 private:
  double maxFrameTime_;
  double last_ = 0.0;
  double owed_ = 0.0;  // wall time not yet given to a frame (or given ahead), under a tick
  bool paused_ = false;
  bool fresh_ = true;  // no frame since the start or the last pause: `last_` means nothing
};

}  // namespace sbs
