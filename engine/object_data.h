// Typed data the game keeps on a display object beside its fields: a hero's
// state, the handlers the contact rules call on a boss's parts. Each kind is
// one class derived from ObjectData, at most one of each kind per object, so
// a reader gets the type it asked for or nothing (no key to misspell, no cast
// from a field that might hold anything).
#pragma once

#include <memory>
#include <vector>

namespace wb {

class ObjectData {
 public:
  virtual ~ObjectData() = default;
};

class ObjectDataSet {
 public:
  template <class T>
  T* find() const {
    for (const auto& d : items_)
      if (auto* p = dynamic_cast<T*>(d.get())) return p;
    return nullptr;
  }
  // The object's T, made on first use.
  template <class T>
  T& get() {
    if (T* p = find<T>()) return *p;
    items_.push_back(std::make_unique<T>());
    return static_cast<T&>(*items_.back());
  }
  template <class T>
  void erase() {
    std::erase_if(items_, [](const auto& d) { return dynamic_cast<T*>(d.get()) != nullptr; });
  }
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::unique_ptr<ObjectData>> items_;
};

}  // namespace wb
