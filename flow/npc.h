// The NPC runtime: registers the non-player objects of a layout (class "NPC"
// and "binder", and the pong balls, whose stops it mends), pairs bound
// objects with their binders, moves and drives them every frame by their
// custom properties and their behaviour, fires their bullets and lets them
// go when the layout is left.
//
// Custom properties are the layout's strings on the view's fields. What the
// runtime and a view's behaviour read every frame is converted once and kept
// beside the view (NpcFacts) with the fields' version it was read at; it is
// read again as soon as anything writes the fields, so a script may write a
// number, switch `ai` or clear a field at any time and the next frame sees it.
//
// A behaviour that sets the view's place or angle outright (hover, rotate,
// bind, follow ...) holds a moving body on that path: gravity off and no
// speed of its own, so the physics step does not carry it away from where
// the behaviour put it. Flappers keep their gravity.
//
// Firing directions are angles in degrees clockwise from +x (0 right, 90
// down, 180 left, 270 up). The modes:
//   "right", "down", "left", "up"  that fixed direction.
//   "direct"  at the playing hero, aimed anew for each volley; with no hero
//             on the level it fires left, where the hero comes from.
//   "random"  fire_angle (default 180) plus a uniform offset within
//             ±fire_range/2, drawn for each shot.
//   "turret"  at the hero, but only while the hero is within kTurretRange of
//             the content width; out of range it holds its volley and fires
//             as soon as the hero comes in.
// A volley of num_shots > 1 in a fixed or aimed mode fans out kFanDegrees
// apart about the direction. The first volley leaves one refire_delay after
// firing begins (the player sees the shooter before its first shot);
// clearing fire_mode stops the firing and setting it again restarts the wait.
// A paced turret (npc_is_paced_turret: a body-less shooter, no boss, not
// moved along the way, of straight shots in a fixed direction or spread
// about the way toward the hero) fires only while it stands on the screen,
// its first volley timed so that its stream is met in step with the scroll,
// and keeps that rhythm. Other shooters keep the plain rule above.
#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/value.h"
#include "engine/sprite_factory.h"
#include "flow/ai_table.h"
#include "flow/ball_pace.h"
#include "layout/runtime.h"

namespace wb {

class Game;
struct PlaySession;

// What the runtime reads of a view every frame, converted from its fields at
// `version` (and the behaviour table at `table_version`).
struct NpcFacts {
  static constexpr std::uint64_t kUnread = ~std::uint64_t{0};
  std::uint64_t version = kUnread, table_version = kUnread;
  bool always_active = false;
  bool dying = false;
  bool thrown = false;  // initial_dx, initial_dy or initial_dr
  std::optional<double> speed_x, speed_dx, speed_y;
  Value* speed_x_slot = nullptr;
  // The behaviour `ai` names: null when none or not in the table.
  const AiTable::Behaviour* behaviour = nullptr;
  enum class Ai { Other, Bind, Flap, Rotate, SinRotate } ai = Ai::Other;
  bool ready = false;      // nothing to fill in before it may run
  bool sets_pose = false;  // sets the view's place or angle outright
  bool on_path = false;    // npc_on_path: its body was taken off gravity
  std::shared_ptr<AiParams> params;  // a kept behaviour's
  // Firing.
  enum class Fire { None, Right, Down, Left, Up, Random, Direct, Turret, Unknown } fire = Fire::None;
  double refire_delay = 1000;
  std::optional<double> next_fire;
  Value* next_fire_slot = nullptr;
  double fire_angle = 180, fire_range = 0;
  bool keeps_a_line = false;  // fires on a known line: paced to the scroll unless it has a body
};

// A view's clean-up (`deinit_fn`), kept typed in its data: npc_deinit calls
// it with the view, even when the view's layout is already gone.
using NpcGameViewFn = std::function<void(PlaySession&, const DisplayRef&)>;
struct NpcDeinit : ObjectData {
  NpcGameViewFn deinit_fn;
};

struct NpcRuntime {
  static constexpr double kTurretRange = 0.6;  // fraction of the content width
  static constexpr double kFanDegrees = 10;

  // The game's behaviour table, which outlives the level; the views are the level's.
  AiTable& ai;

  struct Entry {
    DisplayRef view;
    std::shared_ptr<Sprite> sprite;  // made here from the `sprite` entity name
    bool activated = false;          // has been near the screen at least once
    bool parked = false;             // its moving body is held still until then
    std::optional<BallPace> ball;    // a pong ball's, mended where a step stops it
    // Shared, so a behaviour that lets the views go mid-step keeps its own.
    std::shared_ptr<NpcFacts> facts = std::make_shared<NpcFacts>();
  };
  std::vector<Entry> views;  // registration order
  // Views run through npc_process_ai without being registered (boss 2's
  // sub-bosses), with what was read of them.
  std::vector<Entry> loose;

