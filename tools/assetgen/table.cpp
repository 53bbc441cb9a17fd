// The table of every picture: file name, default size and recipe. Sheets
// list their frame rectangles; each frame is drawn inside its own rectangle.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "parts.h"

namespace ag {

namespace {

const RGBA kGreen = hex(0x5fc24a), kOrange = hex(0xff9f1c), kGrey = hex(0x9aa0ae), kRed = hex(0xe8483f);
const RGBA kBlue = hex(0x3f8fe8), kPurple = hex(0x9b5de5), kTeal = hex(0x2ec4b6), kYellow = hex(0xffd23f);

// Leaving the frame list empty makes render() run the recipe over the whole picture.
ImageSpec plain(std::string file, int w, int h, Recipe r) { return {std::move(file), w, h, std::move(r), {}, false}; }

// Shared by ground_green.png and by recipe_by_name() for ground, stage and floor names, so a
// change here shows in both.
BandStyle grass_ground() {
  return {hex(0x9a6b3f), hex(0x6b4526), hex(0x7fd35a), Ridge::Hills, 0.86f, 0.04f, 3, false, 2, 1, 0.22f};
}

// Packs frames into rows of a sheet `width` wide, 2 px apart.
ImageSpec packed(std::string file, int width, std::vector<FrameSpec> frames, bool table) {
  // Frames keep their given order; only x and y are filled in, and whatever the caller put there
  // is overwritten. In spr_hero.png, 256 wide, the six coins and two gold coins fill the first
  // row, whose tallest frame is 43, so the second row starts at y = 2 + 43 + 2 = 47.
  int x = 2, y = 2, row_h = 0;
  for (auto& f : frames) {
    // The extra 2 keeps a gap at the right edge. A frame wider than width - 2 would stick out even
    // at the start of a row, and render() skips frames that leave the picture.
    if (x + f.w + 2 > width) {
      x = 2;
      y += row_h + 2;
      row_h = 0;
    }
    f.x = x, f.y = y;
    x += f.w + 2;
    row_h = std::max(row_h, f.h);
  }
  return {std::move(file), width, y + row_h + 2, nullptr, std::move(frames), table};
}

RGBA monster_colour(const std::string& name) {
  static const std::map<std::string, uint32_t> c = {{"blue", 0x4a8fe8},   {"cyan", 0x4fd8f0},  {"green2", 0x8fd84a},
                                                    {"green", 0x4fbf5a},  {"pink", 0xff8fc8},  {"purple", 0x9b5de5},
                                                    {"red", 0xe8483f},    {"teal", 0x2ec4b6},  {"yellow", 0xffd23f}};
  // The map is walked in key order, and the first key found anywhere in the name wins. green comes
  // before green2 and is part of it, so the second test skips it for monster_green2, which then
  // gets its own colour. The keys are lower case and so must the name be. A name without a known
  // colour gets the purple below.
  for (auto& [k, v] : c)
    if (name.find(k) != std::string::npos && !(k == "green" && name.find("green2") != std::string::npos)) return hex(v);
  return hex(0x9b5de5);
}

// The order is tied to the two rectangle tables in image_table(), and the index also goes to
// monster() as its second argument, so reordering changes both places and pictures.
const std::vector<std::string> kMonsters = {"monster_blue", "monster_cyan",   "monster_green", "monster_green2", "monster_pink",
                                            "monster_purple", "monster_red", "monster_teal",  "monster_yellow"};

std::vector<FrameSpec> coin_frames() {
  // The widths 40, 34, 26, 6, 26, 34 make one turn of the coin. The second and last frames share
  // one rectangle, which render() draws once; the list follows the order of the frames, not their
  // order in the sheet.
  std::vector<FrameSpec> f = {{"", 94, 2, 40, 41, coin_frame()}, {"", 58, 2, 34, 42, coin_frame()},
                              {"", 30, 2, 26, 43, coin_frame()}, {"", 136, 2, 6, 41, coin_frame()},
                              {"", 2, 2, 26, 43, coin_frame()},  {"", 58, 2, 34, 42, coin_frame()}};
  return f;
}

int tree_kind(int w, int h) {
  // Cast before dividing, or the ratio would be cut to a whole number. 522 by 409 is 1.28 and
  // gives 0, 142 by 443 is 0.32 and gives 1, 94 by 362 is 0.26 and gives 2.
  float a = float(w) / h;
  if (a > 0.9f) return 0;
  if (a > 0.3f) return 1;
  return 2;
}

}  // namespace

// Only stores recipes; drawing happens in render(). Entries are added first, and the loop at the
// end then sets their fit by file name, so a new or renamed strip or texture needs a matching line
// in kFits or it keeps the default fit.
std::vector<ImageSpec> image_table() {
  std::vector<ImageSpec> t;
  auto add = [&](ImageSpec s) { t.push_back(std::move(s)); };

  // ---- play pieces ----
  add({"coin_sheet.png", 144, 47, nullptr, coin_frames(), false});
  {
    std::vector<FrameSpec> f;
    int xy[4][2] = {{32, 30}, {2, 30}, {32, 2}, {2, 2}};
    for (int i = 0; i < 4; ++i) f.push_back({"", xy[i][0], xy[i][1], 28, 26, retro_coin(i + 1)});
    add({"atari_gold.png", 64, 64, nullptr, f, false});
  }
  add(plain("pipe_d.png", 32, 128, pipe(kGreen, false)));
  add(plain("pipe_u.png", 32, 128, pipe(kGreen, true)));
  add(plain("pipe.png", 32, 128, pipe_section(hex(0x4fb8d8))));  // stands, hangs, lies and leans
  add(plain("pipe_down.png", 64, 198, pipe(hex(0x4fb8d8), false)));  // hangs over pipe.png in the Level01 prototypes
  add(plain("pipe_atari.png", 32, 128, pipe(hex(0x8a6bff), true)));
  add({"level-sprites.png", 256, 256, nullptr,
       {{"", 68, 2, 64, 194, pipe(kGreen, false)}, {"", 2, 2, 64, 198, pipe(kGreen, true)}}, false});
  add(plain("pole.png", 16, 8, pole()));
  add(plain("pole_top.png", 48, 48, pole_top()));
  add(plain("star.png", 26, 24, star_pic(kYellow)));
  add(plain("enemy_bird.png", 40, 26, enemy_bird()));
  add(plain("Enemy.png", 41, 41, enemy_face()));
  add(plain("heart.png", 48, 41, heart()));
  add(plain("map_player.png", 32, 32, map_player()));
  add(plain("Icy-tower.png", 64, 392, ice_tower()));
  add(plain("obsticle.png", 128, 256, rock(41, hex(0x9a8f86), 4)));  // turning bars: the picture fills the body
  add(plain("obsticle2.png", 128, 256, rock(42, hex(0x8f86a0), 4)));
  add(plain("tree.png", 64, 128, tree(5, 1)));
  add(plain("tree2.png", 144, 299, tree(6, 6)));
  add(plain("tree2down.png", 144, 301, tree(7, 7)));
  add(plain("cactus.png", 64, 128, cactus()));
  add(plain("Strawberry.png", 64, 64, strawberry()));
  add(plain("ball.png", 32, 32, ball()));
  add(plain("paddle.png", 32, 128, paddle()));
  add(plain("spikedball.png", 48, 46, spiked_ball()));
  // The Level01 prototypes' grass strip, only 40 high: a low ridge without tufts keeps clear of its top.
  add(plain("grass.png", 480, 40, band({hex(0x6cc24a), hex(0x3e8e3a), hex(0xa6e06a), Ridge::Bumps, 0.45f, 0.15f, 3,
                                        false, 0, 1})));
  // The two digits in the name make the seed: characters 9 and 10 of asteroid_01.png are '0' and
  // '1', so it is 49 * 7 + 48 = 391. Names must keep their digits at those places, and a renamed
  // file can get another seed.
  for (auto [n, w, h] : std::vector<std::tuple<const char*, int, int>>{
           {"asteroid_01.png", 198, 165}, {"asteroid_02.png", 172, 142}, {"asteroid_04.png", 116, 99},
           {"asteroid_11.png", 79, 50}, {"asteroid_12.png", 56, 59}})
    add(plain(n, w, h, asteroid(n[10] * 7 + n[9])));
  {
    static const char* names[] = {"red", "orange", "yellow", "green", "blue"};
    static const uint32_t cols[] = {0xe8483f, 0xff9f1c, 0xffd23f, 0x5fc24a, 0x3f8fe8};
    for (int i = 0; i < 5; ++i) add(plain(std::string("force_field_") + names[i] + ".png", 64, 32, brick(hex(cols[i]))));
  }
  add({"crab.png", 256, 512, nullptr,
       {{"", 0, 0, 256, 170, crab(1)}, {"", 0, 171, 256, 170, crab(2)}, {"", 0, 342, 256, 170, crab(3)}}, false});
  add({"bug.png", 128, 256, nullptr, {{"", 0, 0, 128, 128, bug(1)}, {"", 0, 128, 128, 128, bug(2)}}, false});

  // Monsters: the layouts' 256 by 512 packing and the one-row strip the
  // monster sheet module describes.
  {
    // Entry i belongs to kMonsters[i] in both tables. Where width and height are swapped between
    // them, as in 91 by 81 and 81 by 91, the monster is drawn anew to fit the rectangle, not
    // turned.
    int rects[9][4] = {{122, 89, 116, 73}, {113, 164, 91, 81}, {2, 77, 118, 76}, {2, 318, 82, 80}, {2, 155, 109, 73},
                       {2, 230, 88, 86},   {2, 2, 143, 73},    {147, 2, 95, 85}, {92, 247, 83, 71}};
    int strip[9][4] = {{690, 2, 116, 73}, {2, 2, 81, 91}, {425, 2, 118, 76}, {343, 2, 80, 82}, {808, 2, 109, 73},
                       {85, 2, 86, 88},   {545, 2, 143, 73}, {173, 2, 95, 85}, {270, 2, 71, 83}};
    std::vector<FrameSpec> a, b;
    for (int i = 0; i < 9; ++i) {
      a.push_back({kMonsters[i], rects[i][0], rects[i][1], rects[i][2], rects[i][3], monster(monster_colour(kMonsters[i]), i)});
      b.push_back({kMonsters[i], strip[i][0], strip[i][1], strip[i][2], strip[i][3], monster(monster_colour(kMonsters[i]), i)});
    }
    add({"funny monsters.png", 256, 512, nullptr, a, false});
    add({"funny_monsters.png", 919, 95, nullptr, b, true});
  }

  // Sweets.
  {
    int r[13][4] = {{2, 2, 71, 89},    {126, 186, 56, 56}, {126, 128, 56, 56}, {137, 2, 60, 60}, {75, 2, 60, 62},
                    {186, 124, 58, 58}, {186, 64, 60, 58},  {199, 2, 50, 58},   {2, 93, 58, 66},  {124, 66, 60, 60},
                    {64, 157, 60, 60},  {62, 93, 60, 62},   {2, 161, 60, 62}};
    // Runs parallel to r. The order is not plain counting: pastry(11) stands between 4 and 5, and
    // recipe_by_name() never picks it, as its numbers stop at 10.
    Recipe rec[13] = {cherry(),  pastry(0), pastry(1), pastry(2), pastry(3), pastry(4),  pastry(11),
                      pastry(5), pastry(6), pastry(7), pastry(8), pastry(9), pastry(10)};
    std::vector<FrameSpec> f;
    for (int i = 0; i < 13; ++i) f.push_back({"", r[i][0], r[i][1], r[i][2], r[i][3], rec[i]});
    add({"candies.png", 256, 256, nullptr, f, false});
  }

  // ---- hero sheet and effects ----
  {
    std::vector<FrameSpec> f;
    int cw[6] = {40, 34, 26, 6, 26, 34}, chh[6] = {41, 42, 43, 41, 43, 42};
    for (int i = 0; i < 6; ++i) f.push_back({"coin" + std::to_string(i + 1), 0, 0, cw[i], chh[i], coin_frame()});
    for (int i = 0; i < 4; ++i) f.push_back({"atari_gold" + std::to_string(i + 1), 0, 0, 28, 26, retro_coin(i + 1)});
    f.push_back({"cage_top", 0, 0, 96, 16, cage_top()});
    f.push_back({"cage_bar", 0, 0, 8, 56, cage_bar()});
    f.push_back({"feather1", 0, 0, 16, 40, feather(0)});
    f.push_back({"feather2", 0, 0, 16, 40, feather(1)});
    f.push_back({"star", 0, 0, 26, 24, star_pic(kYellow)});
    f.push_back({"heart", 0, 0, 24, 21, heart()});
    f.push_back({"bullet", 0, 0, 24, 24, particle(0)});
    f.push_back({"spark", 0, 0, 32, 32, particle(2)});
    f.push_back({"puff", 0, 0, 48, 48, explosion()});
    add(packed("spr_hero.png", 256, f, true));
  }
  {
    std::vector<FrameSpec> f;
    for (int i = 0; i < 18; ++i)
      f.push_back({"lightning" + std::to_string(i + 1), (i % 6) * 128, (i / 6) * 128, 128, 128, lightning(i)});
    add({"lightning_vfx.png", 768, 384, nullptr, f, true});
  }
  add(plain("cursor.png", 64, 64, cursor_pic()));
  add(plain("explosion.png", 128, 128, explosion()));
  add(plain("shield.png", 256, 256, shield_pic()));
  add(plain("bubble.png", 48, 48, bubble_pic()));
  add(plain("rainbow_effect.png", 2, 32, rainbow_strip()));
  add(plain("particle.png", 64, 64, particle(0)));
  add(plain("particle_star.png", 64, 64, particle(1)));
  add(plain("particle_spark.png", 64, 64, particle(2)));
  add(plain("particle_flame.png", 64, 64, particle(3)));

  // ---- interface ----
  struct Btn {
    const char* name;
    RGBA c;
    Glyph g;
    int shape;  // 0 round 130, 1 square 128x127
  };
  for (auto b : std::vector<Btn>{{"BtnCheck", kGreen, Glyph::Check, 0},
                                 {"BtnClose", kRed, Glyph::Close, 0},
                                 {"BtnFacebook", kBlue, Glyph::Share, 0},
                                 {"BtnTwitter", hex(0x4fc3f7), Glyph::Bird, 0},
                                 {"BtnSettings", kGrey, Glyph::Settings, 0},
                                 {"BtnLeft", kOrange, Glyph::Left, 0},
                                 {"BtnRoundGreen", kGreen, Glyph::Play, 0},
                                 {"BtnRoundGrey", kGrey, Glyph::Play, 0},
                                 {"BtnLevelSelect", kPurple, Glyph::Grid, 1},
                                 {"BtnRetry", kGreen, Glyph::Retry, 1},
                                 {"BtnHome", kOrange, Glyph::Home, 1},
                                 {"BtnPowerupGrow", kGreen, Glyph::Grow, 1},
                                 {"BtnPowerupShield", kBlue, Glyph::Shield, 1},
                                 {"BtnPowerupMagnet", kRed, Glyph::Magnet, 1},
                                 {"BtnPowerupControl", kPurple, Glyph::Control, 1}}) {
    for (bool pressed : {false, true}) {
      std::string file = std::string(b.name) + (pressed ? "Clicked.png" : ".png");
      if (b.shape == 0)
        add(plain(file, 130, 130, round_button(b.c, b.g, pressed)));
      else
        add(plain(file, 128, 127, square_button(b.c, b.g, pressed)));
    }
  }
  add(plain("BtnGreen.png", 856, 240, pill_button(kGreen, false)));
  add(plain("BtnOrange.png", 856, 240, pill_button(kOrange, false)));
  add(plain("BtnRed.png", 856, 240, pill_button(kRed, false)));
  add(plain("BtnGrey.png", 856, 240, pill_button(kGrey, true)));
  add(plain("powerup_grow.png", 128, 128, powerup_icon(Glyph::Grow, kGreen)));
  add(plain("powerup_shield.png", 128, 128, powerup_icon(Glyph::Shield, kBlue)));
  add(plain("powerup_magnet.png", 128, 128, powerup_icon(Glyph::Magnet, kRed)));
  add(plain("powerup_control.png", 128, 128, powerup_icon(Glyph::Control, kPurple)));
  add(plain("powerup_bundle.png", 128, 128, powerup_icon(Glyph::None, kYellow)));
  add(plain("present.png", 128, 128, present()));
  add(plain("padlock.png", 85, 134, padlock()));
  add(plain("ad_icon.png", 128, 128, powerup_icon(Glyph::Tv, kTeal)));
  add(plain("quorvane-logo.png", 623, 134, maker_logo()));
  add(plain("game_logo.png", 366, 160, game_logo()));
  add(plain("chicken.png", 139, 102, chicken(false)));
  add(plain("chicken_pirate.png", 122, 121, chicken(true)));

  // Hero portraits: frames 1-20 the dark forms, 21-40 the icons, each group
  // in the text order of the file names (1, 10, 11, ..., 19, 2, 20, 3, ...).
  {
    // Maps a place in the group to a hero number. The sort compares text, so frame 2 shows hero 10
    // and frame 12 shows hero 2.
    std::vector<int> order;
    for (int i = 1; i <= 20; ++i) order.push_back(i);
    std::sort(order.begin(), order.end(), [](int a, int b) { return std::to_string(a) < std::to_string(b); });
    // The first 12 frames fill the three right-hand columns, x = 896 to 1152, in an irregular
    // order, so their corners are listed.
    int fx[12] = {1152, 1152, 1024, 1024, 1152, 1024, 896, 896, 896, 1152, 1024, 896};
    int fy[12] = {384, 256, 384, 256, 128, 128, 384, 256, 128, 0, 0, 0};
    std::vector<FrameSpec> f;
    for (int frame = 1; frame <= 40; ++frame) {
      int x, y;
      if (frame <= 12) {
        x = fx[frame - 1], y = fy[frame - 1];
      } else {
        // The other 28 frames fill seven columns of four, from x = 768 leftwards and from the
        // bottom up. Frame 18 has idx 5, so x = 768 - 128 = 640 and y = 384 - 128 = 256.
        int idx = frame - 13;
        x = 768 - 128 * (idx / 4);
        y = 384 - 128 * (idx % 4);
      }
      int hero = order[(frame - 1) % 20];
      bool dark = frame <= 20;
      f.push_back({(dark ? "dark" : "icon") + std::to_string(hero), x, y, 128, 128, hero_icon(hero, dark)});
    }
    add({"hero_icon.png", 1280, 512, nullptr, f, false});
  }

  // ---- scenery ----
  add(plain("ground_green.png", 960, 92, band(grass_ground())));
  add(plain("cave_stage.png", 960, 130,
            band({hex(0x6e6488), hex(0x463e5e), hex(0x9a8fbf), Ridge::Jagged, 0.85f, 0.08f, 5, false, 2, 1, 0.12f})));
  add(plain("bushes.png", 426, 138, band({hex(0x4fae4a), hex(0x2f7f3a), hex(0x8fdc6a), Ridge::Canopy, 0.7f, 0.3f, 8, false, 0, 2})));
  add(plain("cloud-sprite-large.png", 374, 158, cloud(1, hex(0xffffff))));
  add(plain("cloud-sprite-small.png", 217, 158, cloud(2, hex(0xffffff))));
  // The layout template spells these with underscores.
  add(plain("cloud_sprite_large.png", 374, 158, cloud(1, hex(0xffffff))));
  add(plain("cloud_sprite_small.png", 217, 158, cloud(2, hex(0xffffff))));
  add(plain("cloud3.png", 131, 39, cloud(3, hex(0xffffff))));
  add(plain("cloud7.png", 358, 114, cloud(7, hex(0xffffff))));
  add(plain("cloud candy.png", 377, 157, cloud(4, hex(0xffb6e6))));
  add(plain("candy_cane.png", 64, 198, candy_cane()));
  add(plain("lolipop green.png", 71, 459, lollipop(hex(0x8fe36b), hex(0xffffff))));
  add(plain("lollipop blue.png", 206, 450, lollipop(hex(0x6bb8ff), hex(0xffffff))));
  add(plain("lollipop peach.png", 134, 556, lollipop(hex(0xffb38a), hex(0xfff1d6))));
  add(plain("mountain.png", 960, 555, candy_mountains()));
  add(plain("stage.png", 960, 132, band({hex(0xe8b070), hex(0xb8783e), hex(0xff8fc8), Ridge::Scallops, 0.8f, 0.05f, 9, false, 3, 1, 0.2f})));
  add(plain("icecream.png", 960, 346, icecream_hills()));
  add(plain("cave_back_bellow.png", 960, 264, band({hex(0x5a507a), hex(0x3a3254), RGBA{}, Ridge::Spikes, 0.45f, 0.5f, 13, false, 5, 2})));
  // The eighth value is true just for this band and cave_front_up.png, the two that kFits lists as
  // HangingStrip. Change the flag and the fit together.
  add(plain("cave_back_up.png", 960, 180, band({hex(0x5a507a), hex(0x3a3254), RGBA{}, Ridge::Spikes, 0.4f, 0.55f, 14, true, 0, 2})));
  add(plain("cave_front_bellow.png", 960, 238, band({hex(0x7a6e9a), hex(0x4a4066), hex(0xa89cd0), Ridge::Jagged, 0.4f, 0.3f, 15, false, 5, 1})));
  add(plain("cave_front_up.png", 960, 107, band({hex(0x7a6e9a), hex(0x4a4066), hex(0xa89cd0), Ridge::Spikes, 0.35f, 0.55f, 16, true, 0, 1})));
  add(plain("cave_rock.png", 231, 470, rock(17, hex(0x6e6488), 2)));
  add(plain("layer_desert2.png", 960, 248, band({hex(0xf2c57c), hex(0xd99a4e), hex(0xffe2a8), Ridge::Dunes, 0.55f, 0.3f, 18, false, 4, 2})));
  add(plain("layer_desert1.png", 960, 93, band({hex(0xf7d08a), hex(0xe0a45a), hex(0xfff0c0), Ridge::Dunes, 0.7f, 0.2f, 19, false, 4, 1})));
  add(plain("layer_desert.png", 960, 24, band({hex(0xf7d08a), hex(0xe0a45a), hex(0xfff0c0), Ridge::Flat, 0.7f, 0.2f, 20, false, 0, 1})));
  {
    int sz[5][2] = {{274, 60}, {149, 116}, {143, 107}, {167, 191}, {128, 169}};
    for (int i = 0; i < 5; ++i)
      add(plain("desert_rock" + std::to_string(i + 1) + ".png", sz[i][0], sz[i][1], rock(30 + i, hex(0xd98a52), i == 3 || i == 4 ? 1 : 0)));
  }
  add(plain("layer_forest_top1.png", 960, 193, band({hex(0x3f8f5a), hex(0x2a6a46), hex(0x6fc07a), Ridge::Canopy, 0.7f, 0.25f, 21, false, 0, 1})));
  add(plain("layer_forest_top3.png", 960, 150, band({hex(0x4fa85a), hex(0x2f7f4a), hex(0x7fd07a), Ridge::Canopy, 0.7f, 0.28f, 22, false, 0, 1})));
  add(plain("layer_forest_top4.png", 960, 193, band({hex(0x2f7a5a), hex(0x1f5a46), hex(0x4fa07a), Ridge::Canopy, 0.72f, 0.25f, 23, false, 0, 1})));
  add(plain("layer_hill_grass_dark.png", 960, 151, band({hex(0x4a9a3e), hex(0x2f6f2e), hex(0x6fc052), Ridge::Hills, 0.7f, 0.22f, 24, false, 1, 1})));
  add(plain("layer_hill_green.png", 960, 166, band({hex(0x6cc24a), hex(0x3e8e3a), hex(0xa6e06a), Ridge::Hills, 0.65f, 0.2f, 25, false, 1, 1})));
  add(plain("rock_green1.png", 241, 86, rock(26, hex(0x8a9a8a), 0)));
  add(plain("rock_green2.png", 373, 113, rock(27, hex(0x7f8f86), 0)));
  add(plain("tree_near1.png", 141, 299, tree(28, 0)));
  add(plain("tree_near2.png", 108, 299, tree(29, 1)));
  {
    // Sizes decide the tree: tree_kind() picks the second argument from each rectangle, so
    // changing a rectangle can change the kind of tree as well as its size. Seeds run from 100 to
    // 114.
    int r[15][4] = {{744, 2, 522, 409}, {1354, 2, 91, 403}, {1530, 366, 36, 58}, {518, 2, 103, 417}, {1626, 2, 110, 357},
                    {1268, 2, 84, 409}, {2, 2, 142, 443},   {670, 2, 72, 412},   {146, 2, 47, 439},  {322, 2, 194, 419},
                    {1530, 2, 94, 362}, {623, 2, 45, 413},  {1447, 2, 81, 391},  {1738, 2, 70, 357}, {195, 2, 125, 421}};
    std::vector<FrameSpec> f;
    for (int i = 0; i < 15; ++i) f.push_back({"", r[i][0], r[i][1], r[i][2], r[i][3], tree(100 + i, tree_kind(r[i][2], r[i][3]))});
    add({"trees.png", 1810, 447, nullptr, f, false});
  }
  add(plain("layer_cloud2.png", 960, 196, band({hex(0xffffff), hex(0xd8ecff), hex(0xffffff), Ridge::Bumps, 0.6f, 0.3f, 31, false, 0, 2})));
  add(plain("layer_cloud1.png", 842, 122, cloud(32, hex(0xe8f4ff))));
  add(plain("layer_water.png", 960, 90, water_band()));
  add(plain("island1.png", 205, 84, island()));
  add(plain("boat.png", 118, 140, boat(false)));
  add(plain("rock-sprite.png", 296, 138, rock(33, hex(0x9a9aa8), 0)));
  add(plain("rock texture 1.png", 256, 256, rock(34, hex(0x8a8090), 3)));
  add(plain("longboat.png", 302, 112, boat(true)));
  add(plain("truck-body.png", 338, 135, truck_body()));
  add(plain("truck-wheel.png", 61, 61, wheel()));

  // Our own extra backdrops: space, under water and the tropics.
  add(plain("space_sky.png", 960, 640, [](View& v, int w, int h) {
    fill_all(v, vgrad(hex(0x0d0b2a), 0, hex(0x2a1a5a), float(h)));
    // The seed is fixed and the generator is made inside the recipe, so each call starts the same
    // number sequence and a redraw does not move the stars.
    Rng r(77);
    for (int i = 0; i < 260; ++i) {
      float x = r.f() * w, y = r.f() * h, s = r.range(0.6f, 2.2f);
      draw(v, circle(x, y, s), with_alpha(hex(0xffffff), r.range(0.4f, 1.f)));
    }
    for (int i = 0; i < 10; ++i) draw(v, star(r.f() * w, r.f() * h, 6, 1.5f, 4, 0), hex(0xfff6c8));
  }));
  add(plain("planet.png", 256, 256, [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Drawn back to front: the whole ring, then the planet over it, then the ring's lower half
    // again, cut out by the intersect. That makes the ring pass behind the planet above and in
    // front of it below.
    draw(v, ellipse(W / 2, H / 2, W * 0.48f, H * 0.12f), with_alpha(hex(0xffd2a0), 0.9f), kInk, ow);
    draw(v, circle(W / 2, H / 2, W * 0.33f), radial(hex(0xffa0c8), W * 0.4f, H * 0.38f, W * 0.45f, hex(0x9b3d8a)), kInk, ow);
    draw(v, intersect(ellipse(W / 2, H / 2 + 4, W * 0.48f, H * 0.12f), rrect(0, H / 2 + 2, W, H, 0)), hex(0xffd2a0), kInk, ow);
  }));
  add(plain("underwater_sky.png", 960, 640, [](View& v, int w, int h) {
    fill_all(v, vgrad(hex(0x5fd0e8), 0, hex(0x0f3f7a), float(h)));
    for (int i = 0; i < 6; ++i) {
      float x = w * (0.1f + 0.16f * i);
      draw(v, polygon({{x, 0}, {x + 60, 0}, {x + 160, float(h)}, {x + 70, float(h)}}), with_alpha(hex(0xffffff), 0.08f));
    }
  }));
  add(plain("seabed.png", 960, 140, band({hex(0xf2d59a), hex(0xc89a5a), hex(0xfff0c8), Ridge::Dunes, 0.6f, 0.25f, 51, false, 2, 1})));
  add(plain("seaweed.png", 90, 300, [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    for (int k = 0; k < 3; ++k) {
      std::vector<Pt> p;
      // Thirteen points climb from one outline width above the bottom edge to that width plus 8 px
      // below the top, leaving room for the stroke. The k in the sine shifts the sway so the
      // strands bend differently; their middles stand at 0.3, 0.5 and 0.7 of the width.
      for (int i = 0; i <= 12; ++i) p.push_back({W * (0.3f + 0.2f * k) + std::sin(i * 0.9f + k) * W * 0.1f, H - ow - i * (H - 2 * ow - 8) / 12.f});
      draw(v, stroke(p, W * 0.08f), k == 1 ? hex(0x4fbf7a) : hex(0x2f9f6a), kInk, ow);
    }
  }));
  add(plain("coral.png", 180, 160, [](View& v, int w, int h) {
    float W = float(w), H = float(h), ow = outline_for(w, h);
    // Joined with unite() before drawing, so that one outline runs round the whole coral instead
    // of one across each branch.
    std::vector<Shape> br = {capsule(W / 2, H - ow, W / 2, H * 0.35f, W * 0.07f), capsule(W / 2, H * 0.7f, W * 0.22f, H * 0.25f, W * 0.06f),
                             capsule(W / 2, H * 0.6f, W * 0.8f, H * 0.2f, W * 0.06f), capsule(W * 0.3f, H * 0.45f, W * 0.12f, H * 0.5f, W * 0.05f),
                             capsule(W * 0.7f, H * 0.4f, W * 0.9f, H * 0.5f, W * 0.05f)};
    draw(v, unite(br), vgrad(hex(0xff9fb0), 0, hex(0xe85a7a), H), kInk, ow);
  }));
  add(plain("tropics_hills.png", 960, 220, band({hex(0x5fd06a), hex(0x2f9a4a), hex(0xa6f07a), Ridge::Hills, 0.6f, 0.3f, 61, false, 1, 2})));
  add(plain("palm.png", 200, 400, tree(62, 4)));

  // Everything else is a free-standing object.
  static const std::map<std::string, Fit> kFits = {
      {"ground_green.png", Fit::Strip}, {"cave_stage.png", Fit::Strip}, {"stage.png", Fit::Strip},
      {"icecream.png", Fit::Strip}, {"mountain.png", Fit::Strip}, {"cave_back_bellow.png", Fit::Strip},
      {"cave_front_bellow.png", Fit::Strip}, {"cave_back_up.png", Fit::HangingStrip},
      {"cave_front_up.png", Fit::HangingStrip}, {"layer_desert2.png", Fit::Strip}, {"layer_desert1.png", Fit::Strip},
      {"layer_desert.png", Fit::Strip}, {"layer_forest_top1.png", Fit::Strip}, {"layer_forest_top3.png", Fit::Strip},
      {"layer_forest_top4.png", Fit::Strip}, {"layer_hill_grass_dark.png", Fit::Strip},
      {"layer_hill_green.png", Fit::Strip}, {"layer_cloud2.png", Fit::Strip}, {"layer_water.png", Fit::Strip},
      {"seabed.png", Fit::Strip}, {"tropics_hills.png", Fit::Strip}, {"bushes.png", Fit::Strip},
      // Skies and textures cover their picture; pipes, poles and bars run on past their ends.
      {"space_sky.png", Fit::Fill}, {"underwater_sky.png", Fit::Fill}, {"rock texture 1.png", Fit::Fill},
      {"rainbow_effect.png", Fit::Fill}, {"obsticle.png", Fit::Fill}, {"obsticle2.png", Fit::Fill},
      {"pole.png", Fit::Fill}, {"pipe_d.png", Fit::Fill}, {"pipe_u.png", Fit::Fill}, {"pipe.png", Fit::Fill},
      {"pipe_down.png", Fit::Fill}, {"pipe_atari.png", Fit::Fill}, {"level-sprites.png", Fit::Fill},
  };
  // The key must equal the whole file name. The fit matters because render() shrinks free-standing
  // pictures until their edges are clear: a pipe or a ground strip has to reach its edges, so it
  // must not be left as Free.
  for (auto& spec : t)
    if (auto it = kFits.find(spec.file); it != kFits.end()) spec.fit = it->second;
  return t;
}

const char* fit_name(Fit f) {
  switch (f) {
    case Fit::Free: return "free";
    case Fit::Strip: return "strip";
    case Fit::HangingStrip: return "hanging strip";
    case Fit::Fill: return "fill";
  }
  return "free";
}

// Has to agree with recipe_by_name(): a name that gets an object there must not be treated as a
// strip here, even if it also holds a word such as layer. cloud_layer therefore gives Free and
// layer_hill gives Strip. There pipe is tested before rock, so rock_pipe draws a pipe and gets
// Fill here. Names with no listed word give Free.
Fit fit_by_name(const std::string& raw) {
  std::string n;
  // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
  // char above 127 may be negative.
  for (char c : raw) n += char(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* k) { return n.find(k) != std::string::npos; };
  // The same words that pick a band in recipe_by_name, ahead of the objects they would otherwise be.
  if (has("monster") || has("coin") || has("gold") || has("palm") || has("tree") || has("bush") || has("cloud") ||
      has("asteroid") || has("meteor") || has("rock") || has("stone") || has("obsticle") || has("obstacle") ||
      has("ice") || has("cactus") || has("candy") || has("lolli") || has("lolipop") || has("pastry") ||
      has("cookie") || has("cake") || has("donut") || has("cherry") || has("star") || has("heart") || has("bird") ||
      has("enemy") || has("crab") || has("bug"))
    return has("pipe") ? Fit::Fill : Fit::Free;
  if (has("pipe")) return Fit::Fill;
  if (has("water") || has("sea") || has("grass") || has("ground") || has("stage") || has("floor") ||
      has("mountain") || has("hill") || has("layer") || has("paralax") || has("parallax"))
    return Fit::Strip;
  return Fit::Free;
}

// The first word found wins, so the order of the tests is part of the result: candy_tree is a
// tree, because tree is tested before candy, and button_star is a star, not a button. Words match
// anywhere in the name, so ice is also found inside longer words. Put a specific word ahead of a
// general one, as palm stands ahead of tree, and keep fit_by_name() in step.
Recipe recipe_by_name(const std::string& raw) {
  std::string n;
  for (char c : raw) n += char(std::tolower(static_cast<unsigned char>(c)));
  // Unsigned, so the hash wraps instead of overflowing; the same low bits as ever.
  unsigned hash = 0;
  // Base-31 hash of the lowered name; ab gives 97 * 31 + 98 = 3105. The mask keeps seed between 0
  // and 65535, so the % 5 and % 11 below are never negative. The same name always gives the same
  // seed.
  for (char c : n) hash = hash * 31 + static_cast<unsigned>(c);
  const int seed = static_cast<int>(hash & 0xFFFF);
  auto has = [&](const char* k) { return n.find(k) != std::string::npos; };
  if (has("monster")) return monster(monster_colour(n), seed % 5);
  if (has("coin")) return coin_frame();
  if (has("gold")) return retro_coin(1);
  // Follows the table, where pipe_d.png passes false and pipe_u.png passes true. Any _d counts, so
  // pipe_dark also passes false; a bare pipe passes true.
  if (has("pipe")) return pipe(kGreen, !has("_d") && !has("down"));
  if (has("palm")) return tree(seed, 4);
  if (has("tree") || has("bush")) return tree(seed, has("down") ? 5 : 1);
  if (has("cloud")) return cloud(seed, hex(0xffffff));
  if (has("asteroid") || has("meteor")) return asteroid(seed);
  if (has("rock") || has("stone") || has("obsticle") || has("obstacle")) return rock(seed, hex(0x9a8f86), 0);
  if (has("ice")) return ice_tower();
  if (has("cactus")) return cactus();
  if (has("candy") || has("lolli") || has("lolipop")) return lollipop(hex(0xff8fc8), hex(0xffffff));
  if (has("pastry") || has("cookie") || has("cake") || has("donut")) return pastry(seed % 11);
  if (has("cherry")) return cherry();
  if (has("star")) return star_pic(kYellow);
  if (has("heart")) return heart();
  if (has("bird") || has("enemy")) return enemy_bird();
  if (has("crab")) return crab(1);
  if (has("bug")) return bug(1);
  if (has("water") || has("sea")) return water_band();
  if (has("grass")) return band({hex(0x6cc24a), hex(0x3e8e3a), hex(0xa6e06a), Ridge::Bumps, 0.6f, 0.3f, seed, false, 1, 1});
  if (has("ground") || has("stage") || has("floor")) return band(grass_ground());
  if (has("mountain")) return band({hex(0x8f9ac8), hex(0x5f6a98), hex(0xffffff), Ridge::Jagged, 0.7f, 0.3f, seed, false, 0, 2});
  if (has("hill") || has("layer") || has("paralax") || has("parallax"))
    return band({hex(0x6cc24a), hex(0x3e8e3a), hex(0xa6e06a), Ridge::Hills, 0.65f, 0.22f, seed, false, 1, 1});
  if (has("btn") || has("button")) return round_button(kGreen, Glyph::Play, has("clicked"));
  if (has("icon")) return powerup_icon(Glyph::Play, kTeal);
  if (has("logo")) return game_logo();
  if (has("ball")) return ball();
  if (has("wheel")) return wheel();
  if (has("boat") || has("ship")) return boat(false);
  return generic_prop(seed);
}

namespace {

// Whether anything shows along an edge of a rectangle of the picture.
bool touches_edge(const Image& img, int x0, int y0, int w, int h) {
  // Alpha up to 8/255, about 0.03, counts as clear, so a faint rim does not set off a redraw. w
  // and h must be at least 1, because the far row and column are found by subtracting 1.
  constexpr float kClear = 8.f / 255;
  for (int x = x0; x < x0 + w; ++x)
    if (img.at(x, y0).a > kClear || img.at(x, y0 + h - 1).a > kClear) return true;
  for (int y = y0; y < y0 + h; ++y)
    if (img.at(x0, y).a > kClear || img.at(x0 + w - 1, y).a > kClear) return true;
  return false;
}

// Draws a free-standing object into its rectangle. A recipe that reaches an
// edge would show cut flat in the game, so it is drawn again a little smaller
// inside a transparent margin until it keeps clear of every edge.
void draw_free(Image& img, const Recipe& r, int x, int y, int w, int h, bool free) {
  View v(img, x, y, w, h);
  r(v, w, h);
  if (!free) return;
  // The margin grows 2 px at a time while 2 * m is below a third of the shorter side: at 128 by
  // 128 the last try is m = 20, leaving 88 px. If even that touches an edge, it stays as drawn.
  // Below 15 px the limit is 4 or less, so there is no second try.
  for (int m = 2; touches_edge(img, x, y, w, h) && 2 * m < std::min(w, h) / 3; m += 2) {
    // Without this the larger drawing would still show around and under the smaller one. Only this
    // rectangle is wiped, so other frames of the sheet keep their pixels.
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) img.at(xx, yy) = RGBA{};
    View inner(img, x + m, y + m, w - 2 * m, h - 2 * m);
    r(inner, w - 2 * m, h - 2 * m);
  }
}

// The picture shrunk (or grown) to w by h, each pixel the area average of
// what it covers, one axis at a time.
Image resample_area(const Image& src, int w, int h) {
  auto pass = [](const Image& in, int ow, int oh, bool along_x) {
    Image out(ow, oh);
    const int n_in = along_x ? in.w : in.h, n_out = along_x ? ow : oh;
    // k is how many source pixels one output pixel covers. From 10 to 4 it is 2.5, so output 1
    // spans 2.5 to 5: half of source pixel 2 and all of 3 and 4. When growing, k is under 1 and an
    // output pixel may take just part of one source pixel.
    const float k = float(n_in) / n_out;
    for (int o = 0; o < n_out; ++o) {
      const float a = o * k, b = (o + 1) * k;
      for (int line = 0; line < (along_x ? oh : ow); ++line) {
        RGBA acc{};
        float wsum = 0;
        for (int i = int(std::floor(a)); i < int(std::ceil(b)) && i < n_in; ++i) {
          const float cover = std::min(b, float(i + 1)) - std::max(a, float(i));
          if (cover <= 0) continue;
          const RGBA& c = along_x ? in.at(i, line) : in.at(line, i);
          acc.r += c.r * cover, acc.g += c.g * cover, acc.b += c.b * cover, acc.a += c.a * cover;
          wsum += cover;
        }
        // Divides by the cover actually added up, not by k, so that rounding at the far end does
        // not make the last pixels darker or thinner.
        if (wsum > 0) acc.r /= wsum, acc.g /= wsum, acc.b /= wsum, acc.a /= wsum;
        (along_x ? out.at(o, line) : out.at(line, o)) = acc;
      }
    }
    return out;
  };
  return pass(pass(src, w, src.h, true), w, h, false);
}

// Draws a picture into its rectangle, for the shape it is shown at: with an
// aspect, the recipe draws at that shape (as wide or as tall as the
// rectangle) and the result is squeezed into the rectangle.
void draw_shaped(Image& img, const Recipe& r, int x, int y, int w, int h, bool free, float aspect) {
  // An aspect of zero or less means none was given.
  if (aspect <= 0) {
    draw_free(img, r, x, y, w, h, free);
    return;
  }
  // One side keeps the rectangle's size and the other grows, so the later squeeze loses detail
  // instead of inventing it. For a 64 by 64 rectangle, aspect 0.5 draws at 64 by 128 and aspect 2
  // at 128 by 64. The clamp bounds the memory an extreme aspect could ask for and keeps the side
  // at 1 or more.
  int vw = w, vh = h;
  if (aspect < float(w) / h)
    vh = std::clamp(int(std::lround(w / aspect)), 1, 8192);
  else
    vw = std::clamp(int(std::lround(h * aspect)), 1, 8192);
  // The margin a free-standing object keeps is counted in the picture's own
  // pixels, after the squeeze.
  Image fitted;
  // The first round must run before fitted is read, since it is still empty; m == 0 short-circuits
  // the edge test for that. Each later round starts on a new image, so nothing needs clearing, and
  // the limit is that of draw_free().
  for (int m = 0; m == 0 || (free && touches_edge(fitted, 0, 0, w, h) && 2 * m < std::min(w, h) / 3); m += 2) {
    // Scales the margin up to the drawing's size: with h = 64, vh = 128 and m = 2, my is 4, which
    // the squeeze brings back to 2. Rounding up keeps the margin from ending short.
    const int mx = int(std::ceil(float(m) * vw / w)), my = int(std::ceil(float(m) * vh / h));
    Image shaped(vw, vh);
    View inner(shaped, mx, my, vw - 2 * mx, vh - 2 * my);
    r(inner, vw - 2 * mx, vh - 2 * my);
    fitted = resample_area(shaped, w, h);
  }
  // Copies clear pixels too, so whatever was in the rectangle is replaced, not blended with.
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) img.at(x + xx, y + yy) = fitted.at(xx, yy);
}

}  // namespace

