// The in-play overlay: score, coins picked up, the level-progress bar and
// its spinning marker, the boss fight timer, the boss's hit-point marks and
// the hero's hearts. The objects come from the layer "Hud" of the HUD
// layout (game.session->hudLevel); this module only changes their texts, places,
// visibility and opacity.
//
// A level may lay out a score text of its own ("score" on its own layer
// "Hud"); the running score is written there too, and the HUD layout's score
// is hidden so the number shows once.
//
// The rest of the gameplay writes game.session->Coins_collected and
// game.session->Boss_enemy_hp; this module advances game.session->Boss_time during a fight.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/display.h"
#include "flow/level_part.h"

namespace wb {

class Game;

// The HUD's part of a level: the objects it writes, bound when the level starts.
struct Hud final : LevelPart {
  static constexpr int kMarks = 4;  // boss marks and hearts shown at most

  DisplayRef score, coins, map, map_player, text_boss_time;
  DisplayRef level_score;  // the playing level's own score text, if it has one
  std::array<DisplayRef, kMarks> enemy{}, health{};
  // True until the first frame of a boss fight has swapped the progress bar
  // for the fight timer.
  bool boss_switch_pending = true;
};

// The HUD of the level being played (the session's HUD part); nullptr
// outside a level or in one without a HUD layout.
Hud* level_hud(Game& game);

// Binds the thirteen objects of the HUD layout by name, hides the marks and
// hearts, and starts the boss fight bookkeeping afresh. Score and coins are
// left alone. Missing objects are logged and skipped. Also binds the playing
// level's own score text when it has one. Without a HUD layout, nothing.
std::unique_ptr<Hud> hud_game_init(Game& game);
// Brings the overlay up to date; once a frame of play.
void hud_doframe(Game& game, Hud& hud);

// Puts the HUD into the game's HUD slot (idempotent).
void hud_install(Game& game);

// The progress along the level shown by the marker: camera x over the
// level's width, held to 0..1.
double hud_progress(const Game& game);

}  // namespace wb
