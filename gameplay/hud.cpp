/*
 * Binds display objects of the HUD layout to a Hud when a level starts, then writes the session's
 * numbers into them frame by frame. LevelHud is the flow's way in: game_init hands back the Hud,
 * level_hud finds it again among the session's parts, and doframe passes it to hud_doframe. An
 * object the layout lacks stays a null reference, which the helpers skip. While Boss_enemy_hp is
 * above zero the fight timer runs; otherwise the marker moves along the bar.
 */
#include "gameplay/hud.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/play_calls.h"
#include "flow/play_session.h"
#include "flow/systems.h"
#include "services/ctrans.h"
#include "services/helpers.h"

namespace wb {

namespace {

constexpr double kFadeMs = 600;
// Longer than kFadeMs, so the bar has gone (600 ms) before the timer begins to appear (800 ms).
constexpr double kTimerDelayMs = 800;
// A little over eight turns across the whole level.
constexpr double kMarkerSpin = 3000;

void set_text(PlaySession& s, const DisplayRef& t, const std::string& text) {
  // Called each frame, so an unchanged text returns here and is not measured again.
  if (!t || t->text == text) return;
  t->text = text;
  s.engine.stage.measure_text(*t);
}

void fade(PlaySession& s, const DisplayRef& obj, double alpha, double delay) {
  if (!obj) return;
  CtransParams p;
  p.to = {{"alpha", alpha}};
  p.time = kFadeMs;
  p.delay = delay;
  s.ctrans.to(obj, p);
}

// Shows the first `n` of the marks, hides the rest.
void show_first(const std::array<DisplayRef, Hud::kMarks>& marks, double n) {
  // With n = 2.5 the first two marks show; an n above 4 shows four, and zero or less hides them
  // all.
  for (int i = 0; i < Hud::kMarks; ++i)
    if (marks[i]) marks[i]->isVisible = i + 1 <= n;
}

}  // namespace

Hud* level_hud(PlaySession& s) { return dynamic_cast<Hud*>(s.parts.hud.get()); }

namespace {

class LevelHud final : public HudSystem {
 public:
  explicit LevelHud(Game& game) : game_(game) {}
  std::unique_ptr<LevelPart> game_init() override { return hud_game_init(current_session(game_)); }
  void doframe() override {
    PlaySession& s = current_session(game_);
    if (Hud* hud = level_hud(s)) hud_doframe(s, *hud);
  }

 private:
  Game& game_;
};

}  // namespace

std::shared_ptr<HudSystem> make_hud_system(Game& game) { return std::make_shared<LevelHud>(game); }

namespace {

// The level's own "score" on its layer "Hud" takes over from the HUD
// layout's, which stands in the same corner.
void bind_level_score(PlaySession& s, Hud& hud) {
  if (!s.myLevel) return;
  auto own = s.myLevel->find_layer_object("Hud", "score");
  if (!own || !own->view || own->view->kind != Kind::Text) return;
  hud.level_score = own->view;
  if (hud.score) hud.score->isVisible = false;
}

}  // namespace

std::unique_ptr<Hud> hud_game_init(PlaySession& s) {
  // Cleared before the layout check, so a level without a HUD also starts with no fight under way.
  s.Boss_time = 0;
  s.Boss_enemy_hp = 0;
  if (!s.hudLevel) {
    s.flow.log("hud: no HUD layout for this level");
    return nullptr;
  }
  auto bound = std::make_unique<Hud>();
  Hud& hud = *bound;
  std::string missing;
  auto find = [&](const std::string& name) -> DisplayRef {
    auto obj = s.hudLevel->find_layer_object("Hud", name);
    if (obj && obj->view) return obj->view;
    missing += (missing.empty() ? "" : ", ") + name;
    return nullptr;
  };
  hud.score = find("score");
  hud.coins = find("coins");
  hud.map = find("map");
  hud.map_player = find("map_player");
  hud.text_boss_time = find("text_boss_time");
  for (int i = 0; i < Hud::kMarks; ++i) {
    hud.enemy[i] = find("enemy" + std::to_string(i + 1));
    hud.health[i] = find("health" + std::to_string(i + 1));
    if (hud.enemy[i]) hud.enemy[i]->isVisible = false;
    if (hud.health[i]) hud.health[i]->isVisible = false;
  }
  if (!missing.empty()) s.flow.log("hud: layer Hud of " + s.hudLevel->name + " lacks " + missing);
  bind_level_score(s, hud);
  return bound;
}

double hud_progress(const PlaySession& s) {
  if (!s.myLevel || !(s.Level_width > 0)) return 0;
  return std::clamp(s.myLevel->cameraPos.x / s.Level_width, 0.0, 1.0);
}

void hud_doframe(PlaySession& s, Hud& hud) {

  const std::string score = number_comma_format(std::floor(s.Score));
  set_text(s, hud.score, score);
  set_text(s, hud.level_score, score);
  set_text(s, hud.coins, std::to_string(static_cast<long long>(s.Coins_collected)));
  const double p = hud_progress(s);

  if (s.Boss_enemy_hp > 0) {
    s.Boss_time += s.globals.Frametime * 1000;
    set_text(s, hud.text_boss_time, time_countdown_format(s.Boss_time));
    // Without this flag the fades would start again in each frame of the fight; a new Hud has it
    // set.
    if (hud.boss_switch_pending) {
      hud.boss_switch_pending = false;
      fade(s, hud.map_player, 0, 0);
      fade(s, hud.map, 0, 0);
      fade(s, hud.text_boss_time, 1, kTimerDelayMs);
    }
  } else if (hud.map && hud.map_player) {
    // The ends fit a bar anchored at its centre, and abs keeps them in order when xScale is
    // negative. A bar at x 200, 300 wide, runs from 50 to 350, so p = 0.25 puts the marker at 125.
    const double half = std::abs(hud.map->width * hud.map->xScale) / 2;
    hud.map_player->y = hud.map->y;
    hud.map_player->x = lerp(hud.map->x - half, hud.map->x + half, p);
    hud.map_player->rotation = p * kMarkerSpin;
  }

  show_first(hud.enemy, s.Boss_enemy_hp);
  show_first(hud.health, s.Avatar ? s.Avatar->fields.number("hp") : 0);
}

}  // namespace wb
