// The second boss: a chicken hanging below a flying machine inside rings of
// bricks that turn at different speeds. While a phase runs the hero fires
// lasers by itself (Laser_active); a shot knocks out the brick it meets or
// passes through a gap, and a shot that reaches the chicken ends the phase.
// Phases 2 and 3 add smaller chickens in small copters that shoot at the
// hero (the last ones in rings of their own). After phase 3 the chicken
// explodes for three seconds and falls while its copter rises away.
//
// The fight starts when the boss trigger writes "boss2_init" into the `ai`
// of the object "boss2". Boss_enemy_hp counts the phases left.
//
// The rings are display groups at the top of the display, outside the
// level, so they go only through the chicken's deinit_fn if the level ends
// during the fight. The chicken's volleys are ctrans timers grouped
// "boss_fire"; the defeat cancels the hero's "laser" group and tag.
#pragma once

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"

namespace wb {

struct PlaySession;
class AiTable;

struct RingDef {
  double radius = 0;  // px
  int segments = 0;   // bricks
  std::string color;  // a key of the brick pictures
  double hp = 1;
  double rotate_time = 0;  // ms a full turn
  bool clockwise = true;
};

struct SubbossDef {
  double x_pct, y_pct;  // % W, % H
  double refire_delay, hover_pct, hover_speed, hp;
  std::vector<RingDef> star_castle;
};

struct ChickenPhase {
  double initial_refire_delay, hover_pct, hover_speed;
  std::vector<RingDef> star_castle;  // inner first
  std::vector<SubbossDef> subbosses;
};

// The fight's stage; its text is the `ai` name the chicken is stepped by
// ("boss2_delay" ...), "" once it has fallen and nothing steps it.
enum class ChickenStage { Delay, Normal, Dying, Fallen };
const char* to_string(ChickenStage s);

// Rows by phase (1 to 3); nullptr past the last.
const ChickenPhase* chicken_phase(double phase);
constexpr double kChickenRefireDelay = 2000;
// The volley angle sets, used in turn (degrees, 180 = left).
const std::vector<std::vector<double>>& chicken_firing_pattern();
// The brick picture of a ring colour ("" for an unknown colour).
std::string ring_image(const std::string& color);

void boss2_init(PlaySession& s, const DisplayRef& chicken);
void boss2_delay(PlaySession& s, const DisplayRef& chicken);
void boss2_normal(PlaySession& s, const DisplayRef& chicken);
void boss2_subboss(PlaySession& s, const DisplayRef& sub);
void boss2_dying(PlaySession& s, const DisplayRef& chicken);
// The ring hit test: knocks out the first standing brick within one brick
// length of the contact point (content coordinates); false lets the shot pass.
bool boss2_on_ring_hit(PlaySession& s, const DisplayRef& ring, const Event& contact);
// A laser shot reached the chicken (its on_laser_killed while a phase runs).
void boss2_end_phase(PlaySession& s, const DisplayRef& chicken);
void boss2_fire(PlaySession& s, const DisplayRef& chicken);

// Reading the fight: an owner's rings, a ring's standing bricks, the
// chicken's live sub-bosses, the copters that follow their owners.
std::vector<DisplayRef> boss2_rings(const DisplayRef& owner);
std::vector<DisplayRef> boss2_bricks(const DisplayRef& ring);
std::vector<DisplayRef> boss2_subbosses(const DisplayRef& chicken);
std::vector<DisplayRef> boss2_copters(const DisplayRef& chicken);

void register_boss_chicken(AiTable& ai);

}  // namespace wb
