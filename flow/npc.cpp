#include "flow/npc.h"
#include "engine/checked_int.h"
#include "layout/layout_file.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/shown_text.h"
#include "flow/game.h"
#include "flow/placeholder.h"
#include "flow/tweak.h"
#include "flow/bullets.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace wb {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// When the view's next volley is due, on the runtime clock. Kept on the view
// so registered and unregistered shooters (boss 2's sub-bosses) work alike.
constexpr const char* kNextFire = "npc_next_fire_ms";

std::string ai_name(const DisplayObject& v) {
  const Value* a = v.fields.get("ai");
  if (!a) return {};
  if (const auto* s = std::get_if<std::string>(a)) return *s;
  return {};
}

bool has_number(const DisplayObject& v, std::string_view key) { return v.fields.number_opt(key).has_value(); }

bool has_throw_fields(const DisplayObject& v) {
  return has_number(v, "initial_dx") || has_number(v, "initial_dy") || has_number(v, "initial_dr");
}

// Fills a field a behaviour needs before it may run; false when it cannot be had.
bool ready_for(Game& g, NpcFacts::Ai ai, DisplayObject& v) {
  using Ai = NpcFacts::Ai;
  if (ai == Ai::Bind) return v.fields.object("bind_target") != nullptr && has_number(v, "bind_dist") &&
                             has_number(v, "bind_revolution_angle") && has_number(v, "bind_rotation");
  if (ai == Ai::Flap) {
    if (!has_number(v, "next_flap_y")) v.fields.set("next_flap_y", v.y);
    if (!has_number(v, "flap_variance")) v.fields.set("flap_variance", g.tweak.npc.default_flap_variance);
  } else if (ai == Ai::Rotate) {
    if (!has_number(v, "rotate_base")) v.fields.set("rotate_base", v.rotation);
  } else if (ai == Ai::SinRotate) {
    if (!has_number(v, "sin_rotate_base")) v.fields.set("sin_rotate_base", v.rotation);
  }
  return true;
}

// Whether ready_for would neither fill anything nor refuse.
bool already_ready(NpcFacts::Ai ai, const DisplayObject& v) {
  using Ai = NpcFacts::Ai;
  switch (ai) {
    case Ai::Bind:
      return v.fields.object("bind_target") != nullptr && has_number(v, "bind_dist") &&
             has_number(v, "bind_revolution_angle") && has_number(v, "bind_rotation");
    case Ai::Flap: return has_number(v, "next_flap_y") && has_number(v, "flap_variance");
    case Ai::Rotate: return has_number(v, "rotate_base");
    case Ai::SinRotate: return has_number(v, "sin_rotate_base");
    case Ai::Other: return true;
  }
  return true;
}

// Behaviours that set a view's place or angle outright (flap works through
// the velocity instead, and the bosses' steps keep their own bodies).
bool sets_pose(std::string_view name) {
  static constexpr std::string_view kPose[] = {"hover", "sin_rotate", "rotate", "bind", "follow", "pong", "orbit"};
  for (std::string_view n : kPose)
    if (n == name) return true;
  return false;
}

NpcFacts::Ai ai_kind(std::string_view name) {
  using Ai = NpcFacts::Ai;
  if (name == "bind") return Ai::Bind;
  if (name == "flap") return Ai::Flap;
  if (name == "rotate") return Ai::Rotate;
  if (name == "sin_rotate") return Ai::SinRotate;
  return Ai::Other;
}

NpcFacts::Fire fire_kind(const DisplayObject& v) {
  using Fire = NpcFacts::Fire;
  const std::string mode = v.fields.string("fire_mode");
  if (mode.empty()) return Fire::None;
  static constexpr std::pair<std::string_view, Fire> kModes[] = {
      {"right", Fire::Right},   {"down", Fire::Down},     {"left", Fire::Left},     {"up", Fire::Up},
      {"random", Fire::Random}, {"direct", Fire::Direct}, {"turret", Fire::Turret},
  };
  for (const auto& [n, f] : kModes)
    if (n == mode) return f;
  return Fire::Unknown;
}

