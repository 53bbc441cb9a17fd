// What happens when the playing hero touches something: coins, chests,
// power-ups, caged heroes, triggers, save points, the floor, stomps,
// knock-offs and damage; the hit puff; the laser shots' hits.
#include <cmath>

#include "engine/checked_int.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/shown_text.h"
#include "flow/hero_state.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/save.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "layout/layout_file.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "services/ctrans.h"

namespace wb {

using namespace avatar_detail;

namespace {

// Runs one of obj's contact handlers, picked by pointer to member, with arg as its argument. An
// object without a handler table, or with that slot empty, is passed over in silence, so callers
// need no check of their own.
void call_handler(const DisplayRef& obj, AvatarObjectFn ContactHandlers::*slot, const DisplayRef& arg) {
  const ContactHandlers* h = contact_handlers(*obj);
  // A copy: the handler may clear its own slot.
  if (AvatarObjectFn fn = h ? h->*slot : nullptr) fn(arg);
}

double text_w(PlaySession& s, double pct) { return s.engine.stage.content_width * pct / 100.0; }

// Unlocks a key only when the count equals its mark exactly. That works because the statistics
// rise by one a call: laser kill 50 unlocks "laser50", kill 51 nothing. With `save` the record is
// written on every call, whether or not a mark was met.
void threshold(PlaySession& s, double n, std::initializer_list<std::pair<double, const char*>> keys, bool save) {
  for (const auto& [at, key] : keys)
    if (n == at) unlock(s, key);
  if (save) s.save.save();
}

// The laser explosion, gone once it has played.
void explode(PlaySession& s, const DisplayRef& parent, Point at) {
  auto boom = s.art.Sprite_factory.new_sprite("laser_explosion", parent);
  boom->x = at.x;
  boom->y = at.y;
  boom->play_action("explode");
  // The tween moves nothing and serves as a 1000 ms timer. Going through the run, it is cancelled
  // if the level ends first.
  TweenParams p;
  p.time = 1000;
  p.onComplete = [boom] { boom->remove(); };
  avatar_run(s).tween(boom, std::move(p));
}

// The hero's place in another object's parent frame.
Point hero_in(const DisplayObject& obj, const DisplayObject& hero) {
  // The two objects may sit under different parents with different offsets, so the position goes
  // through content coordinates. An object without a parent gets the content point itself.
  auto parent = obj.parent();
  const Point c = content_of(hero);
  return parent ? content_to(*parent, c) : c;
}

// ---- coins ----

void burst_coin(PlaySession& s, Point from_content, bool atari) {
  // The sheets must be there before the frame is looked up and the image made from them.
  ensure_sheets(s);
  auto& stage = s.engine.stage;
  const int frame = s.art.Sprite_factory.hero_sheet().getFrameIndex(atari ? "atari_gold1" : "coin1");
  auto img = stage.new_sheet_image(nullptr, s.art.Sprite_image_sheet, frame);
  s.flow.insert_under_hud(img);
  img->x = from_content.x;
  img->y = from_content.y;
  img->xScale = atari ? 0.7 : 0.1;
  img->yScale = 0.1;
  img->alpha = 0;
  auto& rnd = s.engine.random;
  // The coin flies 80 to 150 px out at any angle in 200 to 500 ms. The fade-in takes 200 ms, so it
  // is due to end no later than the flight does.
  const double t = rnd.range(200, 500);
  const double r = rnd.range(80, 150);
  const double a = rnd.next() * 2 * M_PI;
  const Point to{from_content.x + r * std::cos(a), from_content.y + r * std::sin(a)};

  TweenParams fade;
  fade.to = {{"alpha", 1}};
  fade.time = 200;
  avatar_run(s).tween(img, std::move(fade));

  // x and y run as two tweens of the same length t on one image. The x tween's end reports the
  // coin to the flow; the y tween, which also carries the scale, starts the second leg toward the
  // hero.
  TweenParams fx;
  fx.to = {{"x", to.x}};
  fx.time = t;
  fx.transition = easing::in_out_sine;
  fx.onComplete = [&s, img] {
    s.flow.coin_complete(img);
  };
  avatar_run(s).tween(img, std::move(fx));

  TweenParams fy;
  fy.to = {{"y", to.y}, {"xScale", 0.5}, {"yScale", 0.5}};
  fy.time = t;
  fy.transition = easing::in_out_sine;
  fy.onComplete = [&s, img] {
    // Whatever still runs on the image is dropped first, so that nothing pulls against the flight
    // home. The target is the hero's place at this moment; the coin does not follow if the hero
    // moves on.
    s.engine.tweens.cancel_target(img.get());
    // On to wherever the hero is now.
    Point at{img->x, img->y};
    if (s.Avatar && !s.Avatar->is_removed()) at = content_of(*s.Avatar);
    TweenParams home;
    home.to = {{"x", at.x}, {"y", at.y}, {"alpha", 0}};
    home.time = 200;
    home.transition = easing::in_out_sine;
    home.onComplete = [img] { img->remove(); };
    s.engine.tweens.to(img, std::move(home));
  };
  avatar_run(s).tween(img, std::move(fy));
}

void take_coin(PlaySession& s, const DisplayRef& hero, const DisplayRef& coin) {
  // The flag is set at contact, not when the 200 ms tween ends, so touching the shrinking coin
  // again pays nothing more.
  if (coin->fields.flag("point_awarded")) return;
  coin->fields.set("point_awarded", true);
  const double coin_points = s.tweak.score.coin_points;
  TweenParams p;
  p.time = 200;
  p.onComplete = [&s, coin] {
    // The shrink stops at a scale of 0.01, so alpha 0 is what hides the last speck. "unlocked" and
    // "collected" are set only now, unlike "point_awarded".
    coin->alpha = 0;
    coin->fields.set("unlocked", true);
    coin->fields.set("collected", true);
    s.sounds.coin();
  };
  ScoreAdd add;
  add.text_position = {coin->x, coin->y};
  add.text_group = coin->parent();
  add.text_size = text_w(s, 3);
  add.text_duration = 1000;
  // A "coins" field makes this a chest. With coins = 5 it shrinks where it stands, sends out five
  // burst coins, adds 5 to Coins_collected and pays five times coin_points in a single score
  // entry.
  const auto many = coin->fields.number_opt("coins");
  if (many) {
    const int n = checked_int(*many, 0, layout::kMaxCount, 0);
    p.to = {{"xScale", 0.01}, {"yScale", 0.01}};
    avatar_run(s).tween(coin, std::move(p));
    s.Coins_collected += n;
    // The burst starts where the chest shows on screen.
    const Point c = content_of(*coin);
    const bool atari = s.myLevel && s.myLevel->flag("atari");
    for (int i = 0; i < n; ++i) burst_coin(s, c, atari);
    add.points = coin_points * n;
  } else {
    // A single coin flies to where the hero was at contact, expressed in the coin's own parent
    // frame because the tween writes the coin's x and y.
    const Point at = hero_in(*coin, *hero);
    p.to = {{"x", at.x}, {"y", at.y}, {"xScale", 0.01}, {"yScale", 0.01}};
    avatar_run(s).tween(coin, std::move(p));
    s.Coins_collected += 1;
    add.points = coin_points;
  }
  s.score.add(add);
}

// ---- damage ----

void damage(PlaySession& s, const DisplayRef& other) {
  // One hit on the playing hero. A shield takes it in place of an hp point, and a hero with hp
  // left is made invincible; otherwise the death sequence starts. `other` may be null, and matters
  // only in the fatal case.
  auto& ctl = avatar_run(s);
  DisplayRef hero = s.Avatar;
  // Hits ignored here leave no trace: the level's "received_damage" stays unset. A hit the shield
  // absorbs does set it.
  if (!hero || s.globals.Never_die || hero->fields.flag("pending_invincibility")) return;
  if (s.myLevel) s.myLevel->fields.set("received_damage", true);
  if (ctl.shield_on) {
    avatar_end_shield(s);
  } else {
    hero->fields.set("hp", hero->fields.number("hp") - 1);
  }
  // With hp 2 and no shield the hit leaves 1 and the hero goes on; with hp 1 it leaves 0 and is
  // fatal. With a shield hp is unchanged, so the hero survives.
  if (hero->fields.number("hp") > 0) {
    // Set at once, because the change to invincible waits for the timer: other contacts in the
    // same physics step would otherwise each cost another hp. The timer reads s.Avatar afresh
    // instead of holding on to this hero.
    hero->fields.set("pending_invincibility", true);
    later(s, 0, hero, [&s] {
      if (s.Avatar) avatar_make_invincible(s, s.Avatar);
    });
    return;
  }
  // Fatal.
  if (const HeroRecord* rec = avatar_data(*hero); rec && rec->die_effect) play_effect(s, hero, *rec->die_effect, false);
  if (auto* em = avatar_emitters(*hero)) {
    for (auto& e : *em)
      if (e) e->stop();
    em->clear();
  }
  // "dying" is set in the same call that schedules avatar_die, so a further hit during the 10 ms
  // wait cannot schedule a second death or repeat the sound.
  if (!hero->fields.flag("invincible") && !hero->fields.flag("dying")) {
    s.sounds.bird_hit();
    if (auto spr = avatar_sprite(*hero)) spr->set_state("ko");
    later(s, 10, hero, [&s] { avatar_die(s); });
    hero->fields.set("dying", true);
  }
  if (other && other->fields.string("ai") == "flap") other->fields.erase("ai");
}

// ---- stomps ----

// The object a fight runs: the current boss, or one stepped by a boss behaviour.
bool is_boss(const PlaySession& s, const DisplayObject& obj) {
  // The second test is a prefix match: the "boss2_init" that a boss trigger writes into "ai"
  // counts, even while Boss_npc points elsewhere.
  if (s.Boss_npc.get() == &obj) return true;
  return obj.fields.string("ai").rfind("boss", 0) == 0;
}

// Kills a stomped object. r is the speed change the hero gets; the object keeps the opposite in
// "bounce_speed" until the timer can touch its body. "dying" is set at once, so meet_npc ignores
// any contact in between.
void stomp_kill(PlaySession& s, const DisplayRef& obj, double r) {
  obj->fields.set("bounce_speed", -r);
  obj->fields.set("dying", true);
  later(s, 1, obj, [&s, obj] {
    auto& ctl = avatar_run(s);
    s.physics.set_body_type(obj, BodyType::Dynamic);
    const Point v = s.physics.linear_velocity(*obj);
    // y grows downward, so the lower limit makes the object drop at jump_lowest_speed or faster,
    // whichever side it was hit from. The negated yScale below turns it upside down.
    const double vy = std::max(v.y + obj->fields.number("bounce_speed"), s.tweak.avatar.jump_lowest_speed);
    s.physics.set_linear_velocity(obj, 0, vy);
    obj->fields.set("bounce_speed", 0.0);
    obj->yScale = -obj->yScale;
    s.sounds.flap();
    if (auto pts = obj->fields.number_opt("points")) {
      // The combo multiplies the points and is raised only afterwards. Starting from 1, three
      // stomps in a row on 100-point objects pay 100, 200 and 300, and the third unlocks "combo3".
      ScoreAdd add(*pts * ctl.stomp_combo, *obj, true);
      add.text_size = text_w(s, 6);
      add.text_duration = 1000;
      s.score.add(add);
    }
    if (ctl.stomp_combo == 3) unlock(s, "combo3");
    if (ctl.stomp_combo == 4) unlock(s, "combo4");
    if (ctl.stomp_combo == 5) unlock(s, "combo5");
    ++ctl.stomp_combo;
  });
}

// Decides between a stomp and a hit by comparing heights on screen with the side the object names.
// A good stomp sets off the object's reaction first, then throws the hero back; anything else goes
// to damage.
void stomp(PlaySession& s, const DisplayRef& hero, const DisplayRef& obj) {
  const std::string side = obj->fields.string("stomp");
  const double bounce = s.tweak.npc.bounce_speed;
  const Point hp = content_of(*hero), op = content_of(*obj);
  // Higher on screen means above, whichever way gravity pulls.
  const bool above = hp.y < op.y, below = hp.y > op.y;
  double r = 0;
  const ContactHandlers* handlers = contact_handlers(*obj);
  // Copied for the same reason as in call_handler: the callback may clear its own slot while it
  // runs.
  const AvatarObjectFn cb = handlers ? handlers->stomp_cb : nullptr;
  if (side == "above" && above) {
    r = -bounce;
    if (cb) {
      // An object's own handler replaces the kill completely: no points, combo or "head_bumps"
      // from here. The hero still bounces.
      cb(obj);
    } else if (is_boss(s, *obj)) {
      // A boss without its own stomp handling only throws the hero back: a
      // stomp kill would mark it dying and stop the fight it runs.
    } else {
      stomp_kill(s, obj, r);
      const double n = bump_stat(s, "head_bumps");
      threshold(s, n, {{100, "head_bumps"}}, false);
    }
  } else if (side == "below" && below) {
    r = bounce;
    if (cb) cb(obj);
    else if (!is_boss(s, *obj)) stomp_kill(s, obj, r);
  } else {
    // Reached from the wrong side, at exactly equal heights, or when the field holds some other
    // word. The return skips the bounce.
    damage(s, obj);
    return;
  }
  const Point v = s.physics.linear_velocity(*hero);
  double vy = v.y + r;
  // Guarantees a real hop after a fast fall. For example, v.y 400 with a bounce of 300 gives 100,
  // still falling; with a lowest speed of 200 it becomes -200.
  if (r < 0) vy = std::min(vy, -s.tweak.avatar.jump_lowest_speed);
  if (gravity_reverse(s)) vy = -vy;
  s.physics.set_linear_velocity(hero, 0, vy);
}

// ---- triggers ----

void trigger(PlaySession& s, const DisplayRef& obj) {
  // The actions are independent, so one trigger may change the speed, win the level and start a
  // boss.
  auto& ctl = avatar_run(s);
  const TriggerProps t = read_trigger(*obj);
  if (t.level_speed && s.myLevel) {
    // Eases the level's own "level_speed" field on the pausable clock. Without a given time the
    // duration is 0.
    CtransParams p;
    p.to = {{"level_speed", *t.level_speed}};
    p.time = t.level_speed_time.value_or(0);
    s.ctrans.to(s.myLevel, p);
  }
  if (t.level_win) {
    // Deferred out of the physics event. No object is passed as `alive`, so the victory comes even
    // if the trigger is removed meanwhile.
    later(s, 1, nullptr, [&s] { avatar_victory(s); });
  }
  if (t.boss_battle && s.myLevel) {
    const int n = *t.boss_battle;
    // One fight per level, however often the trigger is met again.
    if (ctl.bosses_started.insert(n).second) {
      const std::string name = "boss" + std::to_string(n);
      auto boss = s.myLevel->find_object(name);
      if (!boss || !boss->view) {
        s.flow.warn("boss triggers of no boss object",
                    "boss trigger: no object \"" + name + "\" in " + shown_text(s.myLevel->name) + "; no fight starts");
      } else {
        // Writing "ai" is what starts the fight: trigger 2 looks for the object "boss2" and gives
        // it "boss2_init".
        boss->view->fields.set("ai", name + "_init");
        // A save record without the music option counts as music off.
        if (s.save.record().flag({"options", "music"}).value_or(false)) {
          if (s.bgLevel) s.bgLevel->fields.set("cur_music", std::string("boss_music"));
          s.sounds.play_music("boss_music", false, true);
        }
      }
    }
  }
}

// ---- pick-ups, cages, the floor and NPCs ----

void take_powerup(PlaySession& s, const DisplayRef& hero, const DisplayRef& other) {
  if (other->fields.flag("powerup_awarded")) return;
  avatar_apply_powerup(s, hero, PowerupRecord::from_fields(other->fields));
  const Point at = hero_in(*other, *hero);
  TweenParams p;
  p.to = {{"x", at.x}, {"y", at.y}, {"xScale", 0.01}, {"yScale", 0.01}};
  p.time = 200;
  p.onComplete = [other] { other->alpha = 0; };
  avatar_run(s).tween(other, std::move(p));
  // Keeps the power-up from being applied again while it is still flying toward the hero and
  // shrinking.
  other->fields.set("powerup_awarded", true);
}

void free_cage(PlaySession& s, const DisplayRef& other) {
  // "pending_follower" covers the 10 ms before the timer adds the caged hero to the line; without
  // it a second contact would count the same cage twice.
  if (other->fields.flag("is_follower") || other->fields.flag("pending_follower")) return;
  other->fields.set("pending_follower", true);
  later(s, 10, other, [&s, other] {
    avatar_add_follower(s, other);
    s.sounds.rescue();
    const double n = bump_stat(s, "cages_broken");
    threshold(s, n, {{50, "cage50"}, {200, "cage200"}}, true);
  });
}

// The supersized hero bounces off the floor.
void bounce_off_floor(PlaySession& s, const DisplayRef& playing) {
  const auto& a = s.tweak.avatar;
  const Point v = s.physics.linear_velocity(*playing);
  // The hero leaves the floor at jump_lowest_speed or faster. With v.y 300, a jump speed of 400
  // and a lowest speed of 350, the sum of -100 is replaced by -350.
  double vy = std::min(v.y - a.jump_speed, -a.jump_lowest_speed);
  // In the reversed level the floor is overhead: the bounce is downward.
  if (gravity_reverse(s)) vy = std::max(v.y + a.jump_speed, a.jump_lowest_speed);
  s.physics.set_linear_velocity(playing, 0, vy);
}

// The order of the tests matters. Save points come first, so a supersized hero uses them instead
// of knocking them off; size comes before the serpent and stomp rules, so a big hero dislodges
// whatever remains.
void meet_npc(PlaySession& s, const DisplayRef& playing, const DisplayRef& other, bool big) {
  if (other->fields.flag("save_point")) {
    if (auto spr = std::dynamic_pointer_cast<Sprite>(other->fields.object("sprite"))) {
      spr->play_action("unlock", true);
      spr->clear_state();
    }
    if (s.save_point.save(other)) s.sounds.checkpoint();
  } else if (big) {
    // The hero's place is stored now, in the object's parent frame, because both may have moved
    // when the timer runs. avatar_dislodge pushes the object away from this point.
    const Point src = hero_in(*other, *playing);
    other->fields.set("knockback_source_x", src.x);
    other->fields.set("knockback_source_y", src.y);
    later(s, 1, other, [&s, other] { avatar_dislodge(s, other); });
  } else if (auto head = other->fields.object("snake_boss"); head && head->fields.flag("falling")) {
    // A falling serpent harms nobody.
  } else if (!other->fields.flag("dying")) {
    if (other->fields.has("stomp")) stomp(s, playing, other);
    else damage(s, other);
  }
}

}  // namespace

// ---- the collision handler ----

void avatar_on_collision(PlaySession& s, const DisplayRef& hero, Event& ev) {
  // Routes a new contact by the object's class. Only the "began" phase counts, and apart from the
  // hops after victory only a hero in the Normal state reacts. avatar_contact_harm repeats these
  // rules without acting on them, so a change here has to be made there too.
  if (ev.phase != "began" || !hero) return;
  DisplayRef other = ev.other;
  DisplayRef playing = s.Avatar;
  if (!playing) return;
  const HeroState state = avatar_state(*playing);

  if (state == HeroState::Victory) {
    // Bouncing on along the ground.
    const Point v = s.physics.linear_velocity(*playing);
    // Only a falling hero gets a new hop, with a fixed forward speed and a random vertical one.
    if (v.y > 0) {
      const auto& a = s.tweak.avatar;
      s.physics.set_linear_velocity(playing, a.victory_speed_x,
                                    s.engine.random.range(a.victory_speed_y_min, a.victory_speed_y_max));
    } else {
      s.physics.set_linear_velocity(playing, v.x, v.y);
    }
    return;
  }
  if (state != HeroState::Normal || !other) return;
  const bool big = playing->fields.flag("supersized");
  switch (object_class(*other)) {
    case ObjectClass::Coin:
      take_coin(s, hero, other);
      break;
    case ObjectClass::Powerup:
      take_powerup(s, hero, other);
      break;
    case ObjectClass::Hero:
      free_cage(s, other);
      break;
    case ObjectClass::Trigger:
      trigger(s, other);
      break;
    case ObjectClass::Ceiling:
      break;  // the ceiling never harms
    case ObjectClass::Floor:
      if (big) bounce_off_floor(s, playing);
      else damage(s, other);
      break;
    case ObjectClass::NPC:
    case ObjectClass::Binder:
      meet_npc(s, playing, other, big);
      break;
    case ObjectClass::StarCastle:
      break;  // the brick rings only stop shots
    default:
      // Any class not named above hurts a hero of normal size and does nothing to a big one.
      if (!big) damage(s, other);
      break;
  }
}

ContactHarm avatar_contact_harm(PlaySession& s, const DisplayObject& other) {
  // Without a playing hero the answer is the one for normal size.
  return avatar_contact_harm(s, other, s.Avatar && s.Avatar->fields.flag("supersized"));
}

// Reads the object's fields and changes nothing. The session goes unused, as the answer depends
// only on the object and `big`.
ContactHarm avatar_contact_harm(PlaySession&, const DisplayObject& other, bool big) {
  switch (object_class(other)) {
    case ObjectClass::Coin:
      return other.fields.flag("point_awarded") ? ContactHarm::Harmless : ContactHarm::Pickup;
    case ObjectClass::Powerup:
      return other.fields.flag("powerup_awarded") ? ContactHarm::Harmless : ContactHarm::Pickup;
    case ObjectClass::Hero:
      return other.fields.flag("is_follower") || other.fields.flag("pending_follower") ? ContactHarm::Harmless
                                                                                       : ContactHarm::Cage;
    case ObjectClass::Trigger:
      return ContactHarm::Trigger;
    case ObjectClass::Ceiling:
      return ContactHarm::BoundSafe;
    case ObjectClass::Floor:
      return big ? ContactHarm::BoundSafe : ContactHarm::BoundDeadly;
    case ObjectClass::NPC:
    case ObjectClass::Binder: {
      // meet_npc tests these one after another, but none of them harms the hero, so here they can
      // share one answer.
      if (other.fields.flag("save_point") || big || other.fields.flag("dying")) return ContactHarm::Harmless;
      if (auto head = other.fields.object("snake_boss"); head && head->fields.flag("falling")) return ContactHarm::Harmless;
      if (other.fields.has("stomp")) {
        // Positions are not compared: Stomp means the outcome depends on the side of contact. Any
        // word other than "above" or "below" always ends in damage in stomp(), hence Deadly.
        const std::string side = other.fields.string("stomp");
        return side == "above" || side == "below" ? ContactHarm::Stomp : ContactHarm::Deadly;
      }
      return ContactHarm::Deadly;
    }
    case ObjectClass::StarCastle:
      return ContactHarm::Harmless;
    default:
      return big ? ContactHarm::Harmless : ContactHarm::Deadly;
  }
}

const char* contact_harm_name(ContactHarm h) {
  switch (h) {
    case ContactHarm::Deadly: return "deadly";
    case ContactHarm::Stomp: return "stomp";
    case ContactHarm::Pickup: return "pickup";
    case ContactHarm::Cage: return "cage";
    case ContactHarm::BoundDeadly: return "bound_deadly";
    case ContactHarm::BoundSafe: return "bound_safe";
    case ContactHarm::Trigger: return "trigger";
    case ContactHarm::Harmless: break;
  }
  return "harmless";
}

// ---- the hit puff ----

void avatar_on_post_collision(PlaySession& s, const DisplayRef& hero, Event& ev) {
  DisplayRef playing = s.Avatar;
  if (!playing || !hero || avatar_state(*playing) != HeroState::Normal || playing->fields.flag("supersized")) return;
  if (ev.other && ev.other->name == "ceiling") return;
  if (!s.Avatar_group || s.Avatar_group->is_removed()) return;
  // The puff grows with the force of the contact: a force of 100 gives 50 px. A hero's first
  // contact adds 240, making it 290, and "has_collided" keeps that to once.
  double size = 40 + 0.1 * ev.force;
  if (!hero->fields.flag("has_collided")) {
    size += 240;
    hero->fields.set("has_collided", true);
  }
  auto img = s.engine.stage.new_image(s.Avatar_group,
                                      s.engine.system.resource_path("images", "explosion.png").value_or(""), size, size);
  // The event's point is in content coordinates, while the image lives in Avatar_group, which
  // moves with the camera's layer.
  const Point at = s.Avatar_group->content_to_local(ev.x, ev.y);
  img->x = at.x;
  img->y = at.y;
  img->xScale = img->yScale = 0.01;
  TweenParams p;
  p.to = {{"xScale", 1}, {"yScale", 1}, {"alpha", 0}};
  p.time = 200;
  p.onComplete = [img] { img->remove(); };
  avatar_run(s).tween(img, std::move(p));
}

// ---- laser shots ----

void laser_pre_collision(PlaySession& s, const DisplayRef& shot, Event& ev) {
  // Settles a shot's contact before the physics solves it. Disabling the contact lets the shot
  // pass through; an NPC loses one hp or is killed, and a brick ring's handler may refuse the hit.
  DisplayRef other = ev.other;
  auto disable = [&] {
    if (ev.contact) ev.contact->isEnabled = false;
  };
  if (!shot || !other || (object_class(*other) != ObjectClass::NPC && object_class(*other) != ObjectClass::StarCastle) ||
      shot->fields.flag("bullet_hit")) {
    disable();
    return;
  }
  if (object_class(*other) == ObjectClass::NPC) {
    // One shot hurts one NPC at most: later contacts of the same shot are disabled by the test
    // above.
    shot->fields.set("bullet_hit", true);
    bool killed = true;
    if (auto hp = other->fields.number_opt("hp")) {
      other->fields.set("hp", *hp - 1);
      // An NPC with hp 3 drops to 2 and survives; with hp 1 it drops to 0 and is killed. One
      // without an "hp" field dies at the first shot.
      if (*hp - 1 > 0) {
        killed = false;
        if (other->fields.flag("laser_explosion")) {
          if (auto parent = other->parent()) explode(s, parent, content_to(*parent, {ev.x, ev.y}));
        }
        shot->alpha = 0;
        later(s, 10, nullptr, [&s, shot] {
          // More than one removal may be pending for the same shot, and "shot_removed" lets only
          // the first one delete it.
          if (!shot->fields.flag("shot_removed")) {
            shot->fields.set("shot_removed", true);
            s.flow.delayed_delete(shot);
          }
        });
        call_handler(other, &ContactHandlers::on_laser_hit, other);
        return;
      }
    }
    if (killed) {
      if (const Value* pts = other->fields.get("points")) {
        ScoreAdd add;
        add.points = *pts;
        add.text_position = {other->x, other->y};
        add.text_group = other->parent();
        add.text_size = text_w(s, 3);
        add.text_duration = 1000;
        s.score.add(add);
      }
      const Point src = hero_in(*other, *shot);
      other->fields.set("knockback_source_x", src.x);
      other->fields.set("knockback_source_y", src.y);
      // Sends avatar_dislodge down its laser branch instead of the tumbling knock-off.
      other->fields.set("laser_hit", true);
      later(s, 1, other, [&s, other] { avatar_dislodge(s, other); });
    }
  } else {
    const ContactHandlers* h = contact_handlers(*other);
    // A handler that returns false lets the shot fly on through a gap in the ring. Without a
    // handler the shot ends here.
    if (StarCastleHitFn hit = h ? h->on_star_castle_hit : nullptr; hit && !hit(other, ev)) {
      disable();
      return;
    }
  }
  shot->alpha = 0;
  plain_later(s, 10, shot, [&s, shot] {
    if (shot->fields.flag("shot_removed")) return;
    shot->fields.set("shot_removed", true);
    s.flow.delayed_delete(shot);
  });
}

// ---- knock-offs and laser kills ----

void avatar_dislodge(PlaySession& s, const DisplayRef& obj) {
  // Takes an object out of play, 1 ms after the contact that caused it. It ends in one of three
  // ways: a laser kill, a serpent part handed to its head, or a tumble off the screen's action
  // with a fade.
  if (!obj || obj->fields.flag("wasDislodged")) return;
  const Value* keep = obj->fields.get("preserve_ai_state_on_death");
  // Only a boolean true keeps the "ai" field; a number or a string in its place does not.
  const bool preserve = keep && std::holds_alternative<bool>(*keep) && std::get<bool>(*keep);
  if (!preserve) obj->fields.erase("ai");

  if (obj->fields.flag("laser_hit")) {
    // Testing "dying" makes the explosion, the body's removal and the statistic happen once. The
    // on_laser_killed handler runs either way, also for objects without the "laser_explosion"
    // field.
    if (obj->fields.flag("laser_explosion") && !obj->fields.flag("dying")) {
      if (auto parent = obj->parent()) explode(s, parent, {obj->x, obj->y});
      obj->alpha = 0;
      obj->fields.set("dying", true);
      s.physics.remove_body(obj);
      const double n = bump_stat(s, "laser_kills");
      threshold(s, n, {{50, "laser50"}, {200, "laser200"}, {500, "laser500"}}, true);
    }
    call_handler(obj, &ContactHandlers::on_laser_killed, obj);
    return;
  }
  if (auto head = obj->fields.object("snake_boss")) {
    // The head's handler is called, with the part that was hit as its argument. Nothing below
    // applies to a serpent part.
    call_handler(head, &ContactHandlers::on_knockback, obj);
    return;
  }
  // Knocked off by the big hero: it tumbles away through everything.
  const double n = bump_stat(s, "supersize_obsticles_destroyed");
  threshold(s, n, {{1000, "supersize_destroy1000"}}, false);
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.gravityScale = 1;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Rectangle;
  f.density = 1.6;
  f.friction = 0.5;
  f.bounce = 0.2;
  // A category of 0 matches no other fixture's mask, so the tumbling object cannot strike anything
  // on its way out.
  f.categoryBits = 0;
  f.maskBits = category_pickup;
  def.fixtures.push_back(f);
  s.physics.add_body(obj, def);
  s.physics.set_gravity_scale(obj, 1);
  obj->fields.set("wasDislodged", true);
  {
    ScoreAdd add;
    add.points = s.tweak.supersize.dislodge_points;
    Point at{obj->x, obj->y};
    if (auto parent = obj->parent(); parent && s.Avatar_group) at = content_to(*s.Avatar_group, content_of(*obj));
    add.text_position = at;
    add.text_size = text_w(s, 4);
    s.score.add(add);
  }
  // Without a stored source the object's own place is used, which makes the length 0 and skips the
  // push, and with it a division by zero.
  const double sx = obj->fields.number("knockback_source_x", obj->x), sy = obj->fields.number("knockback_source_y", obj->y);
  const double dx = obj->x - sx, dy = obj->y - sy, len = std::hypot(dx, dy);
  if (len > 0) {
    const double f2 = s.tweak.supersize.dislodge_force;
    // The direction is scaled to length 1 first, so the speed is the same at any distance. From a
    // source at (0, 0) to an object at (30, 40) the length is 50; a force of 500 gives (300, 400).
    s.physics.set_linear_velocity(obj, dx / len * f2, dy / len * f2);
  }
  TweenParams fade;
  fade.to = {{"alpha", 0}};
  fade.time = 1000;
  // The body stays for the whole second of the fade, since it is what makes the object tumble.
  fade.onComplete = [&s, obj] { s.physics.remove_body(obj); };
  avatar_run(s).tween(obj, std::move(fade));
}

}  // namespace wb
