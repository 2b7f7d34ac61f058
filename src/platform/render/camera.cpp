/*
 * Turns a camera node's pose and lens fields into view and projection matrices and window pixels,
 * and lists cameras and lights with the world's Render while they are enabled. Nothing is cached:
 * each call reads the node and the fields again. The viewOffset is left out here and added only by
 * FrameList::buildView, so worldToScreenPoint does not follow a shake.
 */
#include "platform/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"

namespace sbs {

namespace {

// What the camera sees lies between the planes: a near plane at 0 has no depth to divide, a far one
// at or before it leaves nothing to draw.
std::string clipPlanesProblem(const Camera& c) {
  // Equal planes fail too, and so does a NaN, because both comparisons are then false.
  if (c.nearClip > 0.0f && c.farClip > c.nearClip) return {};
  return "nearClip " + numberText(floatJson(c.nearClip)) + " and farClip " +
         numberText(floatJson(c.farClip)) + ": the camera needs farClip > nearClip > 0";
}

}  // namespace

const TypeInfo& Camera::staticType() {
  static const TypeInfo type = TypeBuilder<Camera>("Camera")
                                   .field("fieldOfView", &Camera::fieldOfView)
                                   .range(1, 179)
                                   .field("fitAspect", &Camera::fitAspect)
                                   .atLeast(0)
                                   .field("nearClip", &Camera::nearClip)
                                   .atLeast(0)
                                   .field("farClip", &Camera::farClip)
                                   .atLeast(0)
                                   .field("clearColor", &Camera::clearColor)
                                   .validatedBy(clipPlanesProblem)
                                   .build();
  return type;
}

Mat4 Camera::viewMatrix() const {
  // The node's pose without its scale: a scaled camera node must not stretch the picture.
  const Mat4 pose = glm::translate(Mat4(1.0f), node()->position()) * glm::mat4_cast(node()->rotation());
  return glm::inverse(pose);
}

float Camera::fieldOfViewFor(float aspect) const {
  // An aspect of 0 or less must leave here, before the division below.
  if (fitAspect <= 0.0f || aspect <= 0.0f || aspect >= fitAspect) return fieldOfView;
  // The same horizontal half-angle tangent as at fitAspect: tan(h/2) = tan(v/2) * aspect.
  const float halfTan = std::tan(glm::radians(fieldOfView) * 0.5f) * fitAspect / aspect;
  // With fieldOfView 60, fitAspect 1 and aspect 0.5 the tangent is 0.577 * 2 = 1.155, which gives
  // about 98.2 degrees.
  return glm::degrees(2.0f * std::atan(halfTan));
}

Mat4 Camera::projectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfViewFor(aspect)), aspect, nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
  const Vec4 view = viewMatrix() * Vec4(world, 1.0f);
  const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
  const Vec4 clip = projectionMatrix(aspect) * view;
  // Clip w equals the view depth, so a point level with the camera would divide by 0. Behind the
  // camera w is negative and the pixel comes out mirrored about the centre; callers must look at
  // the sign of z.
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x + 1.0f) * 0.5f * screenSize.x, (1.0f - ndc.y) * 0.5f * screenSize.y, view.z};
}

void Camera::onEnable() { world()->render().add(*this); }
void Camera::onDisable() { world()->render().remove(*this); }

const TypeInfo& Light::staticType() {
  static const TypeInfo type = TypeBuilder<Light>("Light")
                                   .field("color", &Light::color)
                                   .field("intensity", &Light::intensity)
                                   .atLeast(0)
                                   .build();
  return type;
}

Vec3 Light::direction() const { return node()->forward(); }

void Light::onEnable() { world()->render().add(*this); }
void Light::onDisable() { world()->render().remove(*this); }

}  // namespace sbs
