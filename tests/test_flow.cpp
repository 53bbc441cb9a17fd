// The game flow: setting up a level (the ten conditions play relies on), the
// per-frame step, key and touch handling, and leaving a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "layout/level_contract.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// Takes the folder as an argument so a derived fixture can run on layouts of its own.
EngineOptions options_for(const std::string& dir) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = dir;
  return o;
}

// Tests that need a save on disk start from these options and add a `save_dir`.
GameOptions game_options() {
  GameOptions g;
  g.hud_layout = "Flow HUD";
  return g;
}

// A game whose systems are fakes writing down what the flow asked of them:
// the calls of set-up and leaving into `calls`, one name a system a frame
// into `frames`.
class FlowGame : public ::testing::Test {
 protected:
  // Holds the fixture and the game separately: calls are logged in the fixture, while session
  // changes go to whichever game the fake was installed in, which may be a second one built by a
  // test.
  struct Hero final : HeroSystem {
    Hero(FlowGame& t, Game& g) : t(t), g(g) {}
    FlowGame& t;
    Game& g;
    std::unique_ptr<LevelPart> avatar_game_init() override {
      t.calls.push_back("avatar_game_init");
      t.score_at_init = g.session->Score;
      return nullptr;
    }
    // Builds no hero; the request's own group is handed back as the hero. The requests are kept in
    // order, so index 0 is the player and the caged heroes follow.
    DisplayRef avatar_create_from_data(const AvatarRequest& r) override {
      t.calls.push_back(std::string(r.cage ? "create caged " : "create hero ") + std::to_string(r.hero_index));
      t.requests.push_back(r);
      return r.group;
    }
    // Does the part the flow depends on afterwards: the session's Avatar is filled in and its
    // state is Ready, which is what `avatar_state()` then reports.
    void avatar_set_active(const DisplayRef& hero) override {
      t.calls.push_back("set_active");
      g.session->Avatar = hero;
      set_hero_state(*hero, HeroState::Ready);
    }
    // Notes whether the group still exists at the moment of the call, since after `leave_level` it
    // is gone either way and the order could no longer be seen.
    void avatar_group_destroy() override {
      t.calls.push_back("avatar_group_destroy");
      t.group_at_destroy = g.session->Avatar_group != nullptr;
    }
    void avatar_do_frame(double dt) override {
      t.frames.push_back("avatar");
      t.frame_dts.push_back(dt);
    }
    // Counts the "began" phase alone, so a tap of "began" and "ended" is one touch.
    bool avatar_on_touch(Event& e) override {
      if (e.phase == "began") ++t.touches;
      return true;
    }
  };
  struct Npcs final : NpcSystem {
    explicit Npcs(FlowGame& t) : t(t) {}
    FlowGame& t;
    // The object's name goes into the entry, so a test can look for one object and compare its
    // place with `npc_finalize`.
    void npc_add(const ObjectRef& o) override { t.calls.push_back("npc_add " + o->view->name); }
    void npc_finalize() override { t.calls.push_back("npc_finalize"); }
    void npc_do_frame(double) override { t.frames.push_back("npc"); }
    void npc_deinit() override { t.calls.push_back("npc_deinit"); }
  };
  struct Overlay final : HudSystem {
    explicit Overlay(FlowGame& t) : t(t) {}
    FlowGame& t;
    std::unique_ptr<LevelPart> game_init() override {
      t.calls.push_back("hud_game_init");
      return nullptr;
    }
    void doframe() override { t.frames.push_back("hud"); }
  };
  // Derives from the module's own base, which needs the game; methods not overridden here keep the
  // base's behaviour.
  struct Effects final : EffectsSystem {
    Effects(FlowGame& t, Game& g) : EffectsSystem(g), t(t) {}
    FlowGame& t;
    void dustfield_create() override { t.calls.push_back("dustfield_create"); }
    void dustfield_doframe(double) override { t.frames.push_back("dust"); }
    // Keeps the last speed as well as the call, because a waiting level still calls this, with
    // speed 0.
    void effect_bubble_move_camera(double speed) override {
      t.frames.push_back("bubble");
      t.bubble_speed = speed;
    }
    void effect_rainbow_move_camera(double) override { t.frames.push_back("rainbow"); }
    void effect_bubble_clear() override { t.calls.push_back("effect_bubble_clear"); }
    void effect_rainbow_clear() override { t.calls.push_back("effect_rainbow_clear"); }
  };
  struct Keys final : CursorSystem {
    explicit Keys(FlowGame& t) : t(t) {}
    FlowGame& t;
    void init() override { t.calls.push_back("cursor_init"); }
    void key_pressed(const std::string& k) override { t.pressed.push_back(k); }
    void do_frame(double) override { t.frames.push_back("cursor"); }
  };
  struct Unlocks final : AchievementsSystem {
    explicit Unlocks(FlowGame& t) : t(t) {}
    FlowGame& t;
    void init() override { t.calls.push_back("achievements_init"); }
  };
  struct Ads final : AdsSystem {
    explicit Ads(FlowGame& t) : t(t) {}
    FlowGame& t;
    void init() override { t.calls.push_back("ads_init"); }
  };

