// The behaviours of the table `ai`, and the table's registration.
#include "gameplay/ai.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/boss_chicken.h"
#include "gameplay/boss_dragon.h"
#include "gameplay/boss_snake.h"
#include "layout/level_contract.h"
#include "services/helpers.h"

namespace wb {

namespace {

double content_w(const Game& g) { return g.engine.stage.content_width; }
double content_h(const Game& g) { return g.engine.stage.content_height; }

double camera_x(const Game& g) { return g.myLevel ? g.myLevel->cameraPos.x : 0; }

// Milliseconds since the playing hero died, or nullopt while it lives: the
// camera stops at a death, so the waves that follow it run on with the time.
std::optional<double> ms_since_death(const Game& g) {
  const DisplayRef& hero = g.Avatar;
  if (!hero || hero->is_removed() || hero->fields.string("state") != "dead") return std::nullopt;
  return g.Frametime_total_ms - hero->fields.number("death_time", g.Frametime_total_ms);
}

// The phase of a camera-following wave: camera travel times per_unit, plus
// the time since the hero's death times per_ms; the time alone otherwise.
double wave_input(const Game& g, const DisplayObject& v, double per_unit, double per_ms) {
  if (!v.fields.flag("offset_by_player")) return g.Frametime_total_ms * per_ms;
  double phase = camera_x(g) * per_unit;
  if (auto dead = ms_since_death(g)) phase += *dead * per_ms;
  return phase;
}

bool usable(const DisplayRef& v) { return v && !v->is_removed(); }

}  // namespace

void ai_hover(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const double p = v.fields.number_opt("hover_pct").value_or(0.02);
  const auto speed = v.fields.number_opt("hover_speed");
  const double k = speed ? *speed * 0.0001 : 0.006;  // radians per millisecond
  double phase = wave_input(g, v, k * 4, k);
  phase += v.fields.number("hover_offset", 0);
  double w;
  if (v.fields.string("hover_type") == "linear") {
    // A triangle wave of period 2: 1 at even phases, -1 at odd ones. Halves
    // round away from zero (the wave is -1 there either way).
    const double half = phase / 2;
    w = 1 - 4 * std::fabs(std::round(half) - half);
  } else {
    w = std::sin(phase);
  }
  v.y = v.fields.number("start_y", v.y) + w * content_h(g) * p;
}

void ai_sin_rotate(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const double speed = v.fields.number("sin_rotate_speed");
  const double phase = wave_input(g, v, 0.005 * speed, 0.001 * speed);
  v.rotation = std::sin(phase) * v.fields.number("sin_rotate_angle") + v.fields.number("sin_rotate_base");
}

void ai_rotate(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const double t = wave_input(g, v, 1.0 / 300.0, 1.0 / 1000.0);
  v.rotation = t * v.fields.number("rotate_speed") + v.fields.number("rotate_base");
}

void ai_flap(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const double H = content_h(g);
  if (v.fields.flag("flap_to_binder")) {
    DisplayRef binder = v.fields.object("next_flap_binder");
    if (!usable(binder) || binder->x < v.x - 40) {
      binder = nullptr;
      if (g.myLevel) {
        double best = 9999999999.0;
        for (const auto& o : g.myLevel->layer_objects_with_class(layer_name::NPCs, class_name::binder)) {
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
    }
    if (binder) v.fields.set("next_flap_y", binder->y + 0.02 * H);
  }
  if (v.fields.flag("flap_to_player") && usable(g.Avatar)) v.fields.set("next_flap_y", g.Avatar->y);

  if (v.y > v.fields.number("next_flap_y", v.y)) {
    const Point vel = g.physics.linear_velocity(v);
    if (vel.y > 0) g.physics.set_linear_velocity(view, vel.x, -v.fields.number("flap_speed"));
    const int spread = checked_int(v.fields.number("flap_variance") * H, 0, 1 << 20, 0);
    const int r = spread > 0 ? g.engine.random.range(-spread, spread) : 0;
    v.fields.set("next_flap_y", v.y + r);
    v.fields.erase("next_flap_binder");
    if (auto s = std::dynamic_pointer_cast<Sprite>(v.fields.object("sprite")); s && s->has_action("flap"))
      s->play_action("flap");
  }
}

void ai_follow(Game& g, const DisplayRef& view) {
  const DisplayRef hero = g.Avatar;
  if (!usable(hero)) return;
  DisplayObject& v = *view;
  v.y = num_approach(v.y, hero->y, v.fields.number("follow_speed"));
  if (v.fields.flag("follow_no_rotate")) return;
  const double target = vector_angle_between(v, *hero);
  v.rotation = angle_approach(v.rotation, target, 40 * g.Frametime);
}

void ai_pong(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const double W = content_w(g), H = content_h(g);
  const double now = g.engine.clock.now_ms();
  const auto timer = v.fields.number_opt("best_ball_timer");
  if (!timer || *timer < now) {
    v.fields.set("best_ball_timer", now + 150);
    v.fields.erase("best_ball");
    DisplayRef best_ball;
    double best = 9999999;
    if (g.myLevel) {
      for (const auto& o : g.myLevel->objects_with_class(class_name::ball)) {
        if (!o || !usable(o->view)) continue;
        const double d = std::fabs(o->view->x - v.x);
        if (d < 0.4 * W && d < best) {
          best = d;
          best_ball = o->view;
        }
      }
    }
    if (best_ball) v.fields.set("best_ball", best_ball);
  }
  const DisplayRef ball = v.fields.object("best_ball");
  double target = usable(ball) ? ball->y : 0.5 * H;
  target = std::clamp(target, 0.1 * H, 0.9 * H);
  v.y = num_approach(v.y, target, v.fields.number("pong_speed"));
}

void ai_orbit(Game& g, const DisplayRef& view) {
  DisplayObject& v = *view;
  const DisplayRef anchor = v.fields.object("anchor");
  if (!anchor) return;
  const double angle = v.fields.number("orbital_speed") * g.engine.clock.now_ms() / 1000.0 +
                       v.fields.number("orbital_offset");
  const double r = v.fields.number("orbital_radius");
  v.x = anchor->x + std::cos(angle) * r;
  v.y = anchor->y + std::sin(angle) * r;
}

void register_behaviours(AiTable& ai) {
  ai.add("bind", ai_bind);
  ai.add("hover", ai_hover);
  ai.add("sin_rotate", ai_sin_rotate);
  ai.add("rotate", ai_rotate);
  ai.add("flap", ai_flap);
  ai.add("follow", ai_follow);
  ai.add("pong", ai_pong);
  ai.add("orbit", ai_orbit);
  register_boss_dragon(ai);
  register_boss_chicken(ai);
  register_boss_snake(ai);
}

}  // namespace wb
