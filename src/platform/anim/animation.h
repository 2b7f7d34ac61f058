#pragma once

namespace sbs {
class World;
class Node;
class Behaviour;

class Animation {
 public:
  explicit Animation(World& world) : world_(world) {}
  void update(float /*dt*/) {}
 private:
  World& world_;
};

}  // namespace sbs
