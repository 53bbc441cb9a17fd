// The small visual effects of play: particle emitters by effect name,
// feathers, hero bubbles, the rainbow ribbon, the speed-dust field,
// decoration bubbles and the coin shower.
//
// Every effect animates with the engine's tweens (not paused with the game).
// What runs for a level (bubbles in the air, the rainbow, the dust) is the
// level's own part, owned by its session and gone with it; what lasts for
// the program (the emitters' parameters) is the game's art. Positions are in
// the coordinates of the group the effect draws into.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"
#include "engine/emitter.h"
#include "flow/level_part.h"
#include "flow/systems.h"
#include "gameplay/heroes.h"

namespace wb {

class Engine;
class Game;
struct GameArt;
struct PlaySession;

// The effect names that have a parameter file vfx_<name>.rg.
const std::vector<std::string>& emitter_effect_names();
// Effects whose particles stay where they were emitted while the emitter
// moves on, whatever their file says.
bool emitter_forces_absolute(const std::string& name);

// The effects running in a level, made by the effects' reset as the level
// is set up and owned by its session (LevelParts::effects). Leaving the
// level takes the dust off the stage; the bubbles and strips go with the
// hero's group.
struct RunningEffects final : LevelPart {
  ~RunningEffects() override;

  // Hero bubbles in the air.
  std::set<DisplayRef> hero_bubbles;
  // The rainbow's strips, head first (empty when no rainbow runs).
  std::vector<DisplayRef> rainbow;
  // The speed dust.
  DisplayRef dust_group;
  std::vector<DisplayRef> dust;
  bool dust_hidden = false;
};

// The level's running effects; throws for a session without them (between
// levels).
RunningEffects& running_effects(PlaySession& s);

// The effects' system for the game's slot: its reset makes each level's
// running effects, its calls reach the level being played. Emitter
// parameters are read by load_emitters, at the latest when the first emitter
// is asked for.
std::shared_ptr<EffectsSystem> make_effects_system(Game& game);

// ---- particle emitters ----

// What lasts for the program (emitters, feathers, the coin shower) takes the
// engine and the game's art alone, so the screens spawn emitters too; what
// runs for a level takes its session.

// Reads the nine parameter files into art.Emitter_params (once; later calls
// do nothing). A missing or broken file is logged and its entry left out.
// Meant for start-up, so a packaging fault shows before play.
void load_emitters(Engine& engine, GameArt& art);
// The parameters of an effect, loading them first if needed; nullptr (and a
// log line) for an effect without parameters.
const nlohmann::json* emitter_params(Engine& engine, GameArt& art, const std::string& name);
// A copy of an effect's parameters with the start and/or finish colour
// replaced (a hero whose record asks for the colour "custom").
nlohmann::json emitter_params_colored(Engine& engine, GameArt& art, const std::string& name,
                                      const std::optional<Color>& start, const std::optional<Color>& finish);
// The colours an effect record asks for: the hero's colour where the record
// says "custom", nothing otherwise.
std::optional<Color> custom_color(const std::string& record_color, const HeroColor& hero);
// An emitter of the named effect at (x, y) in `parent`, emitting at once;
// nullptr when the effect has no parameters. `to_back` sends it behind the
// parent's other children (trails behind the hero).
std::shared_ptr<Emitter> spawn_emitter(Engine& engine, GameArt& art, const std::string& name,
                                       const DisplayRef& parent, double x, double y,
                                       const std::optional<Color>& start = std::nullopt,
                                       const std::optional<Color>& finish = std::nullopt, bool to_back = false);

// ---- feathers ----

// A burst of min..max feathers about the hero, in its parent group, tinted
// with `color` where the feather's sprite info allows. Each removes itself.
void effect_feather_play(Engine& engine, GameArt& art, const DisplayObject& hero, int min_effects,
                         int max_effects, const Color& color);
inline void effect_feather_play(Engine& engine, GameArt& art, const DisplayObject& hero, const EffectRecord& rec,
                                const HeroColor& color) {
  effect_feather_play(engine, art, hero, rec.min_effects, rec.max_effects, Color{color.r, color.g, color.b, 1});
}

// ---- hero bubbles ----

// Starts a chain of bubbles rising from the hero at `offset` (turned with
// the hero). The chain ends by itself once the hero is removed, and with the
// level.
void effect_bubble_play(PlaySession& s, const DisplayRef& hero, const BubbleEffect& offset);
void effect_bubble_spawn(PlaySession& s, const DisplayRef& hero);
// Scrolls the bubbles in the air left with the level (speed in units/s).
void effect_bubble_move_camera(PlaySession& s, double speed);
// Stops the chain; bubbles already up stay where they are.
void effect_bubble_clear(PlaySession& s);

// ---- rainbow ----

constexpr int kRainbowStrips = 50;
// 50 strips behind the hero in its parent group; clear a running rainbow first.
void effect_rainbow_play(PlaySession& s, const DisplayObject& hero);
// Lays the ribbon back from `head_x` along the hero's recorded path.
void effect_rainbow_move_camera(PlaySession& s, double head_x);
// Fades the strips out and forgets them.
void effect_rainbow_clear(PlaySession& s);

// ---- speed dust ----

void dustfield_create(PlaySession& s);
void dustfield_doframe(PlaySession& s, double dt_seconds);

// ---- decoration bubbles ----

// Turns a scenery object into a bubble that rises again and again.
void bubbles_add(PlaySession& s, const DisplayRef& obj);
void bubbles_clear(PlaySession& s);

// ---- coin shower ----

constexpr int kCoinShowerMax = 50;
// Coins fly from `from` to `to` (both in `group`'s coordinates); `count`
// defaults to 50 and never exceeds it. Each coin removes itself at the end.
void coin_effect_play(Engine& engine, GameArt& art, const DisplayRef& group, Point from, Point to,
                      std::optional<int> count = std::nullopt);

}  // namespace wb
