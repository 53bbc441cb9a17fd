#include "app/forecast.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "flow/game.h"
#include "gameplay/ai.h"
#include "gameplay/boss_snake.h"
#include "layout/runtime.h"
#include "services/ctrans.h"

namespace wb {

namespace {

// What share of the camera's run the object's layer makes across the world:
// the world is the Player layer's frame, which scrolls at the full speed; a
// layer held on the screen (the boss's) runs on with the camera.
double layer_drift(const Game& g, const DisplayObject& v) {
  const DisplayRef parent = v.parent();
  for (const auto& l : g.session->myLevel->draw_order)
    if (l && l->view == parent) return 1 - l->speed.x;
  return 0;
}

// std::lround, the half away from nought, worked out in line where the
// value's whole part and what is left are exact (below 2^52).
long round_half_away(double x) {
  if (!(std::abs(x) < 4503599627370496.0)) return std::lround(x);
  const long whole = static_cast<long>(x);
  const double left = x - static_cast<double>(whole);
  return left >= 0.5 ? whole + 1 : left <= -0.5 ? whole - 1 : whole;
}

// A flapping enemy falls and flaps up again whenever it has sunk below the
// height it keeps (which it takes anew, give or take a little, at each flap):
// it holds about that height, where its motion of the moment would take it
// off the screen.
Forecast flap_forecast(const Game& g, const CourseBody& b, std::span<const double> times, std::span<Point> shift) {
  const DisplayObject& v = *b.obj;
  const double pull = g.physics.gravity().y * kUnitsPerMetre * g.physics.gravity_scale(v);
  const double up = v.fields.number("flap_speed", 0);
  double keep = v.fields.number("next_flap_y", v.y);
  if (v.fields.flag("flap_to_player") && g.session->Avatar) keep = g.session->Avatar->y;
  // Its behaviour reads its view; the course, its body: they differ by where its layer stands.
  const double off = b.pos.y - v.y;
  const double dt = 1.0 / std::max(1, g.engine.clock.fps());
  double y = b.pos.y, vy = b.v.y;
  long frames = 0;
  for (std::size_t j = 0; j < shift.size() && j < times.size(); ++j) {
    // Each frame the behaviour looks, then the world steps it.
    for (const long to = round_half_away(times[j] / dt); frames < to; ++frames) {
      if (y - off > keep && vy > 0) {
        vy = -up;
        keep = y - off;
      }
      vy += pull * dt;
      y += vy * dt;
    }
    shift[j] = {0, y - b.pos.y};
  }
  Forecast f;
  f.y = true;
  return f;
}

// The serpent on a dash: its head runs the dash line with its wave across
// it, and each segment keeps its distance behind the head along the path the
// head leaves. Falling, or between dashes, it is not forecast.
Forecast serpent_forecast(const Game& g, const CourseBody& b, const CameraRun& run, std::span<const double> times,
                          std::span<Point> shift) {
  const DisplayObject& v = *b.obj;
  const DisplayRef head = v.fields.object("snake_boss");
  if (!head || head->is_removed()) return {};
  const auto& f = head->fields;
  if (f.string("ai") != to_string(SerpentStage::Normal) || f.flag("falling")) return {};
  if (f.string("pattern_state") == to_string(PatternState::Offscreen)) return {};
  const SerpentPath* recorded = boss3_path(head);
  const SerpentPhase* phase = serpent_phase(f.number("phase"));
  const double index = f.number("pattern_index");
  if (!recorded || !phase || !(index >= 1) || index > double(phase->pattern.size())) return {};
  const SerpentDash& d = phase->pattern[std::size_t(index) - 1];
  SerpentPath path = *recorded;
  const double dist = &v == head.get() ? 0 : v.fields.number("segment_dist");
  const double dt = 1.0 / std::max(1, g.engine.clock.fps()), now = g.globals.Frametime_total_ms;
  const double a = f.number("pattern_angle") * M_PI / 180, step = boss_detail::pct_w(*g.session, 1), rot = head->rotation;
  const double dx = f.number("desired_dx"), dy = f.number("desired_dy");
  double x = f.number("desired_x"), y = f.number("desired_y"), hx = head->x, hy = head->y;
  const double drift = layer_drift(g, v);
  long frames = 0;
  for (std::size_t j = 0; j < shift.size() && j < times.size(); ++j) {
    // Moved by its script, the body stands where the last frame put it.
    for (const long to = round_half_away(times[j] / dt); frames < to; ++frames) {
      x += dx * dt;
      y += dy * dt;
      const double k = d.wave_magnitude * std::sin((now + 1000 * dt * double(frames + 1)) * d.wave_period);
      hx = x - std::sin(a) * k;
      hy = y + std::cos(a) * k;
      if (std::hypot(hx - path.newest().x, hy - path.newest().y) > step) path.record(hx, hy, rot);
    }
    Point p{hx, hy};
    if (dist > 0) {
      const SerpentPath::Pt q = path.behind(hx, hy, rot, dist);
      p = {q.x, q.y};
    }
    shift[j] = {p.x - v.x + drift * run.at(times[j]), p.y - v.y};
  }
  return {true, true};
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Two lists of doubles alike to the bit: their bytes are the same.
bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same_bits(std::span<const std::optional<double>> a, std::span<const std::optional<double>> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].has_value() != b[i].has_value() || (a[i] && !same_bits(*a[i], *b[i]))) return false;
  return true;
}

// A wave's heights at the cameras and clocks given: the pipes one binder
// carries ask for the same wave with the same times in a frame, and it is
// worked out once for all of them, kept for the frame's camera run while
// the wave's fields and every input stand as they were.
std::span<const double> wave_ys(const Game& g, const CameraRun& run, const DisplayObject& wave, const HoverWave& rule,
                                std::span<const double> cameras, std::span<const double> clocks,
                                std::span<const std::optional<double>> pct) {
  struct Kept {
    std::uint64_t run = 0;
    const PlaySession* session = nullptr;
    const DisplayObject* wave = nullptr;
    std::uint64_t version = 0;
    double height = 0;
    std::vector<double> cameras, clocks, ys;
    std::vector<std::optional<double>> pct;
  };
  static thread_local std::array<Kept, 4> kept;
  static thread_local std::size_t next = 0;
  const double height = g.engine.stage.content_height;
  for (const Kept& k : kept)
    if (k.run == run.serial() && k.wave == &wave && k.session == g.session.get() && k.version == wave.fields.version() &&
        same_bits(k.height, height) && same_bits(k.cameras, cameras) && same_bits(k.clocks, clocks) &&
        same_bits(k.pct, pct))
      return k.ys;
  Kept& k = kept[next++ % kept.size()];
  k.run = run.serial();
  k.session = g.session.get();
  k.wave = &wave;
  k.version = wave.fields.version();
  k.height = height;
  k.cameras.assign(cameras.begin(), cameras.end());
  k.clocks.assign(clocks.begin(), clocks.end());
  k.pct.assign(pct.begin(), pct.end());
  k.ys.resize(cameras.size());
  ai_hover_ys_at(*g.session, rule, cameras, clocks, pct, k.ys);
  return k.ys;
}

// What a hovering body's forecast asks of the frame at each time, the same
// for every one of them: the times in ms, those a frame before (where the
// tweens left the swing), the camera's place and the clock. Worked out once
// for a camera run, the times and the frame as they stand.
struct HoverTimes {
  std::vector<double> ms, swing_ms, cameras, clocks;
};

const HoverTimes& hover_times(const CameraRun& run, std::span<const double> times, double camera, double now,
                              double frame_ms) {
  struct Kept {
    std::uint64_t run = 0;
    double camera = 0, now = 0, frame_ms = 0;
    std::vector<double> times;
    HoverTimes at;
  };
  static thread_local Kept kept;
  if (kept.run == run.serial() && same_bits(kept.camera, camera) && same_bits(kept.now, now) &&
      same_bits(kept.frame_ms, frame_ms) && same_bits(kept.times, times))
    return kept.at;
  kept.run = run.serial();
  kept.camera = camera;
  kept.now = now;
  kept.frame_ms = frame_ms;
  kept.times.assign(times.begin(), times.end());
  const std::size_t n = times.size();
  HoverTimes& h = kept.at;
  h.ms.resize(n);
  h.swing_ms.resize(n);
  h.cameras.resize(n);
  h.clocks.resize(n);
  const std::span<const double> runs = run.at_each(times);
  for (std::size_t j = 0; j < n; ++j) {
    h.ms[j] = 1000 * times[j];
    h.swing_ms[j] = std::max(0.0, h.ms[j] - frame_ms);
    h.cameras[j] = camera + runs[j];
    h.clocks[j] = now + h.ms[j];
  }
  return h;
}

}  // namespace

