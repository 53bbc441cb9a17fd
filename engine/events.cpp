#include "engine/events.h"

#include <algorithm>

namespace wb {

// Entries are appended with growing ids and removals keep the order, so the
// list stays sorted by id and a listener's liveness is a binary search.

ListenerId EventDispatcher::add(const std::string& name, Listener fn, const void* key) {
  if (key) {
    for (const auto& e : entries_)
      if (e.key == key && e.name == name) return e.id;
  }
  ListenerId id = next_++;
  const bool was = !entries_.empty();
  entries_.push_back(Entry{id, name, key, std::make_shared<Listener>(std::move(fn))});
  notify(was);
  return id;
}

void EventDispatcher::remove(ListenerId id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, ListenerId v) { return e.id < v; });
  if (it != entries_.end() && it->id == id) {
    entries_.erase(it);
    notify(true);
  }
}

void EventDispatcher::remove(const std::string& name, const void* key) {
  const bool was = !entries_.empty();
  std::erase_if(entries_, [&](const Entry& e) { return e.key == key && e.name == name; });
  notify(was);
}

void EventDispatcher::clear() {
  const bool was = !entries_.empty();
  entries_.clear();
  notify(was);
}

bool EventDispatcher::has(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

bool EventDispatcher::dispatch(Event& e, bool stop_when_handled) {
  // Snapshot first: listeners may add or remove listeners (or destroy the
  // owner's list) while we call them.
  std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> todo;
  for (const auto& en : entries_)
    if (en.name == e.name) todo.emplace_back(en.id, en.fn);
  bool handled = false;
  for (auto& [id, fn] : todo) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& en, ListenerId v) { return en.id < v; });
    if (it == entries_.end() || it->id != id) continue;  // removed meanwhile
    if (*fn && (*fn)(e)) {
      handled = true;
      if (stop_when_handled) break;
    }
  }
  return handled;
}

}  // namespace wb
