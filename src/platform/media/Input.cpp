/*
 * Turns queued pointer events into handler calls on scene objects. Each event updates the shared
 * pointer position, then a small state machine of held flag and pressed object decides who hears
 * of it. A press picks its target by camera ray; release and cancel go back to that remembered
 * target without picking it anew.
 */
#include "platform/media/Input.h"

#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/physics/Physics.h"

namespace hh {

SceneObject* Input::Pick(World& world, Vec2 screen) {
  Camera* cam = world.mainCamera();
  if (!cam) return nullptr;
  const Ray ray = cam->RayThrough(screen);
  // What the player sees under the finger: an object with a drawn shape is met where it is drawn.
  auto hit = world.physics().FirstSeenHit(ray, cam->farClip, kPickableLayers, DrawnShape::Part::Whole, false);
  return hit ? hit->object() : nullptr;
}

namespace {
template <class F>
void ForHandlers(SceneObject* go, F&& f) {
  if (!go) return;
  std::vector<PointerHandler*> handlers;
  go->FindAll(handlers);
  for (PointerHandler* h : handlers) f(h);
}
}  // namespace

void Input::Deliver(World& world) {
  while (!queue_.empty()) {
    const Event e = queue_.front();
    // Removed before dispatch, so an event queued by a handler is delivered later in this same
    // loop.
    queue_.pop_front();
    // A cancel has no place of its own: the pointer stays where it was.
    if (e.kind != Kind::Cancel) position_ = e.position;
    PointerData data;
    data.position = position_;
    data.kind = kind_;
    switch (e.kind) {
      case Kind::Move:
        break;
      case Kind::Down: {
        if (held_) break;  // one tracked touch
        held_ = true;
        kind_ = e.pointer;
        // data was filled before kind_ changed, so it is refreshed here.
        data.kind = kind_;
        pressed_ = Pick(world, e.position);
        data.pressed = pressed_;
        if (pressed_ && pressed_->shownInTree())
          ForHandlers(pressed_, [&](PointerHandler* h) { h->PointerPressed(&data); });
        break;
      }
      case Kind::Up: {
        if (!held_) break;
        // State is cleared before the handlers run, so they already see pointerHeld() as false.
        held_ = false;
        SceneObject* pressed = pressed_;
        pressed_ = nullptr;
        data.pressed = pressed;
        if (!pressed) break;
        ForHandlers(pressed, [&](PointerHandler* h) { h->PointerReleased(&data); });
        // Picked after the release handlers, so one that hides the object prevents the click.
        if (Pick(world, e.position) == pressed && pressed->shownInTree())
          ForHandlers(pressed, [&](PointerHandler* h) { h->PointerClicked(&data); });
        break;
      }
      case Kind::Cancel: {
        if (!held_) break;
        held_ = false;
        SceneObject* pressed = pressed_;
        pressed_ = nullptr;
        data.pressed = pressed;
        ForHandlers(pressed, [&](PointerHandler* h) { h->PointerCancelled(&data); });
        break;
      }
    }
  }
}

}  // namespace hh
