/*
 * Runs timed property changes and timers on targets, stepped once per frame. An entry made by to
 * or timer joins transtable_, and onEnterFrame turns the clock into elapsed time, writes the
 * values and fires the callbacks. The frame listener is attached while the table has entries and
 * dropped when it empties. Pausing, resuming and app suspension work by shifting an entry's
 * beginTime, so the step itself needs no special arithmetic for them. The group and target
 * operations all go through performActionOnAll.
 */
#include "services/ctrans.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <stdexcept>

#include "engine/engine.h"
#include "services/helpers.h"

namespace wb {

void CtransCallback::call(Slot slot, const std::shared_ptr<Tweenable>& target,
                          const CtransRef& entry) const {
  // A plain function takes precedence and is not told the slot; a listener object gets the method
  // that matches it.
  if (fn_) {
    fn_(target, entry);
    return;
  }
  if (!listener_) return;
  // Keep the listener alive through its own handler even if it drops the entry.
  auto l = listener_;
  switch (slot) {
    case Slot::onStart: l->onStart(target, entry); break;
    case Slot::onRepeat: l->onRepeat(target, entry); break;
    case Slot::onComplete: l->onComplete(target, entry); break;
    case Slot::onPause: l->onPause(target, entry); break;
    case Slot::onResume: l->onResume(target, entry); break;
    case Slot::onCancel: l->onCancel(target, entry); break;
    case Slot::transitionObject: l->transitionObject(target, entry); break;
  }
}

namespace ctrans_easing {

double linear(double t, double d, double a, double b) { return a + (b - a) * (t / d); }

// Goes to b at half time and back to a. From 0 to 10 over 100 ms, it gives 5 at 25 ms, 10 at 50
// and 5 at 75, so the property ends where it began.
double backnforth(double t, double d, double a, double b) {
  const double r = t / d;
  if (r < 0.5) return a + (b - a) * 2 * r;
  return b + (a - b) * (2 * r - 1);
}

double backnforth_sin(double t, double d, double a, double b) {
  return lerp(a, b, easing::backnforth_sin(t / d));
}

// Adapts a curve over the ratio 0 to 1 to the four-argument form; an empty curve becomes linear.
CtransEasing from(Easing curve) {
  if (!curve) return linear;
  return [curve = std::move(curve)](double t, double d, double a, double b) {
    return a + (b - a) * curve(t / d);
  };
}

}  // namespace ctrans_easing

namespace easing {
double backnforth(double r) { return ctrans_easing::backnforth(r, 1, 0, 1); }
// Ratios 0, 0.25, 0.5, 0.75 and 1 give 0.5, 1, 0.5, 0 and 0.5, so a run starts and ends halfway
// between its two values.
double backnforth_sin(double r) { return 0.5 + 0.5 * std::sin(2 * std::numbers::pi * r); }
}  // namespace easing

namespace {

using Slot = CtransCallback::Slot;

// Plain records answer "absent" for fields they lack; other targets (display
// objects, layouts) have every property they are asked for.
std::optional<double> read_prop(const Tweenable& t, const std::string& key) {
  if (auto* rec = dynamic_cast<const Record*>(&t)) return rec->fields.number_opt(key);
  const double v = t.get_number(key);
  // NaN is read as an absent property, which makes the step end the entry instead of writing NaN
  // back.
  if (std::isnan(v)) return std::nullopt;
  return v;
}

void require_entry(const CtransRef& e) {
  if (!e) throw std::invalid_argument("No obj?");
}

void require_group(const std::optional<std::string>& g) {
  if (!g) throw std::invalid_argument("Group cannot be nil");
}

}  // namespace

Ctrans::Ctrans(Engine& engine) : engine_(&engine) {
  engine.runtime.add(
      "system",
      [this](Event& e) {
        if (e.type == "applicationSuspend") onApplicationSuspend();
        else if (e.type == "applicationResume") onApplicationResume();
        return false;
      },
      this);
}

// Without an engine no listener is registered, so the frame step and the suspend and resume
// handlers have to be called directly.
Ctrans::Ctrans(std::function<double()> clock) : clock_(std::move(clock)) {}

Ctrans::~Ctrans() {
  if (engine_) {
    // Both listeners capture `this` and were registered under it as their key, so they must go
    // before the object does.
    engine_->runtime.remove("enterFrame", this);
    engine_->runtime.remove("system", this);
  }
}

double Ctrans::now() const {
  if (engine_) return engine_->clock.now_ms();
  return clock_ ? clock_() : 0;
}

void Ctrans::listen() {
  // The flag keeps a second enterFrame listener from being added, which would step every entry
  // twice a frame.
  if (listening_) return;
  listening_ = true;
  if (engine_)
    engine_->runtime.add(
        "enterFrame",
        [this](Event& e) {
          onEnterFrame(e.time);
          return false;
        },
        this);
}

void Ctrans::unlisten() {
  if (!listening_) return;
  listening_ = false;
  if (engine_) engine_->runtime.remove("enterFrame", this);
}

CtransRef Ctrans::to(const std::shared_ptr<Tweenable>& target, std::nullopt_t) {
  if (!target) throw std::invalid_argument("No obj?");
  throw std::invalid_argument("No params?");
}

CtransRef Ctrans::to(const std::shared_ptr<Tweenable>& target, const CtransParams& p) {
  if (!target) throw std::invalid_argument("No obj?");
  auto e = std::make_shared<CtransEntry>();
  e->target = target;
  e->time = std::max(0.0, p.time);
  e->delay = p.delay;
  e->transition = p.transition ? p.transition : CtransEasing(ctrans_easing::linear);
  e->delta = p.delta;
  e->loops = p.loops;
  e->group = p.group;
  e->tag = p.tag;
  e->timeOffset = p.timeOffset;
  e->transitionObject = p.transitionObject;
  e->onStart = p.onStart;
  e->onRepeat = p.onRepeat;
  e->onComplete = p.onComplete;
  e->onPause = p.onPause;
  e->onResume = p.onResume;
  e->onCancel = p.onCancel;
  // The offset makes the entry look older. Made at 5000 with an offset of 200, it begins at 4800
  // and is already 200 ms in, less its delay.
  e->beginTime = now() - p.timeOffset;
  e->to = p.to;
  transtable_.push_back(e);
  if (transtable_.size() == 1) listen();
  return e;
}

CtransRef Ctrans::timer(double ms, CtransCallback callback) {
  CtransParams p;
  p.delay = ms;
  p.onComplete = std::move(callback);
  // An entry must have a target, so an empty Record stands in; with no end values there is no
  // property to write.
  return to(std::make_shared<Record>(), p);
}

void Ctrans::pause(const CtransRef& e) {
  require_entry(e);
  if (e->completed || e->pauseTime) return;
  e->pauseTime = now();
  e->onPause.call(Slot::onPause, e->target, e);
}

void Ctrans::resume(const CtransRef& e) {
  require_entry(e);
  if (e->completed || !e->pauseTime) return;
  // Moves the start by the time spent paused. Paused at 1000 and resumed at 1500, the entry begins
  // 500 later and carries on from the same progress.
  e->beginTime += now() - *e->pauseTime;
  e->pauseTime.reset();
  e->onResume.call(Slot::onResume, e->target, e);
}

void Ctrans::cancel(const CtransRef& e) {
  require_entry(e);
  if (e->completed) return;
  // Marked before onCancel runs, so a cancel of the same entry from inside the handler returns at
  // once. A frame walk in progress sees the mark on its copy too.
  e->completed = true;
  auto it = std::find(transtable_.begin(), transtable_.end(), e);
  if (it != transtable_.end()) transtable_.erase(it);
  if (transtable_.empty()) unlisten();
  e->onCancel.call(Slot::onCancel, e->target, e);
}

// A null filter accepts every entry. The cancelling callers walk backwards, so the newest entries
// are cancelled first.
void Ctrans::performActionOnAll(const Action& action, const Filter& filter, bool backwards) {
  // Walk a copy: callbacks of the action may add or cancel entries, and an
  // entry that ended meanwhile is not visited.
  const std::vector<CtransRef> entries = transtable_;
  const std::size_t n = entries.size();
  for (std::size_t k = 0; k < n; ++k) {
    const CtransRef& e = entries[backwards ? n - 1 - k : k];
    if (e->completed) continue;
    if (!filter || filter(e)) action(e);
  }
}

void Ctrans::pauseAll() {
  performActionOnAll([this](const CtransRef& e) { pause(e); }, nullptr, false);
}

void Ctrans::resumeAll() {
  performActionOnAll([this](const CtransRef& e) { resume(e); }, nullptr, false);
}

void Ctrans::cancelAll() {
  performActionOnAll([this](const CtransRef& e) { cancel(e); }, nullptr, true);
}

void Ctrans::pauseGroup(const std::optional<std::string>& group) {
  require_group(group);
  performActionOnAll([this](const CtransRef& e) { pause(e); },
                     [&](const CtransRef& e) { return e->group == group; }, false);
}

void Ctrans::resumeGroup(const std::optional<std::string>& group) {
  require_group(group);
  performActionOnAll([this](const CtransRef& e) { resume(e); },
                     [&](const CtransRef& e) { return e->group == group; }, false);
}

void Ctrans::cancelGroup(const std::optional<std::string>& group) {
  require_group(group);
  performActionOnAll([this](const CtransRef& e) { cancel(e); },
                     [&](const CtransRef& e) { return e->group == group; }, true);
}

void Ctrans::cancelItem(const std::shared_ptr<Tweenable>& target,
                        const std::optional<std::string>& group) {
  if (!target) throw std::invalid_argument("Obj cannot be nil");
  performActionOnAll(
      [this](const CtransRef& e) { cancel(e); },
      [&](const CtransRef& e) {
        // Targets are matched by identity, and without a group all entries of the target match.
        return e->target.get() == target.get() && (!group || e->group == group);
      },
      true);
}

void Ctrans::onEnterFrame(double now) {
  // Entries made during the walk are first stepped next frame.
  const std::vector<CtransRef> entries = transtable_;
  std::vector<CtransRef> remove, finished;
  for (const CtransRef& e : entries) {
    if (!e) throw std::logic_error("obj");
    if (e->completed) {
      remove.push_back(e);
      continue;
    }
    if (e->pauseTime) continue;
    double elapsed = now - (e->beginTime + e->delay);
    if (elapsed <= 0) continue;

    Tweenable& target = *e->target;
    // Start values are read at the first step after the delay, not when the entry is made, so
    // changes made to the target meanwhile count.
    if (!e->from) {
      std::map<std::string, std::optional<double>> from;
      for (auto& [key, end] : e->to) {
        auto cur = read_prop(target, key);
        from[key] = cur;
        // A delta end is made absolute once: x at 100 with a delta of 50 ends at 150. Because
        // `from` is kept, a repeat runs from 100 to 150 again and does not climb further.
        if (e->delta && cur) end += *cur;
      }
      e->from = std::move(from);
      e->onStart.call(Slot::onStart, e->target, e);
    }

    if (elapsed >= e->time) {
      // Clamping makes a late frame land exactly on the end of the curve.
      elapsed = e->time;
      e->completed = true;
    }

    if (e->transitionObject) {
      // A transitionObject replaces the property writes; `pg` holds the elapsed milliseconds
      // during that call and is empty outside it.
      e->pg = elapsed;
      e->transitionObject.call(Slot::transitionObject, e->target, e);
      e->pg.reset();
    } else if (!e->to.empty()) {
      // A run of no length lands on its end values at once.
      std::optional<double> f = 1.0;
      if (e->time > 0) {
        const double v = e->transition(elapsed, e->time, 0, 1);
        f = std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
      }
      for (const auto& [key, end] : e->to) {
        auto start_it = e->from->find(key);
        const std::optional<double> start =
            start_it != e->from->end() ? start_it->second : std::nullopt;
        // A non-finite curve value, or a property that was or has become unreadable, marks the
        // entry completed; the other keys are still written.
        if (!f || !start || !read_prop(target, key)) {
          e->completed = true;
          continue;
        }
        target.set_number(key, *start + (end - *start) * *f);
      }
    }

    if (e->completed) {
      if (e->loops == 1) {
        remove.push_back(e);
        finished.push_back(e);
      } else {
        e->completed = false;
        // A count of 3 runs three times with two onRepeat calls. Zero or a negative count is not
        // decremented and repeats until cancelled.
        if (e->loops > 0) --e->loops;
        // Advances from the planned start, not from this frame, so overshoot carries over: a 100
        // ms run seen at 110 has its next run already 10 ms in. The delay is served again before
        // each repeat.
        e->beginTime += e->time + e->delay;
        e->onRepeat.call(Slot::onRepeat, e->target, e);
      }
    }
  }

  // In one pass: texts by the thousand end in the same frame.
  if (!remove.empty()) {
    std::unordered_set<const CtransEntry*> ended;
    for (const CtransRef& e : remove) ended.insert(e.get());
    std::erase_if(transtable_, [&](const CtransRef& e) { return ended.count(e.get()) > 0; });
  }
  // Runs after the ended entries have left the table, newest first. The empty check comes last, so
  // entries added by these handlers keep the frame listener attached.
  for (auto it = finished.rbegin(); it != finished.rend(); ++it)
    (*it)->onComplete.call(Slot::onComplete, (*it)->target, *it);
  if (transtable_.empty()) unlisten();
}

void Ctrans::onApplicationSuspend() {
  lastSuspendTime_ = now();
  suspended_ = true;
}

void Ctrans::onApplicationResume() {
  if (!suspended_) return;
  suspended_ = false;
  // Suspended at 2000 and resumed at 7000, running entries begin 5000 later and show no jump.
  const double span = now() - lastSuspendTime_;
  // A paused entry is moved on by its own resume, which already counts the
  // suspended time; moving it here too would delay it twice.
  for (const CtransRef& e : transtable_)
    if (!e->completed && !e->pauseTime) e->beginTime += span;
}

}  // namespace wb
