/*
 * Steps a serpent boss: a head that crosses the screen in straight, waving dashes while eight
 * segments trail along the path it took. The init step builds the segments and shared state, hangs
 * that state on the head, and starts the fight by timer once the hero has glided aside. From then
 * on the normal step moves the head, lets the segments and emitters follow, picks the next dash
 * when the whole serpent has left the screen, and releases drifting power-ups. A knock-back on any
 * part is led to the head, where it costs one hit point and moves the fight one phase on; running
 * out of phases is what defeats the serpent.
 */
#include "gameplay/boss_snake.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

#include "engine/emitter.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/background.h"
#include "flow/npc.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "gameplay/contact_handlers.h"
#include "gameplay/effects.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "services/ctrans.h"
#include "services/helpers.h"

namespace wb {

using namespace boss_detail;

// Distances are measured along the path from the head, not from the segment in front. The gaps
// close up towards the tail, from 56 (80 to 136) down to 32 (356 to 388), to suit the shrinking
// segments.
const std::array<SegmentDef, 8> kSerpentSegments{{
    {0.7, 80, 0.65},
    {0.65, 136, 0.6},
    {0.6, 188, 0.55},
    {0.55, 236, 0.5},
    {0.5, 280, 0.45},
    {0.45, 320, 0.4},
    {0.4, 356, 0.35},
    {0.35, 388, 0.3},
}};

namespace {

constexpr double kDeg = M_PI / 180.0;
// Multiplied by the clock in milliseconds inside a sine, so one full wave takes 2 * pi / 0.005,
// about 1257 ms.
constexpr double kWave = 0.005;

// Built once on first use and unchanged after that. serpent_phase and current_dash hand out
// pointers into these rows, so the vector must not grow or be rebuilt later.
const std::vector<SerpentPhase>& phases() {
  static const std::vector<SerpentPhase> rows = [] {
    auto dash = [](double angle, double angle_var, double lat_var, double offset, double speed, double mag) {
      return SerpentDash{angle, angle_var, lat_var, offset, speed, kWave, mag};
    };
    std::vector<SerpentPhase> out;
    out.push_back({{dash(120, 5, 50, 300, 300, 70), dash(200, 5, 50, 0, 300, 70), dash(20, 5, 50, 0, 300, 70),
                    dash(160, 5, 50, 0, 300, 70), dash(340, 5, 50, 0, 300, 70)},
                   4000, 7500, 100});
    out.push_back({{dash(100, 15, 100, 300, 400, 80), dash(200, 15, 100, 0, 400, 80), dash(20, 15, 100, 0, 400, 80),
                    dash(160, 15, 100, 0, 400, 80), dash(340, 15, 100, 0, 400, 80)},
                   5000, 8500, 130});
    // From here on the dashes have no random part. The sideways offset turns with the heading:
    // -150 puts a dash at 0 degrees 150 above the centre line, but one at 180 degrees 150 below
    // it.
    out.push_back({{dash(30, 0, 0, -400, 450, 120), dash(180, 0, 0, -150, 450, 120), dash(0, 0, 0, -150, 450, 120),
                    dash(210, 0, 0, -400, 450, 120), dash(180, 0, 0, 150, 450, 120), dash(0, 0, 0, 150, 450, 120)},
                   6000, 9500, 130});
    out.push_back({{dash(180, 0, 0, -150, 700, 120), dash(0, 0, 0, -150, 700, 120), dash(180, 0, 0, 150, 700, 120),
                    dash(0, 0, 0, 150, 700, 120)},
                   6000, 9500, 130});
    return out;
  }();
  return rows;
}

// The emitters are separate display objects, not children of the view, so whatever moves or
// removes a segment must do the same to them.
struct Segment {
  DisplayRef view;
  std::vector<DisplayRef> emitters;  // none, or "snake_fire" then "snake_trail"
};

// Shared by the state's list and watched through weak pointers by the tween callbacks. A tween id
// of 0 means there is nothing to cancel.
struct Drop {
  DisplayRef view;
  TweenId drift = 0, weave = 0;
  bool gone = false;
};

// One per serpent, attached to the head by boss3_init. It outlives deinit's clean-up in an emptied
// form, so the steps must cope with no segments, no emitter and no drops.
struct SerpentState {
  SerpentStage stage = SerpentStage::Delay;
  PatternState pattern = PatternState::InitialOffscreen;  // of the current dash
  SerpentPath path;
  std::vector<Segment> segments;
  DisplayRef emitter;
  std::vector<std::shared_ptr<Drop>> drops;
  bool victory_called = false;
};

// May be null, for a null head or one without this state, so callers test the result before using
// it.
std::shared_ptr<SerpentState> state(const DisplayRef& h) { return h ? state_of<SerpentState>(*h) : nullptr; }

void enter(const DisplayRef& h, SerpentStage s) {
  auto st = state(h);
  enter_stage(*h, st ? &st->stage : nullptr, s);
}

// The dash's pattern state is typed on the state; the head's `pattern_state`
// shows it as text.
void set_pattern(const DisplayRef& h, SerpentState* st, PatternState p) {
  // Decisions in follow and boss3_normal read this typed value; writing the text field alone would
  // not change the fight.
  if (st) st->pattern = p;
  h->fields.set("pattern_state", std::string(to_string(p)));
}

// The game's own clock, which a pause holds.
double now(const PlaySession& s) { return s.globals.Frametime_total_ms; }

// A wait in whole milliseconds, to be added to now(); the bounds are cut to integers for the
// random range.
double random_wait(PlaySession& s, const SerpentPhase& r) {
  return s.engine.random.range(static_cast<int>(r.powerup_time_min), static_cast<int>(r.powerup_time_max));
}

// pattern_index counts from 1, so 0, the value before the first dash, gives nullptr. So does an
// index left from a longer pattern: 6 from phase 3 finds no row among the four of phase 4, until
// boss3_next_dash sets it back to 1.
const SerpentDash* current_dash(const DisplayObject& h) {
  const SerpentPhase* r = serpent_phase(h.fields.number("phase"));
  if (!r) return nullptr;
  const int i = checked_int(h.fields.number("pattern_index"), 0, 1 << 20, 0);
  if (i < 1 || i > static_cast<int>(r->pattern.size())) return nullptr;
  return &r->pattern[i - 1];
}

// Tests the object's centre against the screen widened by a tenth on each side. With a width of
// 1000, x must lie strictly between -100 and 1100.
bool inside_box(const PlaySession& s, const DisplayObject& v) {
  const double W = s.engine.stage.content_width, H = s.engine.stage.content_height;
  return v.x > -0.1 * W && v.x < 1.1 * W && v.y > -0.1 * H && v.y < 1.1 * H;
}

void place(const DisplayRef& e, double x, double y) {
  if (!e) return;
  e->x = x;
  e->y = y;
}

// Called after the head has moved, since the segments are placed from its present position.
void follow(PlaySession& s, const DisplayRef& h) {
  auto st = state(h);
  if (!st) return;
  const auto& n = st->path.newest();
  // A point is stored once the head is more than 1% of the width from the last one, so the path's
  // reach depends on distance travelled and not on frame rate. The stretch not yet stored is
  // handled by behind().
  if (std::hypot(h->x - n.x, h->y - n.y) > pct_w(s, 1)) st->path.record(h->x, h->y, h->rotation);
  bool visible = inside_box(s, *h);
  for (auto& seg : st->segments) {
    const auto p = st->path.behind(h->x, h->y, h->rotation, seg.view->fields.number("segment_dist"));
    seg.view->x = p.x;
    seg.view->y = p.y;
    seg.view->rotation = p.rotation;
    for (const auto& e : seg.emitters) place(e, p.x, p.y);
    visible = visible || inside_box(s, *seg.view);
  }
  // A new dash begins off the screen, which must not count as having finished. It is over only
  // after some part has been seen and then the head and all segments are outside. One call makes
  // at most one of these changes.
  if (st->pattern == PatternState::InitialOffscreen && visible) set_pattern(h, st.get(), PatternState::Onscreen);
  else if (st->pattern == PatternState::Onscreen && !visible) set_pattern(h, st.get(), PatternState::Offscreen);
  place(st->emitter, h->x, h->y);
}

// Can be called repeatedly, as the flag is set before anything is cancelled. It leaves the list
// alone because deinit calls it while looping over that list; tend_drops or deinit erases the
// entry.
void forget_drop(PlaySession& s, Drop& d) {
  if (d.gone) return;
  d.gone = true;
  if (d.drift) s.engine.tweens.cancel(d.drift);
  if (d.weave) s.engine.tweens.cancel(d.weave);
  if (d.view) {
    s.engine.tweens.cancel_target(d.view.get());
    d.view->remove();
  }
}

// A power-up taken by the hero goes once its shrink has played; the list
// keeps only those still drifting.
void tend_drops(PlaySession& s, const std::shared_ptr<SerpentState>& st) {
  if (!st) return;
  for (auto& d : st->drops) {
    // The view may have been removed from elsewhere; its entry then just leaves the list.
    if (d->gone || !d->view || d->view->is_removed()) {
      d->gone = true;
      continue;
    }
    if (d->view->fields.flag("powerup_awarded") && d->weave) {
      // The contact rules shrink it into the hero; stop the drift under it.
      s.engine.tweens.cancel(d->drift);
      s.engine.tweens.cancel(d->weave);
      // Zero ids make the test above fail on the next frame, so the delayed removal is set up once
      // per drop.
      d->drift = d->weave = 0;
      std::weak_ptr<Drop> w = d;
      TweenParams later;
      later.time = 0;
      later.delay = 300;
      // The cancelled drift can no longer end the drop, so this call does it 300 ms later. It
      // holds a weak pointer: if the drop has left the list by then, nothing happens.
      later.onComplete = [&s, w] {
        if (auto dd = w.lock()) forget_drop(s, *dd);
      };
      s.calls.tween(nullptr, std::move(later));
    }
  }
  std::erase_if(st->drops, [](const std::shared_ptr<Drop>& d) { return d->gone; });
}

// Timers and tweens go first, or they would keep steering a part that physics should now move.
// Category and mask 0 let the new body fall without touching anything.
void give_falling_body(PlaySession& s, const DisplayRef& v) {
  s.ctrans.cancelItem(v);
  s.engine.tweens.cancel_target(v.get());
  round_body(s, v, BodyType::Dynamic, 10, 0, 0);
  auto& rnd = s.engine.random;
  // Each axis gets its own small push, between -0.07 and 0.07, so the parts scatter instead of
  // falling as one.
  const double ix = -0.07 + rnd.next() * 0.14, iy = -0.07 + rnd.next() * 0.14;
  const Point at = s.physics.body_position(*v);
  s.physics.apply_linear_impulse(v, ix, iy, at.x, at.y);
}

// The Dying stage is entered first: boss3_on_knockback ignores hits in that stage, so a late hit
// on a falling part cannot take the phase further.
void defeat(PlaySession& s, const DisplayRef& h) {
  auto st = state(h);
  enter(h, SerpentStage::Dying);
  if (st)
    for (auto& seg : st->segments) give_falling_body(s, seg.view);
  give_falling_body(s, h);
  set_flag_speed(s, 1);
  if (st && st->victory_called) return;
  // Set before the call, so that a defeat reached again from within it would not announce a second
  // victory.
  if (st) st->victory_called = true;
  s.flow.game_on_boss_victory();
  unlock(s, "serpentslayer");
  // The bound is exclusive: a Boss_time of 59999 earns this one too, 60000 does not.
  if (s.Boss_time < 60000) unlock(s, "fast_serpentslayer");
}

// The order matters: boss3_next_dash reads the phase and raises pattern_index from 0 to 1, so both
// must be set before it runs.
void fight_start(PlaySession& s, const DisplayRef& h) {
  h->fields.set("phase", 1.0);
  h->fields.set("pattern_index", 0.0);
  enter(h, SerpentStage::Normal);
  boss3_next_dash(s, h);
  h->fields.set("next_powerup_time", now(s) + random_wait(s, *serpent_phase(1)));
}

// Undoes boss3_init. Cancelling the group "boss" also stops the hero's glide, and cancelling the
// head's own timers stops a fight that has not begun yet.
void deinit(PlaySession& s, const DisplayRef& h) {
  auto st = state(h);
  s.ctrans.cancelItem(h);
  s.ctrans.cancelGroup(std::string("boss"));
  s.engine.tweens.cancel_target(h.get());
  if (auto* handlers = contact_handlers(*h)) handlers->on_knockback = nullptr;
  h->fields.erase("snake_boss");
  // Cleared only while it still names this head, so another boss that has taken the place is kept.
  if (s.Boss_npc == h) s.Boss_npc = nullptr;
  if (!st) return;
  for (auto& d : st->drops) forget_drop(s, *d);
  st->drops.clear();
  for (auto& seg : st->segments) {
    s.ctrans.cancelItem(seg.view);
    s.engine.tweens.cancel_target(seg.view.get());
    for (const auto& e : seg.emitters) e->remove();
    seg.view->fields.erase("snake_boss");
    seg.view->remove();
  }
  st->segments.clear();
  if (st->emitter) st->emitter->remove();
  st->emitter = nullptr;
}

}  // namespace

// ---- the path ----

void SerpentPath::reset(double x, double y, double rotation) {
  // With every point in one spot and all distances 0, behind() finds no length to walk and returns
  // this spot. The segments therefore sit bunched here until the head has drawn enough path.
  for (auto& p : pts_) p = {x, y, rotation, 0};
  newest_ = kSize - 1;
}

// The points form a ring. Each stores the length back to the point recorded before it, which is
// what behind() adds up.
void SerpentPath::record(double x, double y, double rotation) {
  const Pt& n = newest();
  // Measured before newest_ moves on, while it still marks the previous point.
  const double d = std::hypot(x - n.x, y - n.y);
  newest_ = (newest_ + 1) % kSize;  // over the oldest
  pts_[newest_] = {x, y, rotation, d};
}

// Walks d back along the path from the head at (hx, hy), first over the unrecorded stretch to the
// newest point, then from point to point. Example: the head is 6 past the newest point, points are
// 10 apart and d is 80. That leaves 74; the sum first exceeds it at 80, on the eighth point, and f
// = 1 - (80 - 74) / 10 = 0.4 of the way to the point before.
SerpentPath::Pt SerpentPath::behind(double hx, double hy, double hr, double d) const {
  const Pt& n = newest();
  const double stretch = std::hypot(n.x - hx, n.y - hy);
  if (stretch > 0) {
    if (d < stretch) {
      const double t = d / stretch;
      return {lerp(hx, n.x, t), lerp(hy, n.y, t), lerp(hr, n.rotation, t), 0};
    }
    d -= stretch;
  }
  const int oldest_i = (newest_ + 1) % kSize;
  double sum = 0;
  for (int k = 0; k < kSize; ++k) {
    const int i = (newest_ - k + kSize) % kSize;
    const Pt& p = pts_[i];
    sum += p.dist;
    if (sum > d) {
      // In the ring the slot before the oldest point holds the newest, so blending with it would
      // throw the segment to the front.
      if (i == oldest_i) return p;
      const Pt& before = pts_[(i - 1 + kSize) % kSize];
      // For a d of 0 or more the sum can pass d only by adding a positive length, so this does not
      // divide by zero.
      const double f = 1 - (sum - d) / p.dist;
      return {lerp(p.x, before.x, f), lerp(p.y, before.y, f), lerp(p.rotation, before.rotation, f), 0};
    }
  }
  // The recorded path is shorter than d: the segment waits at its far end.
  return pts_[oldest_i];
}

// ---- the tables ----

const SerpentPhase* serpent_phase(double phase) {
  // Tested before the cast: a layout's field may hold 1e20 or NaN.
  if (!(phase >= 1 && phase <= double(phases().size()))) return nullptr;
  // Phases count from 1 and must be whole: 2.5 is cut to 2, differs, and gives nullptr.
  const int n = static_cast<int>(phase);
  if (n != phase) return nullptr;
  return &phases()[n - 1];
}

// ---- the fight ----

const char* to_string(SerpentStage s) {
  // These texts are also the names under which register_boss_snake adds the step functions, so
  // each stage needs its own.
  switch (s) {
    case SerpentStage::Delay: return "boss3_delay";
    case SerpentStage::Normal: return "boss3_normal";
    case SerpentStage::Dying: break;
  }
  return "boss3_dying";
}

const char* to_string(PatternState p) {
  switch (p) {
    case PatternState::InitialOffscreen: return "initial offscreen";
    case PatternState::Onscreen: return "onscreen";
    case PatternState::Offscreen: break;
  }
  return "offscreen";
}

// The state must be attached before the first stage is entered, because enter() looks it up on the
// head. The path is reset before follow() first reads its newest point.
void boss3_init(PlaySession& s, const DisplayRef& h) {
  const auto& t = s.tweak.boss3;
  auto st = std::make_shared<SerpentState>();
  set_state_of(*h, st);
  // 1. Waiting, its path starting where it was placed.
  enter(h, SerpentStage::Delay);
  h->fields.set("preserve_ai_state_on_death", true);
  st->path.reset(h->x, h->y, h->rotation);
  // 2. The head's fire, its knock-back and its sensor body.
  const DisplayRef layer = h->parent();
  st->emitter = spawn_emitter(s.engine, s.art, "snake_head", layer, h->x, h->y);
  if (st->emitter) h->fields.set("emitter", st->emitter);
  h->fields.set("snake_boss", h);
  // Head and segments all carry "snake_boss", which lets the handler find the head from whichever
  // part was hit. deinit takes the handler off again.
  contact_handlers_of(*h).on_knockback = [&s](const DisplayRef& part) { boss3_on_knockback(s, part); };
  set_deinit(*h, deinit);
  s.physics.set_sensor(h, true);
  // 3. The fight's clock, four hit points and the boss.
  s.Boss_time = 0;
  // Matches the number of phases: each knock-back takes one point and adds one phase, so both run
  // out together.
  s.Boss_enemy_hp = 4;
  s.Boss_npc = h;
  // 4. The segments, each drawn over the one before.
  const bool lite = lite_graphics_on(s.save);
  // Used when the sprite's definition is missing or has no width.
  double unscaled_w = 120;
  if (auto def = s.art.Sprite_factory.entity("boss_snake_segment"); def && def->width > 0) unscaled_w = def->width;
  for (const SegmentDef& d : kSerpentSegments) {
    auto spr = s.art.Sprite_factory.new_sprite("boss_snake_segment", layer);
    DisplayRef v = spr;
    v->x = h->x;
    v->y = h->y;
    v->xScale = v->yScale = d.scale;
    set_object_class(*v, ObjectClass::NPC);
    v->fields.set("segment_dist", d.segment_dist);
    v->fields.set("preserve_ai_state_on_death", true);
    v->fields.set("snake_boss", h);
    loop(spr, "idle");
    Segment seg{v, {}};
    if (!lite) {
      if (auto fire = spawn_emitter(s.engine, s.art, "snake_fire", layer, v->x, v->y)) seg.emitters.push_back(fire);
      if (auto trail = spawn_emitter(s.engine, s.art, "snake_trail", layer, v->x, v->y, std::nullopt, std::nullopt, true))
        seg.emitters.push_back(trail);
    }
    // The radius comes from the unscaled width: with 120 and a factor of 0.65 it is 39.
    round_body(s, v, BodyType::Static, unscaled_w / 2 * d.body_factor, category_hazard, category_hero, true);
    st->segments.push_back(std::move(seg));
  }
  // 5-7. The flag stands still, the hero glides aside, and the fight begins after the glide.
  set_flag_speed(s, 0);
  glide_hero(s, t.avatar_restrict_x_pct, t.avatar_transition_time, ctrans_easing::from(easing::in_out_quad), "boss");
  std::weak_ptr<DisplayObject> w = h;
  // Starts half a second after the glide ends. The weak pointer keeps the timer from holding the
  // head alive, and a removed head starts no fight.
  timer_on(s, h, t.avatar_transition_time + 500, std::nullopt, [&s, w] {
    if (auto v = w.lock(); v && !v->is_removed()) fight_start(s, v);
  });
  // 8-9. The segments line up behind the head; the followers hide.
  follow(s, h);
  hide_followers(s);
}

// The head is not moved here; the call keeps segments and emitters lined up with it until the
// timer starts the fight.
void boss3_delay(PlaySession& s, const DisplayRef& h) {
  follow(s, h);
  tend_drops(s, state(h));
}

void boss3_next_dash(PlaySession& s, const DisplayRef& h) {
  const SerpentPhase* r = serpent_phase(h->fields.number("phase"));
  if (!r || r->pattern.empty()) return;
  auto& rnd = s.engine.random;
  const double W = s.engine.stage.content_width, H = s.engine.stage.content_height;
  // 1. The next dash of the phase's pattern, round again after the last.
  int index = checked_int(h->fields.number("pattern_index"), 0, 1 << 20, 0) + 1;
  // After dash 5 of a five-dash pattern the index becomes 6 and wraps to 1. An index carried over
  // from a longer pattern wraps the same way.
  if (index > static_cast<int>(r->pattern.size()) || index < 1) index = 1;
  h->fields.set("pattern_index", double(index));
  h->fields.set("falling", false);
  const SerpentDash& d = r->pattern[index - 1];
  // 2. Its heading, varied about the dash's angle.
  const int av = static_cast<int>(d.angle_var);
  const double angle = d.angle + rnd.range(-av, av);
  h->fields.set("pattern_angle", angle);
  const double c = std::cos(angle * kDeg), sn = std::sin(angle * kDeg);
  // 3. A shift across the screen, some of it random.
  const int xs = static_cast<int>(std::fabs(d.lat_var * sn)), ys = static_cast<int>(std::fabs(d.lat_var * c));
  // Sine feeds x and cosine feeds y, so a level dash is shifted up or down only, and a steep one
  // mostly sideways.
  const double shift_x = rnd.range(-xs, xs) + d.lateral_offset * sn;
  const double shift_y = rnd.range(-ys, ys) + d.lateral_offset * c;
  // 4. Behind the centre along the dash, off the screen.
  const double x = 0.5 * W - c * 0.8 * W + shift_x;
  // The width is used for y as well, so before the shift the start lies 0.8 W from the centre at
  // any heading. With W = 1000 and a heading of 0, x starts at 500 - 800 = -300.
  const double y = 0.5 * H - sn * 0.8 * W + shift_y;
  // 5. It starts there, off the screen, heading along the dash.
  h->x = x;
  h->y = y;
  h->fields.set("speed", d.speed);
  auto st = state(h);
  set_pattern(h, st.get(), PatternState::InitialOffscreen);
  // desired_x and desired_y follow the bare dash line; the wave is added to the head's position
  // later and never stored here.
  h->fields.set("desired_x", x);
  h->fields.set("desired_y", y);
  h->fields.set("desired_dx", c * d.speed);
  h->fields.set("desired_dy", sn * d.speed);
  h->rotation = angle;
  // Without this a wait left by a knock-back would stay in force; with no timer the following dash
  // starts as soon as this one has left the screen.
  h->fields.erase("next_pattern_timer");
  // 6. Its path starts anew from there.
  if (st) st->path.reset(h->x, h->y, h->rotation);
}

void boss3_normal(PlaySession& s, const DisplayRef& h) {
  const double dt = s.globals.Frametime;
  auto& f = h->fields;
  double dx = f.number("desired_dx"), dy = f.number("desired_dy");
  const bool falling = f.flag("falling");
  // 1-2. A falling serpent drops and loses its sideways speed; the aim moves on.
  if (falling) {
    // The knock-back starts the fall at -500, which is upwards. With dt in seconds the serpent
    // rises for 500 / 800 = 0.625 s before it drops.
    dy += 800 * dt;
    dx = lerp(dx, 0, dt);
    f.set("desired_dx", dx);
    f.set("desired_dy", dy);
  }
  const double desired_x = f.number("desired_x") + dx * dt, desired_y = f.number("desired_y") + dy * dt;
  f.set("desired_x", desired_x);
  f.set("desired_y", desired_y);
  // 3. The wave, across the dash line.
  double tx = desired_x, ty = desired_y;
  if (!falling) {
    if (const SerpentDash* d = current_dash(*h)) {
      const double a = f.number("pattern_angle") * kDeg;
      // Worked out afresh from the clock on each step and added to the line, so the sway cannot
      // build up or push the dash off course.
      const double k = d->wave_magnitude * std::sin(now(s) * d->wave_period);
      // (-sin a, cos a) is at right angles to the heading: a dash at 0 degrees sways in y only.
      tx += -std::sin(a) * k;
      ty += std::cos(a) * k;
    }
  }
  // 4. Turns only when well off its heading, at a bounded rate.
  if (tx != h->x || ty != h->y) {
    // Measured from the old position, so it must come before the head is moved. The test above
    // skips a step without movement, where atan2(0, 0) would give a false heading of 0.
    const double heading = std::atan2(ty - h->y, tx - h->x) / kDeg;
    if (std::fabs(get_shortest_angle(h->rotation, heading)) > 20)
      h->rotation = angle_approach(h->rotation, heading, 150 * dt);
  }
  // 5. The head goes there and the segments follow.
  h->x = tx;
  h->y = ty;
  follow(s, h);
  // 6. Off the screen: the next dash once its wait is over.
  if (auto st = state(h); st && st->pattern == PatternState::Offscreen) {
    // Set only by a knock-back, to hold the next dash back for the phase delay; after an ordinary
    // dash it is absent.
    const auto wait = f.number_opt("next_pattern_timer");
    if (!wait || now(s) > *wait) boss3_next_dash(s, h);
  }
  // 7. A power-up drops when its time comes.
  if (auto next = f.number_opt("next_powerup_time"); next && now(s) > *next) boss3_drop_powerup(s, h);
  tend_drops(s, state(h));
}

// Physics moves the parts now, so follow() is not called: it would pull the segments back onto the
// path. The emitters have no bodies here and must be carried along by hand.
void boss3_dying(PlaySession& s, const DisplayRef& h) {
  auto st = state(h);
  if (!st) return;
  for (auto& seg : st->segments)
    for (const auto& e : seg.emitters) place(e, seg.view->x, seg.view->y);
  place(st->emitter, h->x, h->y);
  tend_drops(s, st);
}

void boss3_drop_powerup(PlaySession& s, const DisplayRef& h) {
  const SerpentPhase* r = serpent_phase(h->fields.number("phase"));
  auto st = state(h);
  if (!r || !st) return;
  const double m = r->powerup_wave_magnitude;
  // Moved on at once, or boss3_normal would drop another one on the next frame.
  h->fields.set("next_powerup_time", now(s) + random_wait(s, *r));
  auto spr = s.art.Sprite_factory.new_sprite("powerup_size", h->parent());
  loop(spr, "idle");
  DisplayRef v = spr;
  double w = 80;
  if (auto def = s.art.Sprite_factory.entity("powerup_size"); def && def->width > 0) w = def->width;
  set_object_class(*v, ObjectClass::Powerup);
  v->fields.set("grow_duration", 2.0);
  const double H = s.engine.stage.content_height;
  // Starts 20% of the width beyond the right edge and drifts to 20% beyond the left, so it neither
  // appears nor vanishes in view.
  v->x = pct_w(s, 120);
  // The added m puts the start at one end of the weave, whose target is 2 * m higher. With a
  // random height of 300 and m = 100 it moves between 400 and 200, centred on 300.
  v->y = s.engine.random.range(static_cast<int>(0.2 * H), static_cast<int>(0.8 * H)) + m;
  round_body(s, v, BodyType::Static, w / 2, category_pickup, category_hero, true);
  auto drop = std::make_shared<Drop>();
  drop->view = v;
  std::weak_ptr<Drop> wd = drop;
  // Gone at the end of its drift, weave and all.
  drop->drift = tween(s, v, {{"x", pct_w(s, -20)}}, 4000, 0, easing::linear, "", [&s, wd] {
    if (auto d = wd.lock()) {
      // The drift has just finished, so its id is cleared and forget_drop has only the weave left
      // to cancel.
      d->drift = 0;
      forget_drop(s, *d);
    }
  });
  drop->weave = tween(s, v, {{"y", v->y - 2 * m}}, 2600, 0, easing::backnforth_sin, "", {}, 0);
  st->drops.push_back(drop);
}

// Ignored while the serpent falls or dies, so one fall costs one hit point. boss3_next_dash clears
// "falling" and makes it open to hits again.
void boss3_on_knockback(PlaySession& s, const DisplayRef& part) {
  if (!part) return;
  DisplayRef h = part->fields.object("snake_boss");
  if (!h) h = part;
  const auto st = state(h);
  if (h->fields.flag("falling") || (st && st->stage == SerpentStage::Dying)) return;
  s.Boss_enemy_hp = std::max(0.0, s.Boss_enemy_hp - 1);
  h->fields.set("desired_dy", -500.0);
  const double phase = h->fields.number("phase") + 1;
  h->fields.set("phase", phase);
  // Hits take the phase from 1 to 2, 3 and 4, each with its own row. The fourth hit makes it 5,
  // which has none, and that is the defeat.
  if (const SerpentPhase* r = serpent_phase(phase)) {
    const double delay = s.tweak.boss3.phase_delay;
    h->fields.set("next_pattern_timer", now(s) + delay);
    // The phase delay is added here too, so that no power-up of the new phase comes before its
    // first dash may start.
    h->fields.set("next_powerup_time", now(s) + random_wait(s, *r) + delay);
    h->fields.set("falling", true);
  } else {
    defeat(s, h);
  }
}

std::vector<DisplayRef> boss3_segments(const DisplayRef& h) {
  std::vector<DisplayRef> out;
  if (auto st = state(h))
    for (const auto& seg : st->segments) out.push_back(seg.view);
  return out;
}

// i counts from 0, from the segment nearest the head. An index past the end, or a head without
// state, gives an empty list.
std::vector<DisplayRef> boss3_segment_emitters(const DisplayRef& h, std::size_t i) {
  auto st = state(h);
  if (!st || i >= st->segments.size()) return {};
  return st->segments[i].emitters;
}

// Skips drops already ended but not yet swept from the list by tend_drops.
std::vector<DisplayRef> boss3_powerups(const DisplayRef& h) {
  std::vector<DisplayRef> out;
  if (auto st = state(h))
    for (const auto& d : st->drops)
      if (!d->gone) out.push_back(d->view);
  return out;
}

// Points into the head's state and must not be kept beyond it.
const SerpentPath* boss3_path(const DisplayRef& h) {
  auto st = state(h);
  return st ? &st->path : nullptr;
}

// boss3_init is added under its plain name because it is no stage; the others share their text
// with enter(), so the two cannot drift apart.
void register_boss_snake(AiTable& ai) {
  ai.add("boss3_init", boss3_init);
  ai.add(to_string(SerpentStage::Delay), boss3_delay);
  ai.add(to_string(SerpentStage::Normal), boss3_normal);
  ai.add(to_string(SerpentStage::Dying), boss3_dying);
}

}  // namespace wb
