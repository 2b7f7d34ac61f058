// PoseSource: what owns a node's local rotation for a while (see Node::setPoseSource).
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace sbs {

class Node;

// Something that owns a node's local rotation for a while and works it out only when someone looks
// at it (an endless spin of Tweens: a spinner far from the camera is looked at by nobody). See
// Node::setPoseSource. Its calls never change the tree.
class PoseSource {
 public:
  PoseSource() = default;
  PoseSource(const PoseSource&) = delete;
  PoseSource& operator=(const PoseSource&) = delete;
  // The node's local rotation now, as the source last moved it.
  virtual Quat poseOf(const Node& node, uint32_t key) const = 0;
  // The node was looked at (or took a rotation from elsewhere): at the source's next move of it,
  // the source must call Node::poseMoved, since a cached world matrix or rotation now stands.
  virtual void poseSeen(const Node& node, uint32_t key) const = 0;
  // The node is being destroyed.
  virtual void poseGone(const Node& node, uint32_t key) = 0;

  virtual ~PoseSource() = default;
};

}  // namespace sbs
