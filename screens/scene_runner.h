// Story scenes: the three wordless cutscenes ("Cutscene 1" to "Cutscene 3"),
// played by the scene runner, and the story plan that decides when the game
// shows them and the boss versus cards.
//
// A scene is a layout of placeholders. The runner loads it over the
// background its `background` names, plays its `music`, and on the scene's
// own clock (the sum of the frame times since it started, so it runs the
// same headless and in a window):
//   - dresses every class "sprite" placeholder (drivers and caged heroes)
//     with an animated sprite of its `sprite` entity, mirrored by `flipx`,
//     looping its `anim`; a captive (`captive` "1") also gets the cage that
//     caged heroes wear in play;
//   - drives each vehicle (class "truck") from its `accel_delay` on towards
//     larger x, speeding up evenly over `accel_time` to kVehicleTopSpeed and
//     holding it; riders and wheels of the same `truck` id keep their offsets
//     and the wheels roll;
//   - at `add_npcs_delay` hands the flying actors (class "NPC") to the NPC
//     runtime with moving bodies that collide with nothing, so their `flap`
//     behaviour holds them up against gravity;
//   - at `pan_delay` pans the camera to `pan_target_x` screen units (1/100
//     of the content width) over `pan_time`, easing in: the camera sets off
//     gently, so the chase stays in view, and catches up at the end;
//   - ends at `duration`, or at once on skip (the "Cutscene UI" overlay, when
//     `skippable` is "1").
// Ending happens once: it stops the pending steps, lets the NPC runtime go,
// removes the overlay, the scene and its background, and calls `done`.
// The music goes on, so the level that follows can keep the same tune.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/sprite_sheet.h"
#include "flow/page.h"
#include "layout/runtime.h"
#include "screens/skip_overlay.h"
#include "screens/vs_screen.h"

namespace wb {

class Game;
class Save;
class Cursor;
class Sprite;

// The level properties of a story scene, numbers read from their strings
// (times in ms).
struct StorySceneProperties {
  std::string background, music;
  double duration = 0, add_npcs_delay = 0, pan_delay = 0, pan_time = 0, pan_target_x = 0;
  bool skippable = false;
  static StorySceneProperties read(const Layout& scene);
};

// px a vehicle has driven `t_ms` after it set off: even acceleration from
// rest to `top_speed` (px/s) over `accel_time_ms`, then that speed.
double vehicle_distance(double t_ms, double accel_time_ms, double top_speed);

class SceneRunner {
 public:
  static constexpr double kVehicleTopSpeed = 240;  // px/s, reached at the end of accel_time

  enum class State { Idle, Running, Ended };

  struct Vehicle {
    std::string id;  // the `truck` property
    DisplayRef body;
    std::vector<DisplayRef> wheels, riders;
    std::vector<Point> wheel_offsets, rider_offsets;  // from the body, as placed
    double start_x = 0;
    double accel_delay = 0, accel_time = 0;  // ms
    double distance = 0;                     // px driven so far
  };

  // The skip overlay's button is offered to `cursor`. The game itself, not
  // its services: a scene plays as a level does, its actors flown by the
  // NPC runtime in the physics world on the game's page.
  SceneRunner(Game& game, Cursor& cursor);
  ~SceneRunner();
  SceneRunner(const SceneRunner&) = delete;
  SceneRunner& operator=(const SceneRunner&) = delete;

  // Starts the named scene (a running one ends first, without its `done`).
  // False (with `error`) when the scene layout cannot be loaded; a missing
  // background or overlay is logged and the scene plays without it.
  bool play(const std::string& scene, std::function<void()> done = {}, std::string* error = nullptr);
  // What the skip button does: ends a running scene now; nothing otherwise.
  void skip();

  State state() const { return state_; }
  bool running() const { return state_ == State::Running; }
  double elapsed_ms() const { return elapsed_ms_; }
  const StorySceneProperties& properties() const { return props_; }
  const std::string& scene_name() const { return name_; }
  // The pan's end in canvas px.
  double pan_target() const;
  double camera_x() const;

  const std::shared_ptr<Layout>& scene() const { return scene_; }
  const std::shared_ptr<Layout>& background() const { return background_; }
  SkipOverlay& overlay() { return overlay_; }
  const std::vector<Vehicle>& vehicles() const { return vehicles_; }
  const std::vector<ObjectRef>& flyers() const { return flyers_; }
  bool flyers_started() const { return flyers_started_; }
  const std::vector<std::shared_ptr<Sprite>>& rider_sprites() const { return rider_sprites_; }
  // How often a scene has ended since this runner was made.
  int end_count() const { return end_count_; }

 private:
  Game& game_;
  State state_ = State::Idle;
  std::string name_;
  StorySceneProperties props_;
  std::shared_ptr<Layout> scene_, background_;
  SkipOverlay overlay_;
  std::vector<Vehicle> vehicles_;
  std::vector<ObjectRef> flyers_;
  std::vector<std::shared_ptr<Sprite>> rider_sprites_;
  std::function<void()> done_;
  double elapsed_ms_ = 0;
  double pan_from_ = 0;
  bool flyers_started_ = false, pan_started_ = false;
  int end_count_ = 0;
  ListenerId frame_listener_ = 0;
  DisplayRef old_reference_;
  std::unique_ptr<SheetData> hero_sheet_;  // the cage parts, read at the first captive
  Page old_page_ = Page::Start;

  void frame(double dt_seconds);
  void start_flyers();
  void drive_vehicles();
  void move_camera();
  void gather_vehicles();
  void add_cage(const DisplayRef& view);
  void separate_cages();
  static constexpr double kCageShrinkMin = 0.7;
  std::vector<std::weak_ptr<DisplayObject>> cages_;  // this scene's, while it runs
  void end(bool call_done);
};

// ---- when the story plays --------------------------------------------------
//
// The rule: each world opens with its scene (the catalogue's `cutscene` of
// its first level), the first time the player starts that level on this
// save. Once a scene has ended, by its
// length or by Skip, it is marked in the save record (table "scenes_seen")
// and never plays again on that save. A boss level shows its versus card
// (vs_screen_for_level) right before the level is set up, every time.

// The scene the catalogue opens `level_index` with (the first level of each
// world has one); "" for every other level.
std::string story_scene_before_level(const LevelCatalogue& cat, int level_index);
// Whether the player has seen the scene, as the save record keeps it.
bool story_scene_seen(const Save& save, const std::string& scene);
void mark_story_scene_seen(Save& save, const std::string& scene);

// The game's story players, owned by the screens' side.
struct Story {
  Story(Game& game, Cursor& cursor);
  SceneRunner scenes;
  VsScreen cards;

  // Plays what comes before a level (the world's scene when it is due, then
  // the boss card of a boss level) and then calls `start_level`; at once
  // when nothing is due. `hero_index` is the hero the card shows.
  void play_then(int level_index, int hero_index, std::function<void()> start_level);

 private:
  Game& game_;
};

}  // namespace wb