bool line_shooter(const DisplayObject& v);

// Reads everything of NpcFacts from the view's fields and the table.
void read_facts(NpcRuntime& rt, DisplayObject& v, NpcFacts& f) {
  PropStore& p = v.fields;
  f.always_active = p.flag("always_active");
  f.dying = p.flag("dying");
  f.thrown = has_throw_fields(v);
  f.speed_x = p.number_opt("speed_x");
  f.speed_dx = p.number_opt("speed_dx");
  f.speed_y = p.number_opt("speed_y");
  f.speed_x_slot = p.slot("speed_x");
  const std::string name = ai_name(v);
  f.behaviour = name.empty() ? nullptr : rt.ai.behaviour(name);
  f.ai = ai_kind(name);
  f.ready = already_ready(f.ai, v);
  f.sets_pose = sets_pose(name);
  f.on_path = p.flag("npc_on_path");
  f.params.reset();
  if (f.behaviour && f.behaviour->kept.read) f.params = f.behaviour->kept.read(v);
  f.fire = fire_kind(v);
  f.refire_delay = p.number("refire_delay", 1000);
  if (!(f.refire_delay > 0)) f.refire_delay = 1000;
  f.next_fire = p.number_opt(kNextFire);
  f.next_fire_slot = p.slot(kNextFire);
  f.fire_angle = p.number("fire_angle", 180);
  f.fire_range = p.number("fire_range", 0);
  f.keeps_a_line = line_shooter(v);
  f.version = p.version();
  f.table_version = rt.ai.version();
}

// The view's facts, read again if its fields or the table changed since.
NpcFacts& fresh(NpcRuntime& rt, DisplayObject& v, NpcFacts& f) {
  if (f.version != v.fields.version() || f.table_version != rt.ai.version()) read_facts(rt, v, f);
  return f;
}

bool moving_body(const DisplayObject& v);

// A moving body under such a behaviour is held on its path: no gravity and
// no speed of its own, so the physics step leaves it where the behaviour put
// it (a hovering fireball on a dynamic body would otherwise sink a little
// further every frame, its picture and body both off the wave).
void hold_on_path(Game& g, NpcRuntime& rt, const DisplayRef& v, NpcFacts& f) {
  if (!moving_body(*v)) return;
  if (!fresh(rt, *v, f).on_path) {
    v->fields.set("npc_on_path", true);
    g.physics.set_gravity_scale(v, 0);
  }
  g.physics.set_linear_velocity(v, 0, 0);
  g.physics.set_angular_velocity(v, 0);
}

void run_ai(Game& g, NpcRuntime& rt, const DisplayRef& v, const std::shared_ptr<NpcFacts>& facts) {
  // Our own hold: the behaviour may let every view go while it runs.
  const std::shared_ptr<NpcFacts> keep = facts;
  NpcFacts* f = &fresh(rt, *v, *keep);
  const AiTable::Behaviour* b = f->behaviour;
  if (!b || (!b->kept.step && !b->fn)) return;
  if (!f->ready) {
    if (!ready_for(g, f->ai, *v)) return;
    f = &fresh(rt, *v, *keep);  // what it filled in
    b = f->behaviour;
    if (!b) return;
  }
  const bool pose = f->sets_pose;
  if (const auto step = b->kept.step; step && f->params) {
    // The behaviour may re-register itself or have its fields read again
    // while it runs: the step and its parameters are ours for the call.
    const std::shared_ptr<AiParams> params = f->params;
    step(*g.session, v, *params, &f->version);
  } else {
    AiFn call = b->fn;  // the behaviour may re-register itself while it runs
    call(*g.session, v);
  }
  if (pose && !v->is_removed()) hold_on_path(g, rt, v, *keep);
}
std::optional<double> fire_angle(Game& g, const DisplayObject& v, const NpcFacts& f, int index, int count);

