#pragma once

namespace sbs {
class World;

class Render {
 public:
  explicit Render(World& world) : world_(world) {}

 private:
  World& world_;
};

}  // namespace sbs
