// The behaviours of the table `ai`, and the table's registration.
#include "gameplay/ai.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <array>
#include <bit>
#include <cstdint>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/hero_state.h"
#include "flow/npc.h"
#include "flow/play_session.h"
#include "gameplay/boss_chicken.h"
#include "gameplay/boss_dragon.h"
#include "gameplay/boss_snake.h"
#include "layout/level_contract.h"
#include "services/helpers.h"

namespace wb {

namespace {

double content_w(const PlaySession& s) { return s.engine.stage.content_width; }
double content_h(const PlaySession& s) { return s.engine.stage.content_height; }

double camera_x(const PlaySession& s) { return s.myLevel ? s.myLevel->cameraPos.x : 0; }

// Milliseconds since the playing hero died, or nullopt while it lives: the
// camera stops at a death, so the waves that follow it run on with the time.
std::optional<double> ms_since_death(const PlaySession& s) {
  const DisplayRef& hero = s.Avatar;
  if (!hero || hero->is_removed() || hero_state(*hero) != HeroState::Dead) return std::nullopt;
  return s.globals.Frametime_total_ms - hero->fields.number("death_time", s.globals.Frametime_total_ms);
}

// The phase of a camera-following wave: camera travel times per_unit, plus
// the time since the hero's death times per_ms; the time alone otherwise.
double wave_input(const PlaySession& s, bool by_player, double per_unit, double per_ms) {
  if (!by_player) return s.globals.Frametime_total_ms * per_ms;
  double phase = camera_x(s) * per_unit;
  if (auto dead = ms_since_death(s)) phase += *dead * per_ms;
  return phase;
}

bool usable(const DisplayRef& v) { return v && !v->is_removed(); }

// Each behaviour below comes in two parts: what it reads of the view's
// fields (kept by the NPC runtime until the fields change) and its step.

struct Hover : AiParams {
  double pct = 0.02, k = 0.006, offset = 0;
  bool linear = false, by_player = false;
  std::optional<double> start_y;
};

std::unique_ptr<AiParams> read_hover(const DisplayObject& v) {
  auto p = std::make_unique<Hover>();
  p->pct = v.fields.number_opt("hover_pct").value_or(0.02);
  const auto speed = v.fields.number_opt("hover_speed");
  p->k = speed ? *speed * 0.0001 : 0.006;  // radians per millisecond
  p->offset = v.fields.number("hover_offset", 0);
  p->linear = v.fields.string("hover_type") == "linear";
  p->by_player = v.fields.flag("offset_by_player");
  p->start_y = v.fields.number_opt("start_y");
  return p;
}

// A wave's height about its middle at a phase (radians, offset added), of a
// screen `height` high, the sine worked out by `sine`.
template <class Sine>
double wave_lift(double phase, bool linear, double height, double pct, Sine sine) {
  double w;
  if (linear) {
    // A triangle wave of period 2: 1 at even phases, -1 at odd ones. Halves
    // round away from zero (the wave is -1 there either way).
    const double half = phase / 2;
    w = 1 - 4 * std::fabs(std::round(half) - half);
  } else {
    w = sine(phase);
  }
  return w * height * pct;
}

// The hover's height about start_y at a phase (radians, offset not yet added).
double hover_lift(const PlaySession& s, const Hover& p, double phase) {
  return wave_lift(phase + p.offset, p.linear, content_h(s), p.pct, [](double x) { return std::sin(x); });
}

void step_hover(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const Hover&>(params);
  DisplayObject& v = *view;
  v.y = p.start_y.value_or(v.y) + hover_lift(s, p, wave_input(s, p.by_player, p.k * 4, p.k));
}

struct SinRotate : AiParams {
  double speed = 0, angle = 0, base = 0;
  bool by_player = false;
};

std::unique_ptr<AiParams> read_sin_rotate(const DisplayObject& v) {
  auto p = std::make_unique<SinRotate>();
  p->speed = v.fields.number("sin_rotate_speed");
  p->angle = v.fields.number("sin_rotate_angle");
  p->base = v.fields.number("sin_rotate_base");
  p->by_player = v.fields.flag("offset_by_player");
  return p;
}

void step_sin_rotate(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const SinRotate&>(params);
  const double phase = wave_input(s, p.by_player, 0.005 * p.speed, 0.001 * p.speed);
  view->rotation = std::sin(phase) * p.angle + p.base;
}

struct Rotate : AiParams {
  double speed = 0, base = 0;
  bool by_player = false;
};

std::unique_ptr<AiParams> read_rotate(const DisplayObject& v) {
  auto p = std::make_unique<Rotate>();
  p->speed = v.fields.number("rotate_speed");
  p->base = v.fields.number("rotate_base");
  p->by_player = v.fields.flag("offset_by_player");
  return p;
}

void step_rotate(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const Rotate&>(params);
  const double t = wave_input(s, p.by_player, 1.0 / 300.0, 1.0 / 1000.0);
  view->rotation = t * p.speed + p.base;
}

struct Flap : AiParams {
  bool to_binder = false, to_player = false;
  DisplayRef binder;  // next_flap_binder
  std::optional<double> next_y;
  Value* next_y_slot = nullptr;
  double speed = 0, variance = 0;
  std::shared_ptr<Sprite> sprite;
};

std::unique_ptr<AiParams> read_flap(const DisplayObject& v) {
  auto p = std::make_unique<Flap>();
  p->to_binder = v.fields.flag("flap_to_binder");
  p->to_player = v.fields.flag("flap_to_player");
  p->binder = v.fields.object("next_flap_binder");
  p->next_y = v.fields.number_opt("next_flap_y");
  p->next_y_slot = const_cast<DisplayObject&>(v).fields.slot("next_flap_y");
  p->speed = v.fields.number("flap_speed");
  p->variance = v.fields.number("flap_variance");
  p->sprite = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite"));
  return p;
}

void step_flap(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t* seen) {
  auto& p = static_cast<Flap&>(params);
  DisplayObject& v = *view;
  std::uint64_t unkept = NpcFacts::kUnread;
  std::uint64_t& version = seen ? *seen : unkept;
  // next_flap_y, written straight to its place while what was read holds.
  auto set_next_y = [&](double y) {
    v.fields.set_seen("next_flap_y", p.next_y_slot, version, y);
    p.next_y = y;
  };
  const double H = content_h(s);
  if (p.to_binder) {
    DisplayRef binder = p.binder;
    if (!usable(binder) || binder->x < v.x - 40) {
      binder = nullptr;
      if (s.myLevel) {
        double best = 9999999999.0;
        for (const auto& o : s.myLevel->layer_objects_with_class(layer_name::NPCs, class_name::binder)) {
          if (!o || !usable(o->view)) continue;
          const double dx = o->view->x - v.x;
          if (dx > 0 && dx < best) {
            best = dx;
            binder = o->view;
          }
        }
      }
      if (binder) v.fields.set("next_flap_binder", binder);
      else v.fields.erase("next_flap_binder");
      p.binder = binder;
    }
    if (binder) set_next_y(binder->y + 0.02 * H);
  }
  if (p.to_player && usable(s.Avatar)) set_next_y(s.Avatar->y);

  if (v.y > p.next_y.value_or(v.y)) {
    const Point vel = s.physics.linear_velocity(v);
    if (vel.y > 0) s.physics.set_linear_velocity(view, vel.x, -p.speed);
    const int spread = checked_int(p.variance * H, 0, 1 << 20, 0);
    const int r = spread > 0 ? s.engine.random.range(-spread, spread) : 0;
    set_next_y(v.y + r);
    v.fields.erase("next_flap_binder");
    p.binder = nullptr;
    if (p.sprite && p.sprite->has_action("flap")) p.sprite->play_action("flap");
  }
}

struct Follow : AiParams {
  double speed = 0;
  bool no_rotate = false;
};

std::unique_ptr<AiParams> read_follow(const DisplayObject& v) {
  auto p = std::make_unique<Follow>();
  p->speed = v.fields.number("follow_speed");
  p->no_rotate = v.fields.flag("follow_no_rotate");
  return p;
}

void step_follow(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const Follow&>(params);
  const DisplayRef hero = s.Avatar;
  if (!usable(hero)) return;
  DisplayObject& v = *view;
  v.y = num_approach(v.y, hero->y, p.speed);
  if (p.no_rotate) return;
  const double target = vector_angle_between(v, *hero);
  v.rotation = angle_approach(v.rotation, target, 40 * s.globals.Frametime);
}

struct Pong : AiParams {
  std::optional<double> timer;
  Value* timer_slot = nullptr;
  DisplayRef ball;
  double speed = 0;
};

std::unique_ptr<AiParams> read_pong(const DisplayObject& v) {
  auto p = std::make_unique<Pong>();
  p->timer = v.fields.number_opt("best_ball_timer");
  p->timer_slot = const_cast<DisplayObject&>(v).fields.slot("best_ball_timer");
  p->ball = v.fields.object("best_ball");
  p->speed = v.fields.number("pong_speed");
  return p;
}

void step_pong(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t* seen) {
  auto& p = static_cast<Pong&>(params);
  DisplayObject& v = *view;
  std::uint64_t unkept = NpcFacts::kUnread;
  std::uint64_t& version = seen ? *seen : unkept;
  const double W = content_w(s), H = content_h(s);
  const double now = s.globals.Frametime_total_ms;  // held by a pause, as the paddle is
  if (!p.timer || *p.timer < now) {
    v.fields.set_seen("best_ball_timer", p.timer_slot, version, now + 150);
    p.timer = now + 150;
    DisplayRef best_ball;
    double best = 9999999;
    if (s.myLevel) {
      for (const auto& o : s.myLevel->objects_with_class(class_name::ball)) {
        if (!o || !usable(o->view)) continue;
        const double d = std::fabs(o->view->x - v.x);
        if (d < 0.4 * W && d < best) {
          best = d;
          best_ball = o->view;
        }
      }
    }
    // The same ball as before changes nothing of the fields.
    if (best_ball != p.ball || !best_ball) {
      v.fields.erase("best_ball");
      if (best_ball) v.fields.set("best_ball", best_ball);
    }
    p.ball = best_ball;
  }
  const DisplayRef& ball = p.ball;
  double target = usable(ball) ? double(ball->y) : 0.5 * H;
  target = std::clamp(target, 0.1 * H, 0.9 * H);
  v.y = num_approach(v.y, target, p.speed);
}

struct Orbit : AiParams {
  DisplayRef anchor;
  double speed = 0, offset = 0, radius = 0;
};

std::unique_ptr<AiParams> read_orbit(const DisplayObject& v) {
  auto p = std::make_unique<Orbit>();
  p->anchor = v.fields.object("anchor");
  p->speed = v.fields.number("orbital_speed");
  p->offset = v.fields.number("orbital_offset");
  p->radius = v.fields.number("orbital_radius");
  return p;
}

void step_orbit(PlaySession& s, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const Orbit&>(params);
  DisplayObject& v = *view;
  const DisplayObject* anchor = p.anchor.get();
  if (!anchor) return;
  const double angle = p.speed * s.globals.Frametime_total_ms / 1000.0 + p.offset;  // a pause holds the orbit
  v.x = anchor->x + std::cos(angle) * p.radius;
  v.y = anchor->y + std::sin(angle) * p.radius;
}

// A behaviour's plain form: what it reads, read now, then its step.
template <std::unique_ptr<AiParams> (*Read)(const DisplayObject&),
          void (*Step)(PlaySession&, const DisplayRef&, AiParams&, std::uint64_t*)>
void run_now(PlaySession& s, const DisplayRef& view) {
  const auto p = Read(*view);
  Step(s, view, *p, nullptr);
}

}  // namespace

void ai_hover(PlaySession& s, const DisplayRef& view) { run_now<read_hover, step_hover>(s, view); }

std::optional<double> ai_hover_y_at(const PlaySession& s, const DisplayObject& view, double camera_x, double total_ms,
                                    std::optional<double> pct) {
  double y = 0;
  if (!ai_hover_ys_at(s, view, {&camera_x, 1}, {&total_ms, 1}, {&pct, 1}, {&y, 1})) return std::nullopt;
  return y;
}

bool ai_hovers(const DisplayObject& view) {
  const std::string ai = view.fields.string("ai");
  return (ai == "hover" || ai == to_string(DragonStage::Hover)) && view.fields.number_opt("start_y");
}

bool ai_hover_ys_at(const PlaySession& s, const DisplayObject& view, std::span<const double> camera_x,
                    std::span<const double> total_ms, std::span<const std::optional<double>> pct,
                    std::span<double> out) {
  const std::optional<HoverWave> wave = ai_hover_wave(view);
  if (!wave) return false;
  ai_hover_ys_at(s, *wave, camera_x, total_ms, pct, out);
  return true;
}

std::optional<HoverWave> ai_hover_wave(const DisplayObject& view) {
  const std::string ai = view.fields.string("ai");
  if (ai != "hover" && ai != to_string(DragonStage::Hover)) return std::nullopt;
  const auto p = read_hover(view);
  const auto& h = static_cast<const Hover&>(*p);
  if (!h.start_y) return std::nullopt;
  return HoverWave{h.pct, h.k, h.offset, h.linear, h.by_player, *h.start_y};
}

namespace {

// The sine of a phase, kept by the phase's bits: a wave asked for its
// heights a frame on asks again for most of the phases it was asked for the
// frame before, and a sine is dear. Two places for each line of the table,
// the newer first. The look at the newer place is made in the wave's own
// loop; the rest, and the sine, out of it.
struct SinLine {
  std::uint64_t bits[2];
  double sin[2];
  bool used[2];
};

std::array<SinLine, 2048>& sin_lines() {
  static thread_local std::array<SinLine, 2048> lines{};
  return lines;
}

[[gnu::noinline]] double kept_sin_again(SinLine& l, std::uint64_t bits, double phase) {
  if (l.used[1] && l.bits[1] == bits) {
    std::swap(l.bits[0], l.bits[1]);
    std::swap(l.sin[0], l.sin[1]);
    std::swap(l.used[0], l.used[1]);
    return l.sin[0];
  }
  const double v = std::sin(phase);
  l.bits[1] = l.bits[0];
  l.sin[1] = l.sin[0];
  l.used[1] = l.used[0];
  l.bits[0] = bits;
  l.sin[0] = v;
  l.used[0] = true;
  return v;
}

inline double kept_sin(std::array<SinLine, 2048>& lines, double phase) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(phase);
  SinLine& l = lines[(bits * 0x9E3779B97F4A7C15ull) >> 53];
  if (l.used[0] && l.bits[0] == bits) return l.sin[0];
  return kept_sin_again(l, bits, phase);
}

// ai_hover_ys_at of one kind of wave, moved by the camera (`in` its places)
// or by the clock (`in` its times).
template <bool kByPlayer, bool kLinear>
void hover_ys(const PlaySession& s, const HoverWave& wave, const double* in, std::span<const std::optional<double>> pct,
              std::span<double> out) {
  const double height = content_h(s);
  std::array<SinLine, 2048>& lines = sin_lines();
  const std::size_t n = out.size(), swung = std::min(n, pct.size());
  auto y_at = [&](std::size_t i, double swing) {
    const double phase = kByPlayer ? in[i] * wave.k * 4 : in[i] * wave.k;
    return wave.start_y + wave_lift(phase + wave.offset, kLinear, height, swing,
                                    [&lines](double x) { return kept_sin(lines, x); });
  };
  std::size_t i = 0;
  for (; i < swung; ++i) out[i] = y_at(i, pct[i] ? *pct[i] : wave.pct);
  for (; i < n; ++i) out[i] = y_at(i, wave.pct);
}

}  // namespace

