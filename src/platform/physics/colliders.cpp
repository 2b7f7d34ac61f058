/*
 * Turns a collider's local fields and its node's world matrix into a world-space shape, and tells
 * physics when that shape goes out of date. Moves and edits do no geometry themselves: they notify
 * physics, and the shape is rebuilt at the next look, when the stored version differs from the
 * node's. Enabling registers a component with its world's physics, which sets `physics_`; the
 * later hooks go through that pointer and do nothing while it is null.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/assert.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"

namespace sbs {

namespace {

// Custom field writers throw on bad values; the scene loader turns the message into a problem
// record naming the file and field.
bool boolFrom(const Json& v) {
  if (!v.is_boolean()) throw std::invalid_argument("expected a boolean, got " + v.dump());
  return v.get<bool>();
}

int directionFrom(const Json& v) {
  // The type test comes first so that no string or object is read as a number. The range is tested
  // at 64 bits: narrowed to int first, 4294967297 could pass as 1.
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 2)
    throw std::invalid_argument("expected a direction 0 (x), 1 (y) or 2 (z), got " + v.dump());
  return v.get<int>();
}

float largest(float a, float b) { return std::max(a, b); }

// A size, a radius or a height a setter may take: what the fields' ranges let a file write.
bool isLength(float x) { return std::isfinite(x) && x >= 0.0f; }

}  // namespace

// --- Collider ----------------------------------------------------------------------------------

const TypeInfo& Collider::staticType() {
  // `enabled` is computed so that a write runs setEnabled. Plain fields are stored directly, past
  // their setters, and rely on onFieldsWritten to outdate the shape.
  static const TypeInfo type =
      TypeBuilder<Collider>("Collider")
          .field("center", &Collider::center_)
          .field("isTrigger", &Collider::isTrigger)
          .computed(
              "enabled", FieldKind::Bool, [](const Collider& c) { return Json(c.enabled()); },
              [](Collider& c, const Json& v) { c.setEnabled(boolFrom(v)); })
          .build();
  return type;
}

Collider::Collider(ShapeKind kind) : kind_(kind), shape_(std::make_unique<WorldShape>()) {}

Collider::~Collider() {
  // Unlike removeCollider, forgetCollider drops the contacts without calling anyone: no end
  // callback runs for a collider that is being destroyed.
  if (physics_) physics_->forgetCollider(*this);
}

void Collider::onEnable() {
  if (World* w = world()) w->physics().addCollider(*this);
}

void Collider::onDisable() {
  // Ends this collider's contacts at once, so onContactEnd callbacks can run inside this call.
  if (physics_) physics_->removeCollider(*this);
}

void Collider::onTransformChanged() {
  if (physics_) physics_->colliderMoved(*this);
}

void Collider::onFieldsWritten() { shapeEdited(); }

// A shape built from the old fields is one the node's move would have outdated: it is built again
// at the next look, and physics queues it as it queues a move.
void Collider::shapeEdited() {
  // Relies on a node's transform version never being 0. If the node has not moved, the rebuild
  // restores the same version, so physics does not search for the owning body again.
  shapeVersion_ = 0;
  if (physics_) physics_->colliderMoved(*this);
}

void Collider::setCenter(const Vec3& center) {
  SBS_ASSERT(isFinite(center));
  center_ = center;
  shapeEdited();
}

const WorldShape& Collider::worldShape() {
  refreshShape();
  // Later rebuilds rewrite this same object in place; copy it to keep a snapshot.
  return *shape_;
}

Body* Collider::body() const {
  // Types are compared by address, so only an exact Body matches, which is what makes the cast
  // valid. A disabled Body is passed over and the search goes on upwards.
  for (const Node* n = node(); n; n = n->parent())
    for (const auto& c : n->components())
      if (&c->type() == &Body::staticType() && c->isActiveAndEnabled()) return static_cast<Body*>(c.get());
  return nullptr;
}

bool Collider::refreshShape() { return refreshShape(node()->transformVersion()); }

bool Collider::refreshShape(uint32_t version) {
  if (version == shapeVersion_) return false;
  shapeVersion_ = version;
  buildShape(node()->worldMatrix(), *shape_);
  // buildShape leaves kind and bounds alone; the bounds come last because they are computed from
  // the finished shape.
  shape_->kind = kind_;
  computeBounds(*shape_);
  return true;
}

void Collider::placeCentre(const Mat4& world, const Vec3& localCentre, Vec3& worldCentre, Vec3 axes[3],
                           Vec3& axisScale) {
  worldCentre = Vec3(world * Vec4(localCentre, 1.0f));
  for (int i = 0; i < 3; ++i) {
    const Vec3 column(world[i]);
    // A length has no sign, so mirroring ends up in the axis: column (-2, 0, 0) gives scale 2 and
    // axis (-1, 0, 0).
    axisScale[i] = glm::length(column);
    Vec3 unit(0.0f);
    unit[i] = 1.0f;
    // An axis scaled to zero has no direction left; the unit vector avoids dividing by zero.
    axes[i] = axisScale[i] > 0.0f ? column / axisScale[i] : unit;
  }
}

// --- shapes ------------------------------------------------------------------------------------

const TypeInfo& BoxCollider::staticType() {
  static const TypeInfo type = TypeBuilder<BoxCollider>("BoxCollider")
                                   .inherit(Collider::staticType())
                                   .field("size", &BoxCollider::size_)
                                   .atLeast(0)
                                   .build();
  return type;
}

void BoxCollider::setSize(const Vec3& size) {
  SBS_ASSERT(isLength(size.x) && isLength(size.y) && isLength(size.z));
  size_ = size;
  shapeEdited();
}

void BoxCollider::buildShape(const Mat4& world, WorldShape& out) const {
  Vec3 scale;
  placeCentre(world, center(), out.center, out.axis, scale);
  // Size (2, 1, 4) under scale (3, 1, 0.5) gives half extents (3, 0.5, 1).
  out.half = glm::abs(size_) * 0.5f * scale;
  out.radius = 0.0f;
}

const TypeInfo& SphereCollider::staticType() {
  static const TypeInfo type = TypeBuilder<SphereCollider>("SphereCollider")
                                   .inherit(Collider::staticType())
                                   .field("radius", &SphereCollider::radius_)
                                   .atLeast(0)
                                   .build();
  return type;
}

void SphereCollider::setRadius(float radius) {
  SBS_ASSERT(isLength(radius));
  radius_ = radius;
  shapeEdited();
}

void SphereCollider::buildShape(const Mat4& world, WorldShape& out) const {
  Vec3 scale;
  placeCentre(world, center(), out.center, out.axis, scale);
  // A scaled sphere stays a sphere: the largest scale wins.
  out.radius = std::fabs(radius_) * largest(scale.x, largest(scale.y, scale.z));
  out.half = Vec3(0.0f);
}

const TypeInfo& CapsuleCollider::staticType() {
  static const TypeInfo type =
      TypeBuilder<CapsuleCollider>("CapsuleCollider")
          .inherit(Collider::staticType())
          .field("radius", &CapsuleCollider::radius_)
          .atLeast(0)
          .field("height", &CapsuleCollider::height_)
          .atLeast(0)
          .computed(
              "direction", FieldKind::Int, [](const CapsuleCollider& c) { return Json(c.direction()); },
              [](CapsuleCollider& c, const Json& v) { c.setDirection(directionFrom(v)); })
          .build();
  return type;
}

void CapsuleCollider::setRadius(float radius) {
  SBS_ASSERT(isLength(radius));
  radius_ = radius;
  shapeEdited();
}

void CapsuleCollider::setHeight(float height) {
  SBS_ASSERT(isLength(height));
  height_ = height;
  shapeEdited();
}

void CapsuleCollider::setDirection(int direction) {
  SBS_ASSERT(direction >= 0 && direction <= 2);
  direction_ = direction;
  shapeEdited();
}

void CapsuleCollider::buildShape(const Mat4& world, WorldShape& out) const {
  Vec3 scale;
  Vec3 axes[3];
  placeCentre(world, center(), out.center, axes, scale);
  // Keeps the indices below inside `axes` even if the stored direction is out of range.
  const int d = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
  const int e1 = (d + 1) % 3;
  const int e2 = (d + 2) % 3;
  // The radius follows the larger of the two cross-section scales, the length its own axis.
  out.radius = std::fabs(radius_) * largest(scale[e1], scale[e2]);
  const float halfLength = std::fabs(height_) * scale[d] * 0.5f;
  // Half the distance between the cap centres: height 2 and radius 0.5, unscaled, give 1 - 0.5 =
  // 0.5. A height below twice the radius gives 0, leaving a sphere.
  out.half = Vec3(std::max(0.0f, halfLength - out.radius), 0.0f, 0.0f);
  // The length goes to axis 0 whatever the direction, to match `half.x`. The cyclic order keeps
  // the handedness: direction 1 gives y, z, x.
  out.axis[0] = axes[d];
  out.axis[1] = axes[e1];
  out.axis[2] = axes[e2];
}

// --- Body --------------------------------------------------------------------------------------

const TypeInfo& Body::staticType() {
  static const TypeInfo type = TypeBuilder<Body>("Body").build();
  return type;
}

Body::~Body() {
  if (physics_) physics_->removeBody(*this);
}

void Body::onEnable() {
  if (World* w = world()) w->physics().addBody(*this);
}

void Body::onDisable() {
  // Ends no contacts by itself: colliders find their owner anew at the next sync, and the next
  // step ends the pairs it no longer finds.
  if (physics_) physics_->removeBody(*this);
}

}  // namespace sbs
