// Small steps the three boss fights share.
#include <any>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "flow/npc.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/systems.h"
#include "gameplay/ai.h"
#include "layout/level_contract.h"
#include "services/ctrans.h"

namespace wb::boss_detail {

// Takes a percent, not a fraction: 20 on a 960-unit width gives 192.
double pct_w(const PlaySession& s, double pct) { return s.engine.stage.content_width * pct / 100.0; }
double pct_h(const PlaySession& s, double pct) { return s.engine.stage.content_height * pct / 100.0; }

std::shared_ptr<Sprite> sprite_of(const DisplayRef& view) {
  if (!view) return nullptr;
  // The cast gives null both for a missing field and for an object of another kind, so either
  // falls through to the view itself. The result can still be null, which loop and play_once
  // accept.
  if (auto spr = std::dynamic_pointer_cast<Sprite>(view->fields.object("sprite"))) return spr;
  return std::dynamic_pointer_cast<Sprite>(view);
}

void loop(const std::shared_ptr<Sprite>& s, const std::string& name, const std::string& fallback) {
  if (!s) return;
  // The fallback is used only when the sprite really has it; otherwise `name` is set even though
  // the sprite lacks that action.
  if (s->has_action(name) || fallback.empty() || !s->has_action(fallback)) s->set_state(name);
  else s->set_state(fallback);
}

void play_once(const std::shared_ptr<Sprite>& s, const std::string& name) {
  if (s && s->has_action(name)) s->play_action(name);
}

void set_flag_speed(PlaySession& s, double speed_x) {
  if (!s.myLevel) return;
  if (Layer* flag = s.myLevel->find_layer(layer_name::Flag)) flag->speed.x = speed_x;
}

// Only the number is moved here, not the hero's own x. `to` is a fraction of the width, as in the
// tuning table (0.2), unlike the percent pct_w takes.
CtransRef glide_hero(PlaySession& s, double to, double ms, CtransEasing curve, std::optional<std::string> group) {
  CtransParams p;
  p.to = {{"restrict_x_pct", to}};
  p.time = ms;
  p.transition = std::move(curve);
  p.group = std::move(group);
  return s.ctrans.to(s.globals.Avatar_globals, p);
}

// With no target values in `p`, nothing of the target changes: the delay runs out and `fn` is
// called.
CtransRef timer_on(PlaySession& s, const DisplayRef& target, double ms, std::optional<std::string> group,
                   std::function<void()> fn) {
  CtransParams p;
  p.delay = ms;
  p.group = std::move(group);
  p.onComplete = CtransCallback(std::move(fn));
  return s.ctrans.to(target, p);
}

TweenId tween(PlaySession& s, const DisplayRef& target, std::map<std::string, double> to, double ms, double delay,
              Easing curve, std::string tag, std::function<void()> done, int iterations) {
  TweenParams p;
  p.to = std::move(to);
  p.time = ms;
  p.delay = delay;
  p.transition = std::move(curve);
  p.tag = std::move(tag);
  p.onComplete = std::move(done);
  p.iterations = iterations;
  // The fight's tweens are the level's: none of their ends runs after it.
  return s.calls.tween(target, std::move(p));
}

// Only alpha changes and the list keeps its entries, so code that walks Followers still meets the
// faded ones.
void hide_followers(PlaySession& s) {
  for (const auto& f : s.Followers)
    if (f && !f->is_removed()) tween(s, f, {{"alpha", 0}}, 500);
}

void round_body(PlaySession& s, const DisplayRef& view, BodyType type, double radius, std::uint16_t category,
                std::uint16_t mask, bool sensor, double density, double friction, double bounce,
                double gravity_scale) {
  // A view already taken down gets no body, so a late call from a timer does nothing.
  if (!view || view->is_removed()) return;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = radius;
  f.categoryBits = category;
  f.maskBits = mask;
  f.isSensor = sensor;
  f.density = density;
  f.friction = friction;
  f.bounce = bounce;
  BodyDef def;
  def.type = type;
  def.isSensor = sensor;
  def.gravityScale = gravity_scale;
  def.fixtures = {f};
  // Errors go to the log and the caller is not told, so a fight goes on even if its body was
  // refused.
  auto r = s.physics.add_body(view, def);
  for (const auto& e : r.errors) s.flow.log("boss body: " + e);
}

// The view holds one clean-up: a second call replaces the first.
void set_deinit(DisplayObject& view, std::function<void(PlaySession&, const DisplayRef&)> fn) {
  view.data.get<NpcDeinit>().deinit_fn = std::move(fn);
}

void unlock(PlaySession& s, const std::string& key) {
  if (s.systems.achievements) s.systems.achievements->unlock(key);
}

}  // namespace wb::boss_detail