// A turret is paced to the scroll (below): a body-less shooter, no boss,
// that no speed or behaviour moves along the way (a hover moves it only
// across), whose straight shots keep a known line: one fixed way ("up",
// "down", "left", "right"), or "random" about the way toward the hero, a
// spread that fans the farther it flies to meet the hero. Its stream is a
// wall the hero must cross, so it is timed to be fair to cross. Shooters
// that move along, aim, drop their shots or spread across the way, and
// enemies with bodies, keep the plain rhythm.
bool keeps_a_line(const DisplayObject& v) {
  const std::string mode = v.fields.string("fire_mode");
  if (mode == "up" || mode == "down" || mode == "left" || mode == "right") return true;
  if (mode != "random") return false;
  const double a = v.fields.number("fire_angle", 180) * kDeg;
  return std::abs(std::cos(a)) > std::abs(std::sin(a));
}

// What of paced_turret the view's fields decide.
bool line_shooter(const DisplayObject& v) {
  const std::string ai = ai_name(v);
  if ((!ai.empty() && ai != "hover") || has_number(v, "speed_x") || has_number(v, "speed_y")) return false;
  if (!keeps_a_line(v)) return false;
  const BulletRecord* kind = bullet_type(v.fields.string("bullet_type"));
  return kind && kind->body_type == BodyType::Kinematic;
}

bool paced_turret(Game& g, const DisplayObject& v) {
  if (g.globals.Intro_is_playing || g.session->npc->all_active || v.fields.flag("always_active")) return false;
  return line_shooter(v) && !g.physics.has_body(v);
}

// A paced turret opens fire only once it stands on the screen, so the
// player sees it before its first shot, no stream comes from out of sight
// and a spread has not fanned across the way by the time it arrives; one that leaves the screen stops, and starts its wait again when it
// comes back.
bool on_screen(Game& g, const DisplayObject& v) {
  const double x = npc_content_position(v).x;
  return x >= 0 && x <= g.engine.stage.content_width;
}

// How long a paced turret that just came on waits for its first volley.
// While the level scrolls, its volleys leave in step with the hero's
// approach: one leaves each time the hero has come another refire distance
// (refire_delay at the level's speed) nearer, so a turret's stream is always
// met at the same point of its rhythm, the same for every turret of a row,
// and never by chance at its worst. One firing across the way (up, down) is
// passed kAcrossLead behind a volley it has just fired: a floor and a
// ceiling turret at the same place then leave the middle of the way open as
// the hero goes by, where streams begun as they came on would close it or
// not by chance. One firing along the way is passed half way between two
// volleys, never beside its muzzle as a shot leaves.
double first_wait_ms(Game& g, const DisplayObject& v, double delay) {
  constexpr double kAcrossLead = 0.1;  // seconds
  const double speed = g.session->myLevel ? g.session->myLevel->fields.number("level_speed", 0) : 0;
  if (!(speed > 0) || !g.session->Avatar || !g.globals.Avatar_globals) return delay;
  const std::string mode = v.fields.string("fire_mode");
  const bool across = mode == "up" || mode == "down";  // a random one fires along the way
  const double lead = across ? kAcrossLead : delay / 2000;
  const double period = delay / 1000 * speed;  // units of approach between volleys
  // Where the hero is held on the screen, not where a knock has put it now.
  const double hero_x = g.engine.stage.content_width * g.globals.Avatar_globals->restrict_x_pct;
  const double ahead = npc_content_position(v).x - hero_x - lead * speed;
  double wait = std::fmod(ahead, period);
  if (wait < 0) wait += period;
  return wait / speed * 1000;
}

// paced_turret, from what was read of the view.
bool paced(Game& g, const DisplayObject& v, const NpcFacts& f) {
  if (g.globals.Intro_is_playing || g.session->npc->all_active || f.always_active) return false;
  return f.keeps_a_line && !g.physics.has_body(v);
}

