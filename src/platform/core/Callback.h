#pragma once
// Multicast callbacks. Handlers run in subscription order over a snapshot of the list, so handlers
// that subscribe or unsubscribe while it is raised take effect from the next raise. A handler bound to
// an object's member function has an identity (object, member) by which it can be removed again.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace hh {

struct HandlerKey {
  const void* object = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> member{};
  unsigned long serial = 0;  // for free functions and lambdas: unique per subscription
  bool operator==(const HandlerKey&) const = default;
};

template <class... Args>
class Callback {
 public:
  using Fn = std::function<void(Args...)>;

  template <class T>
  void Add(T* object, void (T::*method)(Args...)) {
    entries_.push_back({MemberKey(object, method), [object, method](Args... a) { (object->*method)(a...); }});
  }
  // Adds a free handler; the returned key removes it again.
  HandlerKey Add(Fn fn) {
    HandlerKey key;
    key.serial = ++NextSerial();
    entries_.push_back({key, std::move(fn)});
    return key;
  }
  // Adds the current subscribers of `other`; later subscribers of `other` do not follow.
  void AddFrom(const Callback& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  }

  template <class T>
  bool Remove(T* object, void (T::*method)(Args...)) {
    return Remove(MemberKey(object, method));
  }
  // Removes the last subscription with this identity.
  bool Remove(const HandlerKey& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->key == key) {
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  // Removes, for each current subscriber of `other`, one subscription with the same identity.
  void RemoveFrom(const Callback& other) {
    for (const auto& e : other.entries_) Remove(e.key);
  }

  void operator()(Args... args) const {
    if (entries_.empty()) return;
    const auto snapshot = entries_;
    for (const auto& e : snapshot) e.fn(args...);
  }

  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  template <class T>
  size_t CountOf(T* object, void (T::*method)(Args...)) const {
    const HandlerKey key = MemberKey(object, method);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return e.key == key; }));
  }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
  };
  template <class T>
  static HandlerKey MemberKey(T* object, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(HandlerKey::member));
    HandlerKey key;
    key.object = object;
    std::memcpy(key.member.data(), &method, sizeof(method));
    return key;
  }
  static unsigned long& NextSerial() {
    static unsigned long serial = 0;
    return serial;
  }
  std::vector<Entry> entries_;
};

}  // namespace hh
