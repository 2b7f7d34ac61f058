/*
 * Advances the joined animators once per pass and hands out parsed controllers from a cache. add()
 * and remove() keep the list and each animator's joined_ pointer in step. The list holds plain
 * pointers and owns nothing, so animators must leave it before they die.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <filesystem>

#include "platform/anim/animator.h"
#include "platform/anim/controller_file.h"
#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

Animation::Animation(World& world) : world_(world) { animators_.reserve(64); }

Animation::~Animation() {
  // Animators may outlive this object; with joined_ cleared, their destructors do not call
  // remove() on it.
  for (Animator* a : animators_) a->joined_ = nullptr;
}

void Animation::update(float dt) {
  // Index loop: advancing never runs game code, but a log line may reach a sink that does.
  for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->advance(dt);
}

std::string Animation::controllerPath(const std::string& name) const {
  return controllerFilePath(assetsDirOf(world_.settings().assetsDir), name);
}

std::shared_ptr<const Controller> Animation::controller(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  std::shared_ptr<const Controller> found;
  Log& log = world_.services().log;
  if (std::string err = controllerNameProblem(name); !err.empty()) {
    log.error(err);
  } else if (const std::string path = controllerPath(name); !std::filesystem::exists(path)) {
    log.error("animator controller \"" + name + "\" not found (no file " + path + ")");
  } else {
    Problems problems;
    found = loadControllerFile(path, problems);
    for (const Problem& p : problems) log.error(formatProblem(p));
  }
  cache_.emplace(name, found);
  return found;
}

void Animation::add(Animator& animator) {
  // Joining twice would advance the animator twice per pass, so a repeated add does nothing.
  if (animator.joined_ == this) return;
  if (animator.joined_) animator.joined_->remove(animator);
  animators_.push_back(&animator);
  animator.joined_ = this;
}

void Animation::remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it != animators_.end()) animators_.erase(it);
  if (animator.joined_ == this) animator.joined_ = nullptr;
}

}  // namespace sbs