  // The fakes go in after the Game is built and before a test can set up a level or call
  // `startup`, so these calls land in the logs. A derived fixture passes its own data folder.
  explicit FlowGame(const std::string& dir = WB_TEST_DATA, GameOptions go = game_options())
      : engine(options_for(dir)), game(engine, go) {
    engine.system.quiet = true;
    fake_systems(game);
  }

  // Takes the game as a parameter so a test that builds a second Game can give it the same logs.
  // The fakes refer back to this fixture and must not be called after it is gone.
  void fake_systems(Game& g) {
    g.systems.hero = std::make_shared<Hero>(*this, g);
    g.systems.npc = std::make_shared<Npcs>(*this);
    g.systems.hud = std::make_shared<Overlay>(*this);
    g.systems.effects = std::make_shared<Effects>(*this, g);
    g.systems.cursor = std::make_shared<Keys>(*this);
    g.systems.achievements = std::make_shared<Unlocks>(*this);
    g.systems.ads = std::make_shared<Ads>(*this);
  }

  // The defaults, hero 3 and level index 7, are the numbers the set-up test looks for. A failed
  // ASSERT returns from this helper alone, so the calling test carries on after it.
  void set_up(const std::string& layout, int hero = 3, std::vector<std::string> powerups = {"size", "shield"}) {
    LevelRequest r;
    r.layout = layout;
    r.level_index = 7;
    r.hero_index = hero;
    r.powerups = std::move(powerups);
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }

  // Gives the first match, or `calls.size()` when there is none. In a less-than check a missing
  // left-hand call therefore fails, but a missing right-hand one does not, so presence on that
  // side needs `called()` or a count.
  std::size_t index_of(const std::string& call) const {
    return std::size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
  bool called(const std::string& call) const { return index_of(call) < calls.size(); }

  std::size_t count(const std::vector<std::string>& list, const std::string& name) const {
    return std::size_t(std::count(list.begin(), list.end(), name));
  }

  // Must stay above `game`: members are built in the order declared and destroyed in reverse, and
  // the game is constructed with this engine.
  Engine engine;
  Game game;
  std::vector<std::string> calls;
  std::vector<std::string> frames;
  std::vector<double> frame_dts;  // what the hero's frames were given
  std::vector<AvatarRequest> requests;
  std::vector<std::string> pressed;
  // Starts at -1, a value the tests do not expect from a real call, so a recorded 0 can be told
  // from no call at all. `bubble_speed` works the same way.
  double score_at_init = -1;
  double bubble_speed = -1;
  bool group_at_destroy = false;
  int touches = 0;
};

// Later children are drawn over earlier ones, so a smaller index means further back. A child that
// is not in the parent gives the number of children.
std::size_t child_index(const DisplayRef& parent, const DisplayRef& child) {
  const auto& k = parent->children();
  return std::size_t(std::find(k.begin(), k.end(), child) - k.begin());
}

// ---- level set-up ----

TEST_F(FlowGame, SetUpMeetsTheTenConditionsInOrder) {
  // Leftovers of an earlier run are planted on purpose: the zeros expected below then prove a
  // reset and not just a fresh session.
  game.session->Score = 55;
  game.session->Coins_collected = 4;
  game.session->Laser_active = true;
  set_up("Flow Test");

  // 1. A clean run, the hero module reset first.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "avatar_game_init");
  EXPECT_EQ(game.session->Score, 0);
  EXPECT_EQ(game.session->Coins_collected, 0);
  EXPECT_EQ(game.session->Level_index, 7);
  EXPECT_DOUBLE_EQ(game.session->Level_width, 3000 + 112);  // the flag trigger's right edge

  // 2. Level, background behind it, HUD over it, the gravity of the
  // background, built after the level (reversed here, as the level asks),
  // not the level's own; the HUD, built last, leaves it.
  ASSERT_TRUE(game.session->myLevel && game.session->bgLevel && game.session->hudLevel);
  EXPECT_EQ(game.session->myLevel->name, "Flow Test");
  EXPECT_EQ(game.session->bgLevel->name, "Flow BG");
  EXPECT_EQ(game.session->hudLevel->name, "Flow HUD");
  const auto& root = engine.stage.root();
  EXPECT_LT(child_index(root, game.session->bgLevel->view), child_index(root, game.session->myLevel->view));
  EXPECT_LT(child_index(root, game.session->myLevel->view), child_index(root, game.session->hudLevel->view));
  EXPECT_NEAR(game.physics.gravity().x, 0, 1e-9);
  EXPECT_NEAR(game.physics.gravity().y, -9.80000019073486, 1e-6);
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "sky_level_music");
  // Music entries in the history are "music:" followed by the resolved file path, so the expected
  // entry is built through the same path lookup.
  const auto& played = engine.audio().history();
  EXPECT_NE(std::find(played.begin(), played.end(), "music:" + *engine.system.resource_path("sounds", "sky_level_music.wav")),
            played.end());

