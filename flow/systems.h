// The systems the game runs frame by frame and the calls the flow makes into
// each of them. The flow names none of the modules behind them: the game's
// constructor (gameplay/modules.cpp) and the screens' flow put them into the
// game's slots (`Game::systems`), and a test may put a fake into any slot.
// An empty slot is skipped, so the flow runs, and tests drive it, without
// those modules.
//
// Every system answers the same three calls, start, frame and end, which the
// flow makes in the orders `Systems` states. Each kind of system binds them
// to its own operations, under the names the rest of the game uses for them
// (`avatar_do_frame`, `npc_deinit`, `game_init` of the HUD ...), and adds the
// few calls that only it answers.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/events.h"
#include "flow/level_part.h"
#include "layout/runtime.h"

namespace wb {

class Game;

// One system of the frame. start and end bound its run: a played level for
// the systems of play, the program from start-up on for those of every page.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  // A system of play returns what it keeps for the level, for the level's
  // session to own (LevelParts); the others nothing.
  virtual std::unique_ptr<LevelPart> start() { return nullptr; }
  virtual void frame(double dt) { (void)dt; }
  virtual void end() {}
};

// What avatar_create_from_data is asked to make. `hero_index` is the index
// into the hero catalogue (from 1).
struct AvatarRequest {
  int hero_index = 1;
  DisplayRef group;    // the group to fill (already inside Avatar_group)
  bool cage = false;   // a caged hero, shown with its cage
  bool show_name = true;
  DisplayRef circle;   // the layout's placeholder; the hero code removes it
};

// The hero controller. Its reset (avatar_game_init) comes before anything
// else of a level's set-up, so it is a call of its own, not the start; it
// returns the hero's part of the level (its run), which the heroes made
// for the level use.
class HeroSystem : public FrameSystem {
 public:
  virtual std::unique_ptr<LevelPart> avatar_game_init() { return nullptr; }
  // Fills the request's group with a hero; returns the hero group.
  virtual DisplayRef avatar_create_from_data(const AvatarRequest& r) { return r.group; }
  // Makes the hero the playing one, `Avatar`, in the state HeroState::Ready.
  virtual void avatar_set_active(const DisplayRef& hero) { (void)hero; }
  virtual void avatar_do_frame(double dt) { (void)dt; }
  virtual void avatar_group_destroy() {}
  // Touches while Game_page is Page::Game; true when the touch was the hero's.
  virtual bool avatar_on_touch(Event& ev) { (void)ev; return false; }
  virtual void avatar_apply_powerup(const std::string& kind, double seconds) { (void)kind, (void)seconds; }
  // A caged hero joins the line at once, its cage gone without a word (a run
  // continued from a checkpoint).
  virtual void avatar_join_line(const DisplayRef& hero) { (void)hero; }

  void frame(double dt) final { avatar_do_frame(dt); }
  void end() final { avatar_group_destroy(); }
};

// Hands every call to another hero system: wrap one to change a call or two.
class HeroSystemWrapper : public HeroSystem {
 public:
  explicit HeroSystemWrapper(std::shared_ptr<HeroSystem> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<LevelPart> avatar_game_init() override { return inner_ ? inner_->avatar_game_init() : nullptr; }
  DisplayRef avatar_create_from_data(const AvatarRequest& r) override {
    return inner_ ? inner_->avatar_create_from_data(r) : r.group;
  }
  void avatar_set_active(const DisplayRef& hero) override { if (inner_) inner_->avatar_set_active(hero); }
  void avatar_do_frame(double dt) override { if (inner_) inner_->avatar_do_frame(dt); }
  void avatar_group_destroy() override { if (inner_) inner_->avatar_group_destroy(); }
  bool avatar_on_touch(Event& ev) override { return inner_ && inner_->avatar_on_touch(ev); }
  void avatar_apply_powerup(const std::string& kind, double seconds) override {
    if (inner_) inner_->avatar_apply_powerup(kind, seconds);
  }
  void avatar_join_line(const DisplayRef& hero) override { if (inner_) inner_->avatar_join_line(hero); }

 protected:
  std::shared_ptr<HeroSystem> inner_;
};

// The NPC runtime: a level's non-player objects are added one by one and
// finalized once before its first frame.
class NpcSystem : public FrameSystem {
 public:
  virtual void npc_add(const ObjectRef& obj) { (void)obj; }
  virtual void npc_finalize() {}
  // Dresses a chest or power-up with the sprite its `sprite` names (not driven).
  virtual void npc_attach_sprite(const DisplayRef& view) { (void)view; }
  virtual void npc_do_frame(double dt) { (void)dt; }
  virtual void npc_deinit() {}

