// Level 1 played from its start the way the headless runner plays it: the
// autopilot reaches the flag, a hero that never flaps after the start falls,
// one never touched hovers; and chests and power-ups wear their sprites.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/sprite_factory.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "tests/print_enums.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

struct PlayCase {
  const char* name;
  std::vector<std::uint64_t> taps;
  bool autopilot, never_die;
  std::uint64_t seed;
  std::optional<std::uint64_t> frames;
  const char* result;
  const char* state;
};

class Level1Play : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Level1Play, EndsAsExpected) {
  const PlayCase& c = GetParam();
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  eo.seed = c.seed;
  Engine engine(eo);
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);

  PlayOptions o;
  o.layout = "Level1";
  o.taps = c.taps;
  o.autopilot = c.autopilot;
  o.never_die = c.never_die;
  o.frames = c.frames;
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], c.result) << out.dump();
  EXPECT_EQ(out["state"], c.state) << out.dump();
  if (std::string(c.result) == "win") {
    EXPECT_GT(out["score"].get<double>(), 0);
    EXPECT_GE(out["followers"].get<int>(), 1) << "a cage on the way was broken";
    // It flew the whole course rather than being carried to the flag.
    EXPECT_GE(out["camera_x"].get<double>(), out["level_width"].get<double>() - engine.stage.content_width);
  } else if (std::string(c.result) == "die") {
    // No flap after the start: down before the first gate.
    EXPECT_LT(out["camera_x"].get<double>(), 1616 - engine.stage.content_width) << out.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Level1Play,
    ::testing::Values(PlayCase{"AutopilotNeverDying", {}, true, true, 1, std::nullopt, "win", "victory"},
                      PlayCase{"AutopilotSeed1", {}, true, false, 1, std::nullopt, "win", "victory"},
                      PlayCase{"AutopilotSeed7", {}, true, false, 7, std::nullopt, "win", "victory"},
                      // The runner's one starting tap, then nothing.
                      PlayCase{"NoTaps", {}, false, false, 1, std::nullopt, "die", "dead"},
                      // Frame 0 never runs: never touched, the hero hovers.
                      PlayCase{"NeverTouched", {0}, false, false, 1, 150, "running", "ready"}),
    [](const ::testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.name); });

// A run saves at its checkpoints and its result: where every save fails the
// same way, the log says why once (it said so four times in one run), and
// the run plays to its flag all the same.
TEST(Level1Saves, AFolderThatRefusesEverySaveIsSaidOnce) {
  const fs::path blocked = test::test_scratch_path("wb_level1_unsaved");
  fs::remove_all(blocked);
  std::ofstream(blocked.string()) << "a file where the save folder should be";
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  Engine engine(eo);
  engine.system.quiet = true;
  GameOptions go;
  go.save_dir = (blocked / "saves").string();
  Game game(engine, go);
  PlayOptions o;
  o.layout = "Level1";
  o.autopilot = true;
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  game.leave_level();
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  int failed = 0;
  for (const auto& l : engine.system.log_lines()) failed += l.find("save: failed:") != std::string::npos;
  EXPECT_EQ(failed, 1);
  EXPECT_NE(game.save.last_error().find("(Not a directory)"), std::string::npos) << game.save.last_error();
  fs::remove_all(blocked);
}

// The level waits for its first tap: untouched, nothing of it comes nearer
// and it never ends by itself; an autopilot that starts ten seconds late
// wins it all the same.
TEST(Level1Waits, UntilTheFirstTap) {
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  auto run = [&](const PlayOptions& o, const std::function<bool(Game&, std::uint64_t)>& each) {
    Engine engine(eo);
    engine.system.quiet = true;
    GameOptions go;
    go.load_save = false;
    Game game(engine, go);
    std::string error;
    auto out = play_level(game, o, [&](std::uint64_t f) { return !each || each(game, f); }, &error);
    EXPECT_FALSE(out.is_null()) << error;
    return out;
  };
  PlayOptions idle;
  idle.layout = "Level1";
  idle.taps = {0};
  std::uint64_t still = 0;
  const auto waited = run(idle, [&](Game& g, std::uint64_t f) {
    if (f <= 300 && g.session->myLevel->cameraPos.x == 0 && g.session->bgLevel && g.session->bgLevel->cameraPos.x == 0 &&
        g.avatar_state() == HeroState::Ready && g.session->start_prompt)
      ++still;
    return true;
  });
  EXPECT_EQ(still, 301u) << "frames 0 to 300 all stood still with the prompt up";
  EXPECT_EQ(waited["result"], "running");
  EXPECT_EQ(waited["frames"], kPlayMaxFrames) << "five minutes untouched, and no end";
  EXPECT_EQ(waited["camera_x"], 0.0);

  PlayOptions early, late;
  early.layout = late.layout = "Level1";
  early.autopilot = late.autopilot = true;
  late.autopilot_from = 300;
  bool prompt_gone = false;
  const auto a = run(early, nullptr);
  const auto b = run(late, [&](Game& g, std::uint64_t f) {
    if (f == 320) prompt_gone = !g.session->start_prompt;
    return true;
  });
  EXPECT_EQ(a["result"], "win") << a.dump();
  EXPECT_EQ(b["result"], a["result"]) << b.dump();
  // Coin rings and flyers move by time alone, so the score may differ.
  EXPECT_GT(b["score"].get<double>(), 0);
  EXPECT_GE(b["frames"].get<double>(), a["frames"].get<double>() + 299 - 30) << "the late start waited";
  EXPECT_TRUE(prompt_gone) << "the prompt goes at the first tap";
}

