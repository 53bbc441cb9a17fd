// Hero groups: creation from a hero record, tint, body, invincibility,
// activation, the verb, the reset before a level and the removal of the group.
#include <cassert>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/hero_state.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/save.h"
#include "flow/systems.h"
#include "flow/tweak.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "layout/level_contract.h"
#include "services/ctrans.h"

namespace wb {

namespace {

// Listener keys, so a handler is installed once and can be taken off again.
const int kCollisionKey = 1, kPostCollisionKey = 2;

// Gives a pointer into the field's own storage, or null when the field is missing, is not a
// std::any, or holds another type. The cast matches exactly, so T must be the very type that was
// stored: shared_ptr<const HeroRecord> is found, shared_ptr<HeroRecord> would not be.
template <class T>
const T* any_field(const DisplayObject& o, std::string_view key) {
  const Value* v = o.fields.get(key);
  if (!v) return nullptr;
  const auto* a = std::get_if<std::any>(v);
  return a ? std::any_cast<T>(a) : nullptr;
}

}  // namespace

// ---- reading a hero group ----

const HeroRecord* avatar_data(const DisplayObject& hero) {
  // The record is the hero's own copy, put there by avatar_create_from_data. The raw pointer
  // handed back lives only as long as the field does, so don't keep it past a change to
  // "avatar_data".
  const auto* p = any_field<std::shared_ptr<const HeroRecord>>(hero, "avatar_data");
  return p ? p->get() : nullptr;
}

std::shared_ptr<Sprite> avatar_sprite(const DisplayObject& hero) {
  // Null both when there is no sprite field and when the object in it is not a Sprite.
  return std::dynamic_pointer_cast<Sprite>(hero.fields.object("sprite"));
}

// Points at the vector inside the field, so what avatar_start_effects pushes later is seen through
// a pointer taken earlier. Null until creation has set the field.
std::vector<std::shared_ptr<Emitter>>* avatar_emitters(DisplayObject& hero) {
  return hero.fields.any_ptr<std::vector<std::shared_ptr<Emitter>>>("emitters");
}

std::vector<DisplayRef>* avatar_cage(DisplayObject& hero) { return hero.fields.any_ptr<std::vector<DisplayRef>>("cage"); }

HeroState avatar_state(const DisplayObject& hero) { return hero_state(hero); }

// A per-hero cache of the fields, refilled only when the property store's version has moved on.
// Write to the fields, not to the facts: a value changed here is overwritten at the next refill.
// Throws outside a level, since the list lives in the run.
HeroFacts& avatar_facts(PlaySession& s, const DisplayRef& hero) {
  auto& list = avatar_run(s).facts;
  HeroFacts* f = nullptr;
  for (auto& x : list)
    if (x.hero == hero) {
      f = &x;
      break;
    }
  if (!f) {
    f = &list.emplace_back();
    f->hero = hero;
  }
  PropStore& p = hero->fields;
  // Same version as at the last refill: the copies still hold and no field is looked up.
  if (f->version == p.version()) return *f;
  f->supersized = p.flag("supersized");
  // The optional readings keep "not set" apart from a set zero; the plain ones can't tell the two
  // apart.
  f->grow_scale = p.number_opt("grow_scale");
  f->cur_grow_scale = p.number("cur_grow_scale");
  f->fade_pct = p.number_opt("avatar_fade_pct");
  f->fade_start_x = p.number("avatar_fade_start_x");
  f->fire_next = p.number_opt("fire_next_timer");
  f->fire_next_slot = p.slot("fire_next_timer");
  f->last_x = p.number_opt("last_x");
  f->last_offset_x = p.number_opt("last_offset_x");
  f->last_x_slot = p.slot("last_x");
  f->last_offset_x_slot = p.slot("last_offset_x");
  f->fade_time_start = p.number_opt("follower_fade_time_start");
  f->fade_time_end = p.number("follower_fade_time_end");
  f->fade_start_y = p.number_opt("follower_fade_start_y");
  f->hp = p.number("hp");
  f->sprite = avatar_sprite(*hero);
  f->emitters = avatar_emitters(*hero);
  // Noted last, after the slot lookups and the other reads, so the version remembered is the one
  // the store has once this refill is done.
  f->version = p.version();
  return *f;
}

// Callbacks waiting here may hold references to the session, so none may fire once the run is
// gone. This covers only timers made by later(); what tween() and plain_later() start is not in
// this list.
AvatarRun::~AvatarRun() {
  for (const auto& t : timers_)
    if (!t->completed) ctrans_.cancel(t);
}

CtransRef AvatarRun::later(double ms, const DisplayRef& alive, std::function<void()> fn) {
  // What has run or been cancelled needs no cancelling at the end.
  std::erase_if(timers_, [](const CtransRef& t) { return t->completed; });
  std::weak_ptr<DisplayObject> w = alive;
  // Tells "no object to watch" from "the object has died": both give a null lock. Without the flag
  // a callback passed with a null alive would never run.
  const bool watch = alive != nullptr;
  CtransRef t = ctrans_.timer(ms, [w, watch, fn = std::move(fn)] {
    if (watch) {
      auto a = w.lock();
      // A hero that was freed or taken off the display drops the callback silently.
      if (!a || a->is_removed()) return;
    }
    fn();
  });
  timers_.push_back(t);
  return t;
}

TweenId AvatarRun::tween(const DisplayRef& target, TweenParams p) {
  return calls_.tween(target, std::move(p));
}

// A tween with no target values, used purely as a delay. Unlike later(), it adds no check of its
// own that the object is still there, so the callback should look for itself.
void AvatarRun::plain_later(double ms, const DisplayRef& alive, std::function<void()> fn) {
  TweenParams p;
  p.time = ms;
  p.onComplete = std::move(fn);
  tween(alive, std::move(p));
}

// Null when the session has no hero part, and also when the part is of another type.
AvatarRun* find_avatar_run(PlaySession& s) { return dynamic_cast<AvatarRun*>(s.parts.hero.get()); }

// For code that can only work within a level; where a missing run is acceptable, use
// find_avatar_run.
AvatarRun& avatar_run(PlaySession& s) {
  if (AvatarRun* r = find_avatar_run(s)) return *r;
  throw std::logic_error("the hero has no run outside a level");
}

std::unique_ptr<AvatarRun> make_avatar_run(PlaySession& s) { return std::make_unique<AvatarRun>(s.ctrans, s.calls); }

// ---- shared helpers ----

namespace avatar_detail {

CtransRef later(PlaySession& s, double ms, const DisplayRef& alive, std::function<void()> fn) {
  return avatar_run(s).later(ms, alive, std::move(fn));
}

void plain_later(PlaySession& s, double ms, const DisplayRef& alive, std::function<void()> fn) {
  avatar_run(s).plain_later(ms, alive, std::move(fn));
}

// An object's x and y are in its parent's coordinates, so the parent does the conversion. Without
// a parent they are returned unchanged.
Point content_of(const DisplayObject& obj) {
  auto parent = obj.parent();
  return parent ? parent->local_to_content(obj.x, obj.y) : Point{obj.x, obj.y};
}

Point content_to(const DisplayObject& group, Point c) { return group.content_to_local(c.x, c.y); }

// Takes percentages of the content area: with a width of 1000, an x_pct of 25 gives 250, which is
// then converted to the hero group's coordinates. With no group, or a removed one, the content
// point itself comes back.
Point screen_to_group(PlaySession& s, double x_pct, double y_pct) {
  const double cx = s.engine.stage.content_width * x_pct / 100.0;
  const double cy = s.engine.stage.content_height * y_pct / 100.0;
  if (s.Avatar_group && !s.Avatar_group->is_removed()) return s.Avatar_group->content_to_local(cx, cy);
  return {cx, cy};
}

bool gravity_reverse(PlaySession& s) { return s.myLevel && s.myLevel->flag("gravity_reverse"); }

void unlock(PlaySession& s, const std::string& key) {
  if (s.systems.achievements) s.systems.achievements->unlock(key);
}

// Returns the count after the increment, so a stat at 4 gives 5; 0 if no number can be read back.
double bump_stat(PlaySession& s, const std::string& name) {
  SaveRecord rec = s.save.record();
  rec.add({"stats", name}, 1);
  return rec.number({"stats", name}).value_or(0);
}

void ensure_sheets(PlaySession& s) {
  // Made on first need and kept in s.art, so later heroes share the same sheet. The cage images
  // below depend on it.
  if (!s.art.Sprite_image_sheet) s.art.Sprite_image_sheet = s.art.Sprite_factory.hero_sheet().getSheet();
  if (!s.art.Lightning_image_sheet) s.art.Lightning_image_sheet = s.art.Sprite_factory.lightning_sheet().getSheet();
}

void play_effect(PlaySession& s, const DisplayRef& hero, const EffectRecord& e, bool flap) {
  const HeroRecord* rec = avatar_data(*hero);
  auto parent = hero->parent();
  if (!rec || !parent) return;
  if (e.type == "vfx") {
    std::optional<Color> start, finish;
    // The die effect keeps the file's colours; the flap may take the hero's.
    if (flap) {
      start = custom_color(e.particle_start_color, rec->color);
      finish = custom_color(e.particle_finish_color, rec->color);
    }
    // Placed in the hero's parent at the hero's present position, not inside the hero. Both
    // colours stay empty unless this is a flap.
    spawn_emitter(s.engine, s.art, e.name, parent, hero->x, hero->y, start, finish, flap);
    return;
  }
  // An effect of any other type is ignored without a message.
  if (e.type == "feather") effect_feather_play(s.engine, s.art, *hero, e, rec->color);
}

}  // namespace avatar_detail

using namespace avatar_detail;

// ---- creation ----

DisplayRef avatar_create_from_data(PlaySession& s, const HeroRecord& entry, const DisplayRef& group, bool with_cage,
                                   bool with_name) {
  if (!group) return group;
  ensure_sheets(s);
  auto& stage = s.engine.stage;

  // 1. The sprite, tinted and sized so every hero flies at the same size.
  auto sprite = s.art.Sprite_factory.new_sprite(entry.avatar_image);
  SpriteInfo info;
  // An image with no entry keeps the default SpriteInfo.
  if (auto it = s.art.Sprite_info.find(entry.avatar_image); it != s.art.Sprite_info.end()) info = it->second;
  sprite->color_map = info.colors;
  sprite->set_custom_color(entry.color.r, entry.color.g, entry.color.b, 1);
  sprite->set_state("idle");
  // The fallback of 100 keeps a sprite without a width from causing a division by zero below.
  const double sw = sprite->width > 0 ? double(sprite->width) : 100.0;
  // With a tweak size of 90, a sprite 180 wide and an info scale of 1, the scale is 90 / 180 =
  // 0.5.
  sprite->xScale = sprite->yScale = s.tweak.avatar.size / sw * info.scale;
  sprite->rotation = 0;

  // 2. Upside down in the reversed level.
  if (gravity_reverse(s)) group->yScale = -group->yScale;

  // 3. What the hero is.
  group->fields.set("avatar_data", std::any(std::make_shared<const HeroRecord>(entry)));
  group->fields.set("sprite", DisplayRef(sprite));
  group->fields.set("hp", double(entry.level));

  // 4. The layout's placeholder goes.
  if (auto circle = group->fields.object("circle")) {
    circle->remove();
    group->fields.erase("circle");
  }

  // 5. The sprite and the effects that ride with it from the start.
  group->insert(sprite);
  // Must be set before any effect starts: avatar_start_effects gives up when this list, the record
  // or the parent is missing.
  group->fields.set("emitters", std::any(std::vector<std::shared_ptr<Emitter>>{}));
  // Only effects not marked active_only start now; avatar_set_active starts the others.
  if (!entry.constant_effects.empty()) avatar_start_effects(s, group, false);

  // 6. The cage: two rails and seven bars, the top rail drawn over all.
  if (with_cage) {
    std::vector<DisplayRef> cage;
    const SheetData& sheet = s.art.Sprite_factory.hero_sheet();
    const int top = sheet.getFrameIndex("cage_top"), bar = sheet.getFrameIndex("cage_bar");
    for (double y : {-45.0, 45.0}) {
      auto img = stage.new_sheet_image(nullptr, s.art.Sprite_image_sheet, top);
      img->y = y;
      cage.push_back(img);
    }
    for (int k = 0; k <= 6; ++k) {
      auto img = stage.new_sheet_image(nullptr, s.art.Sprite_image_sheet, bar);
      // Spreads the bars evenly from -35 to 35: k = 0 gives -35, k = 3 gives 0, k = 6 gives 35.
      img->x = -35 + 70.0 * k / 6;
      img->yScale = 1.6;
      cage.push_back(img);
    }
    // Inserted back to front: the bars go in first, then the lower rail, and the first entry, the
    // top rail, last. The field keeps the original order, rails before bars.
    for (auto it = cage.rbegin(); it != cage.rend(); ++it) group->insert(*it);
    group->fields.set("cage", std::any(std::move(cage)));
  }

  // 7. The name, below a hero near the top, above one elsewhere.
  if (with_name) {
    // A group at y 60 gets its name at 90, one at y 300 at -90; both are offsets within the group.
    auto text = stage.new_text(group, entry.adjective + " " + entry.noun, 0, group->y < 100 ? 90 : -90,
                               "Freaky Paper Cutouts", 40);
    text->fill.color = {0, 1, 1, 1};
    text->embossed = true;
    text->embossHighlight = {0.6, 1, 1, 1};
    text->embossShadow = {0, 0, 0, 1};
    group->fields.set("name_text", text);
  }
  return group;
}

void avatar_start_effects(PlaySession& s, const DisplayRef& hero, bool active) {
  const HeroRecord* rec = avatar_data(*hero);
  auto parent = hero->parent();
  auto* list = avatar_emitters(*hero);
  if (!rec || !parent || !list) return;
  for (const auto& c : rec->constant_effects) {
    // The two calls, with false at creation and true at activation, split the list between them,
    // so no effect starts twice.
    if (c.active_only != active) continue;
    // Offsets follow the hero's scale: c.y = 10 with a yScale of -1 lands 10 on the other side, as
    // in the reversed level.
    auto e = spawn_emitter(s.engine, s.art, c.name, parent, hero->x + c.x * hero->xScale, hero->y + c.y * hero->yScale,
                           std::nullopt, custom_color(c.particle_finish_color, rec->color));
    if (!e) continue;
    // The unscaled offset from the record is kept, not the position worked out above.
    e->fields.set("vfx_x", c.x);
    e->fields.set("vfx_y", c.y);
    list->push_back(e);
  }
}

// ---- bodies ----

void avatar_create_physics(PlaySession& s, const DisplayRef& hero, const std::string& mode, double scale) {
  // Gives the hero two round fixtures, a solid one and a sensor ring of twice its radius. With a
  // size of 90 and a scale of 1 the radii are 45 and 90.
  if (!hero || hero->is_removed()) return;
  const double size = s.tweak.avatar.size;
  BodyDef def;
  def.type = BodyType::Dynamic;
  // The frame update turns the hero; contacts must not spin it.
  def.isFixedRotation = true;
  def.isSleepingAllowed = false;
  // However crowded the world, every coin it meets is met.
  def.keepsContacts = true;
  def.gravityScale = s.tweak.avatar.gravity_scale;
  FixtureDef solid;
  solid.shape = FixtureDef::Shape::Round;
  solid.radius = scale * size / 2;
  solid.friction = 0.6;
  solid.bounce = 0.4;
  solid.categoryBits = category_hero;
  // Any mode other than "invincible" gets the ordinary mask. The ring's mask is the same in both
  // modes, so pickups are reached either way.
  solid.maskBits = mode == "invincible" ? mask::hero_invincible : mask::hero;
  FixtureDef ring;
  ring.shape = FixtureDef::Shape::Round;
  ring.radius = scale * size;
  ring.isSensor = true;
  ring.density = 0;  // the ring only reaches; it weighs nothing
  ring.categoryBits = category_sensor;
  ring.maskBits = mask::pickup_ring;
  def.fixtures = {solid, ring};
  auto r = s.physics.add_body(hero, def);
  for (const auto& e : r.errors) s.flow.log("hero body: " + e);
  s.physics.set_gravity_scale(hero, s.tweak.avatar.gravity_scale);
}

void avatar_make_invincible(PlaySession& s, const DisplayRef& hero) {
  if (!hero || hero->is_removed()) return;
  // Set before the blink starts, since each step reads this flag to decide whether to go on.
  hero->fields.set("invincible", true);
  avatar_create_physics(s, hero, "invincible", 1);

  // The blink: every 100 ms the alpha flips while the invincibility holds.
  std::weak_ptr<DisplayObject> w = hero;
  // The hero owns its blink (a field, freed with it); the steps hold it
  // weakly, so a blink cut short by the hero's end leaves no cycle behind.
  auto blink = std::make_shared<std::function<void()>>();
  hero->fields.set("blink", std::any(blink));
  std::weak_ptr<std::function<void()>> self = blink;
  Engine& engine = s.engine;
  *blink = [&engine, w, self] {
    auto h = w.lock();
    if (!h || h->is_removed()) return;
    TweenParams p;
    p.time = 50;
    // The flag is gone: one last tween brings the alpha back to 1, and with no onComplete the
    // chain ends here.
    if (!h->fields.flag("invincible")) {
      p.to = {{"alpha", 1}};
      engine.tweens.to(h, std::move(p));
      return;
    }
    p.delay = 50;
    // The middle value decides the direction: from 1 it goes to 0.01, from 0.01 back to 1. Delay
    // and time of 50 ms each make the 100 ms step.
    p.to = {{"alpha", h->alpha > 0.5 ? 0.01 : 1}};
    std::weak_ptr<std::function<void()>> next = self;
    p.onComplete = [next] {
      // The lock also keeps the function alive while it runs, even if the field is replaced
      // meanwhile.
      if (auto n = next.lock(); n && *n) (*n)();
    };
    engine.tweens.to(h, std::move(p));
  };
  plain_later(s, 10, hero, [self] {
    if (auto b = self.lock(); b && *b) (*b)();
  });

  plain_later(s, kInvincibleMs, hero, [&s, w] {
    auto h = w.lock();
    if (!h || h->is_removed()) return;
    // Read before the body is set up anew and put back afterwards, so the hero flies on at the
    // same speed when the invincibility ends.
    const Point v = s.physics.linear_velocity(*h);
    avatar_create_physics(s, h, "normal", 1);
    s.physics.set_linear_velocity(h, v.x, v.y);
    // The blink is not stopped here; its next step finds the flag missing and restores the alpha.
    h->fields.erase("invincible");
    h->fields.erase("pending_invincibility");
  });
}

// ---- activation ----

void avatar_set_active(PlaySession& s, const DisplayRef& hero) {
  assert(hero && avatar_data(*hero) && "avatar_set_active needs a hero made by avatar_create_from_data");
  // Where asserts are compiled out, a hero without a record is left as it was.
  if (!hero || !avatar_data(*hero)) return;
  const HeroRecord& rec = *avatar_data(*hero);

  // 1. The body.
  avatar_create_physics(s, hero, "normal", 1);
  s.physics.set_body_type(hero, BodyType::Dynamic);

  // 2. Contacts.
  std::weak_ptr<DisplayObject> w = hero;
  // The hero holds its listeners, so a strong reference in them would keep the hero alive for
  // ever.
  hero->listeners.add(
      "collision",
      [&s, w](Event& ev) {
        if (auto h = w.lock()) avatar_on_collision(s, h, ev);
        return false;
      },
      &kCollisionKey);
  hero->listeners.add(
      "postCollision",
      [&s, w](Event& ev) {
        if (auto h = w.lock()) avatar_on_post_collision(s, h, ev);
        return false;
      },
      &kPostCollisionKey);
  hero->fields.set("has_collided", false);
  hero->fields.erase("invincible");

  // 3. The effects of an active hero.
  avatar_start_effects(s, hero, true);
  if (rec.bubble_effect) effect_bubble_play(s, hero, *rec.bubble_effect);
  if (rec.rainbow_effect) effect_rainbow_play(s, *hero);

  // 4. Ready for the first tap.
  set_hero_state(*hero, HeroState::Ready);
  s.Avatar = hero;
}

void avatar_detail::remove_collision_handler(const DisplayRef& hero) {
  // Takes off the "collision" handler alone; "postCollision" stays. The key must be the same
  // address that was used to add it.
  if (hero) hero->listeners.remove("collision", &kCollisionKey);
}

// ---- words, names, resets ----

std::string avatar_get_verb(PlaySession& s, const DisplayRef& hero) {
  assert(hero && "avatar_get_verb needs a hero");
  if (!hero) return "";
  const HeroRecord* rec = avatar_data(*hero);
  if (!rec) return "";
  const auto words = hero_verbs(rec->verb);
  // Has to come before the draw: with no words the upper bound below would be -1. With three words
  // the range is 0 to 2.
  if (words.empty()) return "";
  return words[std::size_t(s.engine.random.range(0, int(words.size()) - 1))];
}

void avatar_hide_name(PlaySession& s, const DisplayRef& hero) {
  if (!hero) return;
  auto text = hero->fields.object("name_text");
  if (!text) return;
  // Erased at once, not when the tween ends, so a second call finds no name and starts no second
  // tween. The callback keeps the text alive until it is removed.
  hero->fields.erase("name_text");
  TweenParams p;
  p.to = {{"xScale", 0.0001}, {"yScale", 0.0001}};
  p.time = 400;
  p.onComplete = [text] { text->remove(); };
  s.engine.tweens.to(text, std::move(p));
}

// Followers and a pending fire timer from before must not reach the new level. The run is only
// returned: avatar_run finds it once the caller has stored it in s.parts.hero.
std::unique_ptr<AvatarRun> avatar_game_init(PlaySession& s) {
  s.Followers.clear();
  if (s.Avatar) s.Avatar->fields.erase("fire_next_timer");
  return make_avatar_run(s);
}

void avatar_group_destroy(PlaySession& s) {
  if (auto group = s.Avatar_group) {
    // Nothing of the level's heroes runs on while the group fades.
    for (const auto& child : group->children()) s.engine.tweens.cancel_target(child.get());
    TweenParams p;
    p.to = {{"alpha", 0}};
    p.time = 200;
    // The callback holds the group, which must outlive the session's own reference, dropped below
    // while the fade still runs.
    p.onComplete = [group] { group->remove(); };
    s.engine.tweens.to(group, std::move(p));
  }
  // Cleared at once, so during the 200 ms fade screen_to_group already answers in content
  // coordinates, and a second call here has nothing left to fade.
  s.Avatar_group = nullptr;
  s.Avatar = nullptr;
}

}  // namespace wb
