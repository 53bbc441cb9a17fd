#include "screens/vs_screen.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/sprite_factory.h"
#include "flow/background.h"
#include "flow/globals.h"
#include "flow/placeholder.h"
#include "flow/save.h"
#include "flow/services.h"
#include "gameplay/effects.h"
#include "gameplay/heroes.h"
#include "screens/main_menu_rules.h"
#include "screens/scene_runner.h"

namespace wb {

namespace {
constexpr double kEps = 1e-6;
constexpr const char* kFlame = "snake_fire";

// A second figure of the hero's entity, posed with it, whose parts show only
// strokes widened by `width` screen units: drawn under the hero it rings
// the whole silhouette, so a red hero keeps its edge on the card's red half.
// See-through parts (a glow) and pictures take no ring.
std::shared_ptr<Sprite> outline_figure(GameArt& art, const Sprite& hero, const EntityDef& def, double width) {
  auto ring = art.Sprite_factory.new_sprite(hero.entity());
  ring->xScale = hero.xScale;
  ring->yScale = hero.yScale;
  ring->x = hero.x;
  ring->y = hero.y;
  ring->set_state(hero.state());
  const double k = std::abs(hero.xScale) > 0 ? std::abs(hero.xScale) : 1;
  for (const EntityPart& p : def.parts) {
    auto shape = ring->part(p.name);
    if (!shape) continue;
    shape->tint = {1, 1, 1, 0};  // no fill: the hero's own covers the inside
    const bool solid = p.shape != "image" && p.alpha >= 0.99 && p.fill.color.a >= 0.99;
    shape->strokeWidth = solid ? p.strokeWidth + 2 * width / k : 0;
    shape->stroke = VsScreen::kHeroOutline;
  }
  return ring;
}

}  // namespace

std::string vs_screen_for_level(const LevelCatalogue& cat, const std::string& level) {
  const LevelEntry* e = cat.find_layout(level);
  return e ? e->vs_card : "";
}

std::string vs_screen_for_level(const LevelCatalogue& cat, int level_index) {
  const LevelEntry* e = cat.find(level_index);
  return e ? e->vs_card : "";
}

VsScreen::VsScreen(Engine& engine, Save& save, Sounds& sounds, GameArt& art)
    : engine_(engine), save_(save), sounds_(sounds), art_(art) {}

VsScreen::~VsScreen() {
  engine_.runtime.remove(frame_listener_);
  if (layout_) remove_layout(*layout_);
}

bool VsScreen::show(const std::string& name, int hero_index, std::function<void()> done, std::string* error) {
  close();
  Engine& e = engine_;
  // No physics world: a card has no bodies, though its discs carry shapes.
  LoadOptions o;
  o.apply_gravity = false;
  LoadResult r = load_layout(e, name, o);
  if (!r) {
    if (error) *error = r.error;
    engine_.system.log(LogArea::Flow, LogLevel::Warn, "vs screen: " + r.error);
    return false;
  }
  layout_ = r.layout;
  init_layout(*layout_);
  layout_->view->to_front();
  elapsed_ms_ = 0;
  duration_ms_ = layout_->properties.number("duration", 3000);
  done_ = std::move(done);

  const std::string music = layout_->properties.string("music");
  if (!music.empty()) sounds_.play_music(music, false, true);

  place_hero(hero_index);
  // The card's panels are strong reds and blues, darkest behind the boss's
  // name: every line of it (the names, the V and the S) takes a warm light
  // outline, so black lettering reads on all of them.
  for (const auto& layer : layout_->draw_order)
    for (const auto& obj : layer->objects) {
      DisplayObject& v = *obj->view;
      if (v.kind != Kind::Text || v.strokeWidth > 0) continue;
      v.strokeWidth = std::clamp(v.fontSize * 0.06, 2.0, 5.0);
      v.stroke = {1, 0.94, 0.78, 1};
    }

  const bool lite = lite_graphics_on(save_);
  for (const auto& obj : layout_->objects_with_class("sprite")) {
    const std::string effect = obj->view->fields.string("emitter");
    if (auto s = dress_placeholder(art_, obj->view)) bosses_.push_back(s);
    // In the placeholder, so the flames keep its place in the draw order.
    if (!effect.empty() && !lite)
      if (auto em = spawn_emitter(engine_, art_, effect, obj->view, 0, 0)) emitters_.push_back(em);
  }

  if (layout_->properties.string("fire_effect") == "1") {
    // Flames licking up behind the first line of the boss's name.
    if (auto fire = layout_->find_object("text_fire"); fire && fire->view) {
      const DisplayRef text = fire->view, parent = text->parent();
      const double w = std::max<double>(text->width, 60.0) + 40;
      for (int i = 0; i < kFlamesUnderName; ++i) {
        const double x = text->x - w / 2 + w * (i + 0.5) / kFlamesUnderName;
        auto em = spawn_emitter(engine_, art_, kFlame, parent, x, text->y + text->height * 0.3);
        if (!em) continue;
        em->xScale = em->yScale = kFlameScale;
        const auto& kids = parent->children();
        auto at = std::find(kids.begin(), kids.end(), text);
        if (at != kids.end()) parent->insert_at(std::size_t(at - kids.begin()), em);
        flames_.push_back(em);
      }
    }
  }

  frame_listener_ = e.runtime.add("enterFrame", [this](Event&) {
    frame(engine_.clock.frame_seconds());
    return false;
  });
  return true;
}

void VsScreen::place_hero(int hero_index) {
  if (!hero_record(hero_index)) hero_index = 1;
  // The hero as the player has made it: its words and its colour.
  const HeroRecord hero = menu_rules::hero_with_custom(save_.record(), hero_index);
  const HeroRecord* rec = &hero;
  const std::string adjective = hero.adjective, noun = hero.noun;
  for (const auto& [key, words] : {std::pair{"text_adjective", adjective}, std::pair{"text_noun", noun}}) {
    auto t = layout_->find_object(key);
    if (!t || !t->view) continue;
    t->view->text = words;
    engine_.stage.measure_text(*t->view);
  }
  auto circle = layout_->find_object("hero_circle");
  if (!circle || !circle->view) return;
  auto s = art_.Sprite_factory.new_sprite(rec->avatar_image);
  double ew = 100, eh = 100;
  if (auto def = art_.Sprite_factory.entity(rec->avatar_image)) {
    if (def->width > 0) ew = def->width;
    if (def->height > 0) eh = def->height;
  }
  SpriteInfo info;
  if (auto it = art_.Sprite_info.find(rec->avatar_image); it != art_.Sprite_info.end()) info = it->second;
  s->color_map = info.colors;
  s->set_custom_color(rec->color.r, rec->color.g, rec->color.b, 1);
  s->set_state("idle");
  const DisplayObject& c = *circle->view;
  const double k = kHeroFill * std::min(c.width / ew, c.height / eh);
  s->xScale = s->yScale = k;
  s->x = (0.5 - c.anchorX) * c.width;
  s->y = (0.5 - c.anchorY) * c.height;
  // The white disc stays: the hero stands in its spotlight, ringed in light
  // where it reaches past the disc onto the card's reds.
  if (auto def = art_.Sprite_factory.entity(rec->avatar_image)) {
    hero_outline_ = outline_figure(art_, *s, *def, kHeroOutlineWidth);
    circle->view->insert(hero_outline_);
  }
  circle->view->insert(s);
  hero_ = s;
}

void VsScreen::frame(double dt) {
  if (!layout_) return;
  elapsed_ms_ += dt * 1000;
  if (elapsed_ms_ + kEps >= duration_ms_) finish();
}

void VsScreen::finish() {
  auto done = std::move(done_);
  done_ = nullptr;
  close();
  if (done) done();
}

void VsScreen::close() {
  engine_.runtime.remove(frame_listener_);
  frame_listener_ = 0;
  done_ = nullptr;
  if (layout_) remove_layout(*layout_);
  layout_.reset();
  hero_.reset();
  hero_outline_.reset();
  bosses_.clear();
  emitters_.clear();
  flames_.clear();
}

}  // namespace wb
