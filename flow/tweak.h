// The tuning table: every number the game's feel depends on, in one place.
// Filled before anything else runs and read-only afterwards. The values are
// chosen for 30 frames per second on the 960 by 640 canvas, with the layouts'
// standard gravity of 9.8 m/s² (294 units/s² at 30 units to the metre).
//
// Units: "units" are canvas units; "fraction of W" multiplies the content
// width (0.5 is the middle); "% W" is percent of the content width; times in
// ms unless a name says otherwise; speeds in units per second.
#pragma once

#include <string>
#include <vector>

namespace wb {

struct Tweak {
  struct Avatar {
    // Solid circle radius size/2 (36): a little inside the 96-unit placeholder
    // so a graze on a pipe lip is forgiven; the pick-up ring reaches 72.
    double size = 72;
    // 2.5 × 294 = 735 units/s²: a flap of jump_speed rises about 70 units
    // (a ninth of the screen) and peaks in 0.44 s, about 13 frames.
    double gravity_scale = 2.5;
    double jump_speed = 320;
    // A stomp rebound never feels weaker than a small hop (~42 units).
    double jump_lowest_speed = 250;
    // The hero flies at 30% of the width: enough room to see what comes.
    double restrict_x_pct = 0.3;
    // At the flag the camera runs on by 0.1 W, so the hero sits left of the flag.
    double victory_x_pct = 0.2;
    // The victory parade: small forward hops that bounce along the ground.
    double victory_speed_x = 150;
    int victory_speed_y_min = -450;
    int victory_speed_y_max = -300;
    // Followers trail a bit more than one hero width apart so none overlap.
    double follower_first_gap = 80;
    double follower_gap = 60;
    // Fast enough to keep up with a flap (320) without snapping.
    double follower_approach_speed = 400;
  } avatar;

  struct Supersize {
    double grow_speed = 500;    // ms
    double shrink_speed = 500;  // ms
    // 2.5 × 72 = 180 units: big enough to clear a pipe gate by force.
    double size_scale = 2.5;
    double dislodge_points = 100;
    // Knocked-off objects leave the screen in about a second.
    double dislodge_force = 600;
  } supersize;

  struct Npc {
    // Stomp rebound: about one flap's worth, so a stomp chain stays in reach.
    double bounce_speed = 350;
    // The runtime's own knobs. A flapping enemy without flap_variance wanders
    // up to 5% of the height (32 units) per flap: lively, but it keeps to the
    // lane the layout placed it in.
    double default_flap_variance = 0.05;
    // Objects further than this fraction of the width beyond either screen
    // edge (or of the height above and below) sit still: one screen is enough
    // for anything at level speed 260-1400 to start moving before it shows.
    double active_margin_pct = 1.0;
    // A moving body with a throw (initial_dx, initial_dy, initial_dr) waits
    // longer: it is set moving only when its centre comes this fraction of
    // the width beyond the screen's right edge, just before it shows. So a
    // drifting rock or a tossed sweet meets the hero where the layout put it
    // instead of having spent its flight off screen. Level7's closing pair
    // then slams shut a quarter screen ahead of the hero and parts as it
    // comes through, leaving a hero at mid-height about 40 units to spare;
    // launched much later they would meet on the hero.
    double launch_margin_pct = 0.15;
  } npc;

  struct Score {
    // Level 1 has 75 coins and three cages against stars at 8000, 16000 and
    // 29000: coins alone earn the first star, rescues and a good flag the second.
    double coin_points = 100;
    double rescue_bonus = 2000;
  } score;

  struct Laserfire {
    double refire_delay = 300;  // ms: three shots a second, ten frames apart
  } laserfire;

  // Tried in order at the flag: distance in % of the content height, points.
  // The first is the perfect flag (within 32 units).
  struct FlagBonus {
    double distance_pct;
    double points;
  };
  std::vector<FlagBonus> flag_bonus{{5, 5000}, {15, 2500}, {30, 1000}, {100, 250}};

  struct Victory {
    double flag_fall_speed = 200;  // a full pole (~600 units) in three seconds
    double victory_delay = 500;
    double win_screen_delay = 1500;
  } victory;

  struct Boss1 {
    double physics_body_radius = 110;  // the dragon's 304-unit placeholder, wings excluded
    double boss_init_delay = 1000;
    double boss_transition_time = 2000;
    double boss_left_pct = 20;   // % W
    double boss_right_pct = 80;  // % W
    double avatar_restrict_x_pct = 0.2;        // dragon on the right: hero on the left
    double avatar_restrict_x_right_pct = 0.8;  // dragon on the left: hero on the right
    double avatar_transition_time = 1500;
    int rider_fidget_time_min = 1500;
    int rider_fidget_time_max = 4000;
  } boss1;

  struct Boss2 {
    double avatar_restrict_x_pct = 0.2;  // the chicken hangs at about 77% W
    double avatar_transition_time = 1500;
    double boss_emerge_time = 2000;
  } boss2;

  struct Boss3 {
    double avatar_restrict_x_pct = 0.2;
    double avatar_transition_time = 1500;
    double phase_delay = 2000;  // time to recover between the serpent's dashes
  } boss3;

  struct Dustfield {
    int max_particles = 40;  // enough streaks to read as speed, cheap to draw
  } dustfield;

  struct Intro {
    double cycle_backgrounds_time = 8000;  // ms per background on the title
  } intro;

  struct Ads {
    int events_between_interstatal_ads = 5;
  } ads;
};

// Inconsistencies in a table (a min above its max, a duration that is not
// positive, flag_bonus not in rising order); empty when the table is sound.
std::vector<std::string> check_tweak(const Tweak& t);

// The points of the first flag_bonus entry whose distance exceeds `dy`
// (units) on a screen of `content_height`; `index` gets its position (0 is
// the perfect flag), -1 and 0 points when none matches.
double flag_bonus_points(const Tweak& t, double dy, double content_height, int* index = nullptr);

}  // namespace wb
