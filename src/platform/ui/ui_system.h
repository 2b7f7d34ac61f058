#pragma once

namespace sbs {
class World;
class Node;
class Behaviour;

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}
  void processPointer() {}
 private:
  World& world_;
};

}  // namespace sbs
