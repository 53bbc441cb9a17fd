/*
 * Runs a boss fight as a stage machine: the AI table calls the step function that matches the
 * boss's stage, and timers and laser kills move it on. boss2_init leads to start_phase once the
 * boss has risen; a laser kill then reaches boss2_end_phase, which either waits a second and
 * starts the next phase or enters Dying. Copters, sub-bosses, bullets and explosions are tracked
 * in a ChickenState attached to the boss, while rings hang in the fields of their owner. Work is
 * spread over two schedulers, ctrans and the engine's tweens, so stopping something often takes a
 * cancel in both.
 */
#include "gameplay/boss_chicken.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/npc.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "gameplay/avatar.h"
#include "gameplay/contact_handlers.h"
#include "gameplay/heroes.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "services/ctrans.h"

namespace wb {

using namespace boss_detail;

namespace {

// Field keys. "rings" on a chicken or sub-boss holds its ring groups; "segments" on a ring group
// holds the bricks still standing.
constexpr const char* kRings = "rings";
constexpr const char* kBricks = "segments";
// Serves both as a ctrans group and as a tween tag, so the places that stop the volleys cancel it
// twice.
const std::string kFire = "boss_fire";
constexpr double kDeg = M_PI / 180.0;

RingDef ring(double radius, int segments, const char* color, double rotate_time, bool cw) {
  return {radius, segments, color, 1, rotate_time, cw};
}

// Built on the first call and shared from then on. chicken_phase hands out pointers into this
// vector, so the rows must not change or move afterwards.
const std::vector<ChickenPhase>& phases() {
  static const std::vector<ChickenPhase> rows = [] {
    const RingDef sub_ring{110, 15, "", 1, 6000, false};
    // Phase 3 sub-bosses share hover, hit points and ring shape. They differ in place, refire
    // delay and ring colour, which fills the empty colour of sub_ring.
    auto sub3 = [&](double x, double y, double refire, const char* color) {
      RingDef r = sub_ring;
      r.color = color;
      return SubbossDef{x, y, refire, 0.1, 9, 1, {r}};
    };
    std::vector<ChickenPhase> out;
    // Phase 1 has five rings and no sub-bosses. Neighbouring rings turn in opposite directions,
    // and the farther out, the faster: a turn takes 16 seconds at radius 130 and 5 seconds at
    // radius 290.
    out.push_back({500, 0.1, 10,
                   {ring(130, 24, "blue", 16000, true), ring(170, 27, "green", 13000, false),
                    ring(210, 30, "yellow", 10000, true), ring(250, 30, "orange", 8000, false),
                    ring(290, 30, "red", 5000, true)},
                   {}});
    // Phase 2 trades three rings for four sub-bosses. Their last braces are empty, so build_rings
    // gives them an empty ring list.
    out.push_back({2500, 0.12, 13,
                   {ring(130, 24, "yellow", 8000, true), ring(180, 27, "orange", 5000, false)},
                   {{60, 20, 3000, 0.1, 8, 1, {}},
                    {70, 30, 3000, 0.1, 8, 1, {}},
                    {60, 80, 3000, 0.1, 8, 1, {}},
                    {70, 70, 3000, 0.1, 8, 1, {}}}});
    // Phase 3 leaves the chicken a single ring, but its five sub-bosses bring one of their own.
    out.push_back({2500, 0.1, 10,
                   {ring(130, 24, "yellow", 5000, true)},
                   {sub3(60, 20, 2000, "blue"), sub3(70, 30, 3400, "green"), sub3(60, 80, 3500, "yellow"),
                    sub3(70, 70, 3000, "orange"), sub3(65, 50, 2400, "red")}});
    return out;
  }();
  return rows;
}

// Pairs a copter sprite with the object it hangs over. The owner is weak because the chicken's own
// state holds such a record about the chicken; a strong reference would point back at its holder.
struct Copter {
  DisplayRef sprite;
  std::weak_ptr<DisplayObject> owner;
};

struct ChickenState {
  ChickenStage stage = ChickenStage::Delay;
  std::vector<Copter> copters;
  std::vector<DisplayRef> subbosses;  // live ones, in list order
  // Kept so that deinit can remove what is still on the screen before its own timer does. Removed
  // entries are swept out whenever a new one is added.
  std::vector<DisplayRef> bullets, explosions;
  // Keeps the victory call and the unlocks in boss2_dying from happening twice.
  bool victory_called = false;
};

using Weak = std::weak_ptr<DisplayObject>;

// Sub-bosses get no ChickenState, so this is meant for the chicken itself. Callers must be ready
// for null.
std::shared_ptr<ChickenState> state(const DisplayRef& c) { return c ? state_of<ChickenState>(*c) : nullptr; }

// Stage changes go through here rather than through the `ai` field alone, because boss2_end_phase
// decides by the stored stage.
void enter(const DisplayRef& c, ChickenStage s) {
  auto st = state(c);
  enter_stage(*c, st ? &st->stage : nullptr, s);
}

// Points into the stored field, so a change made through the result changes the owner's list. Null
// means there is no such list, which callers treat as nothing to do.
std::vector<DisplayRef>* list_field(const DisplayRef& v, const char* key) {
  return v ? v->fields.any_ptr<std::vector<DisplayRef>>(key) : nullptr;
}

// The game's own clock, which a pause holds.
double now(const PlaySession& s) { return s.globals.Frametime_total_ms; }

bool alive(const DisplayRef& v) { return v && !v->is_removed(); }

// The rings take their owner's place on the screen.
void rings_follow(const DisplayRef& owner) {
  auto* rings = list_field(owner, kRings);
  if (!rings || !alive(owner)) return;
  // The ring groups are not in the owner's parent, so the owner's plain x and y would put them in
  // the wrong place; content coordinates are needed.
  const Point at = npc_content_position(*owner);
  for (const auto& r : *rings) {
    r->x = at.x;
    r->y = at.y;
  }
}

// A copter shares its owner's parent, so the owner's x and y can be used as they are. Records
// whose owner is gone or whose sprite was removed are skipped.
void copters_follow(const std::shared_ptr<ChickenState>& st) {
  if (!st) return;
  for (const auto& c : st->copters) {
    auto owner = c.owner.lock();
    if (!owner || !alive(c.sprite)) continue;
    c.sprite->x = owner->x;
    c.sprite->y = owner->y + c.sprite->fields.number("offset_y");
  }
}

// offset_pct is a share of the screen height, and negative values place the copter above its
// owner. The result is stored as "offset_y", from which copters_follow keeps the distance on later
// steps.
DisplayRef make_copter(PlaySession& s, const DisplayRef& owner, double offset_pct, double scale, bool animate) {
  auto spr = s.art.Sprite_factory.new_sprite("copter", owner->parent());
  const double off = pct_h(s, offset_pct);
  spr->fields.set("offset_y", off);
  spr->x = owner->x;
  spr->y = owner->y + off;
  spr->xScale = spr->yScale = scale;
  if (animate) loop(spr, "boss_idle");
  owner->fields.set("copter", DisplayRef(spr));
  // For a sub-boss the record goes into the list of the chicken named by its "boss" field; the
  // chicken has no such field and uses its own state. The state or the field must therefore be set
  // before this call.
  if (auto st = state(owner->fields.object("boss") ? owner->fields.object("boss") : owner))
    st->copters.push_back({spr, owner});
  return spr;
}

// Fades the owner's rings out and removes them; `now_too` stops their
// turning at once (the level is going).
void remove_rings(PlaySession& s, const DisplayRef& owner, bool now_too = false) {
  auto* rings = list_field(owner, kRings);
  if (!rings) return;
  // The owner's list is emptied at once although the groups need 800 ms to fade. A second call
  // then finds nothing to remove, and rings_follow no longer moves the fading rings.
  std::vector<DisplayRef> gone = std::move(*rings);
  rings->clear();
  for (const auto& r : gone) {
    if (now_too) s.ctrans.cancelItem(r);
    // A fade-in from build_rings may still be running and would pull alpha back towards 1.
    s.engine.tweens.cancel_target(r.get());
    // The callback holds the group by a strong reference, so it lives until the fade is over.
    // Without now_too the ring keeps turning while it fades, and its turn is cancelled here.
    tween(s, r, {{"alpha", 0}}, 800, 0, {}, "", [&s, r] {
      s.engine.tweens.cancel_target(r.get());
      s.ctrans.cancelItem(r);
      s.physics.remove_body(r);
      r->remove();
    });
  }
}

// Replaces the owner's ring list without looking at the old one. Earlier rings must have gone
// through remove_rings first, or they would stay on the screen with no list leading to them.
void build_rings(PlaySession& s, const DisplayRef& owner, const std::vector<RingDef>& defs) {
  auto& stage = s.engine.stage;
  std::vector<DisplayRef> rings;
  for (const RingDef& def : defs) {
    DisplayRef grp = stage.new_group();
    s.flow.insert_under_hud(grp);
    set_object_class(*grp, ObjectClass::StarCastle);
    // The arc length one brick covers, used both as its picture's height and as the reach of a
    // hit. For radius 130 and 24 bricks it is about 34 px, and its square about 1158.
    const double brick = 2 * M_PI * def.radius / def.segments;
    grp->fields.set("info", std::any(def));
    grp->fields.set("brick_radius", brick);
    grp->fields.set("brick_radius_sq", brick * brick);
    contact_handlers_of(*grp).on_star_castle_hit = [&s](const DisplayRef& r, Event& ev) {
      return boss2_on_ring_hit(s, r, ev);
    };
    grp->alpha = 0;
    tween(s, grp, {{"alpha", 1}}, 800);
    // One circle stands for the whole ring. Gaps exist in the brick list alone, so a shot touches
    // the circle first and boss2_on_ring_hit then decides whether a brick was there.
    round_body(s, grp, BodyType::Static, def.radius, category_hazard, category_hero, false, 3, 0.5, 0.3);
    CtransParams turn;
    // A relative full turn whose sign gives the direction. It runs in ctrans while the fade above
    // is an engine tween, which is why remove_rings has to cancel both.
    turn.to = {{"rotation", def.clockwise ? 360.0 : -360.0}};
    turn.delta = true;
    turn.time = def.rotate_time;
    turn.loops = 0;
    s.ctrans.to(grp, turn);
    const std::string path = s.engine.system.resource_path("images", ring_image(def.color)).value_or("");
    std::vector<DisplayRef> bricks;
    for (int k = 0; k < def.segments; ++k) {
      // Bricks are spread evenly from angle 0. With 24 bricks, number 6 sits at 90 degrees, that
      // is at (0, radius), and its rotation turns the 24 px side outwards.
      const double a = k * 360.0 / def.segments;
      DisplayRef b = stage.new_image(grp, path, 24, brick);
      b->x = std::cos(a * kDeg) * def.radius;
      b->y = std::sin(a * kDeg) * def.radius;
      b->rotation = a;
      set_object_class(*b, ObjectClass::NPC);
      b->fields.set("rotation_base", a);
      b->fields.set("hp", def.hp);
      bricks.push_back(b);
    }
    // list_field asks for exactly std::vector<DisplayRef>, so the stored type must stay the same.
    grp->fields.set(kBricks, std::any(std::move(bricks)));
    rings.push_back(grp);
  }
  owner->fields.set(kRings, std::any(std::move(rings)));
  // Puts the new groups on their owner now instead of leaving them at their starting point until
  // the next step.
  rings_follow(owner);
}

void track_bullet(const std::shared_ptr<ChickenState>& st, const DisplayRef& b) {
  if (!st) return;
  std::erase_if(st->bullets, [](const DisplayRef& x) { return !alive(x); });
  st->bullets.push_back(b);
}

// Turns a sub-boss into a falling body. Both callers take it out of the subbosses list first, so
// boss2_normal no longer steps it.
void kill_subboss(PlaySession& s, const std::shared_ptr<ChickenState>& st, const DisplayRef& sub) {
  const DisplayRef copter = sub->fields.object("copter");
  if (st) {
    // The copter leaves the follow list, or copters_follow would keep pinning it to the falling
    // chicken.
    auto it = std::find_if(st->copters.begin(), st->copters.end(), [&](const Copter& c) { return c.sprite == copter; });
    if (it != st->copters.end()) st->copters.erase(it);
  }
  remove_rings(s, sub);
  // Category and mask are 0, so the body falls without colliding with anything.
  round_body(s, sub, BodyType::Dynamic, 10, 0, 0);
  s.physics.apply_angular_impulse(sub, s.engine.random.range(-50, 50));
  sub->fields.erase("ai");
  sub->fields.erase("fire_mode");
  sub->fields.erase("boss");
  loop(sprite_of(sub), "boss_ko", "ko");
  if (alive(copter)) round_body(s, copter, BodyType::Dynamic, 10, 0, 0, false, 1, 0.2, 0, -1);
}

// Creates one sub-boss at its place in percent of the screen, with its rings and copter, and lists
// it in the chicken's state. The fields set here are what the shared NPC code and boss2_subboss
// work from.
void add_subboss(PlaySession& s, const DisplayRef& c, const SubbossDef& d) {
  auto st = state(c);
  auto spr = s.art.Sprite_factory.new_sprite("enemy_chicken", c->parent());
  if (auto it = s.art.Sprite_info.find("enemy_chicken"); it != s.art.Sprite_info.end()) spr->color_map = it->second.colors;
  loop(spr, "boss_idle");
  spr->xScale = spr->yScale = 0.3;
  spr->x = pct_w(s, d.x_pct);
  spr->y = pct_h(s, d.y_pct);
  DisplayRef sub = spr;
  auto& f = sub->fields;
  f.set("fire_mode", std::string("left"));
  f.set("bullet_type", std::string("funny_monster"));
  f.set("ai", std::string("boss2_subboss"));
  f.set("refire_delay", d.refire_delay);
  f.set("hover_speed", d.hover_speed);
  f.set("hp", d.hp);
  // The hover starts with no swing around the present height and grows to d.hover_pct over a
  // second, so the sub-boss doesn't jump.
  f.set("hover_pct", 0.0);
  f.set("start_y", sub->y);
  set_object_class(*sub, ObjectClass::NPC);
  // make_copter below finds the chicken's copter list through this field, so it must be set first.
  // The paths that drop a sub-boss erase it again.
  f.set("boss", c);
  sub->alpha = 0;
  build_rings(s, sub, d.star_castle);
  tween(s, sub, {{"alpha", 1}}, 700);
  round_body(s, sub, BodyType::Static, 30, category_hazard, category_hero, false, 3, 0.5, 0.3);
  CtransParams hp;
  hp.to = {{"hover_pct", d.hover_pct}};
  hp.time = 1000;
  s.ctrans.to(sub, hp);
  // The handler belongs to an object that the chicken's state holds, so it refers to the chicken
  // weakly. It takes the sub-boss off the list before kill_subboss, which makes a second hit
  // harmless.
  Weak wc = c;
  contact_handlers_of(*sub).on_laser_killed = [&s, wc](const DisplayRef& v) {
    auto chicken = wc.lock();
    auto st2 = state(chicken);
    if (!st2) return;
    auto it = std::find(st2->subbosses.begin(), st2->subbosses.end(), v);
    if (it == st2->subbosses.end()) return;  // dead already
    st2->subbosses.erase(it);
    kill_subboss(s, st2, v);
  };
  make_copter(s, sub, -7, 0.3, false);
  if (st) st->subbosses.push_back(sub);
}

// Reached through a delayed callback, from boss2_init for the first phase and from boss2_end_phase
// for later ones. "boss_phase" must already name the phase to start; a number without a row starts
// nothing.
void start_phase(PlaySession& s, const DisplayRef& c) {
  const ChickenPhase* p = chicken_phase(c->fields.number("boss_phase", 1));
  if (!p || !alive(c)) return;
  auto st = state(c);
  // 1-2. The hero's laser on; the volleys start anew, the first after the phase's refire delay.
  s.Laser_active = true;
  // Cancelling has to come before timer_on, which uses the same group; the other way round the new
  // timer would be lost.
  s.ctrans.cancelGroup(kFire);
  s.engine.tweens.cancel_tag(kFire);
  Weak w = c;
  timer_on(s, c, p->initial_refire_delay, kFire, [&s, w] {
    if (auto v = w.lock()) boss2_fire(s, v);
  });
  c->fields.set("boss_fire_angle_index", 1.0);
  // 3. Its body wakes; a laser kill ends the phase.
  s.physics.set_active(c, true);
  // Set again for each phase because boss2_end_phase clears it.
  contact_handlers_of(*c).on_laser_killed = [&s](const DisplayRef& v) { boss2_end_phase(s, v); };
  // 4. The hover swells in over a second from where it stands.
  c->fields.set("hover_speed", p->hover_speed);
  c->fields.set("hover_pct", 0.0);
  // Hovering swings around this height. It is read now, after the tween that brought the chicken
  // up has ended.
  c->fields.set("start_y", c->y);
  CtransParams hp;
  hp.to = {{"hover_pct", p->hover_pct}};
  hp.time = 1000;
  s.ctrans.to(c, hp);
  // 5-6. Hit points for the phases left, and this phase's rings of bricks.
  s.Boss_enemy_hp = 3 - (c->fields.number("boss_phase", 1) - 1);
  build_rings(s, c, p->star_castle);
  // 7. The last phase's sub-bosses go; this phase's come.
  if (st) {
    for (const auto& sub : st->subbosses) {
      remove_rings(s, sub, true);
      if (auto copter = sub->fields.object("copter")) copter->remove();
      std::erase_if(st->copters, [&](const Copter& cp) { return cp.owner.lock() == sub; });
      sub->fields.erase("boss");
      sub->remove();
    }
    st->subbosses.clear();
  }
  // Must follow the clearing loop, which would otherwise remove the newcomers as well.
  for (const auto& d : p->subbosses) add_subboss(s, c, d);
  copters_follow(st);
  // 8. The fight proper.
  enter(c, ChickenStage::Normal);
}

void explode_near(PlaySession& s, const DisplayRef& c, const std::shared_ptr<ChickenState>& st) {
  auto boom = s.art.Sprite_factory.new_sprite("laser_explosion");
  s.flow.insert_under_hud(boom);
  const Point at = npc_content_position(*c);
  boom->x = at.x + s.engine.random.range(-100, 100);
  boom->y = at.y + s.engine.random.range(-100, 100);
  boom->xScale = boom->yScale = 0.5 + s.engine.random.next() * 0.75;
  boom->play_action("explode");
  DisplayRef b = boom;
  // Removes the explosion after a second. The timer is tied to b, so deinit can cancel it through
  // cancelItem.
  timer_on(s, b, 1000, std::nullopt, [b] { b->remove(); });
  if (st) {
    std::erase_if(st->explosions, [](const DisplayRef& x) { return !alive(x); });
    st->explosions.push_back(b);
  }
}

// Undoes the fight when the chicken goes. The first part needs just the object, so it runs even
// when there is no ChickenState.
void deinit(PlaySession& s, const DisplayRef& c) {
  auto st = state(c);
  remove_rings(s, c, true);
  s.ctrans.cancelItem(c);
  s.ctrans.cancelGroup(kFire);
  // Covers the hero's glide that boss2_init starts under this name.
  s.ctrans.cancelGroup(std::string("boss"));
  s.engine.tweens.cancel_target(c.get());
  s.engine.tweens.cancel_tag(kFire);
  if (auto* h = contact_handlers(*c)) h->on_laser_killed = nullptr;
  if (!st) return;
  for (const auto& sub : st->subbosses) {
    remove_rings(s, sub, true);
    s.ctrans.cancelItem(sub);
    if (auto copter = sub->fields.object("copter")) copter->remove();
    sub->fields.erase("boss");
    sub->remove();
  }
  st->subbosses.clear();
  for (auto* list : {&st->bullets, &st->explosions}) {
    for (const auto& b : *list) {
      // The lifetime timer is cancelled before the object is removed, so it can't fire on
      // something already gone.
      s.ctrans.cancelItem(b);
      b->remove();
    }
    list->clear();
  }
  // Another boss may have been registered meanwhile, and its entry must stay.
  if (s.Boss_npc == c) s.Boss_npc = nullptr;
}

}  // namespace

const ChickenPhase* chicken_phase(double phase) {
  // Tested before the cast: a layout's field may hold 1e20 or NaN.
  if (!(phase >= 1 && phase <= double(phases().size()))) return nullptr;
  const int n = static_cast<int>(phase);
  // Whole numbers only: 2.0 gives the second row, while 2.5 is cut to 2, no longer matches and
  // gives nullptr.
  if (n != phase) return nullptr;
  return &phases()[n - 1];
}

const std::vector<std::vector<double>>& chicken_firing_pattern() {
  static const std::vector<std::vector<double>> p{{155, 180, 205}, {165, 195}, {165, 180, 195}};
  return p;
}

std::string ring_image(const std::string& color) {
  for (const char* c : {"red", "orange", "yellow", "green", "blue"})
    if (color == c) return std::string("force_field_") + c + ".png";
  return "";
}

// register_boss_chicken uses these same strings as table keys, so a changed name stays in step on
// both sides. Fallen has no entry there.
const char* to_string(ChickenStage s) {
  switch (s) {
    case ChickenStage::Delay: return "boss2_delay";
    case ChickenStage::Normal: return "boss2_normal";
    case ChickenStage::Dying: return "boss2_dying";
    case ChickenStage::Fallen: break;
  }
  return "";
}

void boss2_init(PlaySession& s, const DisplayRef& c) {
  const auto& t = s.tweak.boss2;
  // 1. Three hit points and the fight's own state.
  s.Boss_enemy_hp = 3;
  // The state must be attached before make_copter and enter, since both look it up.
  auto st = std::make_shared<ChickenState>();
  set_state_of(*c, st);
  // 2. The flying machine under it.
  make_copter(s, c, -15, 0.7, true);
  // 3-5. The fight's clock and boss, waiting to emerge; no laser, the flag stands still.
  s.Boss_time = 0;
  s.Boss_npc = c;
  enter(c, ChickenStage::Delay);
  s.Laser_active = false;
  c->fields.set("preserve_ai_state_on_death", true);
  set_flag_speed(s, 0);
  c->fields.set("boss_phase", 1.0);
  set_deinit(*c, deinit);
  // 6-7. The hero glides aside while the chicken rises into view; then the first phase.
  glide_hero(s, t.avatar_restrict_x_pct, t.avatar_transition_time, ctrans_easing::from(easing::in_out_quad), "boss");
  Weak w = c;
  // boss2_delay keeps the copter in place during the rise. The callback holds the chicken weakly,
  // so start_phase is skipped if it no longer exists.
  tween(s, c, {{"y", pct_h(s, 50)}}, t.boss_emerge_time, 0, easing::linear, "", [&s, w] {
    if (auto v = w.lock()) start_phase(s, v);
  });
}

// No hover here: a tween moves the chicken or it rests between phases, and the copter just has to
// keep up.
void boss2_delay(PlaySession&, const DisplayRef& c) { copters_follow(state(c)); }

void boss2_normal(PlaySession& s, const DisplayRef& c) {
  rings_follow(c);
  ai_hover(s, c);
  auto st = state(c);
  copters_follow(st);
  if (!st) return;
  const std::vector<DisplayRef> subs = st->subbosses;  // a kill may change the list
  // Steps the sub-bosses by their own `ai` name. One that was knocked out while an earlier one was
  // stepped is still in the copy, so it is looked up in the live list first.
  for (const auto& sub : subs)
    if (std::find(st->subbosses.begin(), st->subbosses.end(), sub) != st->subbosses.end()) npc_process_ai(s, sub);
}

// Leaves the copter alone, because the chicken's step moves the copters of both.
void boss2_subboss(PlaySession& s, const DisplayRef& sub) {
  rings_follow(sub);
  ai_hover(s, sub);
}

void boss2_dying(PlaySession& s, const DisplayRef& c) {
  auto st = state(c);
  const double t = now(s);
  // A missing timer field marks the first step, which sets up the whole death scene. Entered at
  // 10000 ms, explosions come from just after 10080 on, and the fall follows the first explosion
  // after 13000.
  if (!c->fields.has("next_explosion_timer")) {
    c->fields.set("next_explosion_timer", t + 80);
    tween(s, c, {{"x", pct_w(s, 50)}, {"y", pct_h(s, 50)}}, 3000, 0, easing::in_out_quad);
    c->fields.set("next_state_timer", t + 3000);
    s.ctrans.cancelGroup(std::string("laser"));
    s.engine.tweens.cancel_tag("laser");
    glide_hero(s, s.tweak.avatar.restrict_x_pct, 1000, ctrans_easing::linear);
    loop(sprite_of(c), "boss_ko", "ko");
    if (st && !st->victory_called) {
      st->victory_called = true;
      s.flow.game_on_boss_victory();
      unlock(s, "chickenslayer");
      if (s.Boss_time < 60000) unlock(s, "fast_chickenslayer");
    }
  } else if (t > c->fields.number("next_explosion_timer")) {
    c->fields.set("next_explosion_timer", t + 80);
    explode_near(s, c, st);
    // Tested inside the explosion branch, so the fall begins together with an explosion.
    if (t > c->fields.number("next_state_timer")) {
      enter(c, ChickenStage::Fallen);
      // The radius comes from the boss1 settings, so changing it there changes this fall too.
      round_body(s, c, BodyType::Dynamic, s.tweak.boss1.physics_body_radius, 0, 0);
      s.physics.apply_angular_impulse(c, 100);
      set_flag_speed(s, 1);
      if (auto copter = c->fields.object("copter"); alive(copter))
        round_body(s, copter, BodyType::Dynamic, 10, 0, 0, false, 1, 0.2, 0, -1);
    }
  }
  copters_follow(st);
}

bool boss2_on_ring_hit(PlaySession& s, const DisplayRef& ring, const Event& ev) {
  auto* bricks = list_field(ring, kBricks);
  if (!bricks) return false;
  const double reach = ring->fields.number("brick_radius_sq");
  for (std::size_t i = 0; i < bricks->size(); ++i) {
    const DisplayRef b = (*bricks)[i];
    // Brick positions are local to the turning group; the conversion takes its present rotation
    // into account.
    const Point at = ring->local_to_content(b->x, b->y);
    const double dx = at.x - ev.x, dy = at.y - ev.y;
    // Squares are compared to spare the root. With a reach of 34 px, a contact 20 px across and 25
    // px down gives 1025, below 1158, and counts as a hit.
    if (dx * dx + dy * dy < reach) {
      tween(s, b, {{"alpha", 0}}, 100);
      (*bricks)[i] = bricks->back();
      // The last brick has taken the freed slot, so removal is cheap but the list loses its order
      // around the ring. The knocked-out picture stays in the group until the ring goes.
      bricks->pop_back();
      return true;
    }
  }
  return false;
}

void boss2_end_phase(PlaySession& s, const DisplayRef& c) {
  auto st = state(c);
  // A further kill in the pause between phases, or after the last one, is ignored.
  if (!st || st->stage != ChickenStage::Normal) return;
  // The list is taken over and emptied first, so nothing finds these sub-bosses as live while they
  // are being knocked out.
  const std::vector<DisplayRef> subs = std::move(st->subbosses);
  st->subbosses.clear();
  for (const auto& sub : subs) kill_subboss(s, st, sub);
  remove_rings(s, c);
  c->fields.set("boss_phase", c->fields.number("boss_phase", 1) + 1);
  if (auto* h = contact_handlers(*c)) h->on_laser_killed = nullptr;
  s.ctrans.cancelGroup(kFire);
  s.engine.tweens.cancel_tag(kFire);
  s.Laser_active = false;
  // After phase 3 the number is 4, which has no row; that is how the end of the fight is
  // recognised.
  if (!chicken_phase(c->fields.number("boss_phase"))) {
    enter(c, ChickenStage::Dying);
    s.Boss_enemy_hp = 0;
    return;
  }
  enter(c, ChickenStage::Delay);
  Weak w = c;
  // Animates nothing and serves as a one-second wait on the chicken before the next phase.
  tween(s, c, {}, 0, 1000, {}, "", [&s, w] {
    if (auto v = w.lock()) start_phase(s, v);
  });
  play_once(sprite_of(c), "flinch");
}

void boss2_fire(PlaySession& s, const DisplayRef& c) {
  if (!alive(c) || !chicken_phase(c->fields.number("boss_phase"))) return;
  Weak w = c;
  // Re-arms itself before shooting, so volleys keep coming even if this one can't be fired.
  // Cancelling kFire ends the chain.
  timer_on(s, c, kChickenRefireDelay, kFire, [&s, w] {
    if (auto v = w.lock()) boss2_fire(s, v);
  });
  const auto& pattern = chicken_firing_pattern();
  const int n = static_cast<int>(pattern.size());
  // The stored index counts from 1. A value outside the pattern list falls back to the first set.
  int index = checked_int(c->fields.number("boss_fire_angle_index", 1), 0, n + 1, 1);
  if (index < 1 || index > n) index = 1;
  const BulletRecord* kind = bullet_type("funny_monster");
  const DisplayRef parent = c->parent();
  auto st = state(c);
  if (kind && parent) {
    for (double angle : pattern[index - 1]) {
      auto spr = s.art.Sprite_factory.new_sprite(kind->sprite, parent);
      spr->x = c->x;
      spr->y = c->y;
      spr->xScale = spr->yScale = kind->scale;
      loop(spr, "boss_idle", "idle");
      DisplayRef b = spr;
      round_body(s, b, BodyType::Kinematic, kind->radius, 7, category_hero, true);
      // Angle 180 flies straight left. At 155 the cosine is about -0.91 and the sine 0.42, so that
      // bullet drifts down; 205 mirrors it upwards.
      s.physics.set_linear_velocity(b, std::cos(angle * kDeg) * kind->speed, std::sin(angle * kDeg) * kind->speed);
      // The bullet may have been removed before its time is up, hence the test.
      timer_on(s, b, kind->duration, std::nullopt, [b] {
        if (!b->is_removed()) b->remove();
      });
      track_bullet(st, b);
    }
  }
  // Steps through the sets in a circle: 1 gives 2, 2 gives 3, and 3 % 3 + 1 gives 1 again.
  c->fields.set("boss_fire_angle_index", double(index % n + 1));
}

// Returns a copy of the list, so a caller can walk it while the fight changes the original; the
// objects in it are shared.
std::vector<DisplayRef> boss2_rings(const DisplayRef& owner) {
  auto* r = list_field(owner, kRings);
  return r ? *r : std::vector<DisplayRef>{};
}

std::vector<DisplayRef> boss2_bricks(const DisplayRef& ring) {
  auto* r = list_field(ring, kBricks);
  return r ? *r : std::vector<DisplayRef>{};
}

std::vector<DisplayRef> boss2_subbosses(const DisplayRef& c) {
  auto st = state(c);
  return st ? st->subbosses : std::vector<DisplayRef>{};
}

std::vector<DisplayRef> boss2_copters(const DisplayRef& c) {
  std::vector<DisplayRef> out;
  if (auto st = state(c))
    for (const auto& cp : st->copters) out.push_back(cp.sprite);
  return out;
}

void register_boss_chicken(AiTable& ai) {
  ai.add("boss2_init", boss2_init);
  ai.add(to_string(ChickenStage::Delay), boss2_delay);
  ai.add(to_string(ChickenStage::Normal), boss2_normal);
  ai.add("boss2_subboss", boss2_subboss);
  ai.add(to_string(ChickenStage::Dying), boss2_dying);
}

}  // namespace wb
