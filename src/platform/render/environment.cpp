/*
 * Describes the Environment fields for the type system and lists the component with the world's
 * Render while it is enabled. FrameList copies the five values into its look at every build, so a
 * tween or a script may change them at any moment without telling the renderer.
 */
#include "platform/render/environment.h"

#include "platform/loop/world.h"
#include "platform/render/render.h"

namespace sbs {

const TypeInfo& Environment::staticType() {
  static const TypeInfo type = TypeBuilder<Environment>("Environment")
                                   .field("skyHorizon", &Environment::skyHorizon)
                                   .field("skyTop", &Environment::skyTop)
                                   .field("ambient", &Environment::ambient)
                                   .field("fogStart", &Environment::fogStart)
                                   .atLeast(0)
                                   .field("fogEnd", &Environment::fogEnd)
                                   .atLeast(0)
                                   .build();
  return type;
}

void Environment::onEnable() { world()->render().add(*this); }
void Environment::onDisable() { world()->render().remove(*this); }

}  // namespace sbs
