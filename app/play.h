// Plays one level headless, as the game would, for the runner and tests:
// taps at chosen frames or an autopilot, and a summary of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "layout/layout_file.h"
#include "layout/module_folder.h"

namespace wb {

class Engine;
class Game;
class Course;

// One reply of an outside driver, given before a frame runs (see drive_state).
struct DriveReply {
  enum class Kind { None, Tap, Touch, Drag, Release, Key, Quit };
  Kind kind = Kind::None;
  double x = 0, y = 0;  // Touch, Drag: in the Player layer's frame, like the state's x, y
  std::string key;      // Key: the game's key name ("space", "up", "back" ...)
  bool down = false;    // Key: down or up
};

struct PlayOptions {
  std::string layout;
  ModuleFolder folder = ModuleFolder::Levels;  // root/: an early module (--root)
  // The layout as read_playable_layout read it; null: read at set-up.
  std::shared_ptr<const layout::LayoutFile> file;
  int hero = 1;                        // index into the hero catalogue
  // Tap (touch began, then ended) at these frames. The first tap only starts
  // the run, so with none (and no autopilot or driver) one comes at frame 1:
  // the hero starts and then never flaps. {0} never touches at all.
  std::vector<std::uint64_t> taps;
  // A planning player (app/autopilot.h). It steers the playing hero only:
  // without one it does nothing.
  bool autopilot = false;
  // The autopilot's first frame: the level waits untouched until then.
  std::uint64_t autopilot_from = 1;
  // {F, N}: the game pauses before frame F and stays paused for N frames of
  // the engine (nobody is asked or taps meanwhile), then resumes.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> pause_at;
  // N > 0: first the autopilot, kept alive, flies to the Nth save point;
  // then the level is set up afresh from that checkpoint, as Continue does
  // after a death, and played as asked from there.
  std::uint64_t from_checkpoint = 0;
  bool never_die = false;
  std::vector<std::string> powerups;   // Pending_powerups
  // Exactly this many frames; unset: until game_win or game_die has run,
  // at most five minutes of game time.
  std::optional<std::uint64_t> frames;
  // Frame by frame control: asked before each frame (with the frame about to
  // run) what to do. A driven run also ends as soon as game_win or game_die
  // has run, frame limit or not.
  std::function<DriveReply(std::uint64_t frame)> drive;
};

constexpr std::uint64_t kPlayMaxFrames = 5 * 60 * 30;

// Whether levels/<name>.json (or root/<name>.json) reads as a layout with a
// Player layer.
bool is_playable_layout(Engine& engine, const std::string& name, ModuleFolder folder = ModuleFolder::Levels);
// The same, keeping what was read: the layout file when it is playable (hand
// it to PlayOptions::file so the level set-up need not read it again), else null.
std::shared_ptr<const layout::LayoutFile> read_playable_layout(Engine& engine, const std::string& name,
                                                               ModuleFolder folder = ModuleFolder::Levels);
// "Level12" -> 12; anything else -> 0 ("Level01" too: no level number
// starts with a zero).
int level_index_of(const std::string& layout);
// "1,5,30" -> {1, 5, 30}; nullopt on anything but whole numbers.
std::optional<std::vector<std::uint64_t>> parse_frame_list(const std::string& text);
std::vector<std::string> parse_name_list(const std::string& text);

// "tap", "none", "touch X Y", "drag X Y", "release", "key NAME down|up",
// "quit" (spaces and tabs between words, none needed around them, a trailing
// CR ignored); nullopt and `error` for anything else.
std::optional<DriveReply> parse_drive_reply(const std::string& line, std::string* error);

// At most this many items in a state line's "ahead".
constexpr std::size_t kDriveAheadMax = 32;
// The drive protocol's version, in the hello line.
constexpr int kDriveProtocol = 3;

// The line a driver gets before frame 1: {"hello":{...}} with "protocol",
// "level", "level_width", "gravity" {x, y} (units/s² on the hero), "flap"
// {speed, reversed, supersized_factor, rule}, "hero_radius", "pickup_reach",
// "screen" {w, h}, "level_speed", "frame_seconds".
nlohmann::ordered_json drive_hello(Game& game);

// The state line before `frame` runs: "frame", "state" ("none" without a hero),
// the playing hero's "x", "y" (Player layer's frame, which is also the physics
// world's), "vx", "vy" (units a second; null without a hero) and "test_x",
// "test_y" (where its body stands when the coming step tests contacts: past
// the camera's next step at its place on the screen as the frame will hold
// it, a place a fight's glide may be moving, at its height now),
// "radius", "pickup_reach" (its body's and pick-up ring's radii as they stand;
// null without a hero), "supersized", "camera_x", "level_speed", "score",
// "coins", "followers", "boss_hp", and "ahead": the bodies other than the
// hero's own within two screens ahead of it and one hero radius behind, and
// those up to a screen behind that close on it along x (faster than it flies
// on) or could touch it and keep its pace, hazards first, then the rest, each
// nearest first. Each has "x", "y",
// "w", "h" of its box, "kind" ("hazard", "pickup", "trigger", "bound"), a
// stable "id", "vx", "vy", "angle", "harm" (see README) and its shape. Numbers
// are rounded to three decimals so equal runs print equal lines. `course` keeps
// ids and measured motion from call to call (without one, ids start afresh and
// motion is the physics velocity).
nlohmann::ordered_json drive_state(Game& game, std::uint64_t frame, Course* course = nullptr);

// Sets the level up on `game` and runs it. `after_frame` is called with 0
// before the first frame and then with each frame's number; answering false
// stops the run. Returns the summary: "layout", "frames", "result" ("win",
// "die" or "running"), "score", "coins", "followers", "state", and from a
// checkpoint "checkpoint" (its "save_point", "camera_x", "score", "coins",
// "followers"). On a level that cannot be set up, or with fewer save points
// than from_checkpoint asks for, returns null and fills `error`.
nlohmann::ordered_json play_level(Game& game, const PlayOptions& opts,
                                  const std::function<bool(std::uint64_t)>& after_frame, std::string* error);

}  // namespace wb
