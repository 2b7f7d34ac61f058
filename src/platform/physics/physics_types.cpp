/*
 * Puts the collider types and the body type into the global type registry, Collider ahead of its
 * three shapes.
 */
#include "platform/engine_types.h"
#include "platform/physics/colliders.h"

namespace sbs {

void registerPhysicsTypes() {
  auto& registry = TypeRegistry::global();
  registry.add(Collider::staticType());
  registry.add(BoxCollider::staticType());
  registry.add(SphereCollider::staticType());
  registry.add(CapsuleCollider::staticType());
  registry.add(Body::staticType());
}

}  // namespace sbs