CameraRun::CameraRun(const Game& g, int frames) : dt_(1.0 / std::max(1, g.engine.clock.fps())) {
  static std::atomic<std::uint64_t> runs{0};
  serial_ = ++runs;
  if (!g.session->myLevel) return;
  // Each frame moves the camera at the speed the level had as it began.
  const double now = g.engine.clock.now_ms();
  double run = 0;
  const double speed = g.session->myLevel->fields.number("level_speed", 0);
  pace_ = speed;
  // Without a timed entry that moves the level's speed (most of a level's
  // way), each frame's pace is that speed, and the entries are not asked.
  bool eased = false;
  for (const CtransRef& e : g.ctrans.transtable())
    eased = eased || (e && !e->completed && e->target.get() == g.session->myLevel.get() && e->to.count("level_speed"));
  for (int k = 0; k < frames; ++k) {
    if (k > 0 && eased)
      pace_ = ctrans_value_ahead(g.ctrans, now, *g.session->myLevel, "level_speed", 1000 * dt_ * k).value_or(speed);
    run += pace_ * dt_;
    run_.push_back(run);
  }
}

std::span<const double> CameraRun::at_each(std::span<const double> times) const {
  if (!same_bits(times, asked_)) {
    asked_.assign(times.begin(), times.end());
    answers_.resize(times.size());
    for (std::size_t j = 0; j < times.size(); ++j) answers_[j] = at(times[j]);
  }
  return answers_;
}

