/*
 * Draws the decorative effects of play: emitters, feathers, bubbles, the rainbow ribbon, speed
 * dust and the coin shower. Most effects follow one pattern: place an object, hand it a few
 * overlapping tweens, and let the last of them remove it. The two kinds of bubble instead keep
 * going through timers that start the next round, and those timers belong to the level. State of a
 * running level sits in RunningEffects, which must exist before any bubble, rainbow or dust
 * function touches it, while emitters, feathers and coins need just the engine and the art.
 * LevelEffects forwards the game's calls to the free functions with the current session.
 */
#include "gameplay/effects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "flow/globals.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/tweak.h"
#include "services/helpers.h"

namespace wb {

namespace {

// The two tags must stay different: effect_bubble_clear and bubbles_clear each cancel by tag
// alone, so a shared tag would make clearing the hero's bubbles stop the scenery's as well.
constexpr const char* kBubbleTag = "bubble effects";
constexpr const char* kDecorationTag = "bubbles";

// Bubbles rise 80% of the screen's height at 70..130 units a second.
constexpr double kRiseShare = 0.8;
// Dust shows from this level speed up and is fully stretched 300 faster.
constexpr double kDustSpeed = 400;

int random_whole(Engine& e, int lo, int hi) { return e.random.range(lo, hi); }
double random_fraction(Engine& e) { return e.random.next(); }

// The hero's x and y are in its parent's coordinates, so effects drawn in that same group can use
// them unconverted. An object without a parent falls back to the stage root.
DisplayRef parent_or_root(Engine& e, const DisplayObject& obj) {
  auto p = obj.parent();
  return p ? p : e.stage.root();
}

// The tween that ends an object: its other tweens go with it.
std::function<void()> remove_when_done(Engine& e, const DisplayRef& obj) {
  // The callback holds the object weakly, so a pending tween does not keep alive something that
  // was already removed elsewhere; in that case it does nothing.
  std::weak_ptr<DisplayObject> weak = obj;
  return [&tweens = e.tweens, weak] {
    if (auto o = weak.lock()) {
      // Fades here end before the movement does, so tweens are still running on the object at this
      // point. They are dropped before it leaves the stage.
      tweens.cancel_target(o.get());
      o->remove();
    }
  };
}

// Times are in milliseconds. An empty `to` animates nothing and serves as a plain timer whose
// onComplete is the point.
TweenParams tween(std::map<std::string, double> to, double time, double delay = 0, std::string tag = "") {
  TweenParams p;
  p.to = std::move(to);
  p.time = time;
  p.delay = delay;
  p.tag = std::move(tag);
  return p;
}

// The prefix and channel make the key, so "startColor" gives "startColorRed" and so on. Alpha is
// not written: the effect keeps the alpha of its own file, whatever c.a holds.
void set_color_keys(nlohmann::json& j, const char* prefix, const Color& c) {
  const std::string p = prefix;
  j[p + "Red"] = c.r;
  j[p + "Green"] = c.g;
  j[p + "Blue"] = c.b;
}

}  // namespace

const std::vector<std::string>& emitter_effect_names() {
  static const std::vector<std::string> names{"phoenix",   "explosion",  "fairy",      "pixeljump",  "level_star",
                                              "firework",  "snake_fire", "snake_head", "snake_trail"};
  return names;
}

bool emitter_forces_absolute(const std::string& name) {
  return name == "fairy" || name == "pixeljump" || name == "snake_trail";
}

RunningEffects::~RunningEffects() {
  // The group is null when dustfield_create was never called for this level.
  if (dust_group) dust_group->remove();
}

RunningEffects& running_effects(PlaySession& s) {
  // The cast gives null both for an empty slot and for a part of another type, so the two cases
  // end in the same exception.
  if (auto* fx = dynamic_cast<RunningEffects*>(s.parts.effects.get())) return *fx;
  throw std::logic_error("running_effects: no level is being played");
}

namespace {

class LevelEffects final : public EffectsSystem {
 public:
  using EffectsSystem::EffectsSystem;
  std::unique_ptr<LevelPart> effects_game_init() override { return std::make_unique<RunningEffects>(); }
  std::vector<std::string> pictures() override {
    PlaySession& s = current_session(game_);
    Engine& engine = s.engine;
    std::vector<std::string> out;
    // The texture names below come from the parameter tables, so these have to be read first.
    load_emitters(engine, s.art);
    // Entries without a texture name, or whose picture is not found, are skipped. Two effects that
    // share a texture put its path in the list twice.
    for (const auto& [name, params] : s.art.Emitter_params)
      if (auto tex = params.find("textureFileName"); tex != params.end() && tex->is_string())
        if (auto path = engine.system.resource_path("images", tex->get<std::string>())) out.push_back(*path);
    // A hero's crash and a rescue's lightning ring.
    if (auto path = engine.system.resource_path("images", "explosion.png")) out.push_back(*path);
    if (auto sheet = s.art.Sprite_factory.lightning_sheet().getSheet()) out.push_back(sheet->file);
    return out;
  }
  // The wb:: is needed here and below: inside the class the plain name would find the member
  // itself, which hides the free function.
  void dustfield_create() override { wb::dustfield_create(current_session(game_)); }
  void dustfield_doframe(double dt) override { wb::dustfield_doframe(current_session(game_), dt); }
  void effect_bubble_move_camera(double speed) override {
    wb::effect_bubble_move_camera(current_session(game_), speed);
  }
  void effect_rainbow_move_camera(double head_x) override {
    wb::effect_rainbow_move_camera(current_session(game_), head_x);
  }
  void effect_bubble_clear() override { wb::effect_bubble_clear(current_session(game_)); }
  void effect_rainbow_clear() override { wb::effect_rainbow_clear(current_session(game_)); }
};

}  // namespace

std::shared_ptr<EffectsSystem> make_effects_system(Game& game) { return std::make_shared<LevelEffects>(game); }

// ---- particle emitters ----

void load_emitters(Engine& engine, GameArt& art) {
  if (art.emitters_loaded) return;
  // Set before reading, so a file that fails is not read and logged again each time an effect is
  // asked for.
  art.emitters_loaded = true;
  for (const auto& name : emitter_effect_names()) {
    auto j = read_emitter_params(engine, name);  // logs what is wrong
    if (!j) continue;
    if (!j->is_object()) {
      engine.system.log(LogArea::Flow, LogLevel::Warn, "emitter: vfx_" + name + ".rg is not a table of parameters");
      continue;
    }
    // Written after the file is read, so it overrides a value the file may hold.
    if (emitter_forces_absolute(name)) (*j)["absolutePosition"] = true;
    art.Emitter_params[name] = std::move(*j);
  }
}


// The pointer leads into the table shared by all users of the effect, so it is for reading;
// emitter_params_colored makes the copy to change.
const nlohmann::json* emitter_params(Engine& engine, GameArt& art, const std::string& name) {
  load_emitters(engine, art);
  auto it = art.Emitter_params.find(name);
  if (it == art.Emitter_params.end()) {
    // An effect whose file failed was said once, as it was read; every coin
    // or hit that shows it need not say it again.
    const auto& known = emitter_effect_names();
    if (std::find(known.begin(), known.end(), name) == known.end())
      engine.system.log(LogArea::Flow, LogLevel::Warn, "emitter: no parameters for effect '" + name + "'");
    return nullptr;
  }
  return &it->second;
}


nlohmann::json emitter_params_colored(Engine& engine, GameArt& art, const std::string& name,
                                      const std::optional<Color>& start, const std::optional<Color>& finish) {
  const nlohmann::json* base = emitter_params(engine, art, name);
  // An unknown effect gives an empty table instead of null, so callers that must tell the two
  // apart check emitter_params first, as spawn_emitter does.
  if (!base) return nlohmann::json::object();
  nlohmann::json j = *base;  // the shared table never changes
  if (start) set_color_keys(j, "startColor", *start);
  if (finish) set_color_keys(j, "finishColor", *finish);
  return j;
}


// Only the exact word "custom" picks the hero's colour. With anything else the result is empty and
// emitter_params_colored leaves the file's colour alone.
std::optional<Color> custom_color(const std::string& record_color, const HeroColor& hero) {
  if (record_color != "custom") return std::nullopt;
  return Color{hero.r, hero.g, hero.b, 1};
}

std::shared_ptr<Emitter> spawn_emitter(Engine& engine, GameArt& art, const std::string& name,
                                       const DisplayRef& parent, double x, double y,
                                       const std::optional<Color>& start, const std::optional<Color>& finish,
                                       bool to_back) {
  // Checked before the copy is made, since emitter_params_colored would hand make_emitter an empty
  // table for an effect without parameters.
  if (!emitter_params(engine, art, name)) return nullptr;
  auto em = make_emitter(engine, emitter_params_colored(engine, art, name, start, finish), parent, x, y);
  if (em && to_back) em->to_back();
  return em;
}


// ---- feathers ----

void effect_feather_play(Engine& engine, GameArt& art, const DisplayObject& hero, int min_effects,
                         int max_effects, const Color& color) {
  // Bounds given the wrong way round are swapped, so the range below is always in order.
  if (max_effects < min_effects) std::swap(min_effects, max_effects);
  const int n = random_whole(engine, min_effects, max_effects);
  const DisplayRef parent = parent_or_root(engine, hero);
  const auto info = art.Sprite_info.find("effect_feather");
  auto& tw = engine.tweens;
  for (int i = 0; i < n; ++i) {
    auto f = art.Sprite_factory.new_sprite("effect_feather");
    // Without a sprite info entry the feather is still shown, just untinted. The colour map has to
    // be set first, as it names the parts the custom colour applies to.
    if (info != art.Sprite_info.end()) {
      f->color_map = info->second.colors;
      f->set_custom_color(color.r, color.g, color.b, 1);
    }
    f->x = hero.x + random_whole(engine, -50, 50);
    f->y = hero.y + random_whole(engine, -30, 30);
    f->alpha = 0;
    tw.to(f, tween({{"alpha", 1}}, 200));
    // The lower bound matters: fading in takes 200 ms and fading out starts at t - 600, so at t =
    // 800 the second starts just as the first ends. A smaller t would make both work on alpha at
    // once.
    const double t = random_whole(engine, 800, 1600);
    TweenParams drift =
        tween({{"y", double(random_whole(engine, 60, 100))}, {"x", double(random_whole(engine, -40, 40))}}, t);
    // Makes the targets offsets from where the feather starts, so it sinks 60 to 100 units rather
    // than moving to that place.
    drift.delta = true;
    tw.to(f, std::move(drift));
    // The fade ends 200 ms before the drift: with t = 1200 it runs from 600 to 1000, and the
    // feather is removed while still moving.
    TweenParams out = tween({{"alpha", 0}}, 400, t - 600);
    out.onComplete = remove_when_done(engine, f);
    tw.to(f, std::move(out));
    f->set_state(random_fraction(engine) < 0.5 ? "v1" : "v2", random_fraction(engine));
    parent->insert(f);
    // About half of the feathers go behind the hero, the others stay in front.
    if (random_fraction(engine) < 0.5) f->to_back();
  }
}

// ---- hero bubbles ----

namespace {

// One link of the chain: wait 1.2 to 2.5 seconds, then effect_bubble_spawn makes a bubble and
// calls this again. Just one wait is pending per chain, so cancelling it by its tag stops the
// chain.
void schedule_bubble(PlaySession& s, const DisplayRef& hero) {
  TweenParams wait = tween({}, random_whole(s.engine, 1200, 2500), 0, kBubbleTag);
  std::weak_ptr<DisplayObject> weak = hero;
  wait.onComplete = [&s, weak] {
    if (auto h = weak.lock()) effect_bubble_spawn(s, h);
  };
  // Held weakly: a hero removed before the wait runs out ends the chain; a
  // call of the level's, so the chain also ends with the level.
  s.calls.tween(hero, std::move(wait));
}

}  // namespace

void effect_bubble_play(PlaySession& s, const DisplayRef& hero, const BubbleEffect& offset) {
  if (!hero) return;
  // Stored on the hero so that each later spawn can read it. The type must stay Point, because
  // effect_bubble_spawn asks for exactly that type and uses a zero offset otherwise.
  hero->fields.set("bubble_offset", std::any(Point{offset.x, offset.y}));
  // Tagged like every later step, so clear() also stops a chain whose first
  // bubble has not risen yet.
  schedule_bubble(s, hero);
}

void effect_bubble_spawn(PlaySession& s, const DisplayRef& hero) {
  if (!hero || hero->is_removed()) return;
  RunningEffects& fx = running_effects(s);
  auto& stage = s.engine.stage;
  auto& tw = s.engine.tweens;
  const DisplayRef parent = parent_or_root(s.engine, *hero);
  auto b = stage.new_image(parent, "bubble.png");
  b->to_back();
  b->alpha = 0;
  Point off{};
  if (auto* p = hero->fields.any_ptr<Point>("bubble_offset")) off = *p;
  // Turns the offset with the hero, whose rotation is in degrees: at 180 degrees an offset of (30,
  // 0) becomes (-30, 0).
  vector_rotate(off, hero->rotation * M_PI / 180.0);
  b->x = hero->x + off.x;
  b->y = hero->y + off.y;
  const double size = 0.75 + 0.5 * random_fraction(s.engine);
  b->xScale = b->yScale = size;
  b->rotation = random_fraction(s.engine) * 360;

  const double rise = kRiseShare * stage.content_height;
  // Distance over speed gives seconds, times 1000 for the tween. On a stage 500 high the rise is
  // 400, and at 100 units a second it takes 4000 ms.
  const double d = rise / random_whole(s.engine, 70, 130) * 1000;
  // The rise animates y alone, which leaves x free for effect_bubble_move_camera to scroll in the
  // meantime.
  TweenParams up = tween({{"y", -rise}}, d, 0, kBubbleTag);
  up.delta = true;
  tw.to(b, std::move(up));
  tw.to(b, tween({{"alpha", 1}}, 100, 0, kBubbleTag));
  // Starts 350 ms before the rise ends and lasts 300, so with d = 4000 the bubble fades from 3650
  // to 3950 and is gone before it would stop.
  TweenParams out = tween({{"alpha", 0}}, 300, d - 350, kBubbleTag);
  std::weak_ptr<DisplayObject> weak = b;
  auto gone = remove_when_done(s.engine, b);
  // The level's call: it never runs once the level, and with it `fx`, is gone.
  out.onComplete = [&fx, weak, gone] {
    // Leaves the set before it is removed, so the camera no longer moves it and the set does not
    // hold on to it.
    if (auto o = weak.lock()) fx.hero_bubbles.erase(o);
    gone();
  };
  s.calls.tween(b, std::move(out));
  schedule_bubble(s, hero);
  fx.hero_bubbles.insert(b);
}

void effect_bubble_move_camera(PlaySession& s, double speed) {
  for (const auto& b : running_effects(s).hero_bubbles) b->x -= speed * s.globals.Frametime;
}

void effect_bubble_clear(PlaySession& s) {
  running_effects(s).hero_bubbles.clear();
  s.engine.tweens.cancel_tag(kBubbleTag);
}

// ---- rainbow ----

void effect_rainbow_play(PlaySession& s, const DisplayObject& hero) {
  RunningEffects& fx = running_effects(s);
  const DisplayRef parent = parent_or_root(s.engine, hero);
  for (int i = 1; i <= kRainbowStrips; ++i) {
    auto strip = s.engine.stage.new_image(parent, "rainbow_effect.png", 2, 32);
    strip->to_back();
    strip->alpha = 0;
    // The head strips fade in, the tail fades away.
    const double a = i < 10 ? i / 10.0 : 1 - (i - 10) / 40.0;
    s.engine.tweens.to(strip, tween({{"alpha", a}}, 800));
    fx.rainbow.push_back(strip);
  }
}

// Each strip is placed its own width behind the one before, at the height the hero's trail has
// there. At width 2, the 50 strips reach from head_x to head_x - 98. Without a hero the ribbon
// stays where it is.
void effect_rainbow_move_camera(PlaySession& s, double head_x) {
  if (!s.Avatar) return;
  double x = head_x;
  for (const auto& strip : running_effects(s).rainbow) {
    strip->x = x;
    strip->y = s.trail.get_y(x).value_or(-100);  // no path here: park it above the screen
    x -= strip->width;
  }
}

void effect_rainbow_clear(PlaySession& s) {
  RunningEffects& fx = running_effects(s);
  for (const auto& strip : fx.rainbow) {
    TweenParams out = tween({{"alpha", 0}}, 200);
    out.onComplete = remove_when_done(s.engine, strip);
    s.engine.tweens.to(strip, std::move(out));
  }
  // From here the camera no longer lays out these strips; they fade where they are and remove
  // themselves, and a new rainbow can start at once.
  fx.rainbow.clear();
}

// ---- speed dust ----

void dustfield_create(PlaySession& s) {
  RunningEffects& fx = running_effects(s);
  // Called again in the same level, this replaces the old field, so the list is cleared below
  // along with the group that held its dots.
  if (fx.dust_group) fx.dust_group->remove();
  auto& stage = s.engine.stage;
  fx.dust_group = stage.new_group();
  s.flow.insert_under_hud(fx.dust_group);
  fx.dust.clear();
  const int w = int(stage.content_width), h = int(stage.content_height);
  for (int i = 0; i < s.tweak.dustfield.max_particles; ++i) {
    auto p = stage.new_rect(fx.dust_group, random_whole(s.engine, -w, w), random_whole(s.engine, -h, h), 2, 2);
    // Dots start invisible; dustfield_doframe shows them once the level is fast enough.
    p->alpha = 0;
    fx.dust.push_back(p);
  }
}

void dustfield_doframe(PlaySession& s, double dt) {
  if (!s.myLevel) return;
  RunningEffects& fx = running_effects(s);
  const auto speed = s.myLevel->fields.number_opt("level_speed");
  if (!speed) {
    s.flow.log("dustfield: the playing layout has no level_speed");
    return;
  }
  const double v = *speed;
  if (v < kDustSpeed) {
    // The flag saves going through all the dots on each slow frame: they are hidden once, and it
    // is reset when the speed is back at the threshold.
    if (!fx.dust_hidden) {
      for (const auto& p : fx.dust) p->alpha = 0;
      fx.dust_hidden = true;
    }
    return;
  }
  // k is 0 at speed 400 and 1 at 700, giving alpha 0.3 and a stretch of 9 there. Alpha reaches its
  // limit of 0.4 at about 800.
  const double k = (v - kDustSpeed) / 300;
  fx.dust_hidden = false;
  const double a = std::min(0.3 * k, 0.4);
  const double stretch = 1 + 8 * k;
  const double W = s.engine.stage.content_width;
  const int h = int(s.engine.stage.content_height);
  for (const auto& p : fx.dust) {
    p->x -= v * dt;
    if (p->x < 0) {
      // Recycled to the right instead of made anew.
      p->x += random_whole(s.engine, int(W), int(1.5 * W));
      p->y = random_whole(s.engine, -h, h);
    }
    p->alpha = a;
    p->xScale = stretch;
  }
}

// ---- decoration bubbles ----

namespace {

// One round for a scenery bubble. Unlike the hero's bubbles the object is not removed at the end
// but reused, so each round first drops leftover tweens and puts the object back at its starting
// height.
void decoration_rise(PlaySession& s, const DisplayRef& obj) {
  if (!obj || obj->is_removed()) return;
  auto& tw = s.engine.tweens;
  tw.cancel_target(obj.get());
  // The rise is relative to the current y, so without this reset each round would start where the
  // last one ended.
  obj->y = obj->fields.number("start_y");
  obj->alpha = 0;
  const double rise = kRiseShare * s.engine.stage.content_height;
  const double d = rise / random_whole(s.engine, 70, 130) * 1000;
  TweenParams up = tween({{"y", -rise}}, d, 0, kDecorationTag);
  up.delta = true;
  tw.to(obj, std::move(up));
  tw.to(obj, tween({{"alpha", 1}}, 100, 0, kDecorationTag));
  tw.to(obj, tween({{"alpha", 0}}, 300, d - 350, kDecorationTag));
  // The pause counts from the end of the rise, so the fade is over by the time the next round
  // moves the bubble back down.
  TweenParams again = tween({}, d + random_whole(s.engine, 500, 2000), 0, kDecorationTag);
  std::weak_ptr<DisplayObject> weak = obj;
  again.onComplete = [&s, weak] {
    if (auto o = weak.lock()) decoration_rise(s, o);
  };
  s.calls.tween(obj, std::move(again));
}

}  // namespace

void bubbles_add(PlaySession& s, const DisplayRef& obj) {
  if (!obj) return;
  // Must be stored before the first round, which reads it back as the height to start from.
  obj->fields.set("start_y", obj->y);
  TweenParams wait = tween({}, random_whole(s.engine, 500, 2000), 0, kDecorationTag);
  std::weak_ptr<DisplayObject> weak = obj;
  wait.onComplete = [&s, weak] {
    if (auto o = weak.lock()) decoration_rise(s, o);
  };
  s.calls.tween(obj, std::move(wait));
}

// Cancels the waits along with the movement, so no further round starts; the objects stay on the
// stage as they are.
void bubbles_clear(PlaySession& s) { s.engine.tweens.cancel_tag(kDecorationTag); }

// ---- coin shower ----

void coin_effect_play(Engine& engine, GameArt& art, const DisplayRef& group, Point from, Point to, std::optional<int> count) {
  if (!group) return;
  // A count above 50 is cut to 50, and zero or less shows nothing.
  const int n = std::min(count.value_or(kCoinShowerMax), kCoinShowerMax);
  if (n <= 0) return;
  const SheetData& hero_sheet = art.Sprite_factory.hero_sheet();
  // The frame number is looked up in the hero sheet's data, whichever of the two sheets supplies
  // the picture.
  const auto sheet = art.Sprite_image_sheet ? art.Sprite_image_sheet : hero_sheet.getSheet();
  const int frame = hero_sheet.getFrameIndex("coin1");
  auto& stage = engine.stage;
  auto& tw = engine.tweens;
  const int sx = int(std::lround(0.04 * stage.content_width));
  const int sy = int(std::lround(0.04 * stage.content_height));
  for (int i = 1; i <= n; ++i) {
    auto c = stage.new_sheet_image(nullptr, sheet, frame);
    c->x = from.x + random_whole(engine, -sx, sx);
    c->y = from.y + random_whole(engine, -sy, sy);
    c->xScale = c->yScale = 0.8;
    c->alpha = 0;
    group->insert(c);
    const double t = random_whole(engine, 1200, 2000);
    // Coins leave one after another, 15 ms apart: the first after 15 ms, the fiftieth after 750.
    const double delay = 15.0 * i;
    tw.to(c, tween({{"alpha", 1}}, 200, delay));
    // x and y get separate tweens because their easing differs, which bends the path. Both share t
    // and the delay, so the coin arrives in both at the same time and only one of them needs to
    // remove it.
    TweenParams across = tween({{"x", to.x}}, t, delay);
    across.transition = easing::in_out_back;
    across.onComplete = remove_when_done(engine, c);
    tw.to(c, std::move(across));
    TweenParams down = tween({{"y", to.y}, {"xScale", 0.2}, {"yScale", 0.2}}, t, delay);
    down.transition = easing::in_out_quad;
    tw.to(c, std::move(down));
  }
}

}  // namespace wb
