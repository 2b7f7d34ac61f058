#include "platform/ui/button.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/loop/world.h"
#include "platform/ui/ui_system.h"

namespace sbs {

const TypeInfo& Button::staticType() {
  static const TypeInfo type = TypeBuilder<Button>("Button")
                                   .field("interactable", &Button::interactable)
                                   .method("click", &Button::click)
                                   .build();
  return type;
}

void Button::onEnable() {
  if (World* w = world()) w->ui().addButton(*this);
}

void Button::onDisable() {
  if (World* w = world()) w->ui().removeButton(*this);
}

int Button::addListener(std::function<void()> listener) {
  SBS_ASSERT(static_cast<bool>(listener));
  const int id = nextId_++;
  listeners_.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
  return id;
}

bool Button::removeListener(int id) {
  SBS_ASSERT(id > 0 && id < nextId_);  // an id of another button, or none
  for (auto& l : listeners_) {
    if (l.id != id || !l.fn) continue;
    // Inside a click the entry only goes blank, so the indices the click walks stay put.
    l.fn.reset();
    compact();
    return true;
  }
  return false;
}

void Button::removeAllListeners() {
  for (auto& l : listeners_) l.fn.reset();
  compact();
}

int Button::listenerCount() const {
  return static_cast<int>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.fn != nullptr; }));
}

void Button::click() {
  ++clicking_;
  // Listeners added during this click sit past `count` and wait for the next one.
  const size_t count = listeners_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<std::function<void()>> keep = listeners_[i].fn;
    if (keep && *keep) (*keep)();
  }
  --clicking_;
  compact();
}

void Button::compact() {
  if (clicking_ > 0) return;
  std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
}

}  // namespace sbs
