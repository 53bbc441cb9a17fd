// Named events and their listeners: the frame event, touches, keys, collisions,
// system suspend/resume and the game's own custom events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/value.h"

namespace wb {

class DisplayObject;

// A contact handed to "preCollision" listeners; clearing isEnabled lets the
// bodies pass through each other for the rest of the step.
struct Contact {
  bool isEnabled = true;
};

struct Event {
  std::string name;   // "enterFrame", "touch", "key", "collision", "system", ...
  std::string phase;  // touch: began/moved/ended/cancelled; key: down/up; collision: began/ended
  double x = 0, y = 0, xStart = 0, yStart = 0;
  double time = 0;    // ms since start
  int id = 0;         // touch id
  std::string keyName;      // key: the game's key ("space", "back", "buttonA" ...)
  std::string keyboardKey;  // key: a real keyboard's key as the back end names it, lower case
                            // ("backspace", "escape", "w"); "" for a game pad's button
  std::string text;         // "text": what was typed, UTF-8
  std::string type;   // system events: "applicationSuspend", "applicationResume"
  std::shared_ptr<DisplayObject> target;
  std::shared_ptr<DisplayObject> other;
  Contact* contact = nullptr;
  double force = 0;
  PropStore fields;   // anything else a custom event carries
};

// A listener answers true when it handled the event (stops touch propagation).
using Listener = std::function<bool(Event&)>;
using ListenerId = std::uint64_t;

// Listeners per event name; safe to add and remove during dispatch (a listener
// added while dispatching first runs on the next dispatch).
class EventDispatcher {
 public:
  // Told when the list goes from empty to not and back (the display tree
  // counts the objects that listen, so a touch skips the parts where none do).
  class Watcher {
   public:
    virtual void listening_changed(bool listening) = 0;

   protected:
    ~Watcher() = default;
  };
  EventDispatcher() = default;
  explicit EventDispatcher(Watcher* watcher) : watcher_(watcher) {}
  // The watcher belongs to the owner of this list, not to a copy of it.
  EventDispatcher(const EventDispatcher& o) : entries_(o.entries_), next_(o.next_) {}
  EventDispatcher& operator=(const EventDispatcher& o) {
    if (this != &o) {
      const bool was = !entries_.empty();
      entries_ = o.entries_;
      next_ = o.next_;
      notify(was);
    }
    return *this;
  }

  // With a non-null `key`, adding the same (name, key) again is a no-op.
  ListenerId add(const std::string& name, Listener fn, const void* key = nullptr);
  void remove(ListenerId id);
  void remove(const std::string& name, const void* key);
  void clear();
  bool has(const std::string& name) const;
  // Calls listeners in order of addition; with stop_when_handled, the first
  // that answers true ends the dispatch. Returns whether any answered true.
  bool dispatch(Event& e, bool stop_when_handled = false);

 private:
  struct Entry {
    ListenerId id;
    std::string name;
    const void* key;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> entries_;
  ListenerId next_ = 1;
  Watcher* watcher_ = nullptr;
  // Tells the watcher when having listeners changed since `was`.
  void notify(bool was) {
    if (watcher_ && was != !entries_.empty()) watcher_->listening_changed(!was);
  }
};

}  // namespace wb
