// The in-play overlay: score, coins picked up, the level-progress bar and
// its spinning marker, the boss fight timer, the boss's hit-point marks and
// the hero's hearts. The objects come from the layer "Hud" of the HUD
// layout (the session's hudLevel); this module only changes their texts, places,
// visibility and opacity.
//
// A level may lay out a score text of its own ("score" on its own layer
// "Hud"); the running score is written there too, and the HUD layout's score
// is hidden so the number shows once.
//
// The rest of the gameplay writes the session's Coins_collected and
// Boss_enemy_hp; this module advances its Boss_time during a fight.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/display.h"
#include "flow/level_part.h"

namespace wb {

class Game;
class HudSystem;
struct PlaySession;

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
Hud* level_hud(PlaySession& s);

// Binds the thirteen objects of the HUD layout by name, hides the marks and
// hearts, and starts the boss fight bookkeeping afresh. Score and coins are
// left alone. Missing objects are logged and skipped. Also binds the playing
// level's own score text when it has one. Without a HUD layout, nothing.
std::unique_ptr<Hud> hud_game_init(PlaySession& s);
// Brings the overlay up to date; once a frame of play.
void hud_doframe(PlaySession& s, Hud& hud);

// The HUD as the flow runs it, for the game's HUD slot: it reaches the
// level being played through the game's current session.
std::shared_ptr<HudSystem> make_hud_system(Game& game);

// The progress along the level shown by the marker: camera x over the
// level's width, held to 0..1.
double hud_progress(const PlaySession& s);

}  // namespace wb
