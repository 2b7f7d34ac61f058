// Collider and body components.
//
// A collider is a volume in its node's local space: the node's world transform (position,
// rotation, scale) places it in the world. Its shape fields (the centre, a box's size, a radius)
// are set through setters, or by files and copies through its type, and physics hears of each
// edit: the next query or contact pass sees the volume as it is. Every collider is a trigger
// volume for contacts; `isTrigger` is kept for scene files and game code that read it. A collider
// takes part in contacts and ray casts while it is enabled and its node is active in the hierarchy.
//
// A Body marks a moving volume (the man, the woman). A collider belongs to the nearest enabled
// Body on its node or an ancestor; contacts are only searched from colliders that belong to a
// body, against every other live collider.
//
// The setters take what a file may hold: a finite centre, sizes, radii and heights of 0 or more,
// and a capsule's direction 0, 1 or 2. Code that passes anything else is checked (SBS_ASSERT, see
// platform/core/assert.h); files are held to the same by their fields' ranges, reported as
// problems of the file.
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

  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  bool isTrigger = false;

  // The volume in world space, rebuilt if the node moved or a shape field changed since the last
  // time it was asked for.
  const WorldShape& worldShape();
  // The nearest enabled Body on this node or an ancestor, or null.
  Body* body() const;

  void onEnable() override;
  void onDisable() override;
  void onTransformChanged() override;
  void onFieldsWritten() override;

 protected:
  explicit Collider(ShapeKind kind);
  // Tells physics that a shape field changed: the volume is rebuilt before anyone looks at it.
  void shapeEdited();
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

  Vec3 center_{0.0f};
  // The broadphase reads these for each collider it looks at, so they sit together.
  ShapeKind kind_;
  uint8_t list_ = 0;     // which broadphase list holds it (see Physics)
  bool queued_ = false;  // waits in the physics' list of moved volumes
  // Node transform version the shape was built for; 0 = never built, or a shape field changed since.
  uint32_t shapeVersion_ = 0;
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
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size);

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  SBS_COMPONENT(SphereCollider)
 public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  float radius() const { return radius_; }
  void setRadius(float radius);

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  SBS_COMPONENT(CapsuleCollider)
 public:
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  float radius() const { return radius_; }
  float height() const { return height_; }      // end to end, caps included
  int direction() const { return direction_; }  // local axis of the length: 0 = x, 1 = y, 2 = z
  void setRadius(float radius);
  void setHeight(float height);
  void setDirection(int direction);  // a release build keeps the length along y for other values

 protected:
  void buildShape(const Mat4& world, WorldShape& out) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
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

}  // namespace sbs
