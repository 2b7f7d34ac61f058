// Camera and Light components.
//
// A camera looks along its node's forward axis (+z) with its up axis (+y) up and its right axis
// (+x) to the right of the picture. The projection maps what it sees to the window for the
// renderer, and to window pixels for code that places UI over the 3D scene (and for tests).
// The light is directional: it shines along its node's forward axis.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace sbs {

class Camera : public Component {
  SBS_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  // 0: fieldOfView holds at every shape of window. Above 0 (a width / height): a window narrower
  // than this keeps the picture's width as it is at this shape and shows more above and below,
  // so whatever fits across on such a screen fits across on every taller one; at this shape and
  // wider nothing changes.
  float fitAspect = 0.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Moves the drawn view by this much along the camera's own right, up and forward axes, and
  // nothing else: the node, its pose in dumps and every game reading of it stay where they are.
  // A cosmetic shake writes it; it is not a field of files or dumps.
  Vec3 viewOffset{0.0f};

  // World to camera space: x right, y up, z forward (distance in front of the camera).
  Mat4 viewMatrix() const;
  // The vertical field of view in degrees used for width / height = aspect.
  float fieldOfViewFor(float aspect) const;
  // Camera space to clip space (OpenGL depth range), for width / height = aspect.
  Mat4 projectionMatrix(float aspect) const;
  // A world point in window pixels (origin top left, y down); z is its distance in front of the
  // camera, negative behind it.
  Vec3 worldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

  void onEnable() override;
  void onDisable() override;
};

class Light : public Component {
  SBS_COMPONENT(Light)
 public:
  Color color{1.0f, 0.956f, 0.839f, 1.0f};
  float intensity = 1.0f;

  Vec3 direction() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace sbs
