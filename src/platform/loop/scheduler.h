#pragma once

#include <string>

namespace sbs {
class World;
class Node;
class Behaviour;

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  void update(float /*dt*/) {}
  void invoke(Behaviour& /*b*/, const std::string& /*method*/, float /*seconds*/) {}
  void cancelInvokes(Behaviour& /*b*/) {}
  void stopRoutinesOf(Node& /*n*/) {}

 private:
  World& world_;
};

}  // namespace sbs
