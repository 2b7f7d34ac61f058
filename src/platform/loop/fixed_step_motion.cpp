/*
 * Blends each moved node's pose from before the step with its present one, and keeps the
 * difference as a world-space correction that unmoved descendants share. beginDraw must precede a
 * frame's drawnMatrix calls: it sets alpha and expires the cached corrections.
 */
#include "platform/loop/fixed_step_motion.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/node.h"

namespace sbs {

FixedStepMotion::Moved* FixedStepMotion::entryOf(Node& node) {
  // Slots from earlier steps are never used as indices, since forget() raises step_ as it clears
  // moved_.
  if (node.motionStep_ == step_) return &moved_[node.motionSlot_];
  node.motionStep_ = step_;
  node.motionSlot_ = static_cast<uint32_t>(moved_.size());
  moved_.push_back({node.localPosition_, node.localRotation_, node.localScale_});
  return nullptr;
}

void FixedStepMotion::noteReparent(Node& node) {
  if (!inStep_) return;
  entryOf(node);
  // The slot is valid even when entryOf returned null for a new entry.
  moved_[node.motionSlot_].snap = true;
}

void FixedStepMotion::beginDraw(float alpha) {
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  ++draw_;
}

Mat4 FixedStepMotion::drawnMatrix(const Node& node) {
  if (moved_.empty() || alpha_ >= 1.0f) return node.worldMatrix();
  for (const Node* n = &node; n; n = n->parent_)
    if (n->motionStep_ == step_) return correction(moved_[n->motionSlot_], *n) * node.worldMatrix();
  return node.worldMatrix();
}

bool FixedStepMotion::carries(const Node& node) const {
  if (moved_.empty()) return false;
  for (const Node* n = &node; n; n = n->parent_)
    if (n->motionStep_ == step_) return true;
  return false;
}

const Mat4& FixedStepMotion::correction(Moved& m, const Node& node) {
  if (m.drawn == draw_) return m.correction;
  m.drawn = draw_;
  m.correction = Mat4(1.0f);
  if (m.snap) return m.correction;
  const float a = alpha_;
  Mat4 local = glm::translate(Mat4(1.0f), glm::mix(m.position, node.localPosition_, a)) *
               glm::mat4_cast(glm::slerp(m.rotation, node.localRotation(), a));
  local = glm::scale(local, glm::mix(m.scale, node.localScale_, a));
  const Mat4 drawn = node.parent_ ? drawnMatrix(*node.parent_) * local : local;
  // A root going from x = 2 to 4 at alpha 0.25 is drawn at 2.5; the correction, -1.5, takes a
  // child at 5 to 3.5.
  m.correction = drawn * glm::inverse(node.worldMatrix());
  return m.correction;
}

}  // namespace sbs
