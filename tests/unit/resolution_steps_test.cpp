// The scene's drawing resolution under slow and fast frames: down a step per slow window, never
// below one pixel per CSS pixel, back up after a calm, and a failed trial up waits longer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/resolution_steps.h"

namespace sbs {
namespace {

constexpr int kWindow = ResolutionSteps::kWindow;
constexpr double k60Hz = 1000.0 / 60.0;

// Plays `windows` whole windows of frames `ms` apart; returns the ratio after each.
std::vector<double> play(ResolutionSteps& steps, double ms, int windows) {
  std::vector<double> ratios;
  for (int w = 0; w < windows; ++w) {
    for (int i = 0; i < kWindow; ++i) steps.frame(ms);
    ratios.push_back(steps.ratio());
  }
  return ratios;
}

TEST(ResolutionSteps, SlowFramesLowerTheSceneStepByStepDownToOnePixelPerCssPixel) {
  struct Case {
    std::string name;
    double maxRatio;
    std::vector<double> ratios;  // after each slow window
  };
  const std::vector<Case> cases = {
      {"a phone at 3x, backing store capped at 2x", 2.0, {1.75, 1.5, 1.25, 1.0, 1.0, 1.0}},
      {"a ratio between steps ends on the floor, not under it", 1.3, {1.05, 1.0, 1.0}},
      {"one pixel per CSS pixel has nowhere to go", 1.0, {1.0, 1.0}},
      {"a ratio under one is taken as one", 0.5, {1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionSteps steps(c.maxRatio);
    const std::vector<double> ratios = play(steps, 50.0, static_cast<int>(c.ratios.size()));
    ASSERT_EQ(ratios.size(), c.ratios.size());
    for (size_t i = 0; i < ratios.size(); ++i) EXPECT_DOUBLE_EQ(ratios[i], c.ratios[i]) << "window " << i;
    EXPECT_LE(steps.sceneScale(), 1.0);
    EXPECT_GT(steps.sceneScale(), 0.0);
  }
}

TEST(ResolutionSteps, OneSlowFrameOrAPartWindowMovesNothing) {
  ResolutionSteps steps(2.0);
  // A few long frames in a window of ordinary ones: the median is ordinary.
  for (int i = 0; i < kWindow; ++i) EXPECT_FALSE(steps.frame(i % 5 == 0 ? 200.0 : k60Hz));
  EXPECT_DOUBLE_EQ(steps.ratio(), 2.0);
  // Slow frames, then a pause forgets them before the window is judged.
  for (int i = 0; i < kWindow - 1; ++i) steps.frame(80.0);
  steps.restartWindow();
  for (int i = 0; i < kWindow; ++i) steps.frame(k60Hz);
  EXPECT_DOUBLE_EQ(steps.ratio(), 2.0);
  // No interval (the first frame) and a clock that went back count as no frame.
  for (int i = 0; i < 3 * kWindow; ++i) steps.frame(i % 2 == 0 ? 0.0 : -5.0);
  EXPECT_DOUBLE_EQ(steps.ratio(), 2.0);
}

TEST(ResolutionSteps, FramesAtTheDisplayRateRaiseItAgainAndFailedTrialsWaitLonger) {
  ResolutionSteps steps(2.0);
  play(steps, 50.0, 4);
  ASSERT_DOUBLE_EQ(steps.ratio(), 1.0);
  // Calm windows: one trial step up after each calm spell, to the top and no further.
  std::vector<double> ratios = play(steps, k60Hz, 4 * ResolutionSteps::kCalmWindows + 4);
  EXPECT_DOUBLE_EQ(ratios[ResolutionSteps::kCalmWindows - 2], 1.0);
  EXPECT_DOUBLE_EQ(ratios[ResolutionSteps::kCalmWindows - 1], 1.25);
  EXPECT_DOUBLE_EQ(ratios.back(), 2.0);

  // A device on the edge: the step up is slow each time. Each failed trial doubles the calm
  // needed before the next, so the trials thin out instead of flickering every few windows.
  ResolutionSteps edge(2.0);
  play(edge, 50.0, 1);
  ASSERT_DOUBLE_EQ(edge.ratio(), 1.75);
  std::vector<int> trialsAt;
  for (int w = 0; w < 200; ++w) {
    const bool atTop = edge.ratio() >= 2.0;
    for (int i = 0; i < kWindow; ++i) edge.frame(atTop ? 50.0 : k60Hz);
    if (edge.ratio() >= 2.0) trialsAt.push_back(w);
    EXPECT_GE(edge.ratio(), 1.75) << "window " << w;
  }
  ASSERT_GE(trialsAt.size(), 4U);
  for (size_t i = 2; i < trialsAt.size(); ++i) {
    const int gap = trialsAt[i] - trialsAt[i - 1];
    const int before = trialsAt[i - 1] - trialsAt[i - 2];
    EXPECT_TRUE(gap > before || gap >= ResolutionSteps::kMaxCalmWindows) << "trial " << i;
  }
}

TEST(ResolutionSteps, AFasterDisplaySetsTheIntervalFramesAreJudgedBy) {
  // At 120 Hz a 60 Hz frame is two display intervals: slow.
  ResolutionSteps steps(2.0);
  play(steps, 1000.0 / 120.0, 2);
  EXPECT_NEAR(steps.displayMs(), 1000.0 / 120.0, 1e-9);
  EXPECT_DOUBLE_EQ(steps.ratio(), 2.0);
  play(steps, k60Hz, 1);
  EXPECT_DOUBLE_EQ(steps.ratio(), 1.75);
  // A slow device never teaches it a slower display: 30 Hz frames stay slow.
  ResolutionSteps slow(2.0);
  play(slow, 1000.0 / 30.0, 8);
  EXPECT_DOUBLE_EQ(slow.ratio(), 1.0);
  EXPECT_DOUBLE_EQ(slow.displayMs(), k60Hz);
  // A display interval given is kept: 50 ms frames are calm at 20 Hz, and faster ones teach nothing.
  ResolutionSteps given(2.0, 50.0);
  play(given, 50.0, 4);
  play(given, 10.0, 4);
  EXPECT_DOUBLE_EQ(given.ratio(), 2.0);
  EXPECT_DOUBLE_EQ(given.displayMs(), 50.0);
  play(given, 100.0, 1);
  EXPECT_DOUBLE_EQ(given.ratio(), 1.75);
}

}  // namespace
}  // namespace sbs
