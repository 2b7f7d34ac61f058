#pragma once

namespace sbs {
class World;
class Node;
class Behaviour;

class Tweens {
 public:
  explicit Tweens(World& world) : world_(world) {}
  void update(float /*dt*/) {}
 private:
  World& world_;
};

}  // namespace sbs
