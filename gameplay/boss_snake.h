// The third boss: a fiery serpent, a head and eight shrinking segments that
// follow the head's path. It dashes across the screen again and again along
// straight lines that wave from side to side, each dash starting off the
// screen. It does not shoot; touching any part hurts the hero. Supersize
// power-ups drift in from the right from time to time; a grown hero knocks
// the serpent back by touching any part, and the next phase dashes faster.
// The fourth knockback breaks it apart.
//
// The fight starts when the boss trigger writes "boss3_init" into the `ai`
// of the object "boss3" (the head). Boss_enemy_hp counts the phases left.
// The wave and the timers of the dashes and drops run on the game's
// millisecond clock, which a pause holds.
#pragma once

#include <array>
#include <vector>

#include "engine/display.h"

namespace wb {

struct PlaySession;
class AiTable;

struct SerpentDash {
  double angle, angle_var, lat_var, lateral_offset, speed, wave_period, wave_magnitude;
};

struct SerpentPhase {
  std::vector<SerpentDash> pattern;
  double powerup_time_min, powerup_time_max, powerup_wave_magnitude;
};
// The fight's stage; its text is the `ai` name the head is stepped by.
enum class SerpentStage { Delay, Normal, Dying };
// "boss3_delay", "boss3_normal", "boss3_dying".
const char* to_string(SerpentStage s);
// Where the current dash is: it starts off the screen, comes on, and once it
// has left again the next dash may start.
enum class PatternState { InitialOffscreen, Onscreen, Offscreen };
// "initial offscreen", "onscreen", "offscreen" (the head's `pattern_state`).
const char* to_string(PatternState p);

// Rows by phase (1 to 4); nullptr past the last.
const SerpentPhase* serpent_phase(double phase);

struct SegmentDef {
  double scale, segment_dist, body_factor;
};
// Scale 0.7 down by 0.05; each distance adds 80 times the scale before; the
// body radius factor is the next segment's scale.
extern const std::array<SegmentDef, 8> kSerpentSegments;

// The window of the head's recent places the segments follow.
class SerpentPath {
 public:
  static constexpr int kSize = 200;
  struct Pt {
    double x = 0, y = 0, rotation = 0, dist = 0;  // dist: from the point before
  };
  void reset(double x, double y, double rotation);
  void record(double x, double y, double rotation);
  const Pt& newest() const { return pts_[newest_]; }
  const Pt& oldest() const { return pts_[(newest_ + 1) % kSize]; }
  // The place `d` behind the head (at hx, hy, hr) along the recorded path;
  // the oldest point when the path is shorter.
  Pt behind(double hx, double hy, double hr, double d) const;

 private:
  std::array<Pt, kSize> pts_{};
  int newest_ = kSize - 1;
};

void boss3_init(PlaySession& s, const DisplayRef& head);
void boss3_delay(PlaySession& s, const DisplayRef& head);
void boss3_normal(PlaySession& s, const DisplayRef& head);
void boss3_dying(PlaySession& s, const DisplayRef& head);
// A supersized hero touched a part (the head's on_knockback, given the part).
void boss3_on_knockback(PlaySession& s, const DisplayRef& part);
void boss3_next_dash(PlaySession& s, const DisplayRef& head);
void boss3_drop_powerup(PlaySession& s, const DisplayRef& head);

// Reading the fight.
std::vector<DisplayRef> boss3_segments(const DisplayRef& head);
// Emitters of segment i (from 0), and the head's own.
std::vector<DisplayRef> boss3_segment_emitters(const DisplayRef& head, std::size_t i);
// Power-ups dropped and not gone yet.
std::vector<DisplayRef> boss3_powerups(const DisplayRef& head);
const SerpentPath* boss3_path(const DisplayRef& head);

void register_boss_snake(AiTable& ai);

}  // namespace wb
