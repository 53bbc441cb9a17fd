// The shade of a dark level: the view dimmed to near black except for a
// pool of light about the playing hero, whose edge fades out. It lies over
// every layer of the level and under the HUD, and follows the hero (or the
// follower that takes over) on the screen.
#pragma once

#include "engine/display.h"

namespace wb {

class Game;

struct DarknessLook {
  double lit_radius = 150;   // fully lit within this distance of the hero
  double fade_radius = 340;  // dark from here on
  double alpha = 0.82;       // how dark the dark is
};

// Makes the shade as the last child of `parent` (the level's view, which
// does not scroll) and gives it back; it is named "darkness shade".
DisplayRef darkness_show(Game& game, const DisplayRef& parent, const DarknessLook& look = {});
// Every frame of play: centres the shade's light on the playing hero.
void darkness_frame(Game& game);

}  // namespace wb
