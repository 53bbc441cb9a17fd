#include "screens/scene_runner.h"
#include "engine/checked_int.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/lines_per_kind.h"
#include "engine/physics.h"
#include "engine/shown_text.h"
#include "engine/sprite_factory.h"
#include "engine/tween.h"
#include "flow/background.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "flow/placeholder.h"
#include "flow/tweak.h"

namespace wb {

namespace {

constexpr double kEps = 1e-6;  // frame sums of 1/30 s land a hair short of whole ms
constexpr const char* kSeenTable = "scenes_seen";

bool is_on(const DisplayObject& v, std::string_view key) {
  const std::string s = v.fields.string(key);
  return s == "1" || s == "true";
}

// The behaviour "flap" as the scenes need it, for a game that has no
// behaviours module yet: when the actor has sunk below its next flap height
// a falling body is kicked up by flap_speed, the next height is drawn about
// the current one, and the figure flaps.
void scene_flap(PlaySession& s, const DisplayRef& v) {
  const double next = v->fields.number("next_flap_y", v->y);
  if (v->y <= next) return;
  const Point vel = s.physics.linear_velocity(*v);
  if (vel.y > 0) s.physics.set_linear_velocity(v, vel.x, -v->fields.number("flap_speed", 0));
  const int spread = checked_int(std::floor(v->fields.number("flap_variance", 0) * s.engine.stage.content_height), 0, 1 << 20, 0);
  v->fields.set("next_flap_y", v->y + (spread > 0 ? s.engine.random.range(-spread, spread) : 0));
  if (auto spr = std::dynamic_pointer_cast<Sprite>(v->fields.object("sprite"))) spr->play_action("flap");
}

// The radius of an actor's round shape as the layout gives it.
double actor_radius(const LayoutObject& o) {
  if (o.record)
    for (const auto& s : o.record->physics.shapes)
      if (s.bodyShape == "Round" && s.radius > 0) return s.radius;
  return o.view ? o.view->width / 2 : 32;
}

}  // namespace

// ---- properties and helpers ---------------------------------------------------

StorySceneProperties StorySceneProperties::read(const Layout& scene) {
  StorySceneProperties p;
  const PropStore& f = scene.properties;
  p.background = f.string("background");
  p.music = f.string("music");
  p.duration = f.number("duration", 0);
  p.add_npcs_delay = f.number("add_npcs_delay", 0);
  p.pan_delay = f.number("pan_delay", 0);
  p.pan_time = f.number("pan_time", 0);
  p.pan_target_x = f.number("pan_target_x", 0);
  p.skippable = f.string("skippable") == "1";
  return p;
}

double vehicle_distance(double t_ms, double accel_time_ms, double top_speed) {
  if (t_ms <= 0) return 0;
  const double t = t_ms / 1000, T = std::max(0.0, accel_time_ms) / 1000;
  if (t <= T) return top_speed * t * t / (2 * T);
  return top_speed * T / 2 + top_speed * (t - T);
}

// ---- the runner -------------------------------------------------------------------

SceneRunner::SceneRunner(Game& game, Cursor& cursor) : game_(game), overlay_(game.engine, cursor) {}

SceneRunner::~SceneRunner() {
  // The game may be going away: only what outlives this runner is touched.
  if (state_ != State::Running) return;
  state_ = State::Ended;
  game_.engine.runtime.remove(frame_listener_);
  npc_deinit(game_);
  overlay_.remove();
  for (auto* l : {&scene_, &background_})
    if (*l) remove_layout(**l);
  game_.physics.set_reference(old_reference_);
}

double SceneRunner::pan_target() const { return props_.pan_target_x * game_.engine.stage.content_width / 100.0; }

double SceneRunner::camera_x() const { return scene_ ? scene_->cameraPos.x : 0; }

bool SceneRunner::play(const std::string& scene, std::function<void()> done, std::string* error) {
  if (state_ == State::Running) end(false);
  Engine& e = game_.engine;
  LoadOptions o;
  o.physics = &game_.physics;
  LoadResult r = load_layout(e, scene, o);
  if (!r) {
    if (error) *error = r.error;
    game_.log("scene: " + r.error);
    return false;
  }
  scene_ = r.layout;
  init_layout(*scene_);
  name_ = scene;
  props_ = StorySceneProperties::read(*scene_);
  elapsed_ms_ = 0;
  flyers_started_ = pan_started_ = false;
  pan_from_ = 0;
  vehicles_.clear();
  flyers_.clear();
  rider_sprites_.clear();

  // 1. The background behind the scene, scrolled by the scene's camera.
  if (!props_.background.empty()) {
    BackgroundLoad b = load_background(e, props_.background, lite_graphics_on(game_));
    if (b) {
      background_ = b.layout;
      background_->fields.set("cur_music", props_.music);
    } else {
      game_.log("scene " + scene + ": background: " + b.error);
    }
  }
  // 2. The scene's own music, not the background's.
  if (!props_.music.empty()) game_.sounds.play_music(props_.music, true, true);

  // Bodies live in the frame of the actors' layer.
  old_reference_ = game_.physics.reference();
  Layer* actors = scene_->find_layer("Scene");
  game_.physics.set_reference(actors ? actors->view : scene_->view);

  // 3. Riders get their figures; vehicles gather their wheels and riders.
  for (const auto& obj : scene_->objects_with_class("sprite")) {
    auto s = dress_placeholder(game_, obj->view);
    if (!s) continue;
    rider_sprites_.push_back(s);
    if (is_on(*obj->view, "captive")) add_cage(obj->view);
  }
  separate_cages();
  gather_vehicles();
  flyers_ = scene_->objects_with_class("NPC");

  if (props_.skippable) {
    std::string why;
    if (!overlay_.show([this] { skip(); }, &why)) game_.log("scene " + scene + ": skip overlay: " + why);
  }

  old_page_ = game_.globals.Game_page;
  game_.globals.Game_page = Page::Scene;
  done_ = std::move(done);
  state_ = State::Running;
  frame_listener_ = e.runtime.add("enterFrame", [this](Event&) {
    frame(game_.engine.clock.frame_seconds());
    return false;
  });
  if (props_.add_npcs_delay <= 0) start_flyers();
  return true;
}

void SceneRunner::add_cage(const DisplayRef& view) {
  if (!hero_sheet_) hero_sheet_ = std::make_unique<SheetData>(load_hero_sheet(game_.engine));
  const int top = hero_sheet_->getFrameIndex("cage_top"), bar = hero_sheet_->getFrameIndex("cage_bar");
  if (!top || !bar) return;
  Stage& st = game_.engine.stage;
  // The cage of a caged hero in play, scaled from the hero's size there to the placeholder.
  auto cage = st.new_group(view);
  cage->name = "cage";
  cage->xScale = cage->yScale = std::min<double>(view->width, view->height) / game_.tweak.avatar.size;
  cage->x = (0.5 - view->anchorX) * view->width;
  cage->y = (0.5 - view->anchorY) * view->height;
  for (int k = 0; k <= 6; ++k) {
    auto img = st.new_sheet_image(cage, hero_sheet_->getSheet(), bar);
    img->x = -35 + 70.0 * k / 6;
    img->yScale = 1.6;
  }
  for (double y : {-45.0, 45.0}) st.new_sheet_image(cage, hero_sheet_->getSheet(), top)->y = y;
  cages_.push_back(cage);
}

// A scene packs its captives close together on their vehicle, and cages as
// roomy as in play (a third wider than the captive) would overlap: each pair
// of cages that would is drawn in by the same factor until they just meet,
// never below kCageShrinkMin of their size.
void SceneRunner::separate_cages() {
  struct Box {
    DisplayRef cage;
    double cx, cy, hx, hy, k = 1;
  };
  std::vector<Box> boxes;
  for (const auto& weak : cages_) {
    auto c = weak.lock();
    double x0, y0, x1, y1;
    if (!c || !c->content_bounds(x0, y0, x1, y1)) continue;
    boxes.push_back({c, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2});
  }
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      Box &a = boxes[i], &b = boxes[j];
      const double fx = std::abs(a.cx - b.cx) / (a.hx + b.hx), fy = std::abs(a.cy - b.cy) / (a.hy + b.hy);
      const double fit = std::clamp(std::max(fx, fy), kCageShrinkMin, 1.0);
      a.k = std::min(a.k, fit), b.k = std::min(b.k, fit);
    }
  for (Box& b : boxes) b.cage->xScale *= b.k, b.cage->yScale *= b.k;
}

