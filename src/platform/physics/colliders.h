// Collider and body components.
//
// A collider is a volume in its node's local space: the node's world transform (position,
// rotation, scale) places it in the world. Every collider is a trigger volume for contacts;
// `isTrigger` is kept for scene files and game code that read it. A collider takes part in
// contacts and ray casts while it is enabled and its node is active in the hierarchy.
//
// A Body marks a moving volume (the man, the woman). A collider belongs to the nearest enabled
// Body on its node or an ancestor; contacts are only searched from colliders that belong to a
// body, against every other live collider.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/physics/shapes.h"
#include "platform/scene/component.h"

namespace sbs {

class Physics;
class Body;

class Collider : public Component {
  SBS_COMPONENT(Collider)
 public:
  ~Collider() override;

  Vec3 center{0.0f};
  bool isTrigger = false;

  // The volume in world space, rebuilt if the node moved or a shape field changed since the last
  // time it was asked for.
  const WorldShape& worldShape();
  // The nearest enabled Body on this node or an ancestor, or null.
  Body* body() const;

  void onEnable() override;
  void onDisable() override;
  void onTransformChanged() override;

 protected:
  explicit Collider(ShapeKind kind);
  // Writes the shape's world form (everything but bounds) from the node's world matrix.
  virtual void buildShape(const Mat4& world, WorldShape& out) const = 0;

  // World-space centre and the length of each local axis after scaling.
  static void placeCentre(const Mat4& world, const Vec3& localCentre, Vec3& worldCentre, Vec3 axes[3],
                          Vec3& axisScale);

 private:
  friend class Physics;
  bool refreshShape();
  // The same with the node's transform version already read; true when the world shape changed.
  bool refreshShape(uint32_t version);
  // True when the shape was built for this transform version and the current fields. Inline: the
  // step asks it of every collider.
  inline bool shapeCurrent(uint32_t version) const;
  // True when the shape fields (centre, size, radius...) are the ones the shape was built from.
  inline bool fieldsCurrent() const;
  inline Vec4 shapeFields() const;

  // Every physics step polls these for each collider, so they sit together, ahead of the rest.
  ShapeKind kind_;
  uint8_t list_ = 0;           // which broadphase list holds it (see Physics)
  bool queued_ = false;        // waits in the physics' list of moved volumes
  uint32_t shapeVersion_ = 0;  // node transform version the shape was built for; 0 = never built
  Vec3 builtCenter_{0.0f};
  Vec4 builtFields_{-1.0f};  // shapeFields() the shape was built from
  // Kept by Physics while registered.
  uint32_t serial_ = 0;       // registration order; a new one at each registration
  uint32_t bodySerial_ = 0;   // serial of the owning body, 0 = none
  uint32_t bodyVersion_ = 0;  // transform version and body epoch the owner was resolved at
  uint32_t bodyEpoch_ = 0;
  uint32_t slot_ = 0;  // index of its entry in the sorted sweep list, while it has one
  Physics* physics_ = nullptr;
  // Out of line: it is large, and only moved volumes and query candidates touch it.
  std::unique_ptr<WorldShape> shape_;
};

class BoxCollider final : public Collider {
  SBS_COMPONENT(BoxCollider)
 public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  Vec3 size{1.0f};

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;
};

class SphereCollider final : public Collider {
  SBS_COMPONENT(SphereCollider)
 public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  float radius = 0.5f;

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;
};

class CapsuleCollider final : public Collider {
  SBS_COMPONENT(CapsuleCollider)
 public:
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // local axis of the length: 0 = x, 1 = y, 2 = z

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;
  float builtHeight_ = -1.0f;
  int builtDirection_ = -1;
};

class Body : public Component {
  SBS_COMPONENT(Body)
 public:
  ~Body() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Physics;
  Physics* physics_ = nullptr;
  uint32_t serial_ = 0;  // registration order, 0 while not registered
};

// A switch on the kind instead of a virtual call: this runs for every collider in every step.
Vec4 Collider::shapeFields() const {
  switch (kind_) {
    case ShapeKind::Box: return Vec4(static_cast<const BoxCollider*>(this)->size, 0.0f);
    case ShapeKind::Sphere: return Vec4(static_cast<const SphereCollider*>(this)->radius, 0.0f, 0.0f, 0.0f);
    case ShapeKind::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return Vec4(c->radius, c->height, static_cast<float>(c->direction), 0.0f);
    }
  }
  return Vec4(0.0f);
}

bool Collider::fieldsCurrent() const { return center == builtCenter_ && shapeFields() == builtFields_; }

bool Collider::shapeCurrent(uint32_t version) const { return version == shapeVersion_ && fieldsCurrent(); }

}  // namespace sbs
