/*
 * Writes a named flag only if it already exists and the object is active; an unknown name reads as
 * false.
 */
#include "platform/Render.h"

#include "platform/GameObject.h"

namespace hh {

void Animator::SetBool(const std::string& name, bool value) {
  if (!gameObject->activeInHierarchy()) return;
  auto it = values_.find(name);
  if (it != values_.end()) it->second = value;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = values_.find(name);
  return it != values_.end() && it->second;
}

}  // namespace hh