  // 3. The level speed is a number from the start.
  ASSERT_TRUE(std::holds_alternative<double>(*game.session->myLevel->fields.get("level_speed")));
  EXPECT_EQ(game.session->myLevel->fields.number("level_speed"), 260);

  // 4. The hero's place on the screen.
  EXPECT_EQ(game.globals.Avatar_globals->restrict_x_pct, 0.5);

  // 5. The player's hero inside the Player layer; the start object is gone.
  ASSERT_TRUE(game.session->Avatar_group);
  EXPECT_EQ(game.session->Avatar_group->parent(), game.session->myLevel->find_layer("Player")->view);
  ASSERT_GE(requests.size(), 1u);
  EXPECT_EQ(requests[0].hero_index, 3);
  EXPECT_FALSE(requests[0].cage);
  ASSERT_TRUE(game.session->Avatar);
  EXPECT_EQ(game.session->Avatar->parent(), game.session->Avatar_group);
  EXPECT_EQ(game.avatar_state(), HeroState::Ready);
  EXPECT_FALSE(game.session->myLevel->find_object("Hero"));
  EXPECT_LT(index_of("create hero 3"), index_of("set_active"));

  // 6. Caged heroes: groups of class Hero at the placeholders' places, with a
  // sensor body; the placeholders are gone.
  EXPECT_TRUE(called("create caged 7"));
  // The group holds the playing hero as well, so the cages are picked out by class.
  std::vector<DisplayRef> cages;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->cls == "Hero") cages.push_back(c);
  ASSERT_EQ(cages.size(), 2u);
  EXPECT_EQ(cages[0]->name, "rescue 1");
  EXPECT_EQ(cages[0]->x, 900);
  EXPECT_EQ(cages[0]->y, 300);
  EXPECT_EQ(cages[0]->fields.number("hero_index"), 7);
  // This cage's hero is picked by the flow and has no fixed number to compare with, so the test
  // checks the bounds, 1 to 20, and that it is not the player's 3.
  const double picked = cages[1]->fields.number("hero_index");
  EXPECT_GE(picked, 1);
  EXPECT_LE(picked, 20);
  EXPECT_NE(picked, 3) << "the flow picks a hero other than the one playing";
  for (const auto& c : cages) {
    auto body = PhysicsWorld::body_of(*c);
    ASSERT_TRUE(body) << c->name;
    EXPECT_EQ(body->type(), BodyType::Kinematic);
    EXPECT_TRUE(body->is_sensor());
  }
  EXPECT_FALSE(game.session->myLevel->find_object("rescue 1"));
  ASSERT_EQ(requests.size(), 3u);
  // The session no longer has the placeholder, but the recorded request still refers to it, which
  // lets the test see that it was removed and not merely hidden.
  EXPECT_TRUE(requests[1].circle && requests[1].circle->is_removed());

  // 7. Every NPC and binder of every layer, then npc_finalize once.
  for (const char* n : {"npc_add rect_5", "npc_add img_7", "npc_add img_8", "npc_add far_npc"})
    EXPECT_TRUE(called(n)) << n;
  // `index_of` stops at the first match and would miss a second call, hence the count.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "npc_finalize"), 1);
  EXPECT_LT(index_of("npc_add far_npc"), index_of("npc_finalize"));
  EXPECT_LT(index_of("create caged 7"), index_of("npc_add rect_5"));

  // 8. The coin ring: six coins on the circle, the first one on top.
  ASSERT_EQ(game.session->coin_rings.size(), 1u);
  const auto& ring = game.session->coin_rings[0];
  ASSERT_EQ(ring.coins.size(), 6u);
  // The ring's centre is (1800, 320) and its radius 100. With y growing downwards the top is 320 -
  // 100 = 220.
  EXPECT_NEAR(ring.coins[0]->x, 1800, 1e-9);
  EXPECT_NEAR(ring.coins[0]->y, 220, 1e-9);
  for (const auto& c : ring.coins) {
    EXPECT_EQ(c->cls, "Coin");
    EXPECT_NEAR(std::hypot(c->x - 1800, c->y - 320), 100, 1e-9);
    EXPECT_TRUE(PhysicsWorld::body_of(*c));
  }
  // Three coins come from the layout and six from the ring; the lookup by class must find both
  // kinds.
  EXPECT_EQ(game.session->myLevel->objects_with_class("Coin").size(), 3u + 6u);

  // 9. HUD and dust field ready, power-ups pending, the page is "game".
  EXPECT_LT(index_of("npc_finalize"), index_of("hud_game_init"));
  EXPECT_TRUE(called("dustfield_create"));
  EXPECT_EQ(game.session->Pending_powerups, (std::vector<std::string>{"size", "shield"}));
  EXPECT_EQ(game.session->Follower_y.size(), game.session->Followers.size());
  EXPECT_EQ(game.globals.Game_page, Page::Game);

  // 10. A laser level fires all the way.
  EXPECT_TRUE(game.session->Laser_active);
  EXPECT_TRUE(game.level_running());
}

