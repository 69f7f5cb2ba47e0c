#pragma once
// A scene object: name, shown flag, layer, placement and components.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Placement.h"

namespace hh {

class World;

class SceneObject {
 public:
  SceneObject(World* world, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  int layer = 0;
  Placement placement{this};

  World& world() const { return *world_; }

  bool shown() const { return shown_; }
  bool shownInTree() const;
  void SetShown(bool on);

  template <class T, class... A>
  T* Add(A&&... args);
  template <class T>
  T* Find() const {
    for (const auto& c : components_) {
      // Nothing derives from a final class, so comparing the exact type gives the same answer
      // as the cast, for a fraction of its cost (contact callbacks look tiles up every step).
      if constexpr (std::is_final_v<T>) {
        const Component& component = *c;
        if (typeid(component) == typeid(T)) return static_cast<T*>(c.get());
      } else if (auto* t = dynamic_cast<T*>(c.get())) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  void FindAll(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finds a direct or deeper child by name; nullptr if none.
  SceneObject* FindChild(const std::string& childName) const;

 private:
  friend class World;
  void PropagateShownChange(bool wasShown);
  void RegisterComponent(Component* c);

  World* world_;
  bool shown_ = true;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... A>
T* SceneObject::Add(A&&... args) {
  auto owned = std::make_unique<T>(this, std::forward<A>(args)...);
  T* raw = owned.get();
  components_.push_back(std::move(owned));
  RegisterComponent(raw);
  return raw;
}

}  // namespace hh
