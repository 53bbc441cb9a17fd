// The game context: every value the flow shares with the hero, the NPCs, the
// bosses, the HUD and the screens, the callbacks they call back into, and the
// flow's own services. One Game per run (tests build a fresh one per case);
// nothing of it is global.
//
// Members keep the names the rest of the game uses for them (`Frametime`,
// `myLevel`, `Avatar_group` ...), so code written against the level contract
// reads the same here.
//
// The systems of other modules (hero, NPC runtime, HUD, effects, cursor,
// achievements, adverts) sit in `systems` (flow/systems.h): the flow calls a
// system only when its slot is filled, so the flow runs, and tests drive it,
// before or without those modules. The flow never names those modules: the
// constructor that fills the slots is gameplay's (gameplay/modules.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/lines_per_kind.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/sprite_factory.h"
#include "engine/value.h"
#include "flow/ai_table.h"
#include "flow/globals.h"
#include "flow/hero_state.h"
#include "flow/level_part.h"
#include "flow/level_result.h"
#include "flow/save.h"
#include "flow/play_calls.h"
#include "flow/play_listener.h"
#include "flow/play_session.h"
#include "flow/services.h"
#include "flow/systems.h"
#include "layout/runtime.h"
#include "services/ctrans.h"
#include "services/level_catalogue.h"

namespace wb {

class Engine;
struct Tweak;        // flow/tweak.h: the tuning table

// What a level set-up is asked for.
struct LevelRequest {
  std::string layout;   // e.g. "Level4"
  // root/ modules are played from the runner only; their wins are kept out
  // of the save, which records the levels of levels/ by name.
  ModuleFolder folder = ModuleFolder::Levels;
  // The level's layout as already read (the runner looks into it first);
  // null: read from its folder.
  std::shared_ptr<const layout::LayoutFile> file;
  int level_index = 0;  // Level_index
  int hero_index = 1;   // the chosen hero, an index into the catalogue
  std::vector<std::string> powerups;  // Pending_powerups
  // Continue from this checkpoint of the same run instead of the start.
  std::optional<Checkpoint> checkpoint;
};

struct GameOptions {
  std::string save_dir;         // "" keeps the save record in memory only
  std::string hud_layout = "HUD";
  double default_level_speed = 300;  // units a second, for levels without default_level_speed
  int hero_count = 20;               // entries of the hero catalogue
  bool load_save = true;             // read the save file at start-up
};

// Asks for the flow alone, every system slot empty.
struct NoModules {};

class Game final : public PlayCalls {
 public:
  // The game with its modules' systems in their slots (defined in gameplay/modules.cpp).
  explicit Game(Engine& engine, GameOptions opts = {});
  Game(Engine& engine, GameOptions opts, NoModules);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Engine& engine;
  GameOptions options;

  // ---- owned services ----
  PhysicsWorld physics;
  Ctrans ctrans;
  Save save;

 private:
  std::unique_ptr<Tweak> tweak_storage_;
  AiTable npc_behaviours_;

 public:
  Tweak& tweak;  // read-only after start-up
  // The levels in play order (levels/catalogue.jsonl), read once at construction.
  const LevelCatalogue catalogue;

  Sounds sounds;
  GameArt art;
  FlowGlobals globals;

  // The NPC behaviours by name (flow/ai_table.h), registered once by the
  // modules; each level's NPC runtime runs its views by them.
  AiTable& npc_behaviours() { return npc_behaviours_; }

  // ---- the calls play makes into the flow (flow/play_calls.h) ----
  void game_start() override;
  void game_win() override;
  void game_die() override;
  void game_on_boss_victory() override;
  void removeRect(const DisplayRef& obj) override;
  void delayed_delete(const DisplayRef& obj) override;
  void insert_under_hud(const DisplayRef& obj) override;
  // Listeners hear of the callbacks above after the flow's own part. Not
  // owned: a listener removes itself before it goes.
  void add_listener(PlayListener& l);
  void remove_listener(PlayListener& l);