TEST_F(FlowGame, LevelWithoutPropertiesTakesTheDefaults) {
  game.session->Laser_active = true;
  game.globals.Avatar_globals->restrict_x_pct = 0.9;  // left over from a boss fight
  set_up("Flow Plain");
  // The flag was true before set-up, so false here shows that a level without the property
  // switches it off.
  EXPECT_FALSE(game.session->Laser_active);
  EXPECT_EQ(game.session->myLevel->fields.number("level_speed"), game.options.default_level_speed);
  EXPECT_EQ(game.globals.Avatar_globals->restrict_x_pct, game.tweak.avatar.restrict_x_pct);
  // Positive y pulls down the screen, the opposite of the reversed gravity in "Flow Test".
  EXPECT_NEAR(game.physics.gravity().y, 9.80000019073486, 1e-6);
}

TEST_F(FlowGame, LevelWithoutBackgroundKeepsItsOwnGravity) {
  set_up("Flow Companion");
  EXPECT_FALSE(game.session->bgLevel);
  // About 0.98, a tenth of the value the background layouts give, so the two sources cannot be
  // mistaken for each other.
  EXPECT_NEAR(game.physics.gravity().y, 0.980000019073486, 1e-6);
}

TEST_F(FlowGame, CompanionLayoutPlaysAlongAndDarkLevelsAreDimmed) {
  set_up("Flow Dark");
  ASSERT_TRUE(game.session->reverseLevel);
  EXPECT_EQ(game.session->reverseLevel->name, "Flow Companion");
  const auto& root = engine.stage.root();
  // The companion is drawn behind the main level.
  EXPECT_LT(child_index(root, game.session->reverseLevel->view), child_index(root, game.session->myLevel->view));
  EXPECT_TRUE(called("npc_add companion_pipe"));
  // The companion's objects have to be added before the finalize call, which is made once for both
  // layouts.
  EXPECT_LT(index_of("npc_add companion_pipe"), index_of("npc_finalize"));
  EXPECT_NEAR(game.physics.gravity().y, 9.80000019073486, 1e-6) << "the companion does not set the gravity";
  // The last child is drawn on top, so the shade covers the level's layers.
  auto shade = game.session->myLevel->view->children().back();
  EXPECT_EQ(shade->name, "darkness shade");
  engine.run_frames(3);
  // The light sits on the hero, on the screen.
  ASSERT_TRUE(game.session->Avatar);
  // Hero and shade have different parents, so their x and y cannot be compared directly; both
  // origins are converted to content coordinates first.
  const Point hero = game.session->Avatar->local_to_content(0, 0), light = shade->local_to_content(0, 0);
  EXPECT_NEAR(light.x, hero.x, 1e-6);
  EXPECT_NEAR(light.y, hero.y, 1e-6);
  EXPECT_GT(shade->fields.number("alpha"), 0);
  EXPECT_LT(shade->fields.number("lit_radius"), shade->fields.number("fade_radius"));
  EXPECT_NEAR(game.session->reverseLevel->cameraPos.x, game.session->myLevel->cameraPos.x, 1e-9);
  // Keep a reference, because leaving clears the session's pointer and the removal could not be
  // checked through it.
  auto companion = game.session->reverseLevel;
  game.leave_level();
  EXPECT_TRUE(companion->is_removed());
  EXPECT_FALSE(game.session->reverseLevel);
}