Image render(const ImageSpec& spec) {
  Image img(spec.w, spec.h);
  const bool free = spec.fit == Fit::Free;
  if (spec.frames.empty()) {
    if (spec.draw) draw_shaped(img, spec.draw, 0, 0, spec.w, spec.h, free, spec.shown_aspect);
    return img;
  }
  for (const auto& f : spec.frames) {
    // The steps that follow read and write the rectangle's pixels by position, so an empty one, or
    // one that leaves the picture, is passed over; the other frames are still drawn.
    if (f.w <= 0 || f.h <= 0 || f.x < 0 || f.y < 0 || f.x + f.w > spec.w || f.y + f.h > spec.h) continue;
    // Frames that share a rectangle are drawn once.
    bool seen = false;
    // The search stops at f itself, so only earlier frames count and the first of a group is
    // drawn, with its own recipe and aspect; those of later ones are ignored. The second and last
    // frames of coin_frames() meet here. The address test needs both loops to take references.
    for (const auto& g : spec.frames) {
      if (&g == &f) break;
      if (g.x == f.x && g.y == f.y && g.w == f.w && g.h == f.h) seen = true;
    }
    if (!seen && f.draw) draw_shaped(img, f.draw, f.x, f.y, f.w, f.h, free, f.shown_aspect);
  }
  return img;
}

}  // namespace ag
