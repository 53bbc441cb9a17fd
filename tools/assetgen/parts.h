// Recipe makers shared by the picture table. Every maker returns a recipe
// that draws at whatever size it is given, so a layout may ask for another
// size and still get the same picture.
#pragma once

#include <string>

#include "art.h"

namespace ag {

// House palette: one ink for every outline, soft gradients inside.
extern const RGBA kInk;
float outline_for(int w, int h);

// Scenery.
enum class Ridge { Hills, Bumps, Jagged, Dunes, Scallops, Waves, Flat, Canopy, Spikes };
struct BandStyle {
  RGBA top, bottom;         // body gradient
  RGBA rim;                 // a lighter band along the ridge (alpha 0: none)
  Ridge ridge = Ridge::Hills;
  float base = 0.3f;        // ridge's mean height from the far edge, fraction of h
  float amp = 0.15f;        // ridge amplitude, fraction of h
  int seed = 1;
  bool hang = false;        // hangs from the top edge (ceilings)
  int decor = 0;            // 0 none, 1 grass tufts, 2 stones, 3 icing drips, 4 speckles, 5 sparkles, 6 windows
  int layers = 1;           // extra, darker ridges behind
  float rim_frac = 0.08f;   // depth of the lighter rim, fraction of h
};
Recipe band(BandStyle s);
Recipe sky_gradient(RGBA top, RGBA bottom);
Recipe cloud(int seed, RGBA tint);
Recipe tree(int seed, int kind);  // 0 round, 1 pine, 2 poplar, 3 dead/bare, 4 palm, 5 hanging, 6/7 gate pine/hanging
Recipe rock(int seed, RGBA base, int kind);  // 0 boulder, 1 pillar, 2 stalagmite, 3 texture, 4 bar
Recipe ice_tower();
Recipe cactus();
Recipe lollipop(RGBA a, RGBA b);
Recipe candy_cane();
Recipe cherry();
Recipe pastry(int kind);
Recipe candy_mountains();
Recipe icecream_hills();
Recipe island();
Recipe boat(bool longboat);
Recipe truck_body();
Recipe wheel();
Recipe asteroid(int seed);
Recipe strawberry();
Recipe water_band();

// Play pieces.
Recipe coin_frame();
Recipe retro_coin(int frame);
Recipe pipe(RGBA base, bool mouth_top);
Recipe pipe_section(RGBA base);
Recipe pole();
Recipe pole_top();
Recipe star_pic(RGBA c);
Recipe monster(RGBA c, int variant);
Recipe enemy_bird();
Recipe enemy_face();
Recipe heart();
Recipe map_player();
Recipe crab(int frame);
Recipe bug(int frame);
Recipe cage_top();
Recipe cage_bar();
Recipe feather(int variant);
Recipe brick(RGBA c);
Recipe ball();
Recipe paddle();
Recipe spiked_ball();
Recipe chicken(bool pirate);
Recipe generic_prop(int seed);

// Effects.
Recipe cursor_pic();
Recipe explosion();
Recipe shield_pic();
Recipe bubble_pic();
Recipe rainbow_strip();
Recipe lightning(int frame);
Recipe particle(int kind);  // 0 soft dot, 1 star, 2 spark, 3 flame

// Interface.
enum class Glyph { None, Check, Close, Left, Settings, Share, Bird, Grid, Retry, Home, Grow, Shield, Magnet, Control, Play, Lock, Gift, Tv };
Recipe pill_button(RGBA base, bool pressed);
Recipe round_button(RGBA base, Glyph g, bool pressed);
Recipe square_button(RGBA base, Glyph g, bool pressed);
Recipe powerup_icon(Glyph g, RGBA base);
Recipe present();
Recipe padlock();
Recipe hero_icon(int hero, bool dark);
Recipe maker_logo();
Recipe game_logo();

}  // namespace ag