  void frame(double dt) final { npc_do_frame(dt); }
  void end() final { npc_deinit(); }
};

// The HUD: bound to the HUD layout once the level is built, updated every frame.
class HudSystem : public FrameSystem {
 public:
  // Returns the HUD's bindings for the level.
  virtual std::unique_ptr<LevelPart> game_init() { return nullptr; }
  virtual void doframe() {}

  std::unique_ptr<LevelPart> start() final { return game_init(); }
  void frame(double) final { doframe(); }
};

// The effects that run with the level: the speed dust, the hero's bubbles
// and its rainbow. When each is called is the flow's rule, kept here. The
// playing hero starts its bubbles and lays its rainbow as it is made, so the
// effects' reset (effects_game_init) comes with the hero's, before anything
// else of a level's set-up; it returns the level's running effects, which
// start then fills with the dust.
class EffectsSystem : public FrameSystem {
 public:
  explicit EffectsSystem(Game& game) : game_(game) {}
  virtual std::unique_ptr<LevelPart> effects_game_init() { return nullptr; }
  // The pictures its effects may show in a level (explosions, lightning,
  // particles), read as the level is set up.
  virtual std::vector<std::string> pictures() { return {}; }
  virtual void dustfield_create() {}
  virtual void dustfield_doframe(double dt) { (void)dt; }
  virtual void effect_bubble_move_camera(double speed) { (void)speed; }  // the level's speed
  virtual void effect_rainbow_move_camera(double head_x) { (void)head_x; }  // x of the rainbow's head
  virtual void effect_bubble_clear() {}
  virtual void effect_rainbow_clear() {}

  std::unique_ptr<LevelPart> start() final {
    dustfield_create();
    return nullptr;
  }
  void frame(double dt) final;
  void end() final {
    effect_bubble_clear();
    effect_rainbow_clear();
  }

 protected:
  Game& game_;
};

// Achievements: signed in at start-up, unlocked by the events that earn them.
class AchievementsSystem : public FrameSystem {
 public:
  virtual void init() {}
  virtual void unlock(const std::string& key) { (void)key; }

  std::unique_ptr<LevelPart> start() final {
    init();
    return nullptr;
  }
};

// The focus cursor: it works on every page (menus, dialogs, the about screen).
class CursorSystem : public FrameSystem {
 public:
  virtual void init() {}
  // Key presses only: a key held or let go is not a second press.
  virtual void key_pressed(const std::string& key) { (void)key; }
  virtual void do_frame(double dt) { (void)dt; }

  std::unique_ptr<LevelPart> start() final {
    init();
    return nullptr;
  }
  void frame(double dt) final { do_frame(dt); }
};

// The adverts' pacing.
class AdsSystem : public FrameSystem {
 public:
  virtual void init() {}

  std::unique_ptr<LevelPart> start() final {
    init();
    return nullptr;
  }
};

// The game's systems, one slot each, and the orders the flow runs them in.
struct Systems {
  std::shared_ptr<HeroSystem> hero;
  std::shared_ptr<NpcSystem> npc;
  std::shared_ptr<HudSystem> hud;
  std::shared_ptr<EffectsSystem> effects;
  std::shared_ptr<AchievementsSystem> achievements;
  std::shared_ptr<CursorSystem> cursor;
  std::shared_ptr<AdsSystem> ads;

  // A frame of play, and the start of a level once it is built: the hero
  // moves first, so the NPCs aim at, the HUD shows and the effects follow
  // where it is now.
  std::array<FrameSystem*, 4> play_order() const { return {hero.get(), npc.get(), hud.get(), effects.get()}; }
  // Where each start of the play order puts what it returns.
  static std::array<std::unique_ptr<LevelPart>*, 4> play_parts(LevelParts& p) {
    return {&p.hero, &p.npc, &p.hud, &p.effects};
  }
  // Leaving a level: the NPCs go first, as their behaviours read the playing
  // hero; the hero's effects are cleared after the hero.
  std::array<FrameSystem*, 4> leave_order() const { return {npc.get(), hero.get(), hud.get(), effects.get()}; }
  // Every page, from start-up on: started once, then a frame after every
  // frame's play step.
  std::array<FrameSystem*, 3> page_order() const { return {achievements.get(), cursor.get(), ads.get()}; }
};

}  // namespace wb
