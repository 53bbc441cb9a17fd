// The autopilot plays the built levels to the flag for real, without
// --never-die, on two seeds each: a level it cannot win is a level (or a
// planner) fault, whatever a run that cannot die shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"

namespace wb {
namespace {

struct WinCase {
  const char* layout;
  std::uint64_t seed;
};

class AutopilotWins : public ::testing::TestWithParam<WinCase> {};

TEST_P(AutopilotWins, ReachesTheFlagWithoutCheats) {
  const WinCase& c = GetParam();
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
  o.layout = c.layout;
  o.autopilot = true;
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_EQ(out["state"], "victory") << out.dump();
  EXPECT_GT(out["coins"].get<double>(), 0) << out.dump();
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotWins,
                         ::testing::Values(WinCase{"Level1", 1}, WinCase{"Level1", 2}, WinCase{"Level2", 1},
                                           WinCase{"Level2", 2}, WinCase{"Level3", 1}, WinCase{"Level3", 2},
                                           WinCase{"Level5", 1}, WinCase{"Level5", 2}),
                         [](const auto& info) {
                           return std::string(info.param.layout) + "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace wb
