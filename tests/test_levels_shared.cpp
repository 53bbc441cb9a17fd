// Every playable layout in levels/ (one with a Player layer), found when the
// tests start, so a new level is covered the moment its file lands: it reads
// strictly, keeps the rules every level keeps (tests/level_rules.h), has its
// bodies where its pictures show, dies without taps and reaches its flag
// under the autopilot. Small layouts that each break one rule show that a
// broken rule fails, naming the layout and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/play.h"
#include "level_rules.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using level_rules::Loaded;

// The levels the autopilot must win, without --never-die, on two seeds. Every
// other playable level must at least reach its flag with --never-die.
const char* const kAutopilotWins[] = {"Level1"};

// Layouts with a Player layer that follow an earlier form of the level rules:
// they must only read (the layout_check test reads every layout).
const char* const kEarlierForms[] = {"Level Template"};

std::vector<std::string> shipped_levels() {
  auto all = level_rules::playable_layouts(fs::path(WB_SOURCE_DIR) / "levels");
  std::erase_if(all, [](const std::string& l) {
    return std::find(std::begin(kEarlierForms), std::end(kEarlierForms), l) != std::end(kEarlierForms);
  });
  return all;
}

std::string test_name(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// ---- what the file holds -----------------------------------------------------------

class EveryLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryLevel, ReadsStrictlyAndKeepsTheLevelRules) {
  const Loaded level(WB_SOURCE_DIR, WB_SOURCE_DIR, GetParam());
  auto faults = level.reader();
  const auto contract = level.contract();
  faults.insert(faults.end(), contract.begin(), contract.end());
  EXPECT_TRUE(faults.empty()) << level_rules::report(GetParam(), faults);
}

TEST_P(EveryLevel, BodiesSitWhereTheirPicturesShow) {
  const Loaded level(WB_SOURCE_DIR, WB_SOURCE_DIR, GetParam());
  const auto faults = level.bodies();
  EXPECT_TRUE(faults.empty()) << level_rules::report(GetParam(), faults);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::ValuesIn(shipped_levels()),
                         [](const auto& info) { return test_name(info.param); });

// A level directory with nothing playable would test nothing.
TEST(EveryLevelList, FindsTheShippedLevels) {
  const auto all = shipped_levels();
  for (const char* level : {"Level1", "Level2", "Level3", "Level5"})
    EXPECT_NE(std::find(all.begin(), all.end(), level), all.end()) << level;
  for (const char* level : kAutopilotWins)
    EXPECT_NE(std::find(all.begin(), all.end(), level), all.end()) << level << " is listed but not shipped";
}

// ---- the rules fail on the faults they are for -------------------------------------

struct FixtureCase {
  const char* layout;
  const char* rule;  // the one rule it breaks; "" for none
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.layout; }

class LevelRuleFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LevelRuleFixtures, BreakExactlyTheirRule) {
  const FixtureCase& c = GetParam();
  const Loaded level(WB_TEST_DATA, WB_SOURCE_DIR, c.layout);
  auto faults = level.reader();
  for (const auto& more : {level.contract(), level.bodies()}) faults.insert(faults.end(), more.begin(), more.end());
  const std::string report = level_rules::report(c.layout, faults);
  if (!*c.rule) {
    EXPECT_TRUE(faults.empty()) << report;
    return;
  }
  ASSERT_FALSE(faults.empty());
  for (const auto& f : faults) EXPECT_EQ(f.rule, c.rule) << report;
  EXPECT_NE(report.find(std::string(c.layout) + " breaks rule " + c.rule + ": "), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Rules, LevelRuleFixtures,
                         ::testing::Values(FixtureCase{"Rules Base", ""}, FixtureCase{"Rules Moved Body", "body"},
                                           FixtureCase{"Rules No Flag", "flag"},
                                           FixtureCase{"Rules Bad Category", "category"}),
                         [](const auto& info) { return test_name(info.param.layout); });

TEST(LevelRules, NameWhatIsWrong) {
  const Loaded moved(WB_TEST_DATA, WB_SOURCE_DIR, "Rules Moved Body");
  const auto body = level_rules::report(moved.name, moved.bodies());
  EXPECT_NE(body.find("pipe: body"), std::string::npos) << body;
  const Loaded bad(WB_TEST_DATA, WB_SOURCE_DIR, "Rules Bad Category");
  const auto category = level_rules::report(bad.name, bad.contract());
  EXPECT_NE(category.find("coin (class \"Coin\"): category 2 mask 1"), std::string::npos) << category;
  const Loaded missing(WB_TEST_DATA, WB_SOURCE_DIR, "No Such Layout");
  ASSERT_EQ(missing.contract().size(), 1u);
  EXPECT_EQ(missing.contract()[0].rule, "reader");
}

// ---- played ----------------------------------------------------------------------------

struct PlayCase {
  std::string layout;
  std::string run;  // "NoTaps", "AutopilotNeverDie", "AutopilotSeed1", "AutopilotSeed7"
};

std::vector<PlayCase> play_cases() {
  std::vector<PlayCase> out;
  for (const auto& level : shipped_levels()) {
    out.push_back({level, "NoTaps"});
    out.push_back({level, "AutopilotNeverDie"});
    if (std::find(std::begin(kAutopilotWins), std::end(kAutopilotWins), level) != std::end(kAutopilotWins)) {
      out.push_back({level, "AutopilotSeed1"});
      out.push_back({level, "AutopilotSeed7"});
    }
  }
  return out;
}

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.layout << " " << c.run; }

class EveryLevelPlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(EveryLevelPlay, EndsAsItShould) {
  const PlayCase& c = GetParam();
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  eo.seed = c.run == "AutopilotSeed7" ? 7 : 1;
  Engine engine(eo);
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  PlayOptions o;
  o.layout = c.layout;
  o.autopilot = c.run != "NoTaps";
  o.never_die = c.run == "AutopilotNeverDie";
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  if (c.run == "NoTaps") {
    // The runner's one starting tap, then nothing: the hero falls.
    EXPECT_EQ(out["result"], "die") << out.dump();
    return;
  }
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_EQ(out["state"], "victory") << out.dump();
  // It flew the whole course rather than being carried to the flag.
  EXPECT_GE(out["camera_x"].get<double>(), out["level_width"].get<double>() - engine.stage.content_width)
      << out.dump();
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelPlay, ::testing::ValuesIn(play_cases()),
                         [](const auto& info) { return test_name(info.param.layout + "_" + info.param.run); });

}  // namespace
}  // namespace wb
