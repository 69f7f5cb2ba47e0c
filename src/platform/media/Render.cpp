/*
 * Keeps named booleans: only names among the defaults can be set, only while the object is shown;
 * unknown names read false.
 */
#include "platform/media/Render.h"

#include "platform/core/SceneObject.h"

namespace hh {

void AnimationFlags::SetFlag(const std::string& name, bool value) {
  if (!object->shownInTree()) return;
  auto it = values_.find(name);
  if (it != values_.end()) it->second = value;
}

bool AnimationFlags::Flag(const std::string& name) const {
  auto it = values_.find(name);
  return it != values_.end() && it->second;
}

}  // namespace hh