  // What the level being played owns (myLevel, Avatar, Score ...). Level
  // set-up makes a new one for every run (a Retry or a Continue too);
  // leaving the level drops it whole.
  std::unique_ptr<PlaySession> session = std::make_unique<PlaySession>(*this);

  // ---- the systems of the other modules, run by the flow when their slot is filled ----
  Systems systems;

  // ---- start-up, levels, frames ----
  // Loads the save record, fills Sprite_info, then inits achievements, the
  // cursor and the adverts once. Key and frame handling run from construction.
  void startup();
  bool started() const { return started_; }

  // Builds and prepares a level; false (and `error`) when the level layout
  // cannot be loaded. A missing background or HUD is logged and skipped.
  bool setup_level(const LevelRequest& req, std::string* error = nullptr);
  bool level_running() const { return level_running_; }
  const std::string& level_name() const { return level_name_; }
  // Leaves the level: NPC runtime and hero group go, effects are cleared, the
  // three layouts removed, transitions cancelled, the save record written.
  void leave_level();
  // Ends the play session: the modules end their part, the transitions are
  // cancelled, then the session is destroyed, taking the level's objects,
  // bodies, layouts and calls with it, and an empty one takes its place.
  // leave_level writes the save and calls the modules' ends; the destructor
  // does neither (the modules' owners may be gone by then).
  void end_session(bool write_save, bool call_modules = true);
  // How the level ended; LevelResult::None while it runs.
  LevelResult result() const { return session->result; }

  // Pausing play: the game's clock, ctrans, the platform's tweens and
  // timers that were running, the physics, the level's animations and
  // emitters and the play step stop together, and the music ducks; resuming
  // goes on from the very frame.
  void pause();
  void resume();
  bool paused() const { return paused_; }

  // The playing hero's state (HeroState::None without a hero).
  HeroState avatar_state() const;
  // Whether the level waits for the first tap: until then its camera and
  // background stand still.
  bool waiting_for_first_tap() const {
    return !session->run_started && session->Avatar && avatar_state() == HeroState::Ready;
  }
  // How far the cameras move at the next step of play, a frame as long as
  // the last on: the level's speed in flight, to the victory's tweened place
  // at the end, not at all before the first tap.
  Point camera_move() const;

  void log(const std::string& line) override;
  void log(LogArea area, LogLevel level, const std::string& line) override;
  void warn(std::string_view kind, const std::string& line) override;

 private:
  // The level's warnings of each kind, and the sprites' (which the level's
  // properties name): the first few said, the rest counted until say_more().
  LinesPerKind warned_;
  void say_more();
  bool started_ = false;
  bool level_running_ = false;
  bool paused_ = false;
  std::vector<TweenId> held_tweens_;  // what the pause stopped
  std::vector<TimerId> held_timers_;
  void freeze_views(bool frozen);
  std::string level_name_;
  ModuleFolder level_folder_ = ModuleFolder::Levels;
  ListenerId frame_listener_ = 0, key_listener_ = 0, touch_listener_ = 0;
  // Lives as long as this game: the engine's step hooks that reach it check it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  void on_frame();
  void play_step();
  void fill_followers();
  void move_cameras();
  void update_coin_rings();
  void make_player_hero(const LevelRequest& req);
  void build_caged_heroes(int player_hero);
  void build_coin_rings();
  std::vector<PlayListener*> listeners_;
  template <class Fn>
  void tell_listeners(Fn fn);
  // A win or a death called while a frame runs, told when it has run.
  struct EndedCall {
    LevelResult how;
    bool first;  // the level's result: the save records it
  };
  std::vector<EndedCall> ended_;
  bool in_step_ = false;  // from the game's frame listener to its last step hook
  void level_ended(LevelResult how);
  void tell_ended();
  void record_result(LevelResult how);
};


}  // namespace wb
