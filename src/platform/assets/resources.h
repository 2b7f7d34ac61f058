#pragma once

namespace sbs {
class World;

class Resources {
 public:
  explicit Resources(World& world) : world_(world) {}

 private:
  World& world_;
};

}  // namespace sbs
