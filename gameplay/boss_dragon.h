// The first boss: a dragon carrying four chicken riders. It flies in from
// the left, hovers, fires bursts of fireballs at the hero and every few
// seconds dashes across to the other side while the hero is moved to the
// opposite side. Each stomp from above knocks one rider off (the fourth
// first); when the last falls the dragon is freed, glides to the centre and
// flies away, and the level's end approaches again.
//
// The fight starts when the boss trigger writes "boss1_init" into the `ai`
// of the object "boss1". Boss_enemy_hp counts the riders still on.
//
// Sequences that a stomp must stop are tagged "boss" (platform tweens) or
// grouped "boss" (ctrans): the firing cycle and the side-switch timer are
// ctrans timers on the dragon, its flights platform tweens.
#pragma once

#include <array>
#include <vector>

#include "engine/display.h"

namespace wb {

struct PlaySession;
class AiTable;

// The fight's stage; its text is the `ai` name the dragon is stepped by.
enum class DragonStage { Hover, Stagger };
// "boss1_hover", "boss1_stagger".
const char* to_string(DragonStage s);

// The attack by riders left (index 1 to 4).
struct DragonPhase {
  double hover_speed, refire_delay, firing_time, reload_time, switch_sides, initial_firing_delay;
};
// nullptr when no row exists (0 riders: the firing cycle ends).
const DragonPhase* dragon_phase(double riders_left);

// Where rider n (from 1) sits: x in % W (sign flipped when the dragon faces
// the other way), y in % H, relative to the dragon's centre.
struct RiderOffset {
  double x_pct, y_pct;
};
extern const std::array<RiderOffset, 4> kRiderOffsets;

void boss1_init(PlaySession& s, const DisplayRef& dragon);
void boss1_hover(PlaySession& s, const DisplayRef& dragon);
void boss1_stagger(PlaySession& s, const DisplayRef& dragon);
// What a stomp from above does (the dragon's stomp_cb).
void boss1_on_stomp(PlaySession& s, const DisplayRef& dragon);
void boss1_switch_sides(PlaySession& s, const DisplayRef& dragon);

// The rider views in order 1 to 4 (empty before the start); whether rider n
// (from 1) has been knocked off.
std::vector<DisplayRef> boss1_riders(const DisplayRef& dragon);
bool boss1_rider_fallen(const DisplayRef& dragon, int n);

void register_boss_dragon(AiTable& ai);

}  // namespace wb
