#pragma once
// Single-instance base for a scene component: finds the one component of type T, or makes it, and
// keeps its object across scene loads. One set of static fields per T.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"

namespace hh {

// Marks an object that survives scene loads.
class SurvivesSceneLoads : public Component {
 public:
  using Component::Component;
};

inline void MarkToSurviveSceneLoads(SceneObject* object) {
  if (!object->Find<SurvivesSceneLoads>()) object->Add<SurvivesSceneLoads>();
}
inline bool IsMarkedToSurviveSceneLoads(const SceneObject* object) {
  return object->Find<SurvivesSceneLoads>() != nullptr;
}

// The full name of a type with its namespace, e.g. "hh::ServiceAdvertisement".
template <class T>
std::string FullTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(T).name());
}

template <class T>
class Singleton : public Component {
 public:
  using Component::Component;

  static inline T* _instance = nullptr;
  static inline std::mutex _lock;
  static inline bool applicationIsQuitting = false;

  // The single instance, found or made on first use; none once a T has been destroyed.
  static T* Instance(World& world) {
    if (applicationIsQuitting) return nullptr;
    std::lock_guard<std::mutex> guard(_lock);
    if (!_instance) {
      _instance = world.FindShown<T>();
      if (world.FindAll<T>().size() > 1) return _instance;
      if (!_instance) {
        SceneObject* object = world.CreateObject("Singleton " + FullTypeName<T>());
        _instance = object->Add<T>();
        MarkToSurviveSceneLoads(object);
      } else {
        MarkToSurviveSceneLoads(_instance->object);
      }
    }
    return _instance;
  }

  virtual void Initialize() {}

  void OnRemoved() override { applicationIsQuitting = true; }

  // Back to the state of static initialisation, for a new game run in the same process (the
  // scene builder calls it; tests and tools build many worlds one after another).
  static void ResetStatics() {
    std::lock_guard<std::mutex> guard(_lock);
    _instance = nullptr;
    applicationIsQuitting = false;
  }
};

}  // namespace hh
