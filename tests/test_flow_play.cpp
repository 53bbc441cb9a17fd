// Playing a level headless: the runner's taps, its stopping rule and the
// summary it prints.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"

namespace wb {
namespace {

// Runs levels without a window through play_level and checks what comes back: a JSON summary, or
// null with an error text. The fixture builds a fresh engine and game for each test, and the
// options passed to play_level decide the level, the frame limit, the taps and the power-ups. The
// later tests cover the step before a run, where a layout is read and judged playable and text
// lists are parsed into options.
class FlowPlay : public ::testing::Test {
 protected:
  FlowPlay() : engine(make_options()), game(engine, [] {
                 GameOptions o;
                 o.hud_layout = "Flow HUD";
                 return o;
               }()) {
    engine.system.quiet = true;
  }
  static EngineOptions make_options() {
    EngineOptions o;
    o.headless = true;
    o.data_dir = WB_TEST_DATA;
    return o;
  }
  // Stays declared before game: members are built in declaration order, and the game is
  // constructed on this engine.
  Engine engine;
  Game game;
};

TEST_F(FlowPlay, FixedFramesGiveTheSummaryLine) {
  PlayOptions o;
  o.layout = "Flow Test";
  o.frames = 12;
  o.never_die = true;
  o.powerups = {"magnet"};
  std::vector<std::uint64_t> seen;
  auto out = play_level(game, o, [&](std::uint64_t f) {
    seen.push_back(f);
    return true;
  }, nullptr);
  ASSERT_FALSE(out.is_null());
  EXPECT_EQ(out["layout"], "Flow Test");
  EXPECT_EQ(out["frames"], 12);
  EXPECT_EQ(out["result"], "running");
  for (const char* k : {"score", "coins", "followers", "state"}) EXPECT_TRUE(out.contains(k)) << k;
  EXPECT_EQ(seen.size(), 13u) << "frame 0 before the first frame, then each frame";
  EXPECT_TRUE(game.globals.Never_die);
  // The list is still waiting in the session after the run, so these 12 frames do not use it up.
  EXPECT_EQ(game.session->Pending_powerups, (std::vector<std::string>{"magnet"}));
  // Twelve steps of 260 / 30 units come to 104, so the camera must have started at 0 and moved in
  // every frame.
  EXPECT_NEAR(out["camera_x"].get<double>(), 12 * 260.0 / 30, 1e-9);
}

TEST_F(FlowPlay, TapsLandOnTheirFramesAndAnEndStopsTheRun) {
  std::vector<std::uint64_t> tapped;
  // A hero that notes its taps and wins at frame 20.
  struct Noting final : HeroSystemWrapper {
    Noting(Game& game, std::vector<std::uint64_t>& tapped)
        : HeroSystemWrapper(game.systems.hero), game(game), tapped(tapped) {}
    Game& game;
    std::vector<std::uint64_t>& tapped;
    bool avatar_on_touch(Event& e) override {
      // The touch arrives before the clock advances: a tap asked for at frame 3 comes while the
      // clock reads 2.
      if (e.phase == "began") tapped.push_back(game.engine.clock.frame() + 1);  // the frame about to run
      return true;
    }
    void avatar_do_frame(double) override {
      if (game.engine.clock.frame() == 20) game.game_win();
    }
  };
  game.systems.hero = std::make_shared<Noting>(game, tapped);
  PlayOptions o;
  o.layout = "Flow Test";
  // The tap at 50 lies beyond the win at frame 20, so it must not arrive.
  o.taps = {3, 7, 50};
  auto out = play_level(game, o, nullptr, nullptr);
  EXPECT_EQ(out["result"], "win");
  EXPECT_EQ(out["frames"], 20);
  EXPECT_EQ(tapped, (std::vector<std::uint64_t>{3, 7}));
}

TEST_F(FlowPlay, UnknownLevelIsAnError) {
  PlayOptions o;
  o.layout = "Nope";
  std::string error;
  EXPECT_TRUE(play_level(game, o, nullptr, &error).is_null());
  EXPECT_FALSE(error.empty());
}

// The runner reads a layout once to see it is a level; the set-up builds
// from that read. Played under a name with no file, any second read fails.
TEST_F(FlowPlay, ALevelReadForItsCheckIsBuiltWithoutReadingItAgain) {
  auto file = read_playable_layout(engine, "Flow Test");
  ASSERT_TRUE(file);
  // A layout that exists but is no level gives the same empty result as a name with no file.
  EXPECT_FALSE(read_playable_layout(engine, "Flow HUD"));
  EXPECT_FALSE(read_playable_layout(engine, "Nope"));
  PlayOptions o;
  o.layout = "Flow Test Elsewhere";
  o.file = file;
  o.frames = 12;
  o.never_die = true;
  std::string error;
  auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["frames"], 12);
  o.file = nullptr;  // without it the name is looked up, and there is none
  EXPECT_TRUE(play_level(game, o, nullptr, &error).is_null());
}

TEST_F(FlowPlay, OptionsAndNames) {
  EXPECT_TRUE(is_playable_layout(engine, "Flow Test"));
  EXPECT_FALSE(is_playable_layout(engine, "Flow HUD"));
  EXPECT_FALSE(is_playable_layout(engine, "Nope"));
  // A name with a path in it is refused, even when it ends in a playable level's name.
  EXPECT_FALSE(is_playable_layout(engine, "../levels/Flow Test"));

  // 0 means not a numbered level: a leading zero, a suffix or missing digits all rule a name out.
  const std::vector<std::pair<std::string, int>> index_cases{
      {"Level1", 1}, {"Level30", 30}, {"Level20_r", 0}, {"Level", 0}, {"Level Template", 0}, {"Title", 0},
      {"Level01", 0}, {"Level012", 0}};
  for (const auto& [name, n] : index_cases) EXPECT_EQ(level_index_of(name), n) << name;

  EXPECT_EQ(parse_frame_list("1,5,30"), (std::vector<std::uint64_t>{1, 5, 30}));
  // One bad item, even a space, refuses the whole list; an empty name list below is accepted.
  for (const char* bad : {"", "1,,2", "1,a", "-1", "1, 2"}) EXPECT_FALSE(parse_frame_list(bad)) << bad;
  EXPECT_EQ(parse_name_list("size,shield"), (std::vector<std::string>{"size", "shield"}));
  EXPECT_TRUE(parse_name_list("").empty());
}

}  // namespace
}  // namespace wb
