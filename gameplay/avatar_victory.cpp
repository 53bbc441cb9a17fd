// The victory at the flag: music and HUD give way, the camera runs on, the
// flag bonus by how close the hero passed the flag's height, flag and hero
// slide down, the followers fly their lap for the rescue bonus, fireworks,
// and the result screen after a delay.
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
#include "services/level_catalogue.h"

namespace wb {

using namespace avatar_detail;

namespace {

// One firework `delay` ms on, anywhere in the middle of the screen wherever
// the camera is, and the next after it, until the group goes.
void firework(PlaySession& s, const DisplayRef& group, double delay) {
  std::weak_ptr<DisplayObject> w = group;
  CtransParams p;
  p.delay = delay;
  p.group = std::string("fireworks");
  p.onComplete = [&s, w] {
    auto grp = w.lock();
    if (!grp || grp->is_removed()) return;
    const Point at = grp->content_to_local(s.engine.stage.content_width * s.engine.random.range(20, 80) / 100.0,
                                           s.engine.stage.content_height * s.engine.random.range(20, 60) / 100.0);
    spawn_emitter(s.engine, s.art, "firework", grp, at.x, at.y);
    firework(s, grp, s.engine.random.range(250, 800));
  };
  s.ctrans.to(group, p);
}

}  // namespace

void avatar_victory(PlaySession& s) {
  DisplayRef hero = s.Avatar;
  if (!hero || hero->is_removed() || !s.myLevel) return;
  // 1. Once per run.
  if (avatar_state(*hero) == HeroState::Victory) return;
  auto& ctl = avatar_run(s);
  auto& stage = s.engine.stage;
  const double W = stage.content_width, H = stage.content_height;
  const auto& tw = s.tweak;
  auto& level = *s.myLevel;

  // 2. The flow's laser effects end.
  s.engine.tweens.cancel_tag("laser");

  // 3. Music, unless a boss fight's music plays.
  const std::string cur = s.bgLevel ? s.bgLevel->fields.string("cur_music") : "";
  if (cur != "boss_music") {
    s.sounds.stop_music();
    if (s.sounds.sound_on() && s.sounds.music_on()) s.sounds.play_music("level_complete_music", false, false);
  }

  // 4. The HUD gives way.
  if (s.hudLevel && s.hudLevel->view) {
    TweenParams p;
    p.to = {{"alpha", 0}};
    p.time = 400;
    avatar_run(s).tween(s.hudLevel->view, std::move(p));
  }

  // 5. No rainbow past the flag.
  if (const HeroRecord* rec = avatar_data(*hero); rec && rec->rainbow_effect) effect_rainbow_clear(s);

  // 6. Right side up again.
  if (gravity_reverse(s)) {
    s.physics.set_gravity(0, 9.8);
    std::vector<DisplayRef> all{hero};
    all.insert(all.end(), s.Followers.begin(), s.Followers.end());
    for (const auto& h : all) {
      if (!h) continue;
      TweenParams p;
      p.to = {{"yScale", -h->yScale}};
      p.time = 400;
      avatar_run(s).tween(h, std::move(p));
    }
  }

  // 7. The camera runs on so the hero sits left of the flag.
  const double cam_x = level.cameraPos.x, cam_y = level.cameraPos.y;
  const double cam_to_x = cam_x + W * (s.globals.Avatar_globals->restrict_x_pct - tw.avatar.victory_x_pct);
  level.fields.set("victory_x", cam_x);
  level.fields.set("victory_y", cam_y);
  {
    TweenParams px;
    px.to = {{"victory_x", cam_to_x}};
    px.time = 1000;
    px.transition = easing::out_sine;
    s.engine.tweens.to(s.myLevel, std::move(px));
    TweenParams py;
    py.to = {{"victory_y", 0}};
    py.time = 400;
    py.transition = easing::out_sine;
    s.engine.tweens.to(s.myLevel, std::move(py));
  }

  // 8. Achievements of a clean run.
  if (!level.fields.flag("received_damage")) {
    if (const LevelEntry* e = s.catalogue.find(s.Level_index))
      for (const auto& key : e->perfect) unlock(s, key);
  }
  if (ctl.shield_on) unlock(s, "shield");

  // 9. The flag.
  auto trigger = level.find_object("Flag Trigger");
  auto flag = level.find_object("Flag");
  if (flag && flag->view && trigger && trigger->view) {
    const DisplayRef fv = flag->view, tv = trigger->view;
    const Point hero_c = content_of(*hero), flag_c = content_of(*fv);

    // 9.1 The flag bonus by how close to the flag's height the hero passed.
    int index = -1;
    const double pts = flag_bonus_points(tw, std::abs(hero_c.y - flag_c.y), H, &index);
    if (index >= 0) {
      ScoreAdd add(pts, Point{hero->x, hero->y});
      add.text_group = hero->parent();
      add.text_size = 0.06 * W;
      s.score.add(add);
      if (index == 0) {
        if (auto fp = fv->parent()) spawn_emitter(s.engine, s.art, "level_star", fp, fv->x, fv->y);
        const double n = bump_stat(s, "perfect_flags");
        if (n == 10) unlock(s, "perfect_flag10");
      }
    }
    // 9.2 The flag stops its behaviour.
    fv->fields.erase("ai");

    // 9.3 Where the flag rests: its bottom on the trigger's bottom.
    double x0, y0, x1, y1;
    const double trigger_bottom = tv->content_bounds(x0, y0, x1, y1) ? y1 : content_of(*tv).y + tv->content_height() / 2;
    const double rest_c = trigger_bottom - fv->content_height() / 2;
    auto fparent = fv->parent();
    const double flag_end = fparent ? content_to(*fparent, {flag_c.x, rest_c}).y : rest_c;
    auto hparent = hero->parent();
    const double hero_end = hparent ? content_to(*hparent, {hero_c.x, rest_c}).y : rest_c;
    const double fall = std::max(1e-9, tw.victory.flag_fall_speed);

    // 9.4 The flag drops.
    const double t_flag = 1000 * (flag_end - fv->y) / fall;
    {
      TweenParams p;
      p.to = {{"y", flag_end}};
      p.time = t_flag;
      avatar_run(s).tween(fv, std::move(p));
    }
    // 9.5 The hero drops with it, held by a static body.
    const double t_hero = 1000 * (hero_end - hero->y) / fall;
    s.physics.set_body_type(hero, BodyType::Static);
    {
      TweenParams p;
      p.to = {{"y", hero_end}};
      p.time = t_hero;
      avatar_run(s).tween(hero, std::move(p));
    }

    // 9.6 The followers' lap, placed for where the camera comes to rest.
    const Layer* player = level.find_layer(layer_name::Player);
    const double off_x = (player ? player->offset.x : 0) + (cam_to_x - cam_x) * (player ? player->speed.x : 1);
    const double off_y = (player ? player->offset.y : 0) - cam_y * (player ? player->speed.y : 1);
    auto screen = [&](double xp, double yp) { return Point{off_x + W * xp / 100.0, off_y + H * yp / 100.0}; };
    const std::size_t n = s.Followers.size();
    for (std::size_t k = 0; k < n; ++k) {
      const DisplayRef f = s.Followers[k];
      if (!f) continue;
      const double i = double(k + 1);
      const Point a = screen(-30, 70 - 20 * i), b = screen(-30, 100), c = screen(130, 40 - 20 * i);
      TweenParams t1;
      t1.to = {{"x", a.x}, {"y", a.y}};
      t1.time = 1000;
      t1.transition = easing::in_sine;
      s.engine.tweens.to(f, std::move(t1));
      TweenParams t2;
      t2.to = {{"x", b.x}, {"y", b.y}};
      t2.time = 10;
      t2.delay = 1010;
      s.engine.tweens.to(f, std::move(t2));
      TweenParams t3;
      t3.to = {{"x", c.x}, {"y", c.y}};
      t3.time = 4000;
      t3.delay = 600 + 700 * i;
      s.engine.tweens.to(f, std::move(t3));
      later(s, 3200 + 400 * i, f, [&s, f] {
        ScoreAdd add(s.tweak.score.rescue_bonus, Point{f->x, f->y});
        add.text_group = f->parent();
        add.text_size = 0.06 * s.engine.stage.content_width;
        s.score.add(add);
        s.sounds.kaching();
      });
    }

    // 9.7 The hero bounces on after the drop.
    later(s, std::max(t_hero, t_flag) + tw.victory.victory_delay, hero,
          [&s, hero] { s.physics.set_body_type(hero, BodyType::Dynamic); });
    // 9.8 The result.
    later(s, t_hero + 700.0 * double(n) + tw.victory.win_screen_delay, nullptr, [&s] { s.flow.game_win(); });
  } else {
    s.flow.log(std::string("victory: ") + (flag && flag->view ? "" : "no \"Flag\" ") +
          (trigger && trigger->view ? "" : "no \"Flag Trigger\" ") + "in " + level.name + "; the level ends without them");
    later(s, tw.victory.win_screen_delay, nullptr, [&s] { s.flow.game_win(); });
  }

  // 10. Fireworks until the level is left.
  if (auto parent = hero->parent()) firework(s, parent, 1000);

  // 11. The hero is in its victory state: once per run.
  set_hero_state(*hero, HeroState::Victory);
}

}  // namespace wb
