#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace wb {

namespace easing {
namespace {
constexpr double kBack = 1.70158;

// Every curve must land exactly on 0 and 1 so a finished tween never drifts;
// the trigonometric ones would miss by an ulp.
template <class F>
double ends_exact(double t, F f) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return f(t);
}
}  // namespace

double linear(double t) {
  return ends_exact(t, [](double u) { return u; });
}
double in_quad(double t) {
  return ends_exact(t, [](double u) { return u * u; });
}
double out_quad(double t) {
  return ends_exact(t, [](double u) { return u * (2 - u); });
}
double in_out_quad(double t) {
  return ends_exact(t, [](double u) { return u < 0.5 ? 2 * u * u : -1 + (4 - 2 * u) * u; });
}
double in_cubic(double t) {
  return ends_exact(t, [](double u) { return u * u * u; });
}
double out_cubic(double t) {
  return ends_exact(t, [](double u) {
    double v = u - 1;
    return v * v * v + 1;
  });
}
double in_out_cubic(double t) {
  return ends_exact(t, [](double u) {
    if (u < 0.5) return 4 * u * u * u;
    double v = 2 * u - 2;
    return 0.5 * v * v * v + 1;
  });
}
double in_back(double t) {
  return ends_exact(t, [](double u) { return u * u * ((kBack + 1) * u - kBack); });
}
double out_back(double t) {
  return ends_exact(t, [](double u) {
    double v = u - 1;
    return v * v * ((kBack + 1) * v + kBack) + 1;
  });
}
double in_out_back(double t) {
  return ends_exact(t, [](double u) {
    const double s = kBack * 1.525;
    double v = u * 2;
    if (v < 1) return 0.5 * (v * v * ((s + 1) * v - s));
    v -= 2;
    return 0.5 * (v * v * ((s + 1) * v + s) + 2);
  });
}
double out_bounce(double t) {
  return ends_exact(t, [](double u) {
    if (u < 1 / 2.75) return 7.5625 * u * u;
    if (u < 2 / 2.75) {
      u -= 1.5 / 2.75;
      return 7.5625 * u * u + 0.75;
    }
    if (u < 2.5 / 2.75) {
      u -= 2.25 / 2.75;
      return 7.5625 * u * u + 0.9375;
    }
    u -= 2.625 / 2.75;
    return 7.5625 * u * u + 0.984375;
  });
}
double in_bounce(double t) {
  return ends_exact(t, [](double u) { return 1 - out_bounce(1 - u); });
}
double in_sine(double t) {
  return ends_exact(t, [](double u) { return 1 - std::cos(u * std::numbers::pi / 2); });
}
double out_sine(double t) {
  return ends_exact(t, [](double u) { return std::sin(u * std::numbers::pi / 2); });
}
double in_out_sine(double t) {
  return ends_exact(t, [](double u) { return -0.5 * (std::cos(std::numbers::pi * u) - 1); });
}

Easing by_name(const std::string& name) {
  static const std::unordered_map<std::string_view, double (*)(double)> table = {
      {"linear", linear},         {"inQuad", in_quad},         {"outQuad", out_quad},
      {"inOutQuad", in_out_quad}, {"inCubic", in_cubic},       {"outCubic", out_cubic},
      {"inOutCubic", in_out_cubic}, {"inBack", in_back},       {"outBack", out_back},
      {"inOutBack", in_out_back}, {"inBounce", in_bounce},     {"outBounce", out_bounce},
      {"inSine", in_sine},        {"outSine", out_sine},       {"inOutSine", in_out_sine},
  };
  std::string_view key = name;
  constexpr std::string_view prefix = "easing.";
  if (key.starts_with(prefix)) key.remove_prefix(prefix.size());
  auto it = table.find(key);
  return it == table.end() ? Easing(linear) : Easing(it->second);
}
}  // namespace easing

// ---------------------------------------------------------------- tweens