void fire_step(Game& g, NpcRuntime& rt, const DisplayRef& v, NpcFacts& facts, bool registered) {
  NpcFacts& f = fresh(rt, *v, facts);
  const bool timed = registered && paced(g, *v, f);
  if (f.fire == NpcFacts::Fire::None || (timed && !on_screen(g, *v))) {
    if (f.next_fire_slot) v->fields.erase(kNextFire);
    return;
  }
  if (!f.next_fire) {
    v->fields.set(kNextFire, rt.clock_ms + (timed ? first_wait_ms(g, *v, f.refire_delay) : f.refire_delay));
    return;
  }
  if (rt.clock_ms + 1e-6 < *f.next_fire) return;
  if (!fire_angle(g, *v, f, 0, 1)) return;  // a turret waits for the hero
  const double delay = f.refire_delay, next = *f.next_fire;
  npc_fire(g, v);
  // A paced turret keeps its rhythm: the next volley is counted from when
  // this one was due, not from the frame that fired it, which may come a
  // little after and would let the stream slip out of step with the hero.
  const double kept = next + delay;
  const double due = timed && kept > rt.clock_ms ? kept : rt.clock_ms + delay;
  v->fields.set_seen(kNextFire, f.next_fire_slot, f.version, due);
  f.next_fire = due;
}

void expire_bullets(NpcRuntime& rt) {
  auto gone = [&](const NpcRuntime::Bullet& b) {
    if (!b.view || b.view->is_removed()) return true;
    if (rt.clock_ms + 1e-6 >= b.expires_ms) {
      b.view->remove();
      return true;
    }
    return false;
  };
  rt.bullets.erase(std::remove_if(rt.bullets.begin(), rt.bullets.end(), gone), rt.bullets.end());
}

bool moving_body(const DisplayObject& v) {
  auto b = PhysicsWorld::body_of(v);
  return b && b->alive() && b->type() != BodyType::Static;
}

// A thrown body not yet set moving waits until its centre comes within the
// launch margin of the screen's right edge (the velocities were given at
// registration; the parked body keeps them).
bool awaits_launch(Game& g, const NpcRuntime& rt, const NpcRuntime::Entry& e, const NpcFacts& f) {
  if (e.activated || g.globals.Intro_is_playing || rt.all_active) return false;
  const DisplayObject& v = *e.view;
  if (f.always_active || !moving_body(v) || !f.thrown) return false;
  const double W = g.engine.stage.content_width;
  return npc_content_position(v).x > W * (1 + g.tweak.npc.launch_margin_pct);
}

bool is_active(Game& g, const DisplayObject& view, bool always_active) {
  if (g.globals.Intro_is_playing || g.session->npc->all_active) return true;
  if (always_active) return true;
  const double W = g.engine.stage.content_width, H = g.engine.stage.content_height;
  const double m = g.tweak.npc.active_margin_pct;
  const Point p = npc_content_position(view);
  return p.x >= -m * W && p.x <= W * (1 + m) && p.y >= -m * H && p.y <= H * (1 + m);
}

std::string describe_shooter(const DisplayObject& v) {
  if (v.name.empty()) return "an unnamed shooter";
  std::string named(1, '\'');
  named += shown_text(v.name);
  named += '\'';
  return named;
}

void call_deinit_fn(Game& g, const DisplayRef& v) {
  const auto* d = v->data.find<NpcDeinit>();
  // A copy: the clean-up may drop the view's data.
  if (NpcGameViewFn fn = d ? d->deinit_fn : nullptr) fn(*g.session, v);
}

}  // namespace

// ---------------------------------------------------------------------------

void AiTable::add(std::string name, AiFn fn) {
  fns_[std::move(name)] = Behaviour{std::move(fn), {}};
  ++version_;
}

void AiTable::add(std::string name, AiKept kept) {
  // Called by name (tests, boss 2's sub-bosses), it reads the fields anew.
  AiFn fn = [kept](PlaySession& s, const DisplayRef& v) {
    if (!kept.read || !kept.step || !v) return;
    const auto params = kept.read(*v);
    if (params) kept.step(s, v, *params, nullptr);
  };
  fns_[std::move(name)] = Behaviour{std::move(fn), kept};
  ++version_;
}

void AiTable::remove(std::string_view name) {
  auto it = fns_.find(name);
  if (it != fns_.end()) {
    fns_.erase(it);
    ++version_;
  }
}

const AiTable::Behaviour* AiTable::behaviour(std::string_view name) const {
  auto it = fns_.find(name);
  return it == fns_.end() ? nullptr : &it->second;
}

