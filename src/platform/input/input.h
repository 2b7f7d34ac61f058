#pragma once

namespace sbs {
class World;
class Node;
class Behaviour;

class Input {
 public:
  explicit Input(World& world) : world_(world) {}
  void beginFrame() {}
 private:
  World& world_;
};

}  // namespace sbs
