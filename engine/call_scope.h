// The tweens, timers and event listeners one owner has set going, cancelled
// when it goes: a callback that reaches the owner can never run after it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/events.h"
#include "engine/tween.h"

namespace wb {

class Engine;

class CallScope {
 public:
  explicit CallScope(Engine& engine) : engine_(engine) {}
  ~CallScope() { cancel_all(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // As TweenManager::to and Timers::after, on the engine's own managers.
  TweenId tween(const std::shared_ptr<Tweenable>& target, TweenParams p);
  TimerId after(double ms, std::function<void()> fn, int iterations = 1);
  // A listener on `events` (which must outlive this scope).
  ListenerId listen(EventDispatcher& events, const std::string& name, Listener fn);

  // Cancels everything set going so far; the scope may be used again.
  void cancel_all();

 private:
  Engine& engine_;
  std::vector<TweenId> tweens_;
  std::vector<TimerId> timers_;
  std::vector<std::pair<EventDispatcher*, ListenerId>> listeners_;
};

}  // namespace wb
