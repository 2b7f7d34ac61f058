#pragma once

namespace sbs {
class World;
class Node;
class Behaviour;

class Physics {
 public:
  explicit Physics(World& world) : world_(world) {}
  void step() {}
 private:
  World& world_;
};

}  // namespace sbs
