#include "flow/start_prompt.h"

#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

constexpr const char* kFont = "Freaky Paper Cutouts";
constexpr double kArrowGap = 70;     // units from the hero's middle to the arrow's tip
constexpr double kBobUnits = 14;     // how far the arrow swings toward the hero
constexpr double kBobPerMs = 0.008;  // radians a millisecond
constexpr double kFadeMs = 250;

// The hero's middle on the screen.
Point hero_on_screen(Game& g) {
  if (!g.session->Avatar || g.session->Avatar->is_removed()) return {g.engine.stage.content_width / 4, g.engine.stage.content_height / 2};
  return g.session->Avatar->local_to_content(0, 0);
}

void place(Game& g) {
  auto& p = g.session->start_prompt;
  const Point h = hero_on_screen(g);
  p->x = h.x;
  p->y = h.y;
  if (auto arrow = p->fields.object("arrow"))
    arrow->x = kArrowGap + kBobUnits * (0.5 + 0.5 * std::sin(g.globals.Frametime_total_ms * kBobPerMs));
}

}  // namespace

void start_prompt_show(Game& g) {
  start_prompt_clear(g);
  auto& st = g.engine.stage;
  auto group = st.new_group(st.root());
  group->name = "start prompt";
  g.session->start_prompt = group;

  // An arrow pointing left at the hero, drawn with a dark rim so it reads on
  // any sky; its tip is the group's origin side.
  auto arrow = st.new_group(group);
  const std::vector<Point> shape{{0, 0}, {34, -28}, {34, -12}, {84, -12}, {84, 12}, {34, 12}, {34, 28}};
  auto body = st.new_polygon(arrow, shape);
  body->fill.color = {1, 1, 1, 1};
  body->strokeWidth = 4;
  body->stroke = {0.12, 0.08, 0.05, 1};
  group->fields.set("arrow", DisplayRef(arrow));

  auto words = st.new_text(group, "Tap to flap!", kArrowGap + 230, -8, kFont, 46);
  words->fill.color = {1, 0.84, 0.27, 1};
  words->embossed = true;
  words->embossHighlight = {1, 1, 1, 1};
  words->embossShadow = {0.16, 0.09, 0.04, 1};
  words->strokeWidth = 2;
  words->stroke = {0.16, 0.09, 0.04, 1};
  auto keys = st.new_text(group, "or press Space", kArrowGap + 230, 34, kFont, 26);
  keys->fill.color = {1, 1, 1, 1};
  keys->strokeWidth = 2;
  keys->stroke = {0.16, 0.09, 0.04, 1};
  place(g);
}

void start_prompt_frame(Game& g) {
  auto& p = g.session->start_prompt;
  if (!p) return;
  if (p->is_removed()) {
    p = nullptr;
    return;
  }
  if (g.avatar_state() == HeroState::Ready) {
    place(g);
    return;
  }
  // The run has begun: the prompt fades where it is and goes (with the
  // level, if that goes first).
  auto going = p;
  p = nullptr;
  g.session->start_prompt_fading = going;
  TweenParams t;
  t.to["alpha"] = 0;
  t.time = kFadeMs;
  t.onComplete = [going] { going->remove(); };
  g.session->calls.tween(going, t);
}

void start_prompt_clear(Game& g) {
  if (g.session->start_prompt) g.session->start_prompt->remove();
  g.session->start_prompt = nullptr;
}

}  // namespace wb