const AiFn* AiTable::find(std::string_view name) const {
  const Behaviour* b = behaviour(name);
  return b ? &b->fn : nullptr;
}

std::shared_ptr<Sprite> npc_attach_sprite(Game& g, const DisplayRef& view) {
  return dress_placeholder(g, view);
}

NpcRuntime& npc_runtime(Game& g) { return *g.session->npc; }

Point npc_content_position(const DisplayObject& view) { return view.local_to_content(0, 0); }

bool npc_is_active(Game& g, const DisplayObject& view) { return is_active(g, view, view.fields.flag("always_active")); }

void npc_add(Game& g, const DisplayRef& view) {
  if (!view) return;
  NpcRuntime& rt = npc_runtime(g);
  for (const auto& e : rt.views)
    if (e.view == view) return;  // registered once
  DisplayObject& v = *view;
  NpcRuntime::Entry e;
  e.view = view;
  e.sprite = dress_placeholder(g, view);
  v.fields.set("start_y", v.y);
  const std::string ai = ai_name(v);
  if (ai == "flap") {
    v.fields.set("next_flap_y", v.y);
    if (!has_number(v, "flap_variance")) v.fields.set("flap_variance", g.tweak.npc.default_flap_variance);
  } else if (ai == "rotate" && !has_number(v, "rotate_base")) {
    v.fields.set("rotate_base", v.rotation);
  } else if (ai == "sin_rotate" && !has_number(v, "sin_rotate_base")) {
    v.fields.set("sin_rotate_base", v.rotation);
  }
  if (moving_body(v)) {
    const auto dx = v.fields.number_opt("initial_dx"), dy = v.fields.number_opt("initial_dy");
    if (dx || dy) {
      const Point cur = g.physics.linear_velocity(v);
      const Point launch{dx.value_or(cur.x), dy.value_or(cur.y)};
      g.physics.set_linear_velocity(view, launch.x, launch.y);
      if (object_class(v) == ObjectClass::Ball) e.ball = ball_pace(launch);
    }
    if (const auto dr = v.fields.number_opt("initial_dr")) g.physics.set_angular_velocity(view, *dr);
  }
  rt.views.push_back(std::move(e));
}

namespace {

// Reorders the views so that each binder (and its own binder first) comes
// before the first object bound to it; everything else keeps its order.
void binders_first(NpcRuntime& rt) {
  std::unordered_map<const DisplayObject*, std::size_t> index;
  for (std::size_t i = 0; i < rt.views.size(); ++i) index.emplace(rt.views[i].view.get(), i);
  std::vector<char> state(rt.views.size(), 0);  // 0 waiting, 1 being placed, 2 placed
  std::vector<NpcRuntime::Entry> out;
  out.reserve(rt.views.size());
  std::function<void(std::size_t)> place = [&](std::size_t i) {
    if (state[i]) return;  // placed, or a loop of binders: keep the order met
    state[i] = 1;
    if (const DisplayRef t = rt.views[i].view->fields.object("bind_target"))
      if (auto it = index.find(t.get()); it != index.end()) place(it->second);
    state[i] = 2;
    out.push_back(std::move(rt.views[i]));
  };
  for (std::size_t i = 0; i < rt.views.size(); ++i) place(i);
  rt.views = std::move(out);
}

}  // namespace