void ai_hover_ys_at(const PlaySession& s, const HoverWave& wave, std::span<const double> camera_x,
                    std::span<const double> total_ms, std::span<const std::optional<double>> pct,
                    std::span<double> out) {
  // hover_lift's sums, the sine kept; each kind of wave in a loop of its own.
  const std::size_t n = std::min({out.size(), camera_x.size(), total_ms.size()});
  if (wave.by_player) {
    if (wave.linear) hover_ys<true, true>(s, wave, camera_x.data(), pct, out.first(n));
    else hover_ys<true, false>(s, wave, camera_x.data(), pct, out.first(n));
  } else {
    if (wave.linear) hover_ys<false, true>(s, wave, total_ms.data(), pct, out.first(n));
    else hover_ys<false, false>(s, wave, total_ms.data(), pct, out.first(n));
  }
}
void ai_sin_rotate(PlaySession& s, const DisplayRef& view) { run_now<read_sin_rotate, step_sin_rotate>(s, view); }
void ai_rotate(PlaySession& s, const DisplayRef& view) { run_now<read_rotate, step_rotate>(s, view); }
void ai_flap(PlaySession& s, const DisplayRef& view) { run_now<read_flap, step_flap>(s, view); }
void ai_follow(PlaySession& s, const DisplayRef& view) { run_now<read_follow, step_follow>(s, view); }
void ai_pong(PlaySession& s, const DisplayRef& view) { run_now<read_pong, step_pong>(s, view); }
void ai_orbit(PlaySession& s, const DisplayRef& view) { run_now<read_orbit, step_orbit>(s, view); }

void register_behaviours(AiTable& ai) {
  ai.add("bind", ai_bind_kept());
  ai.add("hover", AiKept{read_hover, step_hover});
  ai.add("sin_rotate", AiKept{read_sin_rotate, step_sin_rotate});
  ai.add("rotate", AiKept{read_rotate, step_rotate});
  ai.add("flap", AiKept{read_flap, step_flap});
  ai.add("follow", AiKept{read_follow, step_follow});
  ai.add("pong", AiKept{read_pong, step_pong});
  ai.add("orbit", AiKept{read_orbit, step_orbit});
  register_boss_dragon(ai);
  register_boss_chicken(ai);
  register_boss_snake(ai);
}

}  // namespace wb
