// The five power-ups: supersize, laser, shield, steering control and magnet,
// and the lightning ring shown while a supersize or a shield holds.
#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_sheet.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "services/ctrans.h"

namespace wb {

using namespace avatar_detail;

namespace {

// Its address is the key under which the handler is added and later removed; the number isn't
// read.
const int kSupersizePreKey = 3;

// The hero's address makes the tag its own, so cancelling one hero's growth leaves another's
// running.
std::string supersize_tag(const DisplayObject& hero) {
  return "supersize@" + std::to_string(reinterpret_cast<std::uintptr_t>(&hero));
}

void supersize(PlaySession& s, const DisplayRef& hero, double d) {
  auto& ctl = avatar_run(s);
  // Each supersize takes a new number, and the shrink compares it at its end. An older shrink that
  // still completes then can't strip the effects of a newer one.
  const unsigned serial = ++ctl.supersize_serial;
  hero->fields.set("grow_scale", 1.0);
  hero->fields.set("cur_grow_scale", 1.0);
  hero->fields.set("supersized", true);
  install_supersize_pre_collision(hero);

  // A second supersize starts its own growth and shrink; the first one's
  // shrink would otherwise cut the second short.
  const std::string tag = supersize_tag(*hero);
  s.engine.tweens.cancel_tag(tag);

  const auto& ss = s.tweak.supersize;
  // Upside down in the reversed level, and it stays so.
  const double ysign = hero->yScale < 0 ? -1 : 1;
  TweenParams grow;
  // grow_scale is tweened along with the picture, and avatar_do_frame rebuilds the body from it.
  // The easing overshoots before it settles, and the body follows that too. With a size of 3 an
  // upside-down hero goes to yScale -3.
  grow.to = {{"xScale", ss.size_scale}, {"yScale", ysign * ss.size_scale}, {"grow_scale", ss.size_scale}};
  grow.time = ss.grow_speed;
  grow.transition = easing::out_back;
  grow.tag = tag;
  s.engine.tweens.to(hero, std::move(grow));

  std::weak_ptr<DisplayObject> w = hero;
  TweenParams shrink;
  shrink.to = {{"xScale", 1}, {"yScale", ysign}, {"grow_scale", 1}};
  // The delay counts from now, so it includes the growth: a grow_speed of 500 and 8 seconds give
  // 8500 ms.
  shrink.delay = std::max(0.0, ss.grow_speed + d * 1000);
  shrink.time = ss.shrink_speed;
  shrink.transition = easing::out_back;
  shrink.tag = tag;
  // The run owns the shrink, so its end never reaches another level.
  shrink.onComplete = [&s, w, serial] {
    auto h = w.lock();
    if (!h || h->is_removed() || avatar_run(s).supersize_serial != serial) return;
    // The flag must go before ring_end is called, which leaves the ring alone while supersized is
    // set. The body is then rebuilt at scale 1, and the hero playing at that moment, perhaps
    // another one, gets the invincibility.
    h->fields.erase("grow_scale");
    h->fields.erase("supersized");
    h->listeners.remove("preCollision", &kSupersizePreKey);
    avatar_create_physics(s, h, "normal", 1);
    if (s.Avatar) avatar_make_invincible(s, s.Avatar);
    ring_end(s, h);
  };
  ctl.tween(hero, std::move(shrink));
  ring_make(s, hero);
}

// A duration of -1 sets no timer, so the shield lasts until avatar_end_shield is called. Taking a
// second shield replaces the first one's timer instead of adding to it.
void shield(PlaySession& s, const DisplayRef& hero, double d) {
  auto& ctl = avatar_run(s);
  ctl.shield_on = true;
  if (ctl.shield_timer && !ctl.shield_timer->completed) s.ctrans.cancel(ctl.shield_timer);
  ctl.shield_timer.reset();
  if (d != -1) ctl.shield_timer = later(s, std::max(0.0, d * 1000), nullptr, [&s] { avatar_end_shield(s); });
  DisplayRef holder = s.Avatar ? s.Avatar : hero;
  if (!ctl.shield_image || ctl.shield_image->is_removed()) {
    // A bubble a little wider than the hero.
    const double side = 1.5 * s.tweak.avatar.size;
    ctl.shield_image = s.engine.stage.new_image(
        holder, s.engine.system.resource_path("images", "shield.png").value_or(""), side, side);
  } else {
    // A shield renewed while its bubble is still there stops the tweens on it and shows it in full
    // again.
    s.engine.tweens.cancel_target(ctl.shield_image.get());
    ctl.shield_image->alpha = 1;
  }
  ring_make(s, holder);
}

// The old circle and timer always go first, so there is one magnet at a time and a duration of 0
// or less simply switches it off.
void magnet(PlaySession& s, const DisplayRef& hero, double d) {
  auto& ctl = avatar_run(s);
  if (ctl.magnet_circle) {
    s.physics.remove_body(ctl.magnet_circle);
    ctl.magnet_circle->remove();
  }
  if (ctl.magnet_timer && !ctl.magnet_timer->completed) s.ctrans.cancel(ctl.magnet_timer);
  ctl.magnet_timer.reset();
  if (d <= 0) {
    ctl.magnet_circle = nullptr;
    return;
  }
  DisplayRef holder = s.Avatar ? s.Avatar : hero;
  const double r = 0.4 * s.engine.stage.content_width;
  auto circle = s.engine.stage.new_circle(holder, 0, 0, r);
  circle->fill.color = {1, 1, 1, 0};
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.isSensor = true;
  def.gravityScale = 0;
  // The frame update places the circle directly, so its body may look at rest to the physics; it
  // has to stay awake to go on reporting coins.
  def.isSleepingAllowed = false;
  def.keepsContacts = true;  // it takes coins as the hero does
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = r;
  f.isSensor = true;
  f.density = 0.01;
  f.categoryBits = category_sensor;
  f.maskBits = category_pickup;
  def.fixtures.push_back(f);
  s.physics.add_body(circle, def);
  s.physics.set_gravity_scale(circle, 0);
  circle->listeners.add("collision", [&s](Event& ev) {
    // As if the playing hero had met the coin itself.
    if (s.Avatar) avatar_on_collision(s, s.Avatar, ev);
    return false;
  });
  ctl.magnet_circle = circle;
  ctl.magnet_timer = later(s, d * 1000, nullptr, [&s, circle] {
    auto& c = avatar_run(s);
    s.physics.remove_body(circle);
    circle->remove();
    // The pointer is cleared only if it still names this timer's own circle, never a newer one.
    if (c.magnet_circle == circle) c.magnet_circle = nullptr;
  });
}

}  // namespace

// ---- records ----

PowerupRecord PowerupRecord::from_fields(const PropStore& f) {
  // A field that is absent stays empty and leaves that power-up untouched, whereas a 0 counts as
  // present and, for the laser, control or magnet, switches it off.
  PowerupRecord p;
  p.grow_duration = f.number_opt("grow_duration");
  p.laser_duration = f.number_opt("laser_duration");
  p.shield_duration = f.number_opt("shield_duration");
  p.control_duration = f.number_opt("control_duration");
  p.magnet_duration = f.number_opt("magnet_duration");
  return p;
}

// Gives the fixed durations in seconds, where -1 means no time limit. There is no laser among
// these kinds, so that name yields an empty result.
std::optional<PowerupRecord> PowerupRecord::from_kind(const std::string& kind) {
  PowerupRecord p;
  if (kind == "size") p.grow_duration = 8;
  else if (kind == "shield") p.shield_duration = -1;
  else if (kind == "magnet") p.magnet_duration = 25;
  else if (kind == "control") p.control_duration = -1;
  else return std::nullopt;
  return p;
}

void avatar_detail::install_supersize_pre_collision(const DisplayRef& hero) {
  // Enemies and obstacles of class NPC let the big hero through; the contact
  // rules knock them off. Installing twice keeps one handler.
  hero->listeners.add(
      "preCollision",
      [](Event& ev) {
        if (ev.contact && ev.other && object_class(*ev.other) == ObjectClass::NPC) ev.contact->isEnabled = false;
        return false;
      },
      &kSupersizePreKey);
}

// ---- the ring ----

void avatar_detail::ring_make(PlaySession& s, const DisplayRef& hero) {
  ensure_sheets(s);
  // The lightning_vfx field doubles as the guard: a hero that already has a ring gets no second
  // one, so supersize and shield share it.
  if (!hero || hero->fields.object("lightning_vfx") || !s.art.Lightning_image_sheet) return;
  SequenceRecord seq;
  seq.name = "default";
  seq.start = 1;
  seq.count = 18;
  seq.time = 50;
  seq.loopCount = 0;
  auto ring = new_sequence_sprite(s.engine, hero, s.art.Lightning_image_sheet, {seq});
  ring->set_sequence("default");
  ring->play();
  ring->xScale = ring->yScale = 1.2;
  TweenParams spin;
  spin.to = {{"rotation", 360}};
  // The turn is relative and repeats without end, one round every 300 ms, so ring_end has to
  // cancel it.
  spin.delta = true;
  spin.time = 300;
  spin.iterations = 0;
  s.engine.tweens.to(ring, std::move(spin));
  hero->fields.set("lightning_vfx", DisplayRef(ring));
}

void avatar_detail::ring_end(PlaySession& s, const DisplayRef& hero) {
  if (!hero) return;
  auto ring = hero->fields.object("lightning_vfx");
  if (!ring) return;
  // The other power-up still holds: the ring stays for it.
  if (hero->fields.flag("supersized") || (avatar_run(s).shield_on && hero == s.Avatar)) return;
  s.engine.tweens.cancel_target(ring.get());
  ring->remove();
  hero->fields.erase("lightning_vfx");
}

// ---- applying ----

void avatar_apply_powerup(PlaySession& s, const DisplayRef& hero, const PowerupRecord& p) {
  if (!hero || hero->is_removed()) return;
  auto& ctl = avatar_run(s);
  if (p.grow_duration) supersize(s, hero, *p.grow_duration);
  if (p.laser_duration) {
    if (ctl.laser_timer && !ctl.laser_timer->completed) s.ctrans.cancel(ctl.laser_timer);
    ctl.laser_timer.reset();
    ctl.laser_on = *p.laser_duration > 0;
    if (ctl.laser_on)
      ctl.laser_timer = later(s, *p.laser_duration * 1000, nullptr, [&s] { avatar_run(s).laser_on = false; });
  }
  if (p.shield_duration) shield(s, hero, *p.shield_duration);
  if (p.control_duration) {
    if (ctl.control_timer && !ctl.control_timer->completed) s.ctrans.cancel(ctl.control_timer);
    ctl.control_timer.reset();
    const double d = *p.control_duration;
    // Both -1 and a positive time switch steering on, but only the positive one gets a timer; 0
    // and other negative values switch it off.
    ctl.control_on = d == -1 || d > 0;
    if (d > 0)
      ctl.control_timer = later(s, d * 1000, nullptr, [&s] { avatar_run(s).control_on = false; });
  }
  if (p.magnet_duration) magnet(s, hero, *p.magnet_duration);
}

void avatar_end_shield(PlaySession& s) {
  auto& ctl = avatar_run(s);
  ctl.shield_on = false;
  if (ctl.shield_timer && !ctl.shield_timer->completed) s.ctrans.cancel(ctl.shield_timer);
  ctl.shield_timer.reset();
  DisplayRef holder = s.Avatar;
  if (auto img = ctl.shield_image) {
    // Letting go of the image before it fades means a shield taken during those 400 ms builds a
    // new bubble and doesn't reuse one about to be removed.
    ctl.shield_image = nullptr;
    // The ring is looked for on the hero that carries the bubble, which need not be the one
    // playing now.
    if (auto parent = img->parent()) holder = parent;
    TweenParams p;
    p.to = {{"alpha", 0}};
    p.time = 400;
    p.onComplete = [img] { img->remove(); };
    s.engine.tweens.to(img, std::move(p));
  }
  ring_end(s, holder);
}

}  // namespace wb
