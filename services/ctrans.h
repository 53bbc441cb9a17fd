// The game's own timed property animations and delayed calls. Every entry can
// be paused, resumed or cancelled alone, by group, by target or all together,
// and reports each change of state to optional callbacks. Time spent with the
// application suspended counts neither toward a delay nor toward a run.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/events.h"
#include "engine/tween.h"
#include "engine/value.h"

namespace wb {

class Engine;
struct CtransEntry;
using CtransRef = std::shared_ptr<CtransEntry>;

// An object that takes an entry's notifications by handlers named as the
// entry's callback fields; it is called as listener.handler(target, entry).
class CtransListener {
 public:
  virtual ~CtransListener() = default;
  virtual void onStart(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void onRepeat(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void onComplete(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void onPause(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void onResume(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void onCancel(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
  virtual void transitionObject(const std::shared_ptr<Tweenable>&, const CtransRef&) {}
};

// One callback field: a function of (target, entry), a function of nothing,
// or a listener object. Empty means absent.
class CtransCallback {
 public:
  using Fn = std::function<void(const std::shared_ptr<Tweenable>&, const CtransRef&)>;
  enum class Slot { onStart, onRepeat, onComplete, onPause, onResume, onCancel, transitionObject };

  CtransCallback() = default;
  CtransCallback(std::nullptr_t) {}
  template <class F>
    requires std::invocable<F&, const std::shared_ptr<Tweenable>&, const CtransRef&> &&
             (!std::is_convertible_v<F, std::shared_ptr<CtransListener>>)
  CtransCallback(F f) : fn_(std::move(f)) {}
  template <class F>
    requires std::invocable<F&> &&
             (!std::invocable<F&, const std::shared_ptr<Tweenable>&, const CtransRef&>)
  CtransCallback(F f)
      : fn_([f = std::move(f)](const std::shared_ptr<Tweenable>&, const CtransRef&) mutable { f(); }) {}
  template <class L>
    requires std::derived_from<L, CtransListener>
  CtransCallback(std::shared_ptr<L> listener) : listener_(std::move(listener)) {}

  explicit operator bool() const { return fn_ || listener_; }
  void call(Slot slot, const std::shared_ptr<Tweenable>& target, const CtransRef& entry) const;

 private:
  Fn fn_;
  std::shared_ptr<CtransListener> listener_;
};

// An easing as the library calls it: (elapsed, duration, start, end) giving
// the value; the library passes (elapsed, duration, 0, 1) and uses the result
// as the fraction of the way. A non-finite result counts as "no value".
using CtransEasing = std::function<double(double t, double d, double a, double b)>;

namespace ctrans_easing {
double linear(double t, double d, double a, double b);
// Out to b at half time and back to a at the end.
double backnforth(double t, double d, double a, double b);
// Starts at the midpoint, b at a quarter, midpoint at half, a at three
// quarters, midpoint at the end.
double backnforth_sin(double t, double d, double a, double b);
// Any platform curve (fraction of time -> fraction of the way).
CtransEasing from(Easing curve);
}  // namespace ctrans_easing

namespace easing {
// The same two curves for the platform's tweens (fraction in, fraction out).
double backnforth(double r);
double backnforth_sin(double r);
}  // namespace easing

// What `to` takes: the end values of the properties to animate and the
// entry's settings.
struct CtransParams {
  std::map<std::string, double> to{};  // property name -> end value (or offset with delta)
  double time = 0;                   // ms, one run
  double delay = 0;                  // ms, before each run
  CtransEasing transition{};           // empty = linear
  bool delta = false;
  int loops = 1;                     // 0 or less repeats until cancelled
  std::optional<std::string> group{};
  Value tag{};
  double timeOffset = 0;             // start as if created this many ms earlier
  CtransCallback transitionObject{};   // replaces the property writes
  CtransCallback onStart{}, onRepeat{}, onComplete{}, onPause{}, onResume{}, onCancel{};
};

struct CtransEntry {
  std::shared_ptr<Tweenable> target;
  double time = 0;
  double delay = 0;
  CtransEasing transition;
  bool delta = false;
  int loops = 1;
  std::optional<std::string> group;
  Value tag;
  double timeOffset = 0;
  CtransCallback transitionObject;
  CtransCallback onStart, onRepeat, onComplete, onPause, onResume, onCancel;

  double beginTime = 0;               // start of the current run's delay
  std::optional<double> pauseTime;    // set while paused
  bool completed = false;             // finished or cancelled
  std::map<std::string, double> to;   // end values
  // Start values, taken at the first active step; nullopt where the target
  // lacks the property.
  std::optional<std::map<std::string, std::optional<double>>> from;
  std::optional<double> pg;           // elapsed ms, while transitionObject runs
};

class Ctrans {
 public:
  // Runs on the engine's clock, its "enterFrame" event (listened to only
  // while entries live) and its "system" suspend/resume events. The engine
  // must outlive this object.
  explicit Ctrans(Engine& engine);
  // Driven by hand: the caller calls onEnterFrame(now) and
  // onApplicationSuspend()/onApplicationResume(); `clock` gives now in ms.
  explicit Ctrans(std::function<double()> clock);
  ~Ctrans();
  Ctrans(const Ctrans&) = delete;
  Ctrans& operator=(const Ctrans&) = delete;

  CtransRef to(const std::shared_ptr<Tweenable>& target, const CtransParams& params);
  CtransRef to(const std::shared_ptr<Tweenable>& target, std::nullopt_t);  // "No params?"
  // Calls back once, at the first frame more than `ms` after now.
  CtransRef timer(double ms, CtransCallback callback);

  void pause(const CtransRef& entry);
  void resume(const CtransRef& entry);
  void cancel(const CtransRef& entry);
  void pauseAll();
  void resumeAll();
  void cancelAll();
  void pauseGroup(const std::optional<std::string>& group);
  void resumeGroup(const std::optional<std::string>& group);
  void cancelGroup(const std::optional<std::string>& group);
  // Entries on that very target (and of that group, when given).
  void cancelItem(const std::shared_ptr<Tweenable>& target,
                  const std::optional<std::string>& group = std::nullopt);
  using Action = std::function<void(const CtransRef&)>;
  using Filter = std::function<bool(const CtransRef&)>;
  void performActionOnAll(const Action& action, const Filter& filter, bool backwards);

  // One step of every entry at frame time `now`.
  void onEnterFrame(double now);
  void onApplicationSuspend();
  void onApplicationResume();

  const std::vector<CtransRef>& transtable() const { return transtable_; }
  double lastSuspendTime() const { return lastSuspendTime_; }
  bool frame_listener_registered() const { return listening_; }

 private:
  double now() const;
  void listen();
  void unlisten();

  Engine* engine_ = nullptr;
  std::function<double()> clock_;
  std::vector<CtransRef> transtable_;
  double lastSuspendTime_ = 0;
  bool suspended_ = false;
  bool listening_ = false;
};

}  // namespace wb
