/*
 * Describes the BlobShadow fields and their limits for the type system and lists the component
 * with the world's Render from enable to disable, where FrameList::buildQuads reads the fields at
 * every build, so a changed value shows in the next picture.
 */
#include "platform/render/blob_shadow.h"

#include "platform/loop/world.h"
#include "platform/render/render.h"

namespace sbs {

const TypeInfo& BlobShadow::staticType() {
  static const TypeInfo type = TypeBuilder<BlobShadow>("BlobShadow")
                                   .field("radius", &BlobShadow::radius)
                                   .atLeast(0)
                                   .field("opacity", &BlobShadow::opacity)
                                   .range(0, 1)
                                   .field("groundY", &BlobShadow::groundY)
                                   .field("fadeHeight", &BlobShadow::fadeHeight)
                                   .atLeast(0)
                                   .build();
  return type;
}

void BlobShadow::onEnable() { world()->render().add(*this); }
void BlobShadow::onDisable() { world()->render().remove(*this); }

}  // namespace sbs
