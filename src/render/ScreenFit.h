#pragma once
// How the portrait reference screen (1080 x 1920 reference pixels, origin bottom-left) sits in a
// window of any shape: scaled uniformly so the whole reference screen shows, centred; the rest of
// the window widens the view (more water to the sides, or above and below) instead of bars, so the
// whole island stays in sight at any aspect. Reference points outside 0..1080 x 0..1920 are valid:
// they lie in the widened margins, and the camera's own screen-to-ray mapping extends to them.
#include <glm/glm.hpp>

#include "platform/core/Math.h"

namespace hh {
class Camera;
}

namespace hh::render {

class ScreenFit {
 public:
  ScreenFit() = default;
  // `pixelWidth` x `pixelHeight`: the drawable in pixels.
  ScreenFit(int pixelWidth, int pixelHeight, float referenceWidth = 1080.0f, float referenceHeight = 1920.0f);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  float referenceWidth() const { return refW_; }
  float referenceHeight() const { return refH_; }
  // Drawable pixels per reference pixel.
  float scale() const { return scale_; }

  // Pixel (origin bottom-left) <-> reference point.
  Vec2 ToReference(Vec2 pixel) const;
  Vec2 ToPixel(Vec2 reference) const;
  // A window event position (origin top-left, in window points) as a reference point.
  Vec2 WindowToReference(Vec2 windowPoint, int windowWidth, int windowHeight) const;
  // The other way: where a reference point is in window points.
  Vec2 ReferenceToWindow(Vec2 reference, int windowWidth, int windowHeight) const;

  // The part of reference space the window shows: (min x, min y, max x, max y).
  glm::vec4 VisibleReference() const;

  // Maps reference pixels to clip space (for the screen overlay).
  glm::mat4 ReferenceToClip() const;
  // The camera's projection and view for this window. Together they put every world point on the
  // pixel of ToPixel(camera.ToScreen(point)), so picking agrees with the picture.
  glm::mat4 Projection(const Camera& camera) const;
  static glm::mat4 View(const Camera& camera);

 private:
  int width_ = 1;
  int height_ = 1;
  float refW_ = 1080.0f;
  float refH_ = 1920.0f;
  float scale_ = 1.0f;
};

}  // namespace hh::render
