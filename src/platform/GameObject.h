/*
 * Holds one scene object and owns its components, which are looked up by type at run time. Adding
 * a component builds it with this object as owner, stores it, then registers it.
 */
#pragma once
// A scene object: name, active flag, layer, transform and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Transform.h"

namespace hh {

class World;

class GameObject {
 public:
  GameObject(World* world, std::string name);
  // Not copyable, because the transform and the components point back to this object.
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  int layer = 0;
  Transform transform{this};

  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    // Depth first, this object before its children, whether or not they are active.
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.children())
      if (auto* t = child->gameObject->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    // Appends; earlier entries in `out` stay.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finds a direct or deeper child by name; nullptr if none.
  GameObject* FindChild(const std::string& childName) const;

 private:
  friend class World;
  void PropagateActiveChange(bool wasActive);
  void RegisterComponent(Component* c);

  World* world_;
  bool activeSelf_ = true;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  // The constructor runs before the component is in the list, so GetComponent cannot find it from
  // there. `raw` stays valid as the list grows, since only the owning pointers move.
  auto owned = std::make_unique<T>(this, std::forward<A>(args)...);
  T* raw = owned.get();
  components_.push_back(std::move(owned));
  RegisterComponent(raw);
  return raw;
}

}  // namespace hh