double CameraRun::at(double t) const {
  const double k = t / dt_;
  if (run_.empty()) return pace_ * t;
  if (k >= double(run_.size())) return run_.back() + pace_ * (t - dt_ * double(run_.size()));
  const long i = long(std::floor(k));
  const double lo = i > 0 ? run_[std::size_t(i - 1)] : 0, hi = run_[std::size_t(i)];
  return lo + (hi - lo) * (k - double(i));
}

TweenedNow::TweenedNow(const TweenManager& tweens) {
  tweens.moved_targets(targets_);
  std::sort(targets_.begin(), targets_.end());
}

bool TweenedNow::moves(const Tweenable& target) const {
  return std::binary_search(targets_.begin(), targets_.end(), &target);
}

Forecast forecast_shift(const Game& g, const CourseBody& b, const CameraRun& run, std::span<const double> times,
                        std::span<Point> shift) {
  return forecast_shift(g, TweenedNow(g.engine.tweens), b, run, times, shift);
}

Forecast forecast_shift(const Game& g, const TweenedNow& tweened, const CourseBody& b, const CameraRun& run,
                        std::span<const double> times, std::span<Point> shift) {
  Forecast known;
  const BodyFacts& facts = b.facts;
  if (!b.obj || !g.session->myLevel || facts.dying) return known;
  const DisplayObject& v = *b.obj;
  if (facts.head) return serpent_forecast(g, b, run, times, shift);
  if (facts.ai == BodyFacts::Ai::Flap && !facts.flap_to_binder) {
    const PhysicsBody* const body = PhysicsWorld::body_ptr(v);
    if (body && body->type() == BodyType::Dynamic) return flap_forecast(g, b, times, shift);
  }
  // A hovering body, or one bound to a hovering binder (a gate's pipes): the
  // binder only rises and falls, so what it carries moves as it does.
  const DisplayObject* wave = &v;
  bool hovers = facts.hovers;
  if (facts.ai == BodyFacts::Ai::Bind) {
    if (!facts.binder || facts.binder->is_removed()) return known;
    wave = facts.binder;
    hovers = facts.binder_hovers;
  }
  const TweenManager& tweens = g.engine.tweens;
  const double camera = g.session->myLevel->cameraPos.x, now = g.globals.Frametime_total_ms;
  const std::size_t n = std::min(shift.size(), times.size());
  // The world moves a free body (a falling shot, a bouncing ball) whatever tweens its view.
  const PhysicsBody* const body = PhysicsWorld::body_ptr(v);
  const bool scripted = (!body || body->type() != BodyType::Dynamic) && tweened.moves(v);
  const bool tween_x = scripted && tweens.value_ahead(v, "x", 0).has_value();
  const bool tween_y = scripted && !hovers && tweens.value_ahead(v, "y", 0).has_value();
  if (!hovers && !tween_x && !tween_y) return known;
  static thread_local std::vector<double> ms;
  static thread_local std::vector<std::optional<double>> tween_at;
  std::span<const double> hover_y;
  if (hovers) {
    // A frame moves the camera, takes the wave's place (with its swing as the
    // tweens left it a frame before), then runs the tweens.
    const double frame_ms = 1000.0 / std::max(1, g.engine.clock.fps());
    const HoverTimes& at = hover_times(run, times.first(n), camera, now, frame_ms);
    // Untweened, the swing is the wave's own at every time: no list of them.
    std::span<const std::optional<double>> swing;
    if (tweened.moves(*wave)) {
      tween_at.assign(n, std::nullopt);
      tweens.values_ahead(*wave, "hover_pct", at.swing_ms, tween_at);
      swing = tween_at;
    }
    // Its wave as the course read it, kept while the wave's fields stand.
    const std::optional<HoverWave> rule = facts.wave ? facts.wave : ai_hover_wave(*wave);
    if (!rule) return known;
    hover_y = wave_ys(g, run, *wave, *rule, at.cameras, at.clocks, swing);
  }
  if (tween_x || tween_y) {
    ms.resize(n);
    tween_at.resize(n);
    for (std::size_t j = 0; j < n; ++j) ms[j] = 1000 * times[j];
  }
  const double drift = tween_x ? layer_drift(g, v) : 0;
  if (hovers) {
    const double from = wave->y;
    for (std::size_t j = 0; j < n; ++j) shift[j] = {0, hover_y[j] - from};
  } else {
    for (std::size_t j = 0; j < n; ++j) shift[j] = {0, 0};
  }
  if (tween_x) {
    tweens.values_ahead(v, "x", ms, tween_at);
    for (std::size_t j = 0; j < n; ++j) shift[j].x = *tween_at[j] - v.x + drift * run.at(times[j]);
  }
  if (!hovers && tween_y) {
    tweens.values_ahead(v, "y", ms, tween_at);
    for (std::size_t j = 0; j < n; ++j) shift[j].y = *tween_at[j] - v.y;
  }
  known.x = tween_x;
  known.y = hovers || tween_y;
  return known;
}