void npc_finalize(Game& g) {
  NpcRuntime& rt = npc_runtime(g);
  std::vector<DisplayRef> binders;
  for (const auto& o : rt.views)
    if (object_class(*o.view) == ObjectClass::Binder && !o.view->is_removed()) binders.push_back(o.view);
  for (auto& e : rt.views) {
    DisplayObject& v = *e.view;
    if (v.is_removed() || ai_name(v) != "bind") continue;
    DisplayRef binder;
    const std::string bind_to = v.fields.string("bind_to");
    if (!bind_to.empty()) {
      for (const auto& o : rt.views)
        if (o.view != e.view && o.view->name == bind_to) {
          binder = o.view;
          break;
        }
    }
    if (!binder) {
      // The nearest binder of the same layer across: the layouts stack a
      // gate's pieces over their binder, so |dx| pairs them where straight
      // distance would reach for the next gate's binder on tall gates.
      const DisplayRef layer = v.parent();
      double best_dx = std::numeric_limits<double>::infinity(), best_dy = best_dx;
      for (const auto& b : binders) {
        if (b == e.view || b->parent() != layer) continue;
        const double ddx = std::abs(v.x - b->x), ddy = std::abs(v.y - b->y);
        if (ddx < best_dx || (ddx == best_dx && ddy < best_dy)) {
          best_dx = ddx;
          best_dy = ddy;
          binder = b;
        }
      }
    }
    if (!binder) {
      v.fields.erase("ai");  // stays where it was placed
      continue;
    }
    const double dx = v.x - binder->x, dy = v.y - binder->y;
    const double angle = std::atan2(dx, dy) / kDeg;
    v.fields.set("bind_target", binder);
    v.fields.set("bind_dist", std::sqrt(dx * dx + dy * dy));
    v.fields.set("bind_revolution_angle", angle);
    v.fields.set("bind_rotation", v.rotation - angle);
  }
  binders_first(rt);
}

void npc_do_frame(Game& g, double dt) {
  NpcRuntime& rt = npc_runtime(g);
  rt.clock_ms += dt * 1000.0;
  ++rt.frames;
  expire_bullets(rt);
  // By index: a behaviour may register more views, or let them all go.
  for (std::size_t i = 0; i < rt.views.size(); ++i) {
    {
      // Most views are off screen and only looked at: no handles taken for them.
      NpcRuntime::Entry& e = rt.views[i];
      if (!e.view || e.view->is_removed()) continue;
      // Wherever it is: a ball left behind the screen still bounces as it should.
      if (e.ball && e.activated && moving_body(*e.view)) {
        const Point now = g.physics.linear_velocity(*e.view);
        g.physics.touches(*e.view, rt.touches);
        const Point v = ball_keep_pace(*e.ball, now, rt.touches);
        if (v.x != now.x || v.y != now.y) g.physics.set_linear_velocity(e.view, v.x, v.y);
      }
      NpcFacts& f = fresh(rt, *e.view, *e.facts);
      if (!is_active(g, *e.view, f.always_active) || awaits_launch(g, rt, e, f)) {
        if (!e.activated && !e.parked && moving_body(*e.view)) {
          // Not reached yet: hold its body so it neither falls out of the
          // level nor drifts off before the camera arrives.
          g.physics.set_active(e.view, false);
          e.parked = true;
        }
        continue;
      }
    }
    const DisplayRef v = rt.views[i].view;
    // Ours for the frame: the views may move or go while a behaviour runs.
    const std::shared_ptr<NpcFacts> facts = rt.views[i].facts;
    NpcFacts& f = *facts;
    if (!rt.views[i].activated) {
      rt.views[i].activated = true;
      if (rt.views[i].parked) {
        rt.views[i].parked = false;
        g.physics.set_active(v, true);
      }
    }
    if (f.speed_x) {
      double speed_x = *f.speed_x;
      if (f.speed_dx) {
        speed_x += *f.speed_dx * dt;
        v->fields.set_seen("speed_x", f.speed_x_slot, f.version, speed_x);
        f.speed_x = speed_x;
      }
      v->x += speed_x * dt;
    }
    if (f.speed_y) v->y += *f.speed_y * dt;
    // An object on its way out (stomped, laser-killed) keeps drifting but no
    // longer acts: a stomped flapper must fall, a shot turret stops firing.
    if (f.dying) continue;
    run_ai(g, rt, v, facts);
    if (v->is_removed()) continue;
    fire_step(g, rt, v, *facts, true);
  }
}

void npc_process_ai(PlaySession& s, const DisplayRef& view) {
  if (!view || view->is_removed()) return;
  Game& g = s.game_;
  NpcRuntime& rt = npc_runtime(g);
  std::shared_ptr<NpcFacts> facts;
  for (const auto& e : rt.loose)
    if (e.view == view) facts = e.facts;
  if (!facts) {
    std::erase_if(rt.loose, [](const NpcRuntime::Entry& e) { return e.view->is_removed(); });
    NpcRuntime::Entry e;
    e.view = view;
    facts = e.facts;
    rt.loose.push_back(std::move(e));
  }
  if (fresh(rt, *view, *facts).dying) return;
  run_ai(g, rt, view, facts);
  if (view->is_removed()) return;
  fire_step(g, rt, view, *facts, false);
}

