// The 3D scene's drawing resolution, stepped to the frames the device manages. A weak GPU with
// many pixels (a phone at devicePixelRatio 3) cannot fill them every display interval: rather than
// halving the frame rate, the scene draws at fewer pixels per CSS pixel, step by step, and climbs
// back once frames come at the display's rate again. The interface draws at the full resolution
// whatever the step, so text stays sharp.
//
//   ResolutionSteps steps(std::min(devicePixelRatio, 2.0));   // the most pixels a CSS pixel gets
//   steps.frame(msSinceLastFrame);                             // every drawn frame
//   renderer.draw(world, w, h, motion, steps.ratio() / steps.maxRatio());
//
// The display's interval is taken as the shortest typical interval seen (a 60 Hz display is
// assumed until faster frames show otherwise). The steps are judged on the median of each window
// of frames, so one slow frame (a tab switch, a garbage collection) moves nothing. Going down is
// quick (one window); going up is a trial after a longer calm, and a trial that fails waits twice
// as long before the next, so a device on the edge does not flicker between two steps.
#pragma once

#include <array>

namespace sbs {

class ResolutionSteps {
 public:
  static constexpr int kWindow = 20;          // frames a judgement looks at
  static constexpr double kStepRatio = 0.25;  // pixels per CSS pixel between two steps
  static constexpr double kMinRatio = 1.0;    // never blurrier than the page itself
  static constexpr double kAssumedDisplayMs = 1000.0 / 60.0;
  static constexpr double kSlow = 1.25;       // median over display interval that lowers a step
  static constexpr double kSteady = 1.1;      // median under display interval x this is a calm window
  static constexpr int kCalmWindows = 3;      // calm windows before the first trial up
  static constexpr int kMaxCalmWindows = 48;  // the longest wait after failed trials

  // `maxRatio`: the backing store's pixels per CSS pixel, the resolution the scene starts at.
  // `displayMs` above 0 is the display's interval, taken as given instead of learnt (for tests
  // and benchmarks on a machine whose frames are slow at any size).
  explicit ResolutionSteps(double maxRatio, double displayMs = 0.0);

  // One drawn frame, `intervalMs` after the one before. Returns true when the step changed.
  bool frame(double intervalMs);
  // Forgets the frames of the window being gathered: after a pause or a resize, whose intervals
  // say nothing about drawing.
  void restartWindow() { count_ = 0; }

  double ratio() const { return ratio_; }
  double maxRatio() const { return maxRatio_; }
  // The scene's share of the backing store's width and height, in (0, 1].
  double sceneScale() const { return ratio_ / maxRatio_; }
  double displayMs() const { return displayMs_; }

 private:
  double judgeWindow();

  std::array<double, kWindow> window_{};
  int count_ = 0;
  double maxRatio_;
  double ratio_;
  double displayMs_;
  bool learnDisplay_;
  int calm_ = 0;                   // calm windows in a row at this step
  int calmNeeded_ = kCalmWindows;  // before the next trial up
  bool trial_ = false;             // the step was just raised on trial
};

}  // namespace sbs
