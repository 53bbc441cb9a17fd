#include "flow/checkpoint.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace wb {

namespace {

// Where a boss checkpoint continues: the hero this far before the trigger.
constexpr double kBeforeBossScreens = 0.35;

double content_x(const DisplayObject& v) { return v.local_to_content(0, 0).x; }

// The camera x for the checkpoint in myLevel's frame.
double camera_for(Game& g, const Checkpoint& c) {
  if (!c.boss) return c.camera_x;
  const double W = g.engine.stage.content_width;
  // The first boss trigger ahead of the save point.
  double best = INFINITY;
  for (const auto& t : g.session->myLevel->objects_with_class(class_name::Trigger)) {
    if (!t->view || !t->view->fields.has("boss_battle")) continue;
    const auto& v = *t->view;
    const double left = v.x - v.anchorX * v.content_width();
    if (left > c.x && left < best) best = left;
  }
  if (!std::isfinite(best)) return c.camera_x;
  return std::max(c.camera_x, best - W * (g.globals.Avatar_globals->restrict_x_pct + kBeforeBossScreens));
}

void put_out_of_play(Game& g, const DisplayRef& v) {
  v->isVisible = false;
  if (g.physics.has_body(*v)) g.physics.set_active(v, false);
}

}  // namespace

void continue_from_checkpoint(Game& g, const Checkpoint& c) {
  if (!g.session->myLevel) return;
  const double dx = camera_for(g, c) - g.session->myLevel->cameraPos.x;
  for (const auto* l : {&g.session->myLevel, &g.session->bgLevel, &g.session->reverseLevel})
    if (*l) (*l)->move_layout(dx, 0);

  // What the hero had passed when the checkpoint was stored lies left of its
  // place on the screen now.
  const double hero_x = g.engine.stage.content_width * g.globals.Avatar_globals->restrict_x_pct;
  for (const char* cls : {class_name::Coin, class_name::powerup})
    for (const auto& o : g.session->myLevel->objects_with_class(cls))
      // A bodiless "Coin" (an early layout's sky) is scenery, never taken.
      if (o->view && !o->view->is_removed() && g.physics.has_body(*o->view) && content_x(*o->view) < hero_x)
        put_out_of_play(g, o->view);
  std::vector<DisplayRef> cages;
  if (g.session->Avatar_group)
    for (const auto& h : g.session->Avatar_group->children())
      if (h != g.session->Avatar && object_class(*h) == ObjectClass::Hero && content_x(*h) < hero_x) cages.push_back(h);
  std::sort(cages.begin(), cages.end(), [](const DisplayRef& a, const DisplayRef& b) { return a->x < b->x; });
  std::size_t freed = 0;
  const auto& a = g.tweak.avatar;
  Point slot{0, 0};
  if (g.session->Avatar_group) slot = g.session->Avatar_group->content_to_local(hero_x, 0);
  const double hero_y = g.session->Avatar ? double(g.session->Avatar->y) : 0.0;
  for (const auto& h : cages) {
    if (freed < std::size_t(std::max(0, c.followers)) && g.systems.hero) {
      // Straight into its slot behind the hero.
      h->x = slot.x - a.follower_first_gap - a.follower_gap * double(freed);
      h->y = hero_y;
      g.systems.hero->avatar_join_line(h);
      ++freed;
    } else {
      put_out_of_play(g, h);
    }
  }

  g.session->Score = c.score;
  g.session->Coins_collected = c.coins;
  DisplayRef sp;
  if (auto o = g.session->myLevel->find_object(c.save_point)) sp = o->view;
  g.session->save_point.restore(c, sp);
}

}  // namespace wb
