/*
 * Plays a title scene by itself, using the session's own level and background slots. start() loads
 * the title, shows a first background, hooks frame() to every frame and registers the flyers and
 * binders with the NPC system. From then on frame() scrolls the layouts and recycles what leaves
 * the screen, while change() swaps the background and re-arms its own timer through schedule().
 * Collisions reach flyer_death(), and relaunch() later undoes what that did to the flyer. stop()
 * empties the shared slots again.
 */
#include "screens/intro_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/background.h"
#include "flow/game.h"
#include "flow/tweak.h"

namespace wb {

IntroDemo::IntroDemo(Game& game) : game_(game) {}

// Removes layouts through the demo's own handles and leaves the session's slots unread. After
// stop() there is nothing left to remove.
IntroDemo::~IntroDemo() {
  Engine& e = game_.engine;
  if (frame_listener_) e.runtime.remove(frame_listener_);
  if (!running_) return;
  e.tweens.cancel_tag(kTag);
  for (auto* l : {&own_title_, &own_bg_, &own_back_})
    if (*l) (*l)->remove();
  for (const auto& w : puffs_)
    if (auto p = w.lock()) p->remove();
}

int IntroDemo::flyer_speed() { return game_.engine.random.range(45, 48); }

// Finished puffs stay in the list until the next flyer dies, so expired and removed ones are
// skipped here.
std::size_t IntroDemo::puffs() const {
  return std::size_t(std::count_if(puffs_.begin(), puffs_.end(), [](const auto& w) {
    auto p = w.lock();
    return p && !p->is_removed();
  }));
}

// The candidate only ever moves left, so the distance kept from flyers checked earlier still
// holds. With W = 1000 and flyers at 500 and 20, the first leaves -64 alone (350 is not below it);
// the second gives -130, so the result is 20 minus a gap of 150 to 350.
double IntroDemo::relaunch_position() {
  const double W = game_.engine.stage.content_width;
  double candidate = -kMargin;
  for (const auto& f : flyers_)
    if (f->x - 0.15 * W < candidate) {
      const int gap = game_.engine.random.range(int(std::ceil(0.15 * W)), int(std::floor(0.35 * W)));
      candidate = f->x - gap;
    }
  return candidate;
}

void IntroDemo::start() {
  if (running_) return;
  Engine& e = game_.engine;
  Game& g = game_;
  running_ = true;
  g.globals.Intro_is_playing = true;

  LoadOptions lo;
  lo.physics = &g.physics;
  LoadResult title = load_layout(e, title_layout, lo);
  g.session->myLevel = title.layout;
  own_title_ = title.layout;
  if (g.session->myLevel) {
    init_layout(*g.session->myLevel);
    g.session->myLevel->set_camera_bounds(std::nullopt);
    // The Title's own sky is opaque: hide it so the backgrounds show.
    if (Layer* sky = g.session->myLevel->find_layer("Sky")) sky->view->isVisible = false;
  }
  // Both slots must be empty before change(), which then shows the first background at once
  // instead of fading from an old one.
  g.session->bgLevel = nullptr;
  g.globals.backLevel = nullptr;
  change();

  frame_listener_ = e.runtime.add("enterFrame", [this](Event&) {
    frame();
    return false;
  });

  flyers_.clear();
  binders_.clear();
  if (g.session->myLevel) {
    const double H = e.stage.content_height;
    for (const auto& o : g.session->myLevel->layer_objects_with_class("NPCs", "NPC"))
      if (g.systems.npc) g.systems.npc->npc_add(o);
    for (const auto& o : g.session->myLevel->layer_objects_with_class("Gustlings", "NPC")) {
      if (g.systems.npc) g.systems.npc->npc_add(o);
      DisplayRef v = o->view;
      // The flyer joins the list before it is placed, so its own layout position counts in
      // relaunch_position() too.
      flyers_.push_back(v);
      v->x = relaunch_position();
      v->fields.set("speed_x", double(flyer_speed()));
      // The listener is stored on the flyer itself; a strong reference in it would keep the flyer
      // alive for good.
      std::weak_ptr<DisplayObject> weak = v;
      v->listeners.add("collision", [this, weak](Event& ev) {
        if (auto f = weak.lock()) flyer_death(f, ev.x, ev.y);
        return false;
      });
    }
    for (const auto& o : g.session->myLevel->layer_objects_with_class("NPCs", "binder")) {
      if (g.systems.npc) g.systems.npc->npc_add(o);
      binders_.push_back(o->view);
      o->view->fields.set("start_y", double(e.random.range(int(0.25 * H), int(0.35 * H))));
    }
    if (g.systems.npc) g.systems.npc->npc_finalize();
  }
  g.physics.set_paused(false);
}

// A filled backLevel is the sign that a fade is running. The tween is cancelled before its layout
// is removed, then the incoming background moves into the current slot.
void IntroDemo::finish_fade() {
  // A change while a cross-fade runs ends that fade at once, so no more
  // than one current and one incoming background ever exist.
  Game& g = game_;
  if (!g.globals.backLevel) return;
  if (g.session->bgLevel) {
    g.engine.tweens.cancel_target(g.session->bgLevel->view.get());
    remove_layout(*g.session->bgLevel);
  }
  g.session->bgLevel = g.globals.backLevel;
  own_bg_ = g.session->bgLevel;
  g.globals.backLevel = nullptr;
  own_back_ = nullptr;
  if (g.session->bgLevel) g.session->bgLevel->view->alpha = 1;
}

// Names are drawn without replacement: seven names give seven draws before the bag is refilled.
// The last name of one pass may come first in the next.
void IntroDemo::change() {
  Game& g = game_;
  Engine& e = g.engine;
  if (bag_.empty()) bag_ = background_names;
  if (!bag_.empty()) {
    const int i = e.random.range(0, int(bag_.size()) - 1);
    const std::string name = bag_[std::size_t(i)];
    bag_.erase(bag_.begin() + i);
    // The Lite form when asked for, else the full one; a name with neither is skipped.
    BackgroundLoad bg = load_background(e, name, lite_graphics_on(g));
    if (bg) {
      shown_.push_back(bg.loaded);
      // Called only once the new background has loaded, so a failed load leaves a running fade
      // alone.
      finish_fade();
      if (!g.session->bgLevel) {
        g.session->bgLevel = bg.layout;
        own_bg_ = bg.layout;
      } else {
        g.globals.backLevel = bg.layout;
        own_back_ = bg.layout;
        TweenParams fade;
        fade.to = {{"alpha", 0}};
        fade.time = kFadeMs;
        fade.tag = kTag;
        // Acts only if the faded layout is still the current background; the weak pointer keeps
        // the tween from prolonging its life.
        fade.onComplete = [this, weak = std::weak_ptr<Layout>(g.session->bgLevel)] {
          auto old = weak.lock();
          if (!old || old != game_.session->bgLevel) return;
          remove_layout(*old);
          game_.session->bgLevel = game_.globals.backLevel;
          own_bg_ = game_.session->bgLevel;
          game_.globals.backLevel = nullptr;
          own_back_ = nullptr;
        };
        e.tweens.to(g.session->bgLevel->view, fade);
      }
    }
  }
  // Runs even when nothing was loaded, so a skipped name costs one interval and does not end the
  // cycling.
  schedule();
}

// Keeps at most one timer pending, which is why a manual cycle() gives the new background a full
// interval.
void IntroDemo::schedule() {
  if (pending_) game_.ctrans.cancel(pending_);
  CtransParams p;
  p.delay = game_.tweak.intro.cycle_backgrounds_time;
  p.time = 0;
  p.tag = std::string(kTag);
  p.onComplete = [this] {
    // Cleared first, so that schedule(), reached through change(), does not cancel the transition
    // that is just completing.
    pending_.reset();
    if (running_) change();
  };
  pending_ = game_.ctrans.to(timer_target_, p);
}

void IntroDemo::cycle() {
  if (running_) change();
}

void IntroDemo::frame() {
  Game& g = game_;
  const double dt = g.globals.Frametime;
  const double dx = kScrollSpeed * dt;
  for (const auto& l : {g.session->myLevel, g.session->bgLevel, g.globals.backLevel})
    if (l) l->move_layout(dx, 0);
  if (g.systems.npc) g.systems.npc->npc_do_frame(dt);
  const double W = g.engine.stage.content_width, H = g.engine.stage.content_height;
  for (const auto& b : binders_)
    if (b->x < -kMargin) {
      // Adding the full span instead of setting a position keeps the overshoot and so the spacing:
      // with W = 1000, a binder at -70 goes to 1058, still 6 short of the 1064 edge.
      b->x += W + 2 * kMargin;
      b->fields.set("start_y", double(g.engine.random.range(int(0.20 * H), int(0.35 * H))));
    }
  // Only the right and bottom edges count. Relaunched flyers start at -64 or further left, so a
  // test on the left would catch them again at once.
  for (const auto& f : flyers_)
    if (f->x > W + kMargin || f->y > H + kMargin) relaunch(f);
}

void IntroDemo::relaunch(const DisplayRef& f) {
  Game& g = game_;
  const double H = g.engine.stage.content_height;
  f->x = relaunch_position();
  // A fresh height, at rest: a flyer that fell off the bottom does not go on falling.
  f->y = g.engine.random.range(int(0.3 * H), int(0.6 * H));
  g.physics.set_linear_velocity(f, 0, 0);
  g.physics.set_angular_velocity(f, 0);
  f->fields.set("speed_x", double(flyer_speed()));
  f->rotation = 0;
  // Having "ai" again marks the flyer as alive, so flyer_death() accepts its next collision.
  f->fields.set("ai", std::string("flap"));
  f->fields.set("dying", false);
}

void IntroDemo::flyer_death(const DisplayRef& f, double x, double y) {
  if (!running_ || f->fields.string("ai").empty()) return;  // already dead
  // Erased at the first hit, so further collisions during the fall make no second puff.
  f->fields.erase("ai");
  f->fields.erase("speed_x");
  f->rotation = 90;
  f->fields.set("dying", true);
  Engine& e = game_.engine;
  auto path = e.system.resource_path("images", "explosion.png").value_or("explosion.png");
  auto puff = e.stage.new_image(e.stage.root(), path, 40, 40);
  puff->x = x, puff->y = y;
  puff->xScale = puff->yScale = 0.01;
  puff->name = "intro puff";
  TweenParams p;
  p.to = {{"xScale", 1}, {"yScale", 1}, {"alpha", 0}};
  p.time = kPuffMs;
  p.tag = kTag;
  std::weak_ptr<DisplayObject> weak = puff;
  p.onComplete = [weak] {
    if (auto pf = weak.lock()) pf->remove();
  };
  e.tweens.to(puff, p);
  // Pruning before each addition keeps the list from growing with every death.
  std::erase_if(puffs_, [](const auto& w) { return w.expired() || w.lock()->is_removed(); });
  puffs_.push_back(puff);
}

// The bag and the shown list are kept, so a later start() draws from what is left of the bag.
void IntroDemo::stop() {
  if (!running_) return;
  Game& g = game_;
  Engine& e = g.engine;
  e.tweens.cancel_tag(kTag);
  if (pending_) g.ctrans.cancel(pending_);
  pending_.reset();
  // Puffs hang on the stage root, not on the title layout, so removing the layouts would not take
  // them along.
  for (const auto& w : puffs_)
    if (auto p = w.lock()) p->remove();
  puffs_.clear();
  for (auto* l : {&g.session->myLevel, &g.session->bgLevel, &g.globals.backLevel}) {
    if (*l) remove_layout(**l);
    l->reset();
  }
  own_title_ = own_bg_ = own_back_ = nullptr;
  if (frame_listener_) e.runtime.remove(frame_listener_);
  frame_listener_ = 0;
  if (g.systems.npc) g.systems.npc->npc_deinit();
  flyers_.clear();
  binders_.clear();
  running_ = false;
  g.globals.Intro_is_playing = false;
}

}  // namespace wb