bool moves_steadily(const CourseBody& b) {
  if (!b.obj || !b.facts.steady) return false;
  const PhysicsBody* const body = PhysicsWorld::body_ptr(*b.obj);
  return !body || body->type() != BodyType::Dynamic;
}

std::optional<double> ctrans_value_ahead(const Ctrans& c, double now_ms, const Tweenable& target, const char* name,
                                         double ahead_ms) {
  std::optional<double> v;
  for (const CtransRef& e : c.transtable()) {
    if (!e || e->completed || e->target.get() != &target) continue;
    const auto to = e->to.find(name);
    if (to == e->to.end()) continue;
    const double cur = v.value_or(target.get_number(name));
    v = cur;
    if (e->pauseTime) continue;
    double elapsed = now_ms + ahead_ms - (e->beginTime + e->delay);
    if (elapsed <= 0) continue;
    std::optional<double> start;
    if (e->from) {
      if (auto it = e->from->find(name); it != e->from->end()) start = it->second;
    } else {
      start = cur;
    }
    if (!start) continue;
    // Begun, a delta's end is already absolute; not begun, it is counted from now.
    const double end = e->from || !e->delta ? to->second : cur + to->second;
    if (e->loops != 1 && e->time > 0) {
      // A run that has just ended stands at its end until the next frame begins the next.
      const double into = std::fmod(elapsed, e->time + e->delay);
      elapsed = into == 0 ? e->time : into;
    }
    elapsed = std::min(elapsed, e->time);
    double f = 1;
    if (e->time > 0) f = e->transition ? e->transition(elapsed, e->time, 0, 1) : elapsed / e->time;
    if (std::isfinite(f)) v = *start + (end - *start) * f;
  }
  return v;
}

}  // namespace wb
