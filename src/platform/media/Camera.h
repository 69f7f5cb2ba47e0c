#pragma once
// Perspective camera. Screen space is in reference pixels of a portrait screen (1080 x 1920 unless
// set otherwise), origin bottom-left, y up; the camera's local +x is screen right, +y screen up and it
// looks along its local +z.
//
// The window may have another shape than the reference screen: the reference screen then sits in it
// centred, scaled to fit whole, and the rest of the window shows more of the world around it (more
// water at the sides of a wide window, above and below in a tall one). Screen points outside the
// reference screen are valid and lie in those margins; ToScreen and RayThrough cover them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace hh {

// A rectangle of screen space: lower-left and upper-right corners.
struct ScreenArea {
  Vec2 min{0};
  Vec2 max{0};
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Camera : public Component {
 public:
  using Component::Component;
  float fieldOfView = 40.0f;  // vertical, degrees, over the reference screen's height
  float nearClip = 0.1f;
  float farClip = 100.0f;
  float screenWidth = 1080.0f;
  float screenHeight = 1920.0f;
  // Width over height of the window the picture is shown in; the front end keeps it up to date.
  float viewAspect = 1080.0f / 1920.0f;

  // Of the reference screen.
  float aspect() const { return screenWidth / screenHeight; }
  // The part of screen space the window shows.
  ScreenArea VisibleArea() const;
  // The vertical field of view of the whole window, in degrees (more than fieldOfView in a window
  // taller than the reference screen).
  float ViewFieldOfView() const;
  // x, y in screen pixels; z the depth along the view direction (negative behind the camera).
  Vec3 ToScreen(Vec3 world) const;
  Ray RayThrough(Vec2 screen) const;
};

}  // namespace hh