TEST_F(FlowGame, MissingLevelFailsAndLeavesNothingRunning) {
  LevelRequest r;
  r.layout = "No Such Level";
  std::string error;
  // Failure is reported by the return value and the message, which names the layout; the session
  // must not be left with a half-built level.
  EXPECT_FALSE(game.setup_level(r, &error));
  EXPECT_NE(error.find("No Such Level"), std::string::npos);
  EXPECT_FALSE(game.level_running());
  EXPECT_FALSE(game.session->myLevel);
}

TEST_F(FlowGame, MusicWaitsForTheMusicOptionButCurMusicIsKept) {
  game.save.savedata["options"]["music"] = false;
  set_up("Flow Test");
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "sky_level_music");
  // `rfind` with position 0 can match only at the start, so this asks that no entry begins with
  // "music:".
  for (const auto& h : engine.audio().history()) EXPECT_EQ(h.rfind("music:", 0), std::string::npos) << h;
}

// The Level Template from the shipped levels, with a HUD beside it.
class FlowTemplate : public FlowGame {
 protected:
  // Static because it runs to produce the base constructor's argument, before the fixture exists.
  // The process id keeps test runs in parallel out of each other's folder, and the HUD file is
  // copied too because `game_options()` names it.
  static std::string make_dir() {
    fs::path d = fs::temp_directory_path() / ("wb_flow_template_" + std::to_string(::getpid()));
    fs::create_directories(d / "levels");
    fs::copy_file(fs::path(WB_SOURCE_DIR) / "levels" / "Level Template.json", d / "levels" / "Level Template.json",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(WB_TEST_DATA) / "levels" / "Flow HUD.json", d / "levels" / "Flow HUD.json",
                  fs::copy_options::overwrite_existing);
    return d.string();
  }
  FlowTemplate() : FlowGame(make_dir()) {}
  // Runs before the base's members are destroyed, so `engine` can still be read here. The error
  // code form keeps a failed removal from throwing out of a destructor.
  ~FlowTemplate() override {
    std::error_code ec;
    fs::remove_all(engine.options.data_dir, ec);
  }
};

TEST_F(FlowTemplate, LevelTemplateSetsUp) {
  set_up("Level Template", 1);
  ASSERT_TRUE(game.session->myLevel);
  EXPECT_FALSE(game.session->bgLevel) << "the template names no background";
  EXPECT_TRUE(game.session->hudLevel);
  EXPECT_EQ(game.session->Level_width, game.session->myLevel->canvasWidth) << "no flag trigger: the canvas's end";
  EXPECT_EQ(game.session->myLevel->fields.number("level_speed"), game.options.default_level_speed);
  EXPECT_EQ(game.session->Avatar_group->parent(), game.session->myLevel->find_layer("Player")->view);
  EXPECT_EQ(game.globals.Avatar_globals->restrict_x_pct, game.tweak.avatar.restrict_x_pct);
  // Three caged heroes, none of them the hero playing.
  int cages = 0;
  for (const auto& c : game.session->Avatar_group->children())
    if (c->cls == "Hero") {
      ++cages;
      EXPECT_NE(c->fields.number("hero_index"), 1);
    }
  EXPECT_EQ(cages, 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "npc_finalize"), 1);
  EXPECT_FALSE(game.session->Laser_active);
  EXPECT_EQ(game.globals.Game_page, Page::Game);
  // With no background to override it, the gravity comes from the level file itself.
  EXPECT_NEAR(game.physics.gravity().y, game.session->myLevel->file->engine.gravity.y, 1e-9);
}

// ---- the frame step ----