struct TweenManager::Tween {
  struct Prop {
    std::string name;
    double value = 0;  // as given: end value or delta
    double start = 0, end = 0;
  };
  TweenId id = 0;
  std::weak_ptr<Tweenable> target;
  const Tweenable* made_for = nullptr;  // its key in by_target_
  bool has_target = false;
  std::vector<Prop> props;
  double time = 0, delay = 0;
  Easing ease;
  bool delta = false;
  int iterations = 1;
  std::string tag;
  std::function<void()> onStart, onComplete;

  double elapsed = 0;  // ms of running (not paused) time since creation
  double last = 0;     // time `elapsed` was last brought up to
  bool paused = false, started = false, dead = false;

  std::shared_ptr<Tweenable> live_target() const {
    auto t = target.lock();
    return (t && !t->is_removed()) ? t : nullptr;
  }
};

namespace {
template <class T>
void hold(T& t, double now) {
  if (t.paused || t.dead) return;
  t.elapsed += std::max(0.0, now - t.last);
  t.last = now;
  t.paused = true;
}
template <class T>
void release(T& t, double now) {
  if (!t.paused) return;
  t.paused = false;
  t.last = now;
}
}  // namespace

double TweenManager::current() const { return time_source ? std::max(time_source(), now_) : now_; }

// Brings one tween up to `now`. Callbacks may add or cancel tweens; the
// caller holds a reference so this one outlives its own cancellation.
void TweenManager::step(Tween& t, double now) {
  if (t.dead) return;
  std::shared_ptr<Tweenable> target;
  if (t.has_target) {
    target = t.live_target();
    if (!target) {  // the target went away: end without a word
      t.dead = true;
      return;
    }
  }
  if (t.paused) {
    t.last = now;
    return;
  }
  t.elapsed += std::max(0.0, now - t.last);
  t.last = now;
  if (t.elapsed < t.delay) return;

  if (!t.started) {
    t.started = true;
    for (auto& p : t.props) {
      p.start = target->get_number(p.name);
      p.end = t.delta ? p.start + p.value : p.value;
    }
    if (t.onStart) {
      auto cb = std::move(t.onStart);
      cb();
      if (t.dead) return;
      if (t.has_target && !(target = t.live_target())) {
        t.dead = true;
        return;
      }
    }
  }

  const double run = t.elapsed - t.delay;
  const bool finite = t.iterations > 0;
  if (t.time <= 0 || (finite && run >= t.time * t.iterations)) {
    for (auto& p : t.props) target->set_number(p.name, p.end);
    t.dead = true;
    if (t.onComplete) {
      auto cb = std::move(t.onComplete);
      cb();
    }
    return;
  }
  const double frac = std::fmod(run, t.time) / t.time;
  const double k = t.ease ? t.ease(frac) : frac;
  for (auto& p : t.props) target->set_number(p.name, p.start + (p.end - p.start) * k);
}

void TweenManager::purge() {
  std::vector<const Tweenable*> touched;
  std::erase_if(tweens_, [&](const std::shared_ptr<Tween>& t) {
    if (t->dead && t->has_target) touched.push_back(t->made_for);
    return t->dead;
  });
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const Tweenable* key : touched) {
    auto it = by_target_.find(key);
    if (it == by_target_.end()) continue;
    std::erase_if(it->second, [](const std::shared_ptr<Tween>& t) { return t->dead; });
    if (it->second.empty()) by_target_.erase(it);
  }
}

// A zero-length tween without delay finishes inside to() itself, so the end
// values are in place before the caller's next line runs.
TweenId TweenManager::to(const std::shared_ptr<Tweenable>& target, TweenParams p) {
  auto t = std::make_shared<Tween>();
  t->id = next_++;
  t->target = target;
  t->made_for = target.get();
  t->has_target = target != nullptr;
  for (auto& [name, v] : p.to) t->props.push_back({name, v, 0, 0});
  if (!target) t->props.clear();  // nothing to animate: a plain timer
  t->time = p.time;
  t->delay = std::max(0.0, p.delay);
  t->ease = std::move(p.transition);
  t->delta = p.delta;
  t->iterations = p.iterations < 0 ? 0 : p.iterations;
  t->tag = std::move(p.tag);
  t->onStart = std::move(p.onStart);
  t->onComplete = std::move(p.onComplete);
  const double start = current();
  t->last = start;
  tweens_.push_back(t);
  if (t->has_target) by_target_[t->made_for].push_back(t);
  if (t->delay <= 0 && t->time <= 0) step(*t, start);
  return t->id;
}