  // The most shots alive at once, as the physics world bounds its bodies: a
  // layout's shooters (up to 1000 shots a volley, a volley a frame) would
  // otherwise make them far faster than they expire. A shot past it is not
  // made, said once a level. The busiest shipped level has 28 alive.
  static constexpr std::size_t kMaxBullets = 128;

  struct Bullet {
    DisplayRef view;
    double expires_ms = 0;  // on the runtime clock
  };
  std::vector<Bullet> bullets;  // at most kMaxBullets
  bool bullets_full_logged = false;
  std::vector<BodyTouch> touches;  // a ball's in the last step, read in turn for each

  // While the intro demo plays every registered view counts as active: the
  // title's gates start beyond the screen and must move in.
  bool all_active = false;
  // The runtime's clock: the sum of the frame times it was given, in ms.
  // Refire delays and bullet lifetimes run on it, so a pause stops them.
  double clock_ms = 0;
  // Frames run since the last npc_deinit (for the log and tests).
  std::uint64_t frames = 0;

  explicit NpcRuntime(AiTable& table) : ai(table) {}
};

// The game's NPC runtime, made on first use.
NpcRuntime& npc_runtime(Game& g);

void npc_add(Game& g, const DisplayRef& view);
inline void npc_add(Game& g, const ObjectRef& obj) {
  if (obj) npc_add(g, obj->view);
}
// Ties each object of ai "bind" to its binder (bind_target, bind_dist ...) and
// orders the views so that every binder runs before the objects bound to it
// in a frame, whatever their creation order: a bound object then follows its
// binder's place of this frame, not of the frame before.
void npc_finalize(Game& g);
void npc_do_frame(Game& g, double dt_seconds);
// Steps 3 and 4 of a frame (behaviour, then firing) for a view that is not
// registered (boss 2's sub-bosses).
void npc_process_ai(PlaySession& s, const DisplayRef& view);
void npc_deinit(Game& g);

// Registering's first step alone (dress_placeholder, flow/placeholder.h):
// replaces an entity name in the view's `sprite` by an animated sprite shown
// in place of the placeholder (and marks a save point). For objects the
// runtime does not drive but that the layouts dress the same way (chests,
// power-ups). Null when `sprite` holds no name.
std::shared_ptr<Sprite> npc_attach_sprite(Game& g, const DisplayRef& view);

// Whether the view counts as near the screen this frame.
bool npc_is_active(Game& g, const DisplayObject& view);

// Fires one volley from the view now, as its firing properties say; returns
// the bullets made (none when bullet_type names no kind). A shot the runtime
// (kMaxBullets) or the physics world has no room for is not made at all.
std::vector<DisplayRef> npc_fire(Game& g, const DisplayRef& view);
// The direction, degrees clockwise from +x, of shot `index` of `count` of the
// view's fire_mode; nullopt when the mode fires nothing now (an unknown mode,
// a turret with the hero out of range).
std::optional<double> npc_fire_angle(Game& g, const DisplayObject& view, int index = 0, int count = 1);

// Whether the view is a paced turret (see the top of this file).
bool npc_is_paced_turret(Game& g, const DisplayObject& view);

// One volley a shooter is due to fire: how long from now (ms on the runtime
// clock), its directions (degrees clockwise from +x) and how far a "random"
// shot may stray from them either way (degrees).
struct NpcVolley {
  double in_ms = 0;
  std::vector<double> angles;
  double stray = 0;
};
// The volleys a paced turret will fire within `horizon_ms`, as its rhythm
// stands now; none for any other shooter (its rhythm says little of where
// its shots go), one not firing yet, or one on its way out. A player reads
// this rhythm off the screen; the autopilot reads it here.
std::vector<NpcVolley> npc_upcoming_volleys(Game& g, const DisplayObject& view, double horizon_ms);

// `bind` of the table: keeps a view at its placed offset and orientation in
// its binder's frame, turned with the binder. Registered by default; the
// behaviours module may replace it.
void ai_bind(Game& g, const DisplayRef& view);
// The same in the form that keeps its parameters (AiTable::add).
AiKept ai_bind_kept();

// The content-space position of a view's anchor point.
Point npc_content_position(const DisplayObject& view);

}  // namespace wb