void npc_deinit(Game& g) {
  NpcRuntime& rt = *g.session->npc;
  std::vector<NpcRuntime::Entry> views = std::move(rt.views);
  std::vector<NpcRuntime::Bullet> bullets = std::move(rt.bullets);
  rt.views.clear();
  rt.bullets.clear();
  rt.loose.clear();
  for (const auto& e : views) call_deinit_fn(g, e.view);
  for (const auto& e : views) {
    if (e.parked && !e.view->is_removed()) g.physics.set_active(e.view, true);
    if (e.sprite) e.sprite->remove();
  }
  for (const auto& b : bullets)
    if (b.view) b.view->remove();
  rt.all_active = false;
  rt.bullets_full_logged = false;
  rt.frames = 0;
}

namespace {

std::optional<double> fire_angle(Game& g, const DisplayObject& v, const NpcFacts& f, int index, int count) {
  using Fire = NpcFacts::Fire;
  const double fan = (index - (count - 1) / 2.0) * NpcRuntime::kFanDegrees;
  switch (f.fire) {
    case Fire::Right: return 0 + fan;
    case Fire::Down: return 90 + fan;
    case Fire::Left: return 180 + fan;
    case Fire::Up: return 270 + fan;
    case Fire::Random: return f.fire_angle + (g.engine.random.next() - 0.5) * f.fire_range;
    case Fire::Direct:
    case Fire::Turret: {
      const bool turret = f.fire == Fire::Turret;
      const DisplayRef hero = g.session->Avatar;
      if (!hero || hero->is_removed()) {
        if (turret) return std::nullopt;
        return 180 + fan;
      }
      const Point from = npc_content_position(v), to = npc_content_position(*hero);
      const double dx = to.x - from.x, dy = to.y - from.y;
      if (turret && std::sqrt(dx * dx + dy * dy) > NpcRuntime::kTurretRange * g.engine.stage.content_width)
        return std::nullopt;
      if (dx == 0 && dy == 0) return 180 + fan;
      return std::atan2(dy, dx) / kDeg + fan;
    }
    case Fire::None:
    case Fire::Unknown: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> npc_fire_angle(Game& g, const DisplayObject& v, int index, int count) {
  NpcFacts f;
  f.fire = fire_kind(v);
  f.fire_angle = v.fields.number("fire_angle", 180);
  f.fire_range = v.fields.number("fire_range", 0);
  return fire_angle(g, v, f, index, count);
}

bool npc_is_paced_turret(Game& g, const DisplayObject& v) { return paced_turret(g, v); }

std::vector<NpcVolley> npc_upcoming_volleys(Game& g, const DisplayObject& v, double horizon_ms) {
  std::vector<NpcVolley> out;
  if (v.is_removed() || v.fields.flag("dying") || !paced_turret(g, v)) return out;
  const bool random = v.fields.string("fire_mode") == "random";
  const auto next = v.fields.number_opt(kNextFire);
  if (!next) return out;
  double delay = v.fields.number("refire_delay", 1000);
  if (!(delay > 0)) delay = 1000;
  const int n = checked_int(v.fields.number("num_shots", 1), 1, layout::kMaxCount, 1);
  NpcVolley volley;
  volley.stray = random ? std::abs(v.fields.number("fire_range", 0)) / 2 : 0;
  // No volley makes more shots than may be alive at once (npc_fire).
  for (int i = 0; i < std::min(n, int(NpcRuntime::kMaxBullets)); ++i) {
    if (random) volley.angles.push_back(v.fields.number("fire_angle", 180));
    else volley.angles.push_back(*npc_fire_angle(g, v, i, n));
    if (random) break;  // every shot of a random volley strays about the same line
  }
  for (double t = std::max(0.0, *next - g.session->npc->clock_ms); t <= horizon_ms && out.size() < 8; t += delay) {
    volley.in_ms = t;
    out.push_back(volley);
  }
  return out;
}

std::vector<DisplayRef> npc_fire(Game& g, const DisplayRef& view) {
  std::vector<DisplayRef> out;
  if (!view || view->is_removed()) return out;
  const BulletRecord* kind = bullet_type(view->fields.string("bullet_type"));
  const DisplayRef parent = view->parent();
  if (!kind || !parent) return out;
  NpcRuntime& rt = npc_runtime(g);
  const int n = checked_int(view->fields.number("num_shots", 1), 1, layout::kMaxCount, 1);
  // A shot is turned to fly the way its picture heads (a fireball's tongues
  // trail behind it); a picture drawn without a heading stays upright.
  const auto art = g.art.Sprite_factory.entity(kind->sprite);
  for (int i = 0; i < n; ++i) {
    if (rt.bullets.size() >= NpcRuntime::kMaxBullets) {
      if (!rt.bullets_full_logged)
        g.log("shots: " + describe_shooter(*view) + ": shot not made: " + std::to_string(NpcRuntime::kMaxBullets) +
              " shots are alive, the most at once (later shots refused for room are not logged)");
      rt.bullets_full_logged = true;
      break;
    }
    const auto angle = npc_fire_angle(g, *view, i, n);
    if (!angle) continue;
    auto s = g.art.Sprite_factory.new_sprite(kind->sprite, parent);
    s->x = view->x;
    s->y = view->y;
    s->xScale = s->yScale = kind->scale;
    s->rotation = art && art->heading ? *angle - *art->heading : 0;
    FixtureDef fx;
    fx.shape = FixtureDef::Shape::Round;
    fx.radius = kind->radius;
    fx.isSensor = true;
    fx.categoryBits = category_hazard;  // in the hero's mask
    fx.maskBits = category_hero;
    BodyDef def;
    def.type = kind->body_type;
    def.isSensor = true;
    def.fixtures = {fx};
    if (const AddBodyResult r = g.physics.add_body(s, def); !r.ok()) {
      // The world is full (it says so itself): a shot it cannot touch the
      // hero with is not kept for the eye alone, and the rest of the volley,
      // of the same body, would fare the same.
      if (r.body) g.physics.remove_body(s);
      s->remove();
      break;
    }
    g.physics.set_linear_velocity(s, kind->speed * std::cos(*angle * kDeg), kind->speed * std::sin(*angle * kDeg));
    rt.bullets.push_back({s, rt.clock_ms + kind->duration});
    out.push_back(s);
  }
  if (!out.empty())
    if (auto sprite = std::dynamic_pointer_cast<Sprite>(view->fields.object("sprite")))
      if (sprite->has_action("fire")) sprite->play_action("fire");
  return out;
}

namespace {

struct BindParams : AiParams {
  DisplayRef target;
  double angle = 0, dist = 0, rotation = 0;
};

std::unique_ptr<AiParams> read_bind(const DisplayObject& v) {
  auto p = std::make_unique<BindParams>();
  p->target = v.fields.object("bind_target");
  p->angle = v.fields.number("bind_revolution_angle");
  p->dist = v.fields.number("bind_dist");
  p->rotation = v.fields.number("bind_rotation");
  return p;
}

void step_bind(PlaySession&, const DisplayRef& view, AiParams& params, std::uint64_t*) {
  const auto& p = static_cast<const BindParams&>(params);
  const DisplayObject* t = p.target.get();
  if (!t) return;
  const double a = (p.angle - t->rotation) * kDeg;
  view->x = t->x + std::sin(a) * p.dist;
  view->y = t->y + std::cos(a) * p.dist;
  view->rotation = p.rotation + p.angle + t->rotation;
}

}  // namespace

AiKept ai_bind_kept() { return {read_bind, step_bind}; }

void ai_bind(Game& g, const DisplayRef& view) {
  const auto p = read_bind(*view);
  step_bind(*g.session, view, *p, nullptr);
}

}  // namespace wb
