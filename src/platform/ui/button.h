// A UI button: click listeners and an interactable flag.
//
//   int id = button->addListener([this] { onRetry(); });
//   button->removeAllListeners();
//
// UiSystem clicks a button when the pointer is pressed and released inside its rect while it is
// interactable and its node is active. click() itself calls the listeners regardless (scripts and
// tests use it). During a click a listener may add or remove listeners, itself included: a removed
// listener is not called again, even later in the same click; an added one first runs on the next
// click. A listener is something to call, and the id given to removeListener one this button gave
// out (checked: SBS_ASSERT, see platform/core/assert.h); an id already removed just answers false.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/component.h"

namespace sbs {

class Button : public Component {
  SBS_COMPONENT(Button)
 public:
  // How a button looks pressed: its image this much darker and the button this much smaller
  // about its centre. The renderer draws it so while a finger holds it; a page that keeps a clicked
  // button pressed while it waits uses the same look.
  static constexpr float kPressedShade = 0.7f;
  static constexpr float kPressedScale = 0.94f;

  bool interactable = true;
  // Space or Enter on a desktop clicks this button while it is shown and clickable (the page's
  // main button); the topmost such button wins. Set by the code that owns the page.
  bool submitKey = false;

  int addListener(std::function<void()> listener);
  // False when the listener of that id was removed already.
  bool removeListener(int id);
  void removeAllListeners();
  int listenerCount() const;

  // Calls every listener in the order they were added.
  void click();

  void onEnable() override;  // joins the interface's hit tests
  void onDisable() override;

 private:
  struct Listener {
    int id;
    // Shared so a listener that removes itself keeps running until it returns.
    std::shared_ptr<std::function<void()>> fn;
  };
  void compact();

  std::vector<Listener> listeners_;
  int nextId_ = 1;
  int clicking_ = 0;  // nesting depth of click()
};

}  // namespace sbs