// The runner program's tap options: an empty list is the same as none.
TEST(Level1Runner, EmptyTapListStartsTheRunAndNeverFlaps) {
  if (!fs::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  struct Case {
    const char* args;
    const char* result;
    const char* state;
  };
  for (const Case& c : {Case{"--taps ''", "die", "dead"}, Case{"", "die", "dead"},
                        Case{"--taps 0 --frames 40", "running", "ready"}, Case{"--taps ,", "", ""}}) {
    SCOPED_TRACE(c.args);
    const std::string cmd =
        std::string("./wingbeat-play --data '") + WB_SOURCE_DIR + "' --layout Level1 " + c.args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = WEXITSTATUS(pclose(p));
    if (!*c.result) {
      EXPECT_EQ(status, 2) << "a bad list is a usage error";
      continue;
    }
    ASSERT_EQ(status, 0);
    const auto line = nlohmann::json::parse(out);
    EXPECT_EQ(line["result"], c.result);
    EXPECT_EQ(line["state"], c.state);
  }
}

// A copy of the hero's test level whose chest names its sprite, with a chest
// that names none and a power-up beside it.
class DressedPickups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("wb_dress_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    const fs::path src(WB_SOURCE_DIR);
    for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx"})
      if (fs::exists(src / sub)) fs::create_directory_symlink(src / sub, dir / sub);
    std::ifstream in(fs::path(WB_TEST_DATA) / "levels" / "Hero Test.json");
    nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
    nlohmann::ordered_json* coins = nullptr;
    nlohmann::ordered_json* powerups = nullptr;
    for (auto& l : level["layers"]) {
      if (l["name"] == "Coins") coins = &l["objects"];
      if (l["name"] == "Powerups") powerups = &l["objects"];
    }
    ASSERT_TRUE(coins && powerups);
    // The layout writes custom properties as a list of [name, value] pairs.
    auto custom = [](std::initializer_list<std::pair<const char*, const char*>> kv) {
      auto list = nlohmann::ordered_json::array();
      for (const auto& [k, v] : kv) list.push_back(nlohmann::ordered_json::array({k, v}));
      return list;
    };
    nlohmann::ordered_json chest;
    for (auto& o : *coins)
      if (o["name"] == "chest") {
        o["custom"] = custom({{"coins", "5"}, {"sprite", "chest"}});
        chest = o;
      }
    ASSERT_FALSE(chest.is_null());
    nlohmann::ordered_json plain = chest;
    plain["name"] = "plain chest";
    plain["x"] = chest["x"].get<double>() + 200;
    plain["custom"] = custom({{"coins", "3"}});
    coins->push_back(plain);
    nlohmann::ordered_json up = chest;
    up["name"] = "size up";
    up["class"] = "powerup";
    up["width"] = up["height"] = 112;
    up["x"] = chest["x"].get<double>() + 400;
    up["physics"]["shapes"][0]["radius"] = 56;
    up["physics"]["shapes"][0]["maskBits"] = 1;
    up["custom"] = custom({{"sprite", "powerup_size"}, {"grow_duration", "8"}});
    powerups->push_back(up);
    std::ofstream(dir / "levels" / "Dress Test.json") << level.dump();
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  DressedPickups() : engine([] {
                       EngineOptions o;
                       o.headless = true;
                       o.data_dir = dir.string();
                       return o;
                     }()),
                     game(engine, [] {
                       GameOptions g;
                       g.hud_layout = "Flow HUD";
                       g.load_save = false;
                       return g;
                     }()) {
    engine.system.quiet = true;
    game.startup();
  }

  DisplayRef view(const std::string& name) {
    auto o = game.session->myLevel->find_object(name);
    return o ? o->view : nullptr;
  }

  static inline fs::path dir;
  Engine engine;
  Game game;
};

TEST_F(DressedPickups, ChestsAndPowerupsShowTheirSpritesInsteadOfPlaceholders) {
  LevelRequest r;
  r.layout = "Dress Test";
  r.hero_index = 1;
  std::string error;
  ASSERT_TRUE(game.setup_level(r, &error)) << error;

  struct Row {
    const char* name;
    const char* entity;  // "" : stays as laid out
  };
  for (const Row& row : {Row{"chest", "chest"}, Row{"size up", "powerup_size"}, Row{"plain chest", ""},
                         Row{"gate coin 2", ""}}) {
    SCOPED_TRACE(row.name);
    DisplayRef v = view(row.name);
    ASSERT_TRUE(v);
    auto s = std::dynamic_pointer_cast<Sprite>(v->fields.object("sprite"));
    if (!*row.entity) {
      EXPECT_FALSE(s);
      EXPECT_GT(v->fill.color.a + v->tint.a, 0) << "an undressed object stays visible";
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entity(), row.entity);
    EXPECT_TRUE(game.art.Sprite_factory.entity(row.entity)) << "a real entity, not a stand-in";
    EXPECT_EQ(s->parent().get(), v.get());
    EXPECT_EQ(v->fill.color.a, 0) << "the white placeholder is hidden";
  }
  // Nothing drives them: they are not NPCs.
  for (const char* name : {"chest", "size up"}) EXPECT_FALSE(view(name)->fields.has("start_y")) << name;
}

}  // namespace
}  // namespace wb
