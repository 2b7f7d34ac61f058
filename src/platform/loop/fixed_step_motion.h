// What the fixed steps moved, so frames can draw it between steps.
//
// Steps run at 50 Hz and frames at the display's rate, so a frame may come between two steps or
// right after one; drawn where the last step left it, a walk advances in uneven jumps (and stands
// still in every frame without a step). Drawing each moved node at `alpha` of the way from its pose
// before the last step to its pose after it (alpha = accumulated time / step) makes the advance
// even, one step behind the simulation.
//
// Only what is drawn changes: the nodes keep their poses, so the game and its output do not.
// The cost is in what moved: a node's first local change in a step records its local pose before
// the change (Node's setters call noteMove inside a step); nothing walks the tree.
//
//   motion.beginDraw(world.stepAlpha());
//   const Mat4 model = motion.drawnMatrix(node);  // its world matrix where it is drawn this frame
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

class Node;

class FixedStepMotion {
 public:
  FixedStepMotion() { moved_.reserve(64); }

  // A fixed step starts: what the one before moved no longer needs drawing between poses. Moves
  // are noted from here to endStep.
  void beginStep() {
    forget();
    inStep_ = true;
  }
  void endStep() { inStep_ = false; }
  // The scene goes: nothing of it is drawn again.
  void forget() {
    ++step_;
    moved_.clear();
  }
  // `node`'s local pose is about to change inside a step (the first change in a step counts).
  void noteMove(Node& node) {
    if (inStep_) entryOf(node);
  }
  // `node` changed parent inside a step: its earlier local pose means nothing under the new one,
  // so it is drawn where it is.
  void noteReparent(Node& node);

  // Starts a frame's drawing at `alpha` (0: the pose before the last step, 1: after it).
  void beginDraw(float alpha);
  // The world matrix `node` is drawn with: its own, moved by its nearest moved ancestor (or
  // itself) to where that one is at alpha.
  Mat4 drawnMatrix(const Node& node);
  // Whether `node` or an ancestor moved in the last step, so that it may be drawn off its pose.
  bool carries(const Node& node) const;
  // Nodes moved by the last step.
  size_t movedCount() const { return moved_.size(); }

 private:
  struct Moved {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    bool snap = false;
    uint64_t drawn = 0;     // the draw whose correction is below
    Mat4 correction{1.0f};  // drawn world matrix times the inverse of the current one
  };
  Moved* entryOf(Node& node);
  const Mat4& correction(Moved& moved, const Node& node);

  std::vector<Moved> moved_;
  uint64_t step_ = 1;  // nodes store the step of their entry; 0 never matches
  uint64_t draw_ = 0;
  float alpha_ = 1.0f;
  bool inStep_ = false;
};

}  // namespace sbs