TEST_F(FlowGame, FrametimeIsFreshForEveryFrameListenerOnEveryPage) {
  std::vector<double> seen_total;
  // Listens beside the game's own frame listener and reads the total during the frame, so a clock
  // updated too late would show up as the previous frame's value.
  engine.runtime.add("enterFrame", [&](Event&) {
    seen_total.push_back(game.globals.Frametime_total_ms);
    return false;
  });
  std::vector<double> cursor_dts;
  // Replaces the usual cursor fake so the comparison is made while the frame runs, when
  // `Frametime` still belongs to it.
  struct Checking final : CursorSystem {
    Checking(Game& g, std::vector<double>& dts) : g(g), dts(dts) {}
    Game& g;
    std::vector<double>& dts;
    void do_frame(double dt) override {
      dts.push_back(dt);
      EXPECT_DOUBLE_EQ(dt, g.globals.Frametime);
    }
  };
  game.systems.cursor = std::make_shared<Checking>(game, cursor_dts);
  game.globals.Game_page = Page::Title;
  engine.run_frames(3);
  ASSERT_EQ(seen_total.size(), 3u);
  // At 30 frames a second one frame is 33.3 ms, so the total is 33.3 after the first and 100 after
  // the third.
  EXPECT_NEAR(seen_total[0], 1000.0 / 30, 1e-9);
  EXPECT_NEAR(seen_total[2], 3000.0 / 30, 1e-9);
  EXPECT_NEAR(game.globals.Frametime, 1.0 / 30, 1e-12);
  EXPECT_EQ(cursor_dts.size(), 3u) << "the cursor runs on every page";
  EXPECT_EQ(count(frames, "avatar"), 0u) << "no play step without a level";
}

TEST_F(FlowGame, PlayStepMovesCamerasAndCallsModulesOncePerFrame) {
  set_up("Flow Test");
  // Until the first tap the level waits: cameras, dust and bubbles stand still.
  engine.run_frames(3);
  EXPECT_EQ(game.session->myLevel->cameraPos.x, 0);
  EXPECT_EQ(game.session->bgLevel->cameraPos.x, 0);
  EXPECT_EQ(count(frames, "dust"), 0u);
  // Exactly 0 and not the initial -1: the bubbles are called while the level waits, but told not
  // to move.
  EXPECT_EQ(bubble_speed, 0);
  // Drops the waiting frames' entries so the counts below cover the three frames of play alone.
  frames.clear();
  frame_dts.clear();
  game.game_start();
  engine.run_frames(3);
  // Seven names a frame for three frames is 21. Together with the count of 3 for each name, this
  // leaves no room for an extra call.
  EXPECT_EQ(frames.size(), 3u * 7u);
  for (const char* n : {"avatar", "npc", "hud", "dust", "cursor", "bubble", "rainbow"})
    EXPECT_EQ(count(frames, n), 3u) << n;
  for (double dt : frame_dts) EXPECT_DOUBLE_EQ(dt, game.globals.Frametime);
  EXPECT_EQ(bubble_speed, 260);
  // 260 units a second for three frames of 1/30 second is 26.
  EXPECT_NEAR(game.session->myLevel->cameraPos.x, 3 * 260.0 / 30, 1e-9);
  EXPECT_NEAR(game.session->bgLevel->cameraPos.x, 3 * 260.0 / 30, 1e-9);

  // The speed is a field: a speed trigger's tween is what the camera follows.
  game.session->myLevel->fields.set("level_speed", 0.0);
  engine.run_frames(2);
  // Still 26 after two more frames, since the camera reads the field afresh and finds 0.
  EXPECT_NEAR(game.session->myLevel->cameraPos.x, 3 * 260.0 / 30, 1e-9);

  // At the victory the camera goes where the sequence says.
  set_hero_state(*game.session->Avatar, HeroState::Victory);
  game.session->myLevel->fields.set("victory_x", 500.0);
  game.session->myLevel->fields.set("victory_y", 0.0);
  // A single frame is enough: the camera is placed at `victory_x` directly, although `level_speed`
  // is still 0.
  engine.run_frames(1);
  EXPECT_NEAR(game.session->myLevel->cameraPos.x, 500, 1e-9);
  EXPECT_NEAR(game.session->bgLevel->cameraPos.x, 500, 1e-9);
}

TEST_F(FlowGame, NoPlayStepWhileTheIntroPlaysOrPaused) {
  set_up("Flow Test");
  game.globals.Intro_is_playing = true;
  engine.run_frames(2);
  // The NPC entry stands for the play step as a whole, and it is absent even though the level is
  // set up.
  EXPECT_EQ(count(frames, "npc"), 0u);
  game.globals.Intro_is_playing = false;
  game.pause();
  engine.run_frames(2);
  EXPECT_EQ(count(frames, "npc"), 0u);
  EXPECT_TRUE(game.physics.paused());
  game.resume();
  engine.run_frames(2);
  // Two and not six: the frames missed during the intro and the pause are not made up for
  // afterwards.
  EXPECT_EQ(count(frames, "npc"), 2u);
}

