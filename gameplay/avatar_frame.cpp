// The hero in motion: touches (the first tap, flaps, steering), the frame
// update (steering, laser fire, turning, the hover, the x held on screen,
// the followers, the riding emitters, the magnet, the finish passed),
// freeing a caged hero into the line, and death with the hand-over to the
// next follower.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/hero_state.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "layout/level_contract.h"
#include "services/ctrans.h"
#include "services/helpers.h"

namespace wb {

using namespace avatar_detail;

namespace {

// Listeners are keyed by the address of this constant, so the number itself plays no part in
// adding the handler.
const int kShotPreKey = 4;

// How far the Player layer has scrolled. Code here treats it as the group x of the screen's left
// edge; without a level or that layer it is 0.
double player_offset_x(PlaySession& s) {
  if (!s.myLevel) return 0;
  const Layer* l = s.myLevel->find_layer(layer_name::Player);
  return l ? l->offset.x : 0;
}

double level_speed(PlaySession& s) { return s.myLevel ? s.myLevel->fields.number("level_speed") : 0; }

void flap_word(PlaySession& s, const DisplayRef& hero) {
  if (!s.Avatar_group || s.Avatar_group->is_removed()) return;
  const double W = s.engine.stage.content_width, H = s.engine.stage.content_height;
  auto text = s.engine.stage.new_text(s.Avatar_group, avatar_get_verb(s, hero), hero->x, hero->y + 0.05 * H,
                                      "Freaky Paper Cutouts", 0.05 * W);
  // White alone vanishes into clouds and pale skies: a dark ring holds it.
  text->strokeWidth = std::max(2.0, text->fontSize / 16);
  text->stroke = {0.1, 0.08, 0.15, 1};
  TweenParams p;
  p.to = {{"alpha", 0}, {"y", hero->y + 0.15 * H}};
  p.time = 600;
  p.onComplete = [text] { text->remove(); };
  avatar_run(s).tween(text, std::move(p));
}

// Sets the vertical speed outright instead of pushing with a force, and puts the sideways speed at
// 0. It also starts the stomp combo again at 1.
void flap(PlaySession& s, const DisplayRef& hero) {
  auto& ctl = avatar_run(s);
  s.sounds.flap();
  if (auto spr = avatar_sprite(*hero)) spr->play_action("flap");
  const double J = s.tweak.avatar.jump_speed;
  const Point v = s.physics.linear_velocity(*hero);
  // Up is negative y. A falling hero loses its fall and leaves at the full jump speed, while a
  // rising one adds to its climb. With J at 300, v.y 200 gives min(-100, -300) = -300, and v.y
  // -100 gives -400. Reversed gravity mirrors this with max.
  double vy = gravity_reverse(s) ? std::max(v.y + J, J) : std::min(v.y - J, -J);
  if (hero->fields.flag("supersized")) vy *= 2;
  s.physics.set_linear_velocity(hero, 0, vy);
  flap_word(s, hero);
  ctl.stomp_combo = 1;
}

// Takes the hero from Ready to Normal, the state that the laser, the turning and the follower line
// in avatar_do_frame wait for. It sets no speed itself: the hero leaves with the one the hover
// gave its body.
void first_tap(PlaySession& s, const DisplayRef& hero) {
  s.sounds.flap();
  if (auto spr = avatar_sprite(*hero)) spr->play_action("flap");
  set_hero_state(*hero, HeroState::Normal);
  s.flow.game_start();
  avatar_hide_name(s, hero);
  for (const auto& f : s.Followers) {
    if (!f) continue;
    TweenParams p;
    p.to = {{"alpha", 1}};
    p.time = 1000;
    p.delay = 300;
    avatar_run(s).tween(f, std::move(p));
  }
  // The loop walks a copy, so a change to the session's list while a power-up is applied can't
  // upset the iteration. Kinds that from_kind doesn't know are skipped.
  const auto kinds = s.Pending_powerups;
  for (const auto& kind : kinds)
    if (auto p = PowerupRecord::from_kind(kind)) avatar_apply_powerup(s, hero, *p);
}

// The flag makes a second call for the same shot do nothing, so a shot is handed to delayed_delete
// once even when its lifetime timer runs out later.
void remove_shot(PlaySession& s, const DisplayRef& shot) {
  if (!shot || shot->fields.flag("shot_removed")) return;
  shot->fields.set("shot_removed", true);
  s.flow.delayed_delete(shot);
}

// Moves the touch target first and then pulls the hero towards it. Held keys build the nudge up
// towards 100 or -100, and without them it falls back to 0 at a faster rate, so the movement
// starts and stops softly.
void steer(PlaySession& s, const DisplayRef& hero, double dt) {
  auto& ctl = avatar_run(s);
  const auto& keys = s.globals.Keys_down;
  if (ctl.touch_target) {
    if (keys.down || keys.up) {
      if (keys.down) ctl.target_nudge = num_approach(ctl.target_nudge, 100, 50 * s.globals.Frametime);
      if (keys.up) ctl.target_nudge = num_approach(ctl.target_nudge, -100, 50 * s.globals.Frametime);
    } else {
      ctl.target_nudge = num_approach(ctl.target_nudge, 0, 180 * s.globals.Frametime);
    }
    // Screen percentages 0 and 100 become group coordinates here, because the target lives in the
    // group. std::clamp needs its lower bound first, hence the min and max around the two values.
    const double top = screen_to_group(s, 0, 0).y, bottom = screen_to_group(s, 0, 100).y;
    ctl.touch_target->y = std::clamp(ctl.touch_target->y + ctl.target_nudge, std::min(top, bottom),
                                     std::max(top, bottom));
    const Point v = s.physics.linear_velocity(*hero);
    // The gap to the target becomes the speed: 120 units below gives a vy of 120. The next line
    // also moves the hero directly, by at most dt * 1000, which is 16 units for a dt of 0.016.
    s.physics.set_linear_velocity(hero, v.x, ctl.touch_target->y - hero->y);
    hero->y = num_approach(hero->y, ctl.touch_target->y, dt * 1000);
  } else if (keys.down || keys.up) {
    // Keys without a finger down only create a target at the hero's own place; the nudging starts
    // with the next frame.
    ctl.touch_target = Point{hero->x, hero->y};
  }
}

void fire_if_due(PlaySession& s, const DisplayRef& hero) {
  const double now = s.globals.Frametime_total_ms;  // a pause holds the refire delay
  const double delay = s.tweak.laserfire.refire_delay;
  HeroFacts& f = avatar_facts(s, hero);
  // The first call only arms the timer, so the first shot comes one full delay after the laser
  // starts. With a delay of 200 and a start at 1000, the time is set to 1200.
  if (!f.fire_next) {
    hero->fields.set("fire_next_timer", now + delay);
  } else if (*f.fire_next < now) {
    // The next shot is timed from now and not from the missed due time, so a long frame costs
    // shots instead of releasing a burst. The cached fact is given the same value as the field, to
    // keep the two in step.
    hero->fields.set_seen("fire_next_timer", f.fire_next_slot, f.version, now + delay);
    f.fire_next = now + delay;
    avatar_fire_laser(s, hero);
  }
}

void update_followers(PlaySession& s, const DisplayRef& hero, double dt) {
  const auto& a = s.tweak.avatar;
  const double off = player_offset_x(s);
  const bool big = avatar_facts(s, hero).supersized;
  // Slots run back from the hero. With a first gap of 80, a gap of 60 and the hero at 500 they are
  // 420, 360 and 300. The loop header moves the slot on even when an entry is skipped, so a
  // removed follower leaves its place empty.
  double slot_x = hero->x - a.follower_first_gap;
  for (std::size_t i = 0; i < s.Followers.size(); ++i, slot_x -= a.follower_gap) {
    const DisplayRef f = s.Followers[i];
    if (!f || f->is_removed()) continue;
    HeroFacts& ff = avatar_facts(s, f);
    // Followers close in on their place on the screen, so they keep up at
    // any level speed.
    const double target_rel = big ? screen_to_group(s, -50, 0).x - off : slot_x - off;
    // While the hero is supersized the line retreats to half a screen width beyond the left edge,
    // at double speed, and comes back at the normal speed afterwards.
    const double speed = big ? 400 : 200;
    // The place on screen is last frame's x less last frame's scroll, so scrolling since then
    // doesn't count as distance to catch up. A last x of 1300 at offset 1000 gives 300; aiming for
    // 320 with a dt of 0.016 it becomes 303.2, and at the new offset 1010 the follower stands at
    // 1313.2.
    double rel = ff.last_x.value_or(f->x) - ff.last_offset_x.value_or(off);
    rel = num_approach(rel, target_rel, dt * speed);
    f->x = off + rel;
    f->fields.set_seen("last_x", ff.last_x_slot, ff.version, f->x);
    f->fields.set_seen("last_offset_x", ff.last_offset_x_slot, ff.version, off);
    ff.last_x = f->x;
    ff.last_offset_x = off;
    if (i < s.Follower_rotation.size()) f->rotation = s.Follower_rotation[i];
    // Follower_rotation and Follower_y run parallel to Followers but may be shorter. A follower
    // without an entry keeps its rotation or its height.
    if (i >= s.Follower_y.size()) continue;
    const double fy = s.Follower_y[i];
    if (const HeroFacts& fr = avatar_facts(s, f); fr.fade_time_start) {
      const double start = *fr.fade_time_start, end = fr.fade_time_end;
      // A hero that has just joined glides to its height during the window avatar_add_follower
      // wrote. Once that is over, erasing the fields sends later frames to the ordinary approach
      // below.
      if (s.globals.Frametime_total_ms > end) {
        f->fields.erase("follower_fade_time_start");
        f->fields.erase("follower_fade_time_end");
        f->fields.erase("follower_fade_start_y");
        f->y = fy;
      } else {
        // Runs from 0 to 1 over the window: with 1000 to 1400 and the clock at 1100 it is 0.25, so
        // a glide from y 200 to 400 stands at 250. A window of no length counts as finished, which
        // avoids dividing by zero.
        const double k = end > start ? (s.globals.Frametime_total_ms - start) / (end - start) : 1;
        f->y = lerp(fr.fade_start_y.value_or(f->y), fy, k);
      }
    } else {
      const auto& spr = fr.sprite;
      // The follower flaps only when it has to climb, and a flap already playing is not restarted
      // each frame.
      if (fy < f->y && spr && spr->current_action() != "flap") spr->play_action("flap");
      f->y = num_approach(f->y, fy, dt * a.follower_approach_speed);
    }
  }
}

void ride_emitters(PlaySession& s, const DisplayRef& hero) {
  HeroFacts& facts = avatar_facts(s, hero);
  auto* list = facts.emitters;
  if (!list) return;
  const double rad = hero->rotation * M_PI / 180.0;
  auto& rides = facts.rides;
  if (rides.size() != list->size()) rides.resize(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    if (!e || e->is_removed()) continue;
    auto& ride = rides[i];
    // The offset is read from the fields again only when another emitter takes this index or the
    // emitter's field version changes. Changing vfx_x or vfx_y through the fields is therefore
    // enough to move it.
    if (ride.emitter != e || ride.version != e->fields.version()) {
      ride.emitter = e;
      ride.offset = {e->fields.number("vfx_x"), e->fields.number("vfx_y")};
      ride.version = e->fields.version();
    }
    // Scaling comes before turning because the offset is measured along the hero's own axes. An
    // offset of (10, 5) at scale 2 becomes (20, 10) and is then turned with the hero; a negative
    // yScale mirrors it.
    Point off{ride.offset.x * hero->xScale, ride.offset.y * hero->yScale};
    vector_rotate(off, rad);
    e->x = hero->x + off.x;
    e->y = hero->y + off.y;
    e->xScale = hero->xScale;
    e->yScale = hero->yScale;
  }
}

bool finish_left_behind(const PlaySession& s) {
  const DisplayRef& t = s.Level_finish;
  if (!t || t->is_removed()) return false;
  const DisplayRef parent = t->parent();
  // Tests the trigger's right edge, so it must be wholly off the screen: with anchorX 0.5 and a
  // width of 100 the edge lies 50 to the right of x.
  return parent && parent->local_to_content(t->x + (1 - t->anchorX) * t->content_width(), t->y).x < 0;
}

}  // namespace

// ---- touch ----

std::optional<bool> avatar_on_touch(PlaySession& s, const Event& ev) {
  // An empty result means the touch isn't for the hero at all, which HeroController turns into
  // false. On the game page the touch is always taken, even with no hero alive.
  if (s.globals.Game_page != Page::Game) return std::nullopt;
  auto& ctl = avatar_run(s);
  DisplayRef hero = s.Avatar;
  // Falls back to the hero's own place when the event has no usable coordinates or there is no
  // group. It reads the hero without a check, so callers must test for null first.
  auto where = [&]() -> Point {
    if (std::isnan(ev.x) || std::isnan(ev.y) || !s.Avatar_group) return {hero->x, hero->y};
    return s.Avatar_group->content_to_local(ev.x, ev.y);
  };
  if (ev.phase == "began") {
    if (!hero || hero->is_removed()) return true;
    // The target is kept even without steering control, so a finger already held down steers as
    // soon as control_on is set.
    ctl.touch_target = where();
    ctl.target_nudge = 0;
    const HeroRecord* rec = avatar_data(*hero);
    if (rec && rec->flap_effect) play_effect(s, hero, *rec->flap_effect, true);
    const HeroState state = avatar_state(*hero);
    if (state == HeroState::Normal && !ctl.control_on) flap(s, hero);
    else if (state == HeroState::Ready) first_tap(s, hero);
  } else if (ev.phase == "ended") {
    ctl.touch_target.reset();
    ctl.target_nudge = 0;
    ctl.stomp_combo = 1;
  } else if (ev.phase == "moved" && ctl.control_on && hero) {
    ctl.touch_target = where();
    ctl.target_nudge = 0;
    ctl.stomp_combo = 1;
  }
  return true;
}

// ---- frame ----

double avatar_held_x(PlaySession& s, const DisplayRef& hero, double layer_x) {
  double x = layer_x + s.engine.stage.content_width * s.globals.Avatar_globals->restrict_x_pct;
  // During a hand-over the place slides from where the follower was to the fixed spot. With the
  // layer at 1000, a width of 480 and 25 percent the spot is 1120; from a start of 1060, halfway
  // gives 1090.
  if (const HeroFacts& f = avatar_facts(s, hero); f.fade_pct) x = lerp(f.fade_start_x, x, *f.fade_pct);
  return x;
}

// The state is read once and all steps use that value. Their order matters: the hero's x must be
// settled before the followers take their slots from it and before the emitters and the magnet are
// placed on it.
void avatar_do_frame(PlaySession& s, double dt) {
  DisplayRef hero = s.Avatar;
  if (!hero || hero->is_removed()) return;
  auto& ctl = avatar_run(s);
  const double H = s.engine.stage.content_height;
  const HeroState state = avatar_state(*hero);

  // 1. Steering.
  if (ctl.control_on) steer(s, hero, dt);

  // 2. Laser auto-fire.
  if ((s.Laser_active || ctl.laser_on) && state == HeroState::Normal) fire_if_due(s, hero);

  // 3. By state.
  bool place = false;
  if (state == HeroState::Normal) {
    const Point v = s.physics.linear_velocity(*hero);
    // The hero has no sideways speed of its own, so the level speed is added to get the visible
    // flight path: 200 across and 200 down points it 45 degrees downwards.
    const double heading = std::atan2(v.y, v.x + level_speed(s)) * 180.0 / M_PI;
    double target = hero->rotation + get_shortest_angle(hero->rotation, heading);
    s.trail.update();
    // cur_grow_scale is the scale the present body was built for, so the body is rebuilt only on
    // frames where the tween has moved grow_scale.
    if (const HeroFacts& f = avatar_facts(s, hero); f.grow_scale && *f.grow_scale != f.cur_grow_scale) {
      const double grow = *f.grow_scale;
      // The body follows the growth and the shrink frame by frame.
      hero->fields.set("cur_grow_scale", grow);
      avatar_create_physics(s, hero, "normal", grow);
      install_supersize_pre_collision(hero);
    }
    if (avatar_facts(s, hero).supersized) target = 0;
    hero->rotation = angle_approach(hero->rotation, target, kHeroTurnRate * dt);
    place = true;
  } else if (state == HeroState::Ready) {
    const double hover = 0.7 * H;  // where the waiting hero bobs
    const double base = gravity_reverse(s) ? H - hover : hover;
    const double t = 0.006 * s.globals.Frametime_total_ms;
    hero->y = base + std::sin(t) * 0.02 * H;
    // The body moves with the bob, so the first flap starts from it.
    s.physics.set_linear_velocity(hero, 0, std::cos(t) * 0.006 * 1000 * 0.02 * H);
    place = true;
  } else if (state == HeroState::Victory) {
    hero->rotation = angle_approach(hero->rotation, 0, kHeroTurnRate * dt);
    if (ctl.control_on) {
      // Clearing control_on right after the unlock makes this happen on one frame only.
      unlock(s, "control");
      ctl.control_on = false;
    }
  }

  // 4. The hero's x: a fixed place on the screen.
  if (place) {
    hero->x = avatar_held_x(s, hero, player_offset_x(s));
    // Held on the screen, the hero has no speed of its own across it.
    const Point v = s.physics.linear_velocity(*hero);
    if (v.x != 0) s.physics.set_linear_velocity(hero, 0, v.y);
  }

  // 5. Followers.
  if (state == HeroState::Normal) {
    update_followers(s, hero, dt);
  } else if (state == HeroState::Victory) {
    for (const auto& f : s.Followers)
      if (f) f->rotation = angle_approach(f->rotation, 0, 50 * s.globals.Frametime);
  }

  // 6. Riding emitters; a follower's own effects fly with it too.
  ride_emitters(s, hero);
  for (const auto& f : s.Followers)
    if (f && !f->is_removed()) ride_emitters(s, f);

  // 7. The magnet stays on the playing hero.
  if (auto m = ctl.magnet_circle; m && !m->is_removed()) {
    // Going through content coordinates puts the circle on the hero whatever object it is a child
    // of.
    if (auto parent = m->parent()) {
      const Point at = parent->content_to_local(hero->local_to_content(0, 0).x, hero->local_to_content(0, 0).y);
      m->x = at.x;
      m->y = at.y;
    }
  }

  // 8. A hero that passed the finish without meeting its trigger (an
  // invincible hero passes one of the hazards' category) has finished all
  // the same once the trigger has left the screen behind it: the run must
  // not fly on past the level's end.
  if (state == HeroState::Normal && finish_left_behind(s)) avatar_victory(s);
}

// ---- laser ----

DisplayRef avatar_fire_laser(PlaySession& s, const DisplayRef& hero) {
  const BulletRecord* k = bullet_type("laser");
  auto parent = hero ? hero->parent() : nullptr;
  if (!k || !parent) return nullptr;
  auto shot = s.art.Sprite_factory.new_sprite(k->sprite, parent);
  shot->to_back();
  shot->x = hero->x + 80;
  shot->y = hero->y;
  shot->set_state("idle");
  shot->xScale = shot->yScale = k->scale;
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.isBullet = true;
  def.gravityScale = 0;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = k->radius;
  // The shot carries the hero's own category and mask, so it meets what the hero would meet.
  f.categoryBits = category_hero;
  f.maskBits = mask::hero;
  def.fixtures.push_back(f);
  s.physics.add_body(shot, def);
  s.physics.set_gravity_scale(shot, 0);
  // The listener belongs to the shot itself. A strong reference here would make the shot own
  // itself and never be freed.
  std::weak_ptr<DisplayObject> w = shot;
  shot->listeners.add(
      "preCollision",
      [&s, w](Event& ev) {
        if (auto obj = w.lock()) laser_pre_collision(s, std::static_pointer_cast<DisplayObject>(obj), ev);
        return false;
      },
      &kShotPreKey);
  // The kind's speed is what the player sees: the level scrolls under the
  // shot, so it also carries the level speed of the moment it is fired (a
  // boss fight at 1000 would otherwise leave shots flying backwards).
  s.physics.set_linear_velocity(shot, k->speed + level_speed(s), 0);
  DisplayRef shot_ref = shot;
  later(s, k->duration, nullptr, [&s, shot_ref] { remove_shot(s, shot_ref); });
  return shot;
}

// ---- followers ----

void avatar_add_follower(PlaySession& s, const DisplayRef& hero_ref) {
  // Our own handle: the caller's may live in a child list that moving the
  // cage's bars changes.
  const DisplayRef hero = hero_ref;
  if (!hero || hero->is_removed()) return;
  s.Followers.push_back(hero);
  hero->fields.erase("pending_follower");
  hero->fields.set("is_follower", true);
  hero->fields.set("follower_fade_start_x", hero->x);
  hero->fields.set("follower_fade_start_y", hero->y);
  hero->fields.set("follower_fade_time_start", s.globals.Frametime_total_ms);
  hero->fields.set("follower_fade_time_end", s.globals.Frametime_total_ms + 400);
  avatar_hide_name(s, hero);

  auto* cage_field = avatar_cage(*hero);
  if (!cage_field || !s.Avatar_group) return;
  const std::vector<DisplayRef> cage = *cage_field;
  auto& rnd = s.engine.random;
  for (const auto& bar : cage) {
    if (!bar || bar->is_removed()) continue;
    // The bar's coordinates are relative to the hero and must be read before the move to the
    // group. They are needed twice: to keep the bar in place on the screen and as the direction in
    // which it flies off.
    const double ox = bar->x, oy = bar->y;
    s.Avatar_group->insert(bar);
    const Point at = s.Avatar_group->content_to_local(hero->local_to_content(ox, oy).x, hero->local_to_content(ox, oy).y);
    bar->x = at.x;
    bar->y = at.y;
    BodyDef def;
    def.type = BodyType::Dynamic;
    FixtureDef f;
    f.shape = FixtureDef::Shape::Rectangle;
    // With no category and no mask the loose bars collide with nothing.
    f.categoryBits = 0;
    f.maskBits = 0;
    def.fixtures.push_back(f);
    s.physics.add_body(bar, def);
    // Pushing up to 8 units off the bar's position makes it tumble. The impulse grows with the
    // distance from the hero: a bar at (30, -40) gets (0.003, -0.08).
    const double px = bar->x + (rnd.next() * 16 - 8), py = bar->y + (rnd.next() * 16 - 8);
    s.physics.apply_linear_impulse(bar, 0.0001 * ox, 0.002 * oy, px, py);
    DisplayRef b = bar;
    plain_later(s, 4000, bar, [&s, b] {
      TweenParams p;
      p.to = {{"alpha", 0}};
      p.time = 200;
      p.onComplete = [&s, b] {
        s.physics.remove_body(b);
        b->remove();
      };
      avatar_run(s).tween(b, std::move(p));
    });
  }
  hero->fields.erase("cage");
}

// ---- death ----

void avatar_die(PlaySession& s) {
  DisplayRef hero = s.Avatar;
  if (!hero || hero->is_removed()) return;
  auto& ctl = avatar_run(s);
  const HeroRecord* rec = avatar_data(*hero);
  if (rec && rec->rainbow_effect) effect_rainbow_clear(s);
  // Only a playing hero can die, so a repeated call finds the state Dead and stops here. The
  // rainbow is cleared before this test, whatever the state.
  if (avatar_state(*hero) != HeroState::Normal) return;

  const double ls = level_speed(s);
  const Point v = s.physics.linear_velocity(*hero);
  // The hero is no longer held at its place on the screen, so it gets the level's speed to travel
  // on with the scroll.
  s.physics.set_linear_velocity(hero, ls, v.y);
  remove_collision_handler(hero);
  ctl.stomp_combo = 1;
  if (s.myLevel) {
    if (Layer* far = s.myLevel->find_layer(layer_name::distant_boss); far && far->view) {
      TweenParams p;
      p.to = {{"alpha", 0}};
      p.time = 500;
      avatar_run(s).tween(far->view, std::move(p));
    }
  }

  if (!s.Followers.empty()) {
    // The first follower takes over.
    DisplayRef next = s.Followers.front();
    s.Followers.erase(s.Followers.begin());
    if (next->alpha == 0) {
      TweenParams p;
      p.to = {{"alpha", 1}};
      p.time = 400;
      avatar_run(s).tween(next, std::move(p));
    }
    plain_later(s, 1400, hero, [&s, hero] {
      // The wreck falls through everything.
      const Point vv = s.physics.linear_velocity(*hero);
      BodyDef def;
      def.type = BodyType::Dynamic;
      FixtureDef f;
      f.shape = FixtureDef::Shape::Round;
      f.radius = s.tweak.avatar.size / 2;
      f.density = 1;
      f.friction = 0.6;
      f.bounce = 0.4;
      f.categoryBits = category_hero;
      f.maskBits = 0;
      def.fixtures.push_back(f);
      s.physics.add_body(hero, def);
      s.physics.set_linear_velocity(hero, vv.x, vv.y);
    });
    set_hero_state(*hero, HeroState::Dead);
    avatar_set_active(s, next);
    avatar_make_invincible(s, next);
    s.physics.set_linear_velocity(next, ls, v.y);
    // The percentage is set to 0 and the start x stored before the tween runs, because
    // avatar_held_x blends the two from the next frame on. Erasing both at the end returns the
    // hero to the plain fixed place.
    next->fields.set("avatar_fade_pct", 0.0);
    next->fields.set("avatar_fade_start_x", next->x);
    TweenParams glide;
    glide.to = {{"avatar_fade_pct", 1}};
    glide.time = 1000;
    std::weak_ptr<DisplayObject> w = next;
    glide.onComplete = [w] {
      if (auto n = w.lock()) {
        n->fields.erase("avatar_fade_pct");
        n->fields.erase("avatar_fade_start_x");
      }
    };
    s.engine.tweens.to(next, std::move(glide));
    set_hero_state(*next, HeroState::Normal);
    return;
  }

  // The last hero: the level runs down and the run ends.
  ctl.control_on = false;
  if (s.myLevel) {
    CtransParams p;
    p.to = {{"level_speed", 0}};
    p.time = 500;
    s.ctrans.to(s.myLevel, p);
  }
  set_hero_state(*hero, HeroState::Dead);
  hero->fields.set("death_time", s.globals.Frametime_total_ms);
  // Comes 300 ms on, while the level is still slowing over its 500 ms. Only the death of the last
  // hero gets this far.
  later(s, 300, nullptr, [&s] { s.flow.game_die(); });
}

}  // namespace wb
