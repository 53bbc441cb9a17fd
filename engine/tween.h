// The platform's tweens and delayed calls (not paused with the game).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/value.h"

namespace wb {

// Maps a fraction of time in [0, 1] to a fraction of the way.
using Easing = std::function<double(double)>;

namespace easing {
double linear(double t);
double in_out_quad(double t);
double in_cubic(double t);
double in_back(double t);
double out_back(double t);
double in_out_back(double t);
double in_bounce(double t);
double out_bounce(double t);
double in_sine(double t);
double out_sine(double t);
double in_out_sine(double t);
double in_quad(double t);
double out_quad(double t);
double out_cubic(double t);
double in_out_cubic(double t);
// By the names the game uses: "linear", "inOutQuad", "inCubic", "inBack",
// "outBack", "inOutBack", "inBounce", "outBounce", "inSine", "outSine",
// "inOutSine" (also "inQuad", "outQuad", "outCubic", "inOutCubic", and any of
// them with an "easing." prefix). Unknown names give linear.
Easing by_name(const std::string& name);
}  // namespace easing

using TweenId = std::uint64_t;

struct TweenParams {
  std::map<std::string, double> to;  // property name -> end value (or delta)
  double time = 500;                 // ms; <= 0 ends at once with the end values
  double delay = 0;                  // ms
  Easing transition;                 // empty = linear
  bool delta = false;                // values are added to the start values
  int iterations = 1;                // 0 or -1 = forever
  std::string tag;
  std::function<void()> onStart;
  std::function<void()> onComplete;
};

class TweenManager {
 public:
  // A tween with no properties serves as a timer. The target is held weakly
  // when it is owned by a shared_ptr (pass one) so removal ends it silently.
  TweenId to(const std::shared_ptr<Tweenable>& target, TweenParams p);
  TweenId from(const std::shared_ptr<Tweenable>& target, TweenParams p);
  void cancel(TweenId id);
  // Each of them, in one pass over the tweens (ids already gone are skipped).
  void cancel(std::vector<TweenId> ids);
  void cancel_tag(const std::string& tag);
  // Costs what the target has, not a look at every live tween.
  void cancel_target(const Tweenable* target);
  // Tweens looked at by cancel_target so far.
  std::uint64_t cancel_looks() const { return cancel_looks_; }
  void cancel_all();
  void pause_tag(const std::string& tag);
  void resume_tag(const std::string& tag);
  // Pauses every tween running now and names them, so resuming those alone
  // leaves alone what was paused already (and what starts meanwhile runs).
  std::vector<TweenId> hold_running();
  void release(const std::vector<TweenId>& ids);
  std::size_t active() const;
  // What the tweens on `target` will have made of its property `name` once
  // they have run `ahead_ms` more (paused ones stand still), as they step it;
  // nullopt when no tween of it moves that property. Reads, changes nothing.
  std::optional<double> value_ahead(const Tweenable& target, std::string_view name, double ahead_ms) const;
  // The same `ahead_ms[i]` ahead into out[i] for each i, the tweens walked once.
  void values_ahead(const Tweenable& target, std::string_view name, std::span<const double> ahead_ms,
                    std::span<std::optional<double>> out) const;
  // Every target some live tween moves, once per tween (so it may repeat):
  // a reader asking value_ahead of many objects a frame need not ask of
  // those that are not among them, for whom it is nullopt.
  void moved_targets(std::vector<const Tweenable*>& out) const;
  // Advances all tweens to `now_ms` (called once per frame by the engine).
  void update(double now_ms);
  double now() const { return now_; }
  // Where a tween created between two updates starts: the engine points this
  // at its clock so a tween made in a frame listener does not lose that frame.
  // Unset, tweens start at the time of the last update.
  std::function<double()> time_source;

 private:
  struct Tween;
  double current() const;
  void step(Tween& t, double now);
  void purge();
  std::vector<std::shared_ptr<Tween>> tweens_;
  // The same tweens by the target they were made for, each in creation
  // order; a gone target's address may be taken by a new one, whose tweens
  // then join those that end at their next step anyway.
  std::unordered_map<const Tweenable*, std::vector<std::shared_ptr<Tween>>> by_target_;
  TweenId next_ = 1;
  double now_ = 0;
  std::uint64_t cancel_looks_ = 0;
};

using TimerId = std::uint64_t;

class Timers {
 public:
  // Calls fn after `ms`, `iterations` times (0 or -1 = forever).
  TimerId after(double ms, std::function<void()> fn, int iterations = 1);
  void cancel(TimerId id);
  void cancel(std::vector<TimerId> ids);  // as TweenManager's
  void pause(TimerId id);
  void resume(TimerId id);
  void cancel_all();
  // As TweenManager::hold_running and release.
  std::vector<TimerId> hold_running();
  void release(const std::vector<TimerId>& ids);
  void update(double now_ms);
  std::size_t active() const;
  // As TweenManager::time_source: when a timer made between updates starts.
  std::function<double()> time_source;

 private:
  struct Timer;
  double current() const;
  std::vector<std::shared_ptr<Timer>> timers_;
  TimerId next_ = 1;
  double now_ = 0;
};

}  // namespace wb
