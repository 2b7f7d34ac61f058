/*
 * Describes the blob shadow's four fields to the type system, building that description once on
 * first use, and ties the component to its world's renderer: enabling adds it there and disabling
 * takes it out again.
 */
#include "platform/render/blob_shadow.h"

#include "platform/loop/world.h"
#include "platform/render/render.h"

namespace sbs {

const TypeInfo& BlobShadow::staticType() {
  static const TypeInfo type = TypeBuilder<BlobShadow>("BlobShadow")
                                   .field("radius", &BlobShadow::radius)
                                   .field("opacity", &BlobShadow::opacity)
                                   .field("groundY", &BlobShadow::groundY)
                                   .field("fadeHeight", &BlobShadow::fadeHeight)
                                   .build();
  return type;
}

void BlobShadow::onEnable() { world()->render().add(*this); }
void BlobShadow::onDisable() { world()->render().remove(*this); }

}  // namespace sbs
