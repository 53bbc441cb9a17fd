/*
 * Passes each tween, timer and listener on to its manager and keeps the id that comes back, so
 * that cancel_all can undo them together.
 */
#include "engine/call_scope.h"

#include "engine/engine.h"

namespace wb {

TweenId CallScope::tween(const std::shared_ptr<Tweenable>& target, TweenParams p) {
  const TweenId id = engine_.tweens.to(target, std::move(p));
  tweens_.push_back(id);
  return id;
}

TimerId CallScope::after(double ms, std::function<void()> fn, int iterations) {
  const TimerId id = engine_.timers.after(ms, std::move(fn), iterations);
  timers_.push_back(id);
  return id;
}

ListenerId CallScope::listen(EventDispatcher& events, const std::string& name, Listener fn) {
  const ListenerId id = events.add(name, std::move(fn));
  listeners_.emplace_back(&events, id);
  return id;
}

void CallScope::cancel_all() {
  // The lists are emptied before anything is cancelled, so an id recorded while cancelling lands
  // in a fresh list and is left for the next cancel_all.
  auto tweens = std::exchange(tweens_, {});
  auto timers = std::exchange(timers_, {});
  auto listeners = std::exchange(listeners_, {});
  if (!tweens.empty()) engine_.tweens.cancel(std::move(tweens));
  if (!timers.empty()) engine_.timers.cancel(std::move(timers));
  for (const auto& [events, id] : listeners) events->remove(id);
}

}  // namespace wb