void SceneRunner::gather_vehicles() {
  for (const auto& t : scene_->objects_with_class("truck")) {
    if (!t->view) continue;
    Vehicle v;
    v.body = t->view;
    v.id = t->view->fields.string("truck");
    v.start_x = t->view->x;
    v.accel_delay = t->view->fields.number("accel_delay", 0);
    v.accel_time = t->view->fields.number("accel_time", 0);
    for (const auto& [cls, list, offsets] :
         {std::tuple{"wheel", &v.wheels, &v.wheel_offsets}, std::tuple{"sprite", &v.riders, &v.rider_offsets}}) {
      for (const auto& o : scene_->objects_with_class(cls)) {
        if (!o->view || o->view->fields.string("truck") != v.id) continue;
        list->push_back(o->view);
        offsets->push_back({o->view->x - v.body->x, o->view->y - v.body->y});
      }
    }
    vehicles_.push_back(std::move(v));
  }
}

void SceneRunner::start_flyers() {
  flyers_started_ = true;
  NpcRuntime& rt = npc_runtime(game_);
  if (!rt.ai.has("flap")) rt.ai.add("flap", scene_flap);
  // A scene can hold its actors by the hundred: a few lines of each kind.
  LinesPerKind refused;
  for (const auto& o : flyers_) {
    if (!o->view || o->view->is_removed()) continue;
    // A moving body that meets nothing: gravity pulls, the flaps hold it up.
    FixtureDef f;
    f.shape = FixtureDef::Shape::Round;
    f.radius = actor_radius(*o);
    f.isSensor = true;
    f.categoryBits = 0;
    f.maskBits = 0;
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.isSensor = true;
    def.isFixedRotation = true;
    def.gravityScale = o->record ? o->record->physics.gravityScale : 1;
    def.fixtures = {f};
    for (const auto& err : game_.physics.add_body(o->view, def).errors)
      if (refused.take("parts of actors' bodies the physics world refused"))
        game_.log("scene actor " + shown_text(o->view->name) + ": " + err);
    npc_add(game_, o);
  }
  for (const auto& more : refused.more()) game_.log("scene " + shown_text(name_) + ": " + more);
  npc_finalize(game_);
}