// The object takes the given values at once (so it looks right during the
// delay) and animates back to the values it had before the call.
TweenId TweenManager::from(const std::shared_ptr<Tweenable>& target, TweenParams p) {
  if (target && !target->is_removed()) {
    for (auto& [name, v] : p.to) {
      const double before = target->get_number(name);
      target->set_number(name, p.delta ? before + v : v);
      v = before;
    }
  }
  p.delta = false;
  return to(target, std::move(p));
}

void TweenManager::cancel(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) t->dead = true;
}

namespace {
// Marks dead every entry whose id is among `ids`.
template <class Entries>
void cancel_ids(Entries& entries, std::vector<std::uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  for (auto& e : entries)
    if (std::binary_search(ids.begin(), ids.end(), e->id)) e->dead = true;
}
}  // namespace

void TweenManager::cancel(std::vector<TweenId> ids) { cancel_ids(tweens_, std::move(ids)); }

void TweenManager::cancel_tag(const std::string& tag) {
  if (tag.empty()) return;  // untagged tweens are not a group
  for (auto& t : tweens_)
    if (t->tag == tag) t->dead = true;
}

// Those made for a target now gone end at their next step, silently, so
// they are left to it.
void TweenManager::cancel_target(const Tweenable* target) {
  const auto it = by_target_.find(target);
  if (it == by_target_.end()) return;
  for (auto& t : it->second) t->dead = true;
  cancel_looks_ += it->second.size();
}

void TweenManager::cancel_all() {
  for (auto& t : tweens_) t->dead = true;
  tweens_.clear();
  by_target_.clear();
}

// Pausing only banks the time run so far; nothing is applied or called.
void TweenManager::pause_tag(const std::string& tag) {
  if (tag.empty()) return;  // untagged tweens are not a group
  const double now = current();
  for (auto& t : tweens_)
    if (t->tag == tag) hold(*t, now);
}

void TweenManager::resume_tag(const std::string& tag) {
  if (tag.empty()) return;
  const double now = current();
  for (auto& t : tweens_)
    if (t->tag == tag) wb::release(*t, now);
}

std::vector<TweenId> TweenManager::hold_running() {
  const double now = current();
  std::vector<TweenId> held;
  for (auto& t : tweens_)
    if (!t->paused && !t->dead) {
      hold(*t, now);
      held.push_back(t->id);
    }
  return held;
}

void TweenManager::release(const std::vector<TweenId>& ids) {
  const double now = current();
  for (auto& t : tweens_)
    if (std::find(ids.begin(), ids.end(), t->id) != ids.end()) wb::release(*t, now);
}

std::size_t TweenManager::active() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; });
}

std::optional<double> TweenManager::value_ahead(const Tweenable& target, std::string_view name, double ahead_ms) const {
  std::optional<double> v;
  values_ahead(target, name, std::span<const double>(&ahead_ms, 1), std::span<std::optional<double>>(&v, 1));
  return v;
}

