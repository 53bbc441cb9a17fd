// What happens when the playing hero touches something: coins, chests,
// power-ups, caged heroes, triggers, save points, the floor, stomps,
// knock-offs and damage; the hit puff; the laser shots' hits.
#include <cmath>

#include "engine/engine.h"
#include "engine/checked_int.h"
#include "layout/layout_file.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace wb {

using namespace avatar_detail;

namespace {

void call_handler(const DisplayRef& obj, AvatarObjectFn ContactHandlers::*slot, const DisplayRef& arg) {
  const ContactHandlers* h = contact_handlers(*obj);
  // A copy: the handler may clear its own slot.
  if (AvatarObjectFn fn = h ? h->*slot : nullptr) fn(arg);
}

double text_w(Game& g, double pct) { return g.engine.stage.content_width * pct / 100.0; }

void threshold(Game& g, double n, std::initializer_list<std::pair<double, const char*>> keys, bool save) {
  for (const auto& [at, key] : keys)
    if (n == at) unlock(g, key);
  if (save) g.save.save();
}

// The laser explosion, gone once it has played.
void explode(Game& g, const DisplayRef& parent, Point at) {
  auto boom = g.art.Sprite_factory.new_sprite("laser_explosion", parent);
  boom->x = at.x;
  boom->y = at.y;
  boom->play_action("explode");
  TweenParams p;
  p.time = 1000;
  p.onComplete = [boom] { boom->remove(); };
  avatar_run(g).tween(boom, std::move(p));
}

// The hero's place in another object's parent frame.
Point hero_in(const DisplayObject& obj, const DisplayObject& hero) {
  auto parent = obj.parent();
  const Point c = content_of(hero);
  return parent ? content_to(*parent, c) : c;
}

// ---- coins ----

void burst_coin(Game& g, Point from_content, bool atari) {
  ensure_sheets(g);
  auto& stage = g.engine.stage;
  const int frame = g.art.Sprite_factory.hero_sheet().getFrameIndex(atari ? "atari_gold1" : "coin1");
  auto img = stage.new_sheet_image(nullptr, g.art.Sprite_image_sheet, frame);
  g.insert_under_hud(img);
  img->x = from_content.x;
  img->y = from_content.y;
  img->xScale = atari ? 0.7 : 0.1;
  img->yScale = 0.1;
  img->alpha = 0;
  auto& rnd = g.engine.random;
  const double t = rnd.range(200, 500);
  const double r = rnd.range(80, 150);
  const double a = rnd.next() * 2 * M_PI;
  const Point to{from_content.x + r * std::cos(a), from_content.y + r * std::sin(a)};

  TweenParams fade;
  fade.to = {{"alpha", 1}};
  fade.time = 200;
  avatar_run(g).tween(img, std::move(fade));

  TweenParams fx;
  fx.to = {{"x", to.x}};
  fx.time = t;
  fx.transition = easing::in_out_sine;
  fx.onComplete = [&g, img] {
    g.coin_complete(img);
  };
  avatar_run(g).tween(img, std::move(fx));

  TweenParams fy;
  fy.to = {{"y", to.y}, {"xScale", 0.5}, {"yScale", 0.5}};
  fy.time = t;
  fy.transition = easing::in_out_sine;
  fy.onComplete = [&g, img] {
    g.engine.tweens.cancel_target(img.get());
    // On to wherever the hero is now.
    Point at{img->x, img->y};
    if (g.session->Avatar && !g.session->Avatar->is_removed()) at = content_of(*g.session->Avatar);
    TweenParams home;
    home.to = {{"x", at.x}, {"y", at.y}, {"alpha", 0}};
    home.time = 200;
    home.transition = easing::in_out_sine;
    home.onComplete = [img] { img->remove(); };
    g.engine.tweens.to(img, std::move(home));
  };
  avatar_run(g).tween(img, std::move(fy));
}

void take_coin(Game& g, const DisplayRef& hero, const DisplayRef& coin) {
  if (coin->fields.flag("point_awarded")) return;
  coin->fields.set("point_awarded", true);
  const double coin_points = g.tweak.score.coin_points;
  TweenParams p;
  p.time = 200;
  p.onComplete = [&g, coin] {
    coin->alpha = 0;
    coin->fields.set("unlocked", true);
    coin->fields.set("collected", true);
    g.sounds.coin();
  };
  ScoreAdd s;
  s.text_position = {coin->x, coin->y};
  s.text_group = coin->parent();
  s.text_size = text_w(g, 3);
  s.text_duration = 1000;
  const auto many = coin->fields.number_opt("coins");
  if (many) {
    const int n = checked_int(*many, 0, layout::kMaxCount, 0);
    p.to = {{"xScale", 0.01}, {"yScale", 0.01}};
    avatar_run(g).tween(coin, std::move(p));
    g.session->Coins_collected += n;
    // The burst starts where the chest shows on screen.
    const Point c = content_of(*coin);
    const bool atari = g.session->myLevel && g.session->myLevel->flag("atari");
    for (int i = 0; i < n; ++i) burst_coin(g, c, atari);
    s.points = coin_points * n;
  } else {
    const Point at = hero_in(*coin, *hero);
    p.to = {{"x", at.x}, {"y", at.y}, {"xScale", 0.01}, {"yScale", 0.01}};
    avatar_run(g).tween(coin, std::move(p));
    g.session->Coins_collected += 1;
    s.points = coin_points;
  }
  g.session->score.add(s);
}

// ---- damage ----

void damage(Game& g, const DisplayRef& other) {
  auto& ctl = avatar_run(g);
  DisplayRef hero = g.session->Avatar;
  if (!hero || g.globals.Never_die || hero->fields.flag("pending_invincibility")) return;
  if (g.session->myLevel) g.session->myLevel->fields.set("received_damage", true);
  if (ctl.shield_on) {
    avatar_end_shield(g);
  } else {
    hero->fields.set("hp", hero->fields.number("hp") - 1);
  }
  if (hero->fields.number("hp") > 0) {
    hero->fields.set("pending_invincibility", true);
    later(g, 0, hero, [&g] {
      if (g.session->Avatar) avatar_make_invincible(g, g.session->Avatar);
    });
    return;
  }
  // Fatal.
  if (const HeroRecord* rec = avatar_data(*hero); rec && rec->die_effect) play_effect(g, hero, *rec->die_effect, false);
  if (auto* em = avatar_emitters(*hero)) {
    for (auto& e : *em)
      if (e) e->stop();
    em->clear();
  }
  if (!hero->fields.flag("invincible") && !hero->fields.flag("dying")) {
    g.sounds.bird_hit();
    if (auto s = avatar_sprite(*hero)) s->set_state("ko");
    later(g, 10, hero, [&g] { avatar_die(g); });
    hero->fields.set("dying", true);
  }
  if (other && other->fields.string("ai") == "flap") other->fields.erase("ai");
}

// ---- stomps ----

// The object a fight runs: the current boss, or one stepped by a boss behaviour.
bool is_boss(const Game& g, const DisplayObject& obj) {
  if (g.session->Boss_npc.get() == &obj) return true;
  return obj.fields.string("ai").rfind("boss", 0) == 0;
}

void stomp_kill(Game& g, const DisplayRef& obj, double r) {
  obj->fields.set("bounce_speed", -r);
  obj->fields.set("dying", true);
  later(g, 1, obj, [&g, obj] {
    auto& ctl = avatar_run(g);
    g.physics.set_body_type(obj, BodyType::Dynamic);
    const Point v = g.physics.linear_velocity(*obj);
    const double vy = std::max(v.y + obj->fields.number("bounce_speed"), g.tweak.avatar.jump_lowest_speed);
    g.physics.set_linear_velocity(obj, 0, vy);
    obj->fields.set("bounce_speed", 0.0);
    obj->yScale = -obj->yScale;
    g.sounds.flap();
    if (auto pts = obj->fields.number_opt("points")) {
      ScoreAdd s(*pts * ctl.stomp_combo, *obj, true);
      s.text_size = text_w(g, 6);
      s.text_duration = 1000;
      g.session->score.add(s);
    }
    if (ctl.stomp_combo == 3) unlock(g, "combo3");
    if (ctl.stomp_combo == 4) unlock(g, "combo4");
    if (ctl.stomp_combo == 5) unlock(g, "combo5");
    ++ctl.stomp_combo;
  });
}

void stomp(Game& g, const DisplayRef& hero, const DisplayRef& obj) {
  const std::string side = obj->fields.string("stomp");
  const double bounce = g.tweak.npc.bounce_speed;
  const Point hp = content_of(*hero), op = content_of(*obj);
  // Higher on screen means above, whichever way gravity pulls.
  const bool above = hp.y < op.y, below = hp.y > op.y;
  double r = 0;
  const ContactHandlers* handlers = contact_handlers(*obj);
  const AvatarObjectFn cb = handlers ? handlers->stomp_cb : nullptr;
  if (side == "above" && above) {
    r = -bounce;
    if (cb) {
      cb(obj);
    } else if (is_boss(g, *obj)) {
      // A boss without its own stomp handling only throws the hero back: a
      // stomp kill would mark it dying and stop the fight it runs.
    } else {
      stomp_kill(g, obj, r);
      const double n = bump_stat(g, "head_bumps");
      threshold(g, n, {{100, "head_bumps"}}, false);
    }
  } else if (side == "below" && below) {
    r = bounce;
    if (cb) cb(obj);
    else if (!is_boss(g, *obj)) stomp_kill(g, obj, r);
  } else {
    damage(g, obj);
    return;
  }
  const Point v = g.physics.linear_velocity(*hero);
  double vy = v.y + r;
  if (r < 0) vy = std::min(vy, -g.tweak.avatar.jump_lowest_speed);
  if (gravity_reverse(g)) vy = -vy;
  g.physics.set_linear_velocity(hero, 0, vy);
}

// ---- triggers ----

void trigger(Game& g, const DisplayRef& obj) {
  auto& ctl = avatar_run(g);
  const TriggerProps t = read_trigger(*obj);
  if (t.level_speed && g.session->myLevel) {
    CtransParams p;
    p.to = {{"level_speed", *t.level_speed}};
    p.time = t.level_speed_time.value_or(0);
    g.ctrans.to(g.session->myLevel, p);
  }
  if (t.level_win) {
    later(g, 1, nullptr, [&g] { avatar_victory(g); });
  }
  if (t.boss_battle && g.session->myLevel) {
    const int n = *t.boss_battle;
    // One fight per level, however often the trigger is met again.
    if (ctl.bosses_started.insert(n).second) {
      const std::string name = "boss" + std::to_string(n);
      auto boss = g.session->myLevel->find_object(name);
      if (!boss || !boss->view) {
        g.log("boss trigger: no object \"" + name + "\" in " + g.session->myLevel->name + "; no fight starts");
      } else {
        boss->view->fields.set("ai", name + "_init");
        if (g.save.record().flag({"options", "music"}).value_or(false)) {
          if (g.session->bgLevel) g.session->bgLevel->fields.set("cur_music", std::string("boss_music"));
          g.sounds.play_music("boss_music", false, true);
        }
      }
    }
  }
}

// ---- pick-ups, cages, the floor and NPCs ----

void take_powerup(Game& g, const DisplayRef& hero, const DisplayRef& other) {
  if (other->fields.flag("powerup_awarded")) return;
  avatar_apply_powerup(g, hero, PowerupRecord::from_fields(other->fields));
  const Point at = hero_in(*other, *hero);
  TweenParams p;
  p.to = {{"x", at.x}, {"y", at.y}, {"xScale", 0.01}, {"yScale", 0.01}};
  p.time = 200;
  p.onComplete = [other] { other->alpha = 0; };
  avatar_run(g).tween(other, std::move(p));
  other->fields.set("powerup_awarded", true);
}

void free_cage(Game& g, const DisplayRef& other) {
  if (other->fields.flag("is_follower") || other->fields.flag("pending_follower")) return;
  other->fields.set("pending_follower", true);
  later(g, 10, other, [&g, other] {
    avatar_add_follower(g, other);
    g.sounds.rescue();
    const double n = bump_stat(g, "cages_broken");
    threshold(g, n, {{50, "cage50"}, {200, "cage200"}}, true);
  });
}

// The supersized hero bounces off the floor.
void bounce_off_floor(Game& g, const DisplayRef& playing) {
  const auto& a = g.tweak.avatar;
  const Point v = g.physics.linear_velocity(*playing);
  double vy = std::min(v.y - a.jump_speed, -a.jump_lowest_speed);
  // In the reversed level the floor is overhead: the bounce is downward.
  if (gravity_reverse(g)) vy = std::max(v.y + a.jump_speed, a.jump_lowest_speed);
  g.physics.set_linear_velocity(playing, 0, vy);
}

void meet_npc(Game& g, const DisplayRef& playing, const DisplayRef& other, bool big) {
  if (other->fields.flag("save_point")) {
    if (auto s = std::dynamic_pointer_cast<Sprite>(other->fields.object("sprite"))) {
      s->play_action("unlock", true);
      s->clear_state();
    }
    if (g.session->save_point.save(other)) g.sounds.checkpoint();
  } else if (big) {
    const Point src = hero_in(*other, *playing);
    other->fields.set("knockback_source_x", src.x);
    other->fields.set("knockback_source_y", src.y);
    later(g, 1, other, [&g, other] { avatar_dislodge(g, other); });
  } else if (auto head = other->fields.object("snake_boss"); head && head->fields.flag("falling")) {
    // A falling serpent harms nobody.
  } else if (!other->fields.flag("dying")) {
    if (other->fields.has("stomp")) stomp(g, playing, other);
    else damage(g, other);
  }
}

}  // namespace