TEST_F(FlowGame, CoinRingTurnsBySpeed) {
  set_up("Flow Test");
  engine.run_frames(30);  // one second: 2 x 30 = 60 degrees clockwise
  const auto& c = game.session->coin_rings[0].coins[0];
  // The first coin starts at the top, -90 degrees, and 60 degrees on it is at -30, near (1886.6,
  // 270). `game_start` was not called, so the ring turns even while the level waits for its first
  // tap.
  const double a = (-90 + 60) * M_PI / 180;
  EXPECT_NEAR(c->x, 1800 + 100 * std::cos(a), 1e-6);
  EXPECT_NEAR(c->y, 320 + 100 * std::sin(a), 1e-6);
}

TEST_F(FlowGame, FollowersSteerAlongTheHerosPath) {
  set_up("Flow Test");
  // The path is a straight line, y = 200 + x / 10, so the height expected at any x between the
  // points is exact whatever the gaps are.
  for (int x = 0; x <= 1000; x += 100) game.session->trail.add_point(x, 200 + x / 10.0);
  game.session->Avatar->x = 1000;
  game.session->Avatar->y = 300;
  // Plain groups are enough as followers. They are added after set-up, so the frame step itself
  // has to bring the height and rotation lists to two entries.
  game.session->Followers = {game.engine.stage.new_group(game.session->Avatar_group), game.engine.stage.new_group(game.session->Avatar_group)};
  engine.run_frames(1);
  ASSERT_EQ(game.session->Follower_y.size(), 2u);
  ASSERT_EQ(game.session->Follower_rotation.size(), 2u);
  // The first follower trails the hero by its own gap, and the second is a further `follower_gap`
  // behind the first.
  const double x1 = 1000 - game.tweak.avatar.follower_first_gap;
  const double x2 = x1 - game.tweak.avatar.follower_gap;
  EXPECT_NEAR(game.session->Follower_y[0], 200 + x1 / 10, 1e-9);
  EXPECT_NEAR(game.session->Follower_y[1], 200 + x2 / 10, 1e-9);
  // The path drops 10 for every 100 across, so the follower tilts by about 5.7 degrees.
  EXPECT_NEAR(game.session->Follower_rotation[0], std::atan2(10, 100) * 180 / M_PI, 1e-9);
}

// ---- input ----

TEST_F(FlowGame, CursorGetsKeyPressesOnlyAndArrowsAreTracked) {
  engine.key("up", true);
  EXPECT_TRUE(game.globals.Keys_down.up);
  engine.key("up", false);
  EXPECT_FALSE(game.globals.Keys_down.up);
  engine.key("down", true);
  EXPECT_TRUE(game.globals.Keys_down.down);
  engine.key("space", true);
  engine.key("space", false);
  // Five key events went in, three of them presses; the releases of "up" and "space" must not
  // appear.
  EXPECT_EQ(pressed, (std::vector<std::string>{"up", "down", "space"}));
}

TEST_F(FlowGame, TouchesReachTheHeroOnlyInPlay) {
  engine.touch("began", 100, 100);
  engine.touch("ended", 100, 100);
  // No level is running yet, so the whole tap has to stay away from the hero.
  EXPECT_EQ(touches, 0);
  set_up("Flow Test");
  engine.touch("began", 100, 100);
  engine.touch("ended", 100, 100);
  EXPECT_EQ(touches, 1);
}

// ---- the end of a level ----

TEST_F(FlowGame, LeavingTearsDownInOrderAndSaves) {
  fs::path dir = fs::temp_directory_path() / ("wb_flow_save_" + std::to_string(::getpid()));
  // A folder left by an earlier run would bring its saved coins and levels into the totals checked
  // below.
  fs::remove_all(dir);
  // A second game on the fixture's engine, because the fixture's own game was built without a save
  // folder.
  Game g2(engine, [&] {
    GameOptions o = game_options();
    o.save_dir = dir.string();
    return o;
  }());
  fake_systems(g2);
  LevelRequest r;
  r.layout = "Flow Test";
  ASSERT_TRUE(g2.setup_level(r));
  // These references keep the levels reachable once the session has let go of them.
  auto level = g2.session->myLevel, bg = g2.session->bgLevel, hud = g2.session->hudLevel;
  g2.session->Coins_collected = 12;
  g2.session->Score = 250;
  g2.game_win();
  EXPECT_EQ(g2.result(), LevelResult::Win);
  // Set-up has filled the log; emptying it lets the comparison below cover the whole of leaving,
  // order included.
  calls.clear();
  g2.leave_level();
  EXPECT_EQ(calls, (std::vector<std::string>{"npc_deinit", "avatar_group_destroy", "effect_bubble_clear",
                                             "effect_rainbow_clear"}));
  EXPECT_TRUE(group_at_destroy) << "the hero group is still there for its own teardown";
  EXPECT_TRUE(level->is_removed() && bg->is_removed() && hud->is_removed());
  EXPECT_FALSE(g2.session->myLevel || g2.session->bgLevel || g2.session->hudLevel || g2.session->Avatar_group);
  EXPECT_FALSE(g2.level_running());

  // A new Save reads the folder again, so the values checked come from disk and not from the
  // memory of the game that wrote them.
  Save stored(dir.string());
  stored.load();
  EXPECT_EQ(stored.savedata["coins"]["earned"], 12);
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["completed"], true);
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["stars"], 2);  // stars at 100, 200, 300
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["best_coins"], 12);
  fs::remove_all(dir);
}

