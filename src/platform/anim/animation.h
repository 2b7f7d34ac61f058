// The animation system: runs every enabled Animator once per frame, right after the behaviours'
// onUpdate (so parameters and plays set this frame show in this frame's pose), and keeps the
// controllers read so far, so each file is parsed once however many animators name it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/controller.h"

namespace sbs {

class World;
class Animator;

class Animation {
 public:
  explicit Animation(World& world);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // One animation pass over the enabled animators, in the order they were enabled.
  void update(float dt);

  // The controller `name` (<assets>/anim/<name>.json), read on first request and shared after.
  // A refused name, a missing file or a broken one is reported through the log once and gives
  // null from then on.
  std::shared_ptr<const Controller> controller(const std::string& name);
  // Where the controller `name` is read from.
  std::string controllerPath(const std::string& name) const;

  // Animators join in onEnable and leave in onDisable.
  void add(Animator& animator);
  void remove(Animator& animator);
  size_t animatorCount() const { return animators_.size(); }

 private:
  World& world_;
  std::vector<Animator*> animators_;
  std::map<std::string, std::shared_ptr<const Controller>, std::less<>> cache_;
};

}  // namespace sbs