// ---- the collision handler ----

void avatar_on_collision(Game& g, const DisplayRef& hero, Event& ev) {
  if (ev.phase != "began" || !hero) return;
  DisplayRef other = ev.other;
  DisplayRef playing = g.session->Avatar;
  if (!playing) return;
  const HeroState state = avatar_state(*playing);

  if (state == HeroState::Victory) {
    // Bouncing on along the ground.
    const Point v = g.physics.linear_velocity(*playing);
    if (v.y > 0) {
      const auto& a = g.tweak.avatar;
      g.physics.set_linear_velocity(playing, a.victory_speed_x,
                                    g.engine.random.range(a.victory_speed_y_min, a.victory_speed_y_max));
    } else {
      g.physics.set_linear_velocity(playing, v.x, v.y);
    }
    return;
  }
  if (state != HeroState::Normal || !other) return;
  const bool big = playing->fields.flag("supersized");
  switch (object_class(*other)) {
    case ObjectClass::Coin:
      take_coin(g, hero, other);
      break;
    case ObjectClass::Powerup:
      take_powerup(g, hero, other);
      break;
    case ObjectClass::Hero:
      free_cage(g, other);
      break;
    case ObjectClass::Trigger:
      trigger(g, other);
      break;
    case ObjectClass::Ceiling:
      break;  // the ceiling never harms
    case ObjectClass::Floor:
      if (big) bounce_off_floor(g, playing);
      else damage(g, other);
      break;
    case ObjectClass::NPC:
    case ObjectClass::Binder:
      meet_npc(g, playing, other, big);
      break;
    case ObjectClass::StarCastle:
      break;  // the brick rings only stop shots
    default:
      if (!big) damage(g, other);
      break;
  }
}

