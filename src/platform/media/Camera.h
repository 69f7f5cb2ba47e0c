#pragma once
// Perspective camera. Screen space is in reference pixels of a portrait screen (1080 x 1920 unless
// set otherwise), origin bottom-left, y up; the camera's local +x is screen right, +y screen up and it
// looks along its local +z.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace hh {

class Camera : public Component {
 public:
  using Component::Component;
  float fieldOfView = 40.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 100.0f;
  float screenWidth = 1080.0f;
  float screenHeight = 1920.0f;

  float aspect() const { return screenWidth / screenHeight; }
  // x, y in screen pixels; z the depth along the view direction (negative behind the camera).
  Vec3 ToScreen(Vec3 world) const;
  Ray RayThrough(Vec2 screen) const;
};

}  // namespace hh
