/*
 * Puts the type descriptions of the canvas, layout, image, text, button and pulse components into
 * the global registry, all in one explicit call.
 */
#include "platform/engine_types.h"
#include "platform/ui/button.h"
#include "platform/ui/pulse.h"
#include "platform/ui/ui_components.h"

namespace sbs {

void registerUiTypes() {
  auto& registry = TypeRegistry::global();
  registry.add(Canvas::staticType());
  registry.add(RectTransform::staticType());
  registry.add(SafeArea::staticType());
  registry.add(Image::staticType());
  registry.add(Text::staticType());
  registry.add(Button::staticType());
  registry.add(Pulse::staticType());
}

}  // namespace sbs
