#include "render/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/media/Camera.h"

namespace hh::render {

ScreenFit::ScreenFit(int pixelWidth, int pixelHeight, float referenceWidth, float referenceHeight)
    : width_(std::max(1, pixelWidth)),
      height_(std::max(1, pixelHeight)),
      refW_(referenceWidth > 0 ? referenceWidth : 1080.0f),
      refH_(referenceHeight > 0 ? referenceHeight : 1920.0f) {
  scale_ = std::min(static_cast<float>(width_) / refW_, static_cast<float>(height_) / refH_);
}

Vec2 ScreenFit::ToReference(Vec2 pixel) const {
  const Vec2 centrePx(static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f);
  return Vec2(refW_ * 0.5f, refH_ * 0.5f) + (pixel - centrePx) / scale_;
}

Vec2 ScreenFit::ToPixel(Vec2 reference) const {
  const Vec2 centrePx(static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f);
  return centrePx + (reference - Vec2(refW_ * 0.5f, refH_ * 0.5f)) * scale_;
}

Vec2 ScreenFit::WindowToReference(Vec2 windowPoint, int windowWidth, int windowHeight) const {
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, windowWidth));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, windowHeight));
  const Vec2 pixel(windowPoint.x * sx, static_cast<float>(height_) - windowPoint.y * sy);
  return ToReference(pixel);
}

Vec2 ScreenFit::ReferenceToWindow(Vec2 reference, int windowWidth, int windowHeight) const {
  const Vec2 pixel = ToPixel(reference);
  const float sx = static_cast<float>(std::max(1, windowWidth)) / static_cast<float>(width_);
  const float sy = static_cast<float>(std::max(1, windowHeight)) / static_cast<float>(height_);
  return {pixel.x * sx, (static_cast<float>(height_) - pixel.y) * sy};
}

glm::vec4 ScreenFit::VisibleReference() const {
  const Vec2 lo = ToReference({0, 0});
  const Vec2 hi = ToReference({static_cast<float>(width_), static_cast<float>(height_)});
  return {lo.x, lo.y, hi.x, hi.y};
}

glm::mat4 ScreenFit::ReferenceToClip() const {
  const glm::vec4 v = VisibleReference();
  return glm::ortho(v.x, v.z, v.y, v.w, -1.0f, 1.0f);
}

glm::mat4 ScreenFit::Projection(const Camera& camera) const {
  // The camera's own projection over the reference screen, then squeezed so that the reference
  // screen covers only its part of the window.
  const glm::mat4 reference =
      glm::perspective(camera.fieldOfView * kDegToRad, refW_ / refH_, camera.nearClip, camera.farClip);
  const float sx = refW_ * scale_ / static_cast<float>(width_);
  const float sy = refH_ * scale_ / static_cast<float>(height_);
  return glm::scale(glm::mat4(1.0f), glm::vec3(sx, sy, 1.0f)) * reference;
}

glm::mat4 ScreenFit::View(const Camera& camera) {
  // The camera looks along its local +z with +x to the right of the screen; GL's eye looks along -z.
  // Mirroring z keeps x right and y up, at the price of flipping the winding of every face.
  const Placement& t = camera.object->placement;
  const glm::mat4 worldToLocal = glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * worldToLocal;
}

}  // namespace hh::render