void SceneRunner::drive_vehicles() {
  for (auto& v : vehicles_) {
    v.distance = vehicle_distance(elapsed_ms_ - v.accel_delay, v.accel_time, kVehicleTopSpeed);
    v.body->x = v.start_x + v.distance;
    for (std::size_t i = 0; i < v.riders.size(); ++i) v.riders[i]->x = v.body->x + v.rider_offsets[i].x;
    for (std::size_t i = 0; i < v.wheels.size(); ++i) {
      auto& w = *v.wheels[i];
      w.x = v.body->x + v.wheel_offsets[i].x;
      const double r = w.width > 0 ? w.width / 2 : 24;
      w.rotation = std::fmod(v.distance / r * 180 / std::numbers::pi, 360.0);  // rolling without slipping
    }
  }
}

void SceneRunner::move_camera() {
  if (!pan_started_) {
    if (elapsed_ms_ + kEps < props_.pan_delay) return;
    pan_started_ = true;
    pan_from_ = scene_->cameraPos.x;
  }
  const double f = props_.pan_time > 0 ? std::clamp((elapsed_ms_ - props_.pan_delay) / props_.pan_time, 0.0, 1.0) : 1;
  const double x = pan_from_ + (pan_target() - pan_from_) * easing::in_sine(f);
  const double dx = x - scene_->cameraPos.x;
  if (dx == 0) return;
  scene_->move_layout(dx, 0);
  if (background_) background_->move_layout(dx, 0);
}

void SceneRunner::frame(double dt) {
  if (state_ != State::Running) return;
  elapsed_ms_ += dt * 1000;
  if (elapsed_ms_ + kEps >= props_.duration) {
    end(true);
    return;
  }
  if (!flyers_started_ && elapsed_ms_ + kEps >= props_.add_npcs_delay) start_flyers();
  drive_vehicles();
  move_camera();
  if (flyers_started_) npc_do_frame(game_, dt);
}

void SceneRunner::skip() {
  if (state_ == State::Running) end(true);
}

void SceneRunner::end(bool call_done) {
  if (state_ != State::Running) return;
  state_ = State::Ended;
  ++end_count_;
  game_.engine.runtime.remove(frame_listener_);
  frame_listener_ = 0;
  npc_deinit(game_);  // also when no actor was started yet
  overlay_.remove();
  for (auto* l : {&scene_, &background_}) {
    if (*l) remove_layout(**l);
    l->reset();
  }
  game_.physics.set_reference(old_reference_);
  old_reference_.reset();
  vehicles_.clear();
  flyers_.clear();
  rider_sprites_.clear();
  game_.globals.Game_page = old_page_;
  // Last: what follows may start the next scene on this runner.
  auto d = std::move(done_);
  done_ = nullptr;
  if (call_done && d) d();
}

// ---- the story plan -----------------------------------------------------------------

std::string story_scene_before_level(const LevelCatalogue& cat, int level_index) {
  const LevelEntry* e = cat.find(level_index);
  return e ? e->cutscene : "";
}

bool story_scene_seen(const Save& save, const std::string& scene) {
  return save.record().flag({kSeenTable, scene}).value_or(false);
}

void mark_story_scene_seen(Save& save, const std::string& scene) {
  save.record().set_flag({kSeenTable, scene}, true);
  save.save();
}

Story::Story(Game& game, Cursor& cursor)
    : scenes(game, cursor), cards(game.engine, game.save, game.sounds, game.art), game_(game) {}

void Story::play_then(int level_index, int hero_index, std::function<void()> start_level) {
  // The scene's and the card's ends are kept by this story's own players,
  // so neither outlives it.
  auto card = [this, level_index, hero_index, start_level = std::move(start_level)]() {
    const std::string vs = vs_screen_for_level(game_.catalogue, level_index);
    if (vs.empty() || !cards.show(vs, hero_index, start_level)) {
      if (start_level) start_level();
    }
  };
  const std::string scene = story_scene_before_level(game_.catalogue, level_index);
  if (scene.empty() || story_scene_seen(game_.save, scene)) {
    card();
    return;
  }
  const bool started = scenes.play(scene, [this, scene, card] {
    mark_story_scene_seen(game_.save, scene);
    card();
  });
  if (!started) card();
}

}  // namespace wb
