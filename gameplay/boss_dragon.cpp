/*
 * Runs a boss fight as a loop of timers. attack starts the hover, the first burst and the
 * countdown to boss1_switch_sides, which flies the dragon out and back in and calls attack again.
 * A stomp breaks the loop, drops one rider and leads back into it through boss1_switch_sides, or
 * to defeat when none is left. Boss_enemy_hp is both the hit points and the key to the phase
 * table, so the pace changes with each rider lost. The timers share the name kBoss, which lets a
 * stomp or deinit stop them together.
 */
#include "gameplay/boss_dragon.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/npc.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "gameplay/contact_handlers.h"
#include "layout/level_contract.h"
#include "services/ctrans.h"

namespace wb {

using namespace boss_detail;

// Seats of riders 1 to 4 relative to the dragon, in percent of screen width and height. They hold
// for a positive xScale; place_riders mirrors the x part otherwise.
const std::array<RiderOffset, 4> kRiderOffsets{{{0, -17}, {-14, -6}, {-18, -5}, {1, -5}}};

namespace {

// Names a ctrans group and a tween tag alike. The hero's opening glide runs under it too, so a
// cancel stops that as well.
const std::string kBoss = "boss";

// Index = riders left; row 0 is absent.
constexpr std::array<DragonPhase, 4> kPhases{{
    {20, 160, 800, 600, 15000, 1000},   // 1 rider
    {20, 400, 1500, 500, 12000, 1000},  // 2
    {20, 500, 1700, 900, 10000, 1000},  // 3
    {20, 600, 1900, 1500, 8000, 3000},  // 4
}};

// next_fidget is a moment on the game's clock. dying is set for a rider who was knocked off and
// for one the level doesn't have; place_riders leaves both alone.
struct Rider {
  ObjectRef obj;
  double next_fidget = 0;
  bool dying = false;
};

struct DragonState {
  DragonStage stage = DragonStage::Hover;
  std::vector<Rider> riders;
  bool victory_called = false;
};

std::shared_ptr<DragonState> state(const DisplayRef& d) { return d ? state_of<DragonState>(*d) : nullptr; }

void enter(const DisplayRef& d, DragonStage s) {
  auto st = state(d);
  enter_stage(*d, st ? &st->stage : nullptr, s);
}

// The game's own clock, which a pause holds.
double now(const PlaySession& s) { return s.globals.Frametime_total_ms; }

double next_fidget(PlaySession& s) {
  const auto& t = s.tweak.boss1;
  return now(s) + s.engine.random.range(t.rider_fidget_time_min, t.rider_fidget_time_max);
}

using Weak = std::weak_ptr<DisplayObject>;

// Declared ahead because the two burst functions start each other.
void burst_start(PlaySession& s, const DisplayRef& d);

// Ends a burst and schedules the next. The phase row is looked up anew, so a lost rider changes
// the timing, and with no riders left the cycle stops.
void burst_end(PlaySession& s, const DisplayRef& d) {
  d->fields.erase("fire_mode");
  if (const DragonPhase* p = dragon_phase(s.Boss_enemy_hp)) {
    Weak w = d;
    timer_on(s, d, p->reload_time, kBoss, [&s, w] {
      if (auto v = w.lock()) burst_start(s, v);
    });
  }
}

void burst_start(PlaySession& s, const DisplayRef& d) {
  // The dragon shoots away from its own side: standing on the left it fires to the right.
  d->fields.set("fire_mode", std::string(d->fields.string("boss_side") == "left" ? "right" : "left"));
  if (const DragonPhase* p = dragon_phase(s.Boss_enemy_hp)) {
    Weak w = d;
    timer_on(s, d, p->firing_time, kBoss, [&s, w] {
      if (auto v = w.lock()) burst_end(s, v);
    });
  }
}

// Starts an attack from where the dragon is: hover, firing cycle, and the
// timer of the next side switch.
void attack(PlaySession& s, const DisplayRef& d) {
  const DragonPhase* p = dragon_phase(s.Boss_enemy_hp);
  if (!p || d->is_removed()) return;
  enter(d, DragonStage::Hover);
  d->fields.set("hover_speed", p->hover_speed);
  tween(s, d, {{"hover_pct", 0.35}}, 1600, 0, easing::in_cubic, kBoss);
  d->fields.erase("fire_mode");
  d->fields.set("refire_delay", p->refire_delay);
  d->fields.set("bullet_type", std::string("boss1"));
  // Two independent timers follow: one opens the burst cycle, the other ends this attack by
  // switching sides.
  Weak w = d;
  timer_on(s, d, p->initial_firing_delay, kBoss, [&s, w] {
    if (auto v = w.lock()) burst_start(s, v);
  });
  timer_on(s, d, p->switch_sides, kBoss, [&s, w] {
    if (auto v = w.lock()) boss1_switch_sides(s, v);
  });
}

// The dragon turns while off the screen; the riders face the other way.
void face(const DisplayRef& d) {
  if (!d || d->is_removed()) return;
  const bool right = d->fields.string("boss_side") == "right";
  // Taking the absolute value first makes repeated calls harmless: 0.6 and -0.6 both become -0.6
  // on the right side.
  d->xScale = right ? -std::fabs(d->xScale) : std::fabs(d->xScale);
  if (auto st = state(d))
    for (auto& r : st->riders)
      if (r.obj && r.obj->view) r.obj->view->xScale = right ? std::fabs(r.obj->view->xScale) : -std::fabs(r.obj->view->xScale);
}

void place_riders(PlaySession& s, const DisplayRef& d) {
  auto st = state(d);
  if (!st) return;
  // The seats flip with the dragon: an x offset of -14 becomes 14 when its xScale is negative.
  const double sign = d->xScale < 0 ? -1 : 1;
  for (std::size_t i = 0; i < st->riders.size() && i < kRiderOffsets.size(); ++i) {
    Rider& r = st->riders[i];
    // A falling rider belongs to the physics; placing him here would pull him back to his seat.
    if (r.dying || !r.obj || !r.obj->view) continue;
    DisplayObject& v = *r.obj->view;
    v.x = d->x + sign * pct_w(s, kRiderOffsets[i].x_pct);
    v.y = d->y + pct_h(s, kRiderOffsets[i].y_pct);
    if (now(s) > r.next_fidget) {
      r.next_fidget = next_fidget(s);
      play_once(sprite_of(r.obj->view), s.engine.random.range(1, 2) == 1 ? "fidget1" : "fidget2");
    }
  }
}

// Last act of a beaten dragon, run after defeat's wait. It leaves by the edge its xScale points
// to, half a screen width beyond it, while the flag and the hero's range return to normal.
void fly_off(PlaySession& s, const DisplayRef& d) {
  s.physics.remove_body(d);
  const double W = s.engine.stage.content_width;
  tween(s, d, {{"x", d->xScale < 0 ? -0.5 * W : 1.5 * W}, {"y", pct_h(s, 20)}}, 2000, 0, easing::in_out_quad);
  set_flag_speed(s, 1);
  glide_hero(s, s.tweak.avatar.restrict_x_pct, 2000, ctrans_easing::linear);
  unlock(s, "dragonslayer");
  if (s.Boss_time < 80000) unlock(s, "fast_dragonslayer");
}

void defeat(PlaySession& s, const DisplayRef& d) {
  Weak w = d;
  tween(s, d, {{"x", pct_w(s, 50)}, {"y", pct_h(s, 50)}}, 1000, 0, easing::in_out_quad, kBoss);
  // Animates nothing and serves as a two-second wait, so the dragon rests in the middle for a
  // second before fly_off.
  tween(s, d, {}, 2000, 0, {}, kBoss, [&s, w] {
    if (auto v = w.lock()) fly_off(s, v);
  });
  if (auto spr = sprite_of(d)) {
    loop(spr, "free_idle");
    play_once(spr, "free");
  }
  auto st = state(d);
  if (st && st->victory_called) return;
  if (st) st->victory_called = true;
  s.flow.game_on_boss_victory();
}

void knock_off(PlaySession& s, Rider& r) {
  r.dying = true;
  if (!r.obj || !r.obj->view) return;
  DisplayRef v = r.obj->view;
  v->fields.set("dying", true);
  if (auto spr = sprite_of(v)) {
    spr->stop_action();
    loop(spr, "ko");
  }
  // The body is made from a timer instead of within the stomp call. By then the view may have been
  // removed, so that is tested first.
  s.ctrans.timer(1, [&s, v] {
    if (v->is_removed()) return;
    round_body(s, v, BodyType::Dynamic, std::max(8.0, v->content_width() / 2), 0, 0, false, 1, 0.5, 0.3);
    s.physics.apply_angular_impulse(v, s.engine.random.range(-20, 20));
  });
}

void deinit(PlaySession& s, const DisplayRef& d) {
  s.ctrans.cancelItem(d);
  s.ctrans.cancelGroup(kBoss);
  s.engine.tweens.cancel_target(d.get());
  s.engine.tweens.cancel_tag(kBoss);
  d->fields.erase("fire_mode");
  if (s.Boss_npc == d) s.Boss_npc = nullptr;
}

}  // namespace

const DragonPhase* dragon_phase(double riders_left) {
  const int n = static_cast<int>(riders_left);
  // Rows count from 0, so four riders use the last one. A count of 0 or a fraction such as 2.5
  // gives nullptr, which callers read as nothing more to start.
  if (n < 1 || n > 4 || n != riders_left) return nullptr;
  return &kPhases[n - 1];
}

const char* to_string(DragonStage s) { return s == DragonStage::Stagger ? "boss1_stagger" : "boss1_hover"; }

void boss1_init(PlaySession& s, const DisplayRef& d) {
  const auto& t = s.tweak.boss1;
  // The fight's state first: the attack below sets its stage. The riders come at 7.
  auto st = std::make_shared<DragonState>();
  set_state_of(*d, st);
  // 1-2. The hero to the right; the dragon flies in from the left.
  glide_hero(s, t.avatar_restrict_x_right_pct, t.avatar_transition_time, ctrans_easing::from(easing::in_out_quad), kBoss);
  tween(s, d, {{"x", pct_w(s, t.boss_left_pct)}}, t.boss_transition_time, t.boss_init_delay, easing::in_out_quad,
        kBoss);
  // 3. Four hit points, the hover's start and the stomp that hurts it.
  s.Boss_enemy_hp = 4;
  d->fields.set("hover_pct", 0.0);
  d->fields.set("start_y", d->y);
  d->fields.set("boss_side", std::string("left"));
  contact_handlers_of(*d).stomp_cb = [&s](const DisplayRef& v) { boss1_on_stomp(s, v); };
  d->fields.set("preserve_ai_state_on_death", true);
  set_deinit(*d, deinit);
  // 4. Hover and firing clock run while it is still flying in.
  attack(s, d);
  // 5. The boss, with its round body.
  s.Boss_npc = d;
  round_body(s, d, BodyType::Static, t.physics_body_radius, category_hazard, category_hero);
  // 6. The fight's clock; the flag stands still.
  s.Boss_time = 0;
  set_flag_speed(s, 0);
  // 7. The riders.
  for (int i = 1; i <= 4; ++i) {
    Rider r;
    r.obj = s.myLevel ? s.myLevel->find_object("boss_rider" + std::to_string(i)) : nullptr;
    if (!r.obj || !r.obj->view) {
      s.flow.log("boss1: no boss_rider" + std::to_string(i));
      // The missing rider still gets an entry, so that index n - 1 keeps meaning rider n for the
      // others.
      r.dying = true;
    } else {
      DisplayObject& v = *r.obj->view;
      loop(sprite_of(r.obj->view), "riding");
      v.xScale = -0.6;
      v.yScale = 0.6;
      // Riders 1 and 3 are drawn behind the rest.
      if (i == 1 || i == 3) v.to_back();
    }
    r.next_fidget = next_fidget(s);
    st->riders.push_back(std::move(r));
  }
  // 8-9. The followers hide; the riders take their seats.
  hide_followers(s);
  place_riders(s, d);
}

void boss1_hover(PlaySession& s, const DisplayRef& d) {
  ai_hover(s, d);
  place_riders(s, d);
}

// No hover here, since tweens move the dragon during a stagger; the riders still have to stay
// seated.
void boss1_stagger(PlaySession& s, const DisplayRef& d) { place_riders(s, d); }

void boss1_switch_sides(PlaySession& s, const DisplayRef& d) {
  if (!d || d->is_removed()) return;
  const auto& t = s.tweak.boss1;
  s.ctrans.cancelItem(d);
  s.engine.tweens.cancel_target(d.get());
  // After a stomp the side is kept, so the dragon returns to the side it was driven from.
  // Otherwise left and right swap.
  if (!d->fields.flag("recover_from_stomp"))
    d->fields.set("boss_side", std::string(d->fields.string("boss_side") == "left" ? "right" : "left"));
  const bool left = d->fields.string("boss_side") == "left";
  // The dragon leaves past the edge of its new side and comes back in over the same edge.
  const double exit_x = pct_w(s, left ? -30 : 130);
  const double final_x = pct_w(s, left ? t.boss_left_pct : t.boss_right_pct);
  const double hero_at = left ? t.avatar_restrict_x_right_pct : t.avatar_restrict_x_pct;
  Weak w = d;
  // The exit ends after 2400 ms and the return starts at 4000 ms, so the turn happens out of
  // sight. attack restarts on arrival, at 5000 ms.
  tween(s, d, {{"x", exit_x}}, 2000, 400, easing::in_back, kBoss, [w] { face(w.lock()); });
  tween(s, d, {{"x", final_x}}, 1000, 4000, easing::in_out_quad, kBoss, [&s, w] {
    if (auto v = w.lock()) attack(s, v);
  });
  CtransParams p;
  p.to = {{"restrict_x_pct", hero_at}};
  p.delay = 800;
  p.time = t.avatar_transition_time;
  p.transition = ctrans_easing::from(easing::in_out_quad);
  s.ctrans.to(s.globals.Avatar_globals, p);
  // Until this flag is erased, boss1_on_stomp ignores further stomps.
  d->fields.erase("recover_from_stomp");
  d->fields.erase("fire_mode");
}

void boss1_on_stomp(PlaySession& s, const DisplayRef& d) {
  if (!d || d->fields.flag("recover_from_stomp")) return;
  // Cancel first: what is started below must survive.
  s.engine.tweens.cancel_target(d.get());
  s.engine.tweens.cancel_tag(kBoss);
  s.ctrans.cancelGroup(kBoss);
  enter(d, DragonStage::Stagger);
  d->fields.set("recover_from_stomp", true);
  d->fields.set("hover_pct", 0.0);
  d->fields.erase("fire_mode");
  // Read before the hit point is taken off, because it also names the rider who falls: at 4 the
  // fourth rider goes, and 3 remain.
  const int n = static_cast<int>(s.Boss_enemy_hp);
  if (auto st = state(d); st && n >= 1 && n <= static_cast<int>(st->riders.size())) knock_off(s, st->riders[n - 1]);
  s.Boss_enemy_hp = std::max(0.0, s.Boss_enemy_hp - 1);
  if (s.Boss_enemy_hp > 0) {
    Weak w = d;
    // The dragon returns to the middle first. The side switch that follows sees the recovery flag
    // and keeps the side.
    tween(s, d, {{"x", pct_w(s, 50)}, {"y", pct_h(s, 50)}}, 1000, 0, easing::in_out_quad, kBoss, [&s, w] {
      if (auto v = w.lock()) boss1_switch_sides(s, v);
    });
    play_once(sprite_of(d), "flinch");
  } else {
    defeat(s, d);
  }
}

// In seat order, with a null entry for a rider the level lacks, so positions still match rider
// numbers.
std::vector<DisplayRef> boss1_riders(const DisplayRef& d) {
  std::vector<DisplayRef> out;
  if (auto st = state(d))
    for (const auto& r : st->riders) out.push_back(r.obj ? r.obj->view : nullptr);
  return out;
}

// n counts from 1. A rider who was never found also counts as fallen, and a number out of range
// gives false.
bool boss1_rider_fallen(const DisplayRef& d, int n) {
  auto st = state(d);
  return st && n >= 1 && n <= static_cast<int>(st->riders.size()) && st->riders[n - 1].dying;
}

void register_boss_dragon(AiTable& ai) {
  ai.add("boss1_init", boss1_init);
  ai.add(to_string(DragonStage::Hover), boss1_hover);
  ai.add(to_string(DragonStage::Stagger), boss1_stagger);
}

}  // namespace wb