ContactHarm avatar_contact_harm(Game& g, const DisplayObject& other) {
  return avatar_contact_harm(g, other, g.session->Avatar && g.session->Avatar->fields.flag("supersized"));
}

ContactHarm avatar_contact_harm(Game&, const DisplayObject& other, bool big) {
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
      if (other.fields.flag("save_point") || big || other.fields.flag("dying")) return ContactHarm::Harmless;
      if (auto head = other.fields.object("snake_boss"); head && head->fields.flag("falling")) return ContactHarm::Harmless;
      if (other.fields.has("stomp")) {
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

void avatar_on_post_collision(Game& g, const DisplayRef& hero, Event& ev) {
  DisplayRef playing = g.session->Avatar;
  if (!playing || !hero || avatar_state(*playing) != HeroState::Normal || playing->fields.flag("supersized")) return;
  if (ev.other && ev.other->name == "ceiling") return;
  if (!g.session->Avatar_group || g.session->Avatar_group->is_removed()) return;
  double size = 40 + 0.1 * ev.force;
  if (!hero->fields.flag("has_collided")) {
    size += 240;
    hero->fields.set("has_collided", true);
  }
  auto img = g.engine.stage.new_image(g.session->Avatar_group,
                                      g.engine.system.resource_path("images", "explosion.png").value_or(""), size, size);
  const Point at = g.session->Avatar_group->content_to_local(ev.x, ev.y);
  img->x = at.x;
  img->y = at.y;
  img->xScale = img->yScale = 0.01;
  TweenParams p;
  p.to = {{"xScale", 1}, {"yScale", 1}, {"alpha", 0}};
  p.time = 200;
  p.onComplete = [img] { img->remove(); };
  avatar_run(g).tween(img, std::move(p));
}

// ---- laser shots ----

void laser_pre_collision(Game& g, const DisplayRef& shot, Event& ev) {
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
    shot->fields.set("bullet_hit", true);
    bool killed = true;
    if (auto hp = other->fields.number_opt("hp")) {
      other->fields.set("hp", *hp - 1);
      if (*hp - 1 > 0) {
        killed = false;
        if (other->fields.flag("laser_explosion")) {
          if (auto parent = other->parent()) explode(g, parent, content_to(*parent, {ev.x, ev.y}));
        }
        shot->alpha = 0;
        later(g, 10, nullptr, [&g, shot] {
          if (!shot->fields.flag("shot_removed")) {
            shot->fields.set("shot_removed", true);
            g.delayed_delete(shot);
          }
        });
        call_handler(other, &ContactHandlers::on_laser_hit, other);
        return;
      }
    }
    if (killed) {
      if (const Value* pts = other->fields.get("points")) {
        ScoreAdd s;
        s.points = *pts;
        s.text_position = {other->x, other->y};
        s.text_group = other->parent();
        s.text_size = text_w(g, 3);
        s.text_duration = 1000;
        g.session->score.add(s);
      }
      const Point src = hero_in(*other, *shot);
      other->fields.set("knockback_source_x", src.x);
      other->fields.set("knockback_source_y", src.y);
      other->fields.set("laser_hit", true);
      later(g, 1, other, [&g, other] { avatar_dislodge(g, other); });
    }
  } else {
    const ContactHandlers* h = contact_handlers(*other);
    if (StarCastleHitFn hit = h ? h->on_star_castle_hit : nullptr; hit && !hit(other, ev)) {
      disable();
      return;
    }
  }
  shot->alpha = 0;
  plain_later(g, 10, shot, [&g, shot] {
    if (shot->fields.flag("shot_removed")) return;
    shot->fields.set("shot_removed", true);
    g.delayed_delete(shot);
  });
}

// ---- knock-offs and laser kills ----

void avatar_dislodge(Game& g, const DisplayRef& obj) {
  if (!obj || obj->fields.flag("wasDislodged")) return;
  const Value* keep = obj->fields.get("preserve_ai_state_on_death");
  const bool preserve = keep && std::holds_alternative<bool>(*keep) && std::get<bool>(*keep);
  if (!preserve) obj->fields.erase("ai");

  if (obj->fields.flag("laser_hit")) {
    if (obj->fields.flag("laser_explosion") && !obj->fields.flag("dying")) {
      if (auto parent = obj->parent()) explode(g, parent, {obj->x, obj->y});
      obj->alpha = 0;
      obj->fields.set("dying", true);
      g.physics.remove_body(obj);
      const double n = bump_stat(g, "laser_kills");
      threshold(g, n, {{50, "laser50"}, {200, "laser200"}, {500, "laser500"}}, true);
    }
    call_handler(obj, &ContactHandlers::on_laser_killed, obj);
    return;
  }
  if (auto head = obj->fields.object("snake_boss")) {
    call_handler(head, &ContactHandlers::on_knockback, obj);
    return;
  }
  // Knocked off by the big hero: it tumbles away through everything.
  const double n = bump_stat(g, "supersize_obsticles_destroyed");
  threshold(g, n, {{1000, "supersize_destroy1000"}}, false);
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.gravityScale = 1;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Rectangle;
  f.density = 1.6;
  f.friction = 0.5;
  f.bounce = 0.2;
  f.categoryBits = 0;
  f.maskBits = category_pickup;
  def.fixtures.push_back(f);
  g.physics.add_body(obj, def);
  g.physics.set_gravity_scale(obj, 1);
  obj->fields.set("wasDislodged", true);
  {
    ScoreAdd s;
    s.points = g.tweak.supersize.dislodge_points;
    Point at{obj->x, obj->y};
    if (auto parent = obj->parent(); parent && g.session->Avatar_group) at = content_to(*g.session->Avatar_group, content_of(*obj));
    s.text_position = at;
    s.text_size = text_w(g, 4);
    g.session->score.add(s);
  }
  const double sx = obj->fields.number("knockback_source_x", obj->x), sy = obj->fields.number("knockback_source_y", obj->y);
  const double dx = obj->x - sx, dy = obj->y - sy, len = std::hypot(dx, dy);
  if (len > 0) {
    const double f2 = g.tweak.supersize.dislodge_force;
    g.physics.set_linear_velocity(obj, dx / len * f2, dy / len * f2);
  }
  TweenParams fade;
  fade.to = {{"alpha", 0}};
  fade.time = 1000;
  fade.onComplete = [&g, obj] { g.physics.remove_body(obj); };
  avatar_run(g).tween(obj, std::move(fade));
}

}  // namespace wb