void TweenManager::values_ahead(const Tweenable& target, std::string_view name, std::span<const double> ahead_ms,
                                std::span<std::optional<double>> out) const {
  const std::size_t n = std::min(ahead_ms.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i].reset();
  const auto made = by_target_.find(&target);
  if (made == by_target_.end()) return;
  const double clock = current();
  // In creation order, as update steps them: a later tween writes over an earlier one.
  for (const auto& t : made->second) {
    if (t->dead || !t->has_target || t->live_target().get() != &target) continue;
    for (const auto& p : t->props) {
      if (p.name != name) continue;
      for (std::size_t i = 0; i < n; ++i) {
        std::optional<double>& v = out[i];
        const double now = v.value_or(target.get_number(name));
        v = now;
        if (t->paused) continue;
        const double run = t->elapsed + std::max(0.0, clock - t->last) + ahead_ms[i] - t->delay;
        if (run < 0) continue;  // not begun by then
        // One not begun yet starts from what the property will be when it does.
        const double start = t->started ? p.start : now, end = t->started ? p.end : (t->delta ? now + p.value : p.value);
        if (t->time <= 0 || (t->iterations > 0 && run >= t->time * t->iterations)) {
          v = end;
        } else {
          const double frac = std::fmod(run, t->time) / t->time;
          v = start + (end - start) * (t->ease ? t->ease(frac) : frac);
        }
      }
      break;
    }
  }
}

void TweenManager::moved_targets(std::vector<const Tweenable*>& out) const {
  out.clear();
  for (const auto& t : tweens_)
    if (!t->dead && t->has_target)
      if (const auto target = t->live_target()) out.push_back(target.get());
}

void TweenManager::update(double now_ms) {
  now_ = std::max(now_, now_ms);
  // Tweens made by callbacks during this pass start now and wait for the next.
  auto snapshot = tweens_;
  for (auto& t : snapshot) step(*t, now_);
  purge();
}

// ---------------------------------------------------------------- timers

struct Timers::Timer {
  TimerId id = 0;
  double ms = 0;
  std::function<void()> fn;
  int iterations = 1;
  int count = 0;
  double due = 0;
  double remaining = 0;  // while paused
  bool paused = false, dead = false;
};

double Timers::current() const { return time_source ? std::max(time_source(), now_) : now_; }

TimerId Timers::after(double ms, std::function<void()> fn, int iterations) {
  auto t = std::make_shared<Timer>();
  t->id = next_++;
  t->ms = std::max(0.0, ms);
  t->fn = std::move(fn);
  t->iterations = iterations < 0 ? 0 : iterations;
  t->due = current() + t->ms;
  timers_.push_back(t);
  return t->id;
}

void Timers::cancel(TimerId id) {
  for (auto& t : timers_)
    if (t->id == id) t->dead = true;
}

void Timers::cancel(std::vector<TimerId> ids) { cancel_ids(timers_, std::move(ids)); }

void Timers::pause(TimerId id) {
  for (auto& t : timers_) {
    if (t->id != id || t->paused || t->dead) continue;
    t->paused = true;
    t->remaining = std::max(0.0, t->due - current());
  }
}

void Timers::resume(TimerId id) {
  for (auto& t : timers_) {
    if (t->id != id || !t->paused) continue;
    t->paused = false;
    t->due = current() + t->remaining;
  }
}

std::vector<TimerId> Timers::hold_running() {
  std::vector<TimerId> held;
  for (auto& t : timers_)
    if (!t->paused && !t->dead) {
      pause(t->id);
      held.push_back(t->id);
    }
  return held;
}

void Timers::release(const std::vector<TimerId>& ids) {
  for (TimerId id : ids) resume(id);
}

void Timers::cancel_all() {
  for (auto& t : timers_) t->dead = true;
  timers_.clear();
}

std::size_t Timers::active() const {
  return std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; });
}

// A timer fires at most once per update, like the frame-driven timers the
// game was tuned with; a repeating timer keeps its rhythm unless it fell a
// whole period behind, in which case it restarts from now rather than
// firing a burst of catch-up calls.
void Timers::update(double now_ms) {
  now_ = std::max(now_, now_ms);
  auto snapshot = timers_;
  for (auto& t : snapshot) {
    if (t->dead || t->paused || now_ < t->due) continue;
    ++t->count;
    if (t->iterations > 0 && t->count >= t->iterations) {
      t->dead = true;
    } else {
      t->due += t->ms;
      if (t->due <= now_) t->due = now_ + t->ms;
    }
    auto fn = t->fn;  // the callback may cancel this very timer
    if (fn) fn();
  }
  std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->dead; });
}

}  // namespace wb