TEST_F(FlowGame, DamagedSaveFieldsNeitherCrashNorLoseTheRun) {
  fs::path dir = fs::temp_directory_path() / ("wb_flow_damaged_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the game opens it.
  std::ofstream(dir / "savedata.json")
      << R"({"coins":{"earned":null},"options":null,"powerups":{"magnet":2},
             "levels":{"Flow Test":{"best_score":"lots","stars":1e300,"best_coins":"many"}}})";
  Game g2(engine, [&] {
    GameOptions o = game_options();
    o.save_dir = dir.string();
    return o;
  }());
  g2.startup();
  LevelRequest r;
  r.layout = "Flow Test";
  ASSERT_TRUE(g2.setup_level(r));
  g2.session->Coins_collected = 12;
  g2.session->Score = 250;
  g2.game_win();
  g2.leave_level();

  Save stored(dir.string());
  EXPECT_EQ(stored.load(), "loaded");
  // The null counts as zero, so the total is just this run's 12.
  EXPECT_EQ(stored.savedata["coins"]["earned"], 12);
  // An intact value next to the damaged ones must survive the repair.
  EXPECT_EQ(stored.savedata["powerups"]["magnet"], 2);
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["best_score"], 250);
  // The stored 1e300 does not win as a higher best; the 2 stars earned by a score of 250 replace
  // it.
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["stars"], 2);
  EXPECT_EQ(stored.savedata["levels"]["Flow Test"]["best_coins"], 12);
  EXPECT_EQ(stored.savedata["options"], Save::default_record()["options"]);
  fs::remove_all(dir);
}

// A save that cannot be written says so once, in the save's own words.
TEST_F(FlowGame, AFailedSaveIsLoggedOnce) {
  fs::path dir = fs::temp_directory_path() / ("wb_flow_unwritable_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A plain file in the folder's place makes creating "saves" below it fail, whatever rights the
  // test runs with.
  std::ofstream(dir.string()) << "a file where the folder should be";
  Game g2(engine, [&] {
    GameOptions o = game_options();
    o.save_dir = (dir / "saves").string();
    return o;
  }());
  g2.startup();
  LevelRequest r;
  r.layout = "Flow Test";
  ASSERT_TRUE(g2.setup_level(r));
  g2.game_win();
  // Marks where the log stands, so lines written by start-up and set-up are not counted.
  const std::size_t before = engine.system.log_lines().size();
  g2.leave_level();
  int said = 0;
  // Counts the new lines that name the save folder; the wording around the path is left free.
  for (std::size_t i = before; i < engine.system.log_lines().size(); ++i)
    said += engine.system.log_lines()[i].find((dir / "saves").string()) != std::string::npos;
  EXPECT_EQ(said, 1);
  fs::remove_all(dir);
}

TEST_F(FlowGame, LostLevelCountsItsCoinsButNoCompletion) {
  set_up("Flow Test");
  game.session->Coins_collected = 3;
  game.game_die();
  game.game_win();  // a late win does not change a lost run
  EXPECT_EQ(game.result(), LevelResult::Die);
  // Read before any `leave_level`: losing adds the coins to the record at once.
  EXPECT_EQ(game.save.savedata["coins"]["earned"], 3);
  EXPECT_FALSE(game.save.savedata["levels"].contains("Flow Test"));
}

TEST_F(FlowGame, StartupInitsModulesOnce) {
  game.startup();
  game.startup();
  // Each name appears once after two calls, and in this order; the fakes were installed before
  // `startup`, so they see the calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"achievements_init", "cursor_init", "ads_init"}));
  EXPECT_TRUE(game.started());
}

}  // namespace
}  // namespace wb
