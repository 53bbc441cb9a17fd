// Every playable layout in levels/ (one with a Player layer), found when the
// tests start, so a new level is covered the moment its file lands: it reads
// strictly, keeps the rules every level keeps (tests/level_rules.h), has its
// bodies where its pictures show, dies without taps and reaches its flag
// under the autopilot. Layouts of an earlier form, and the playable modules
// of root/, read strictly, die without taps and reach their flag where they
// have one. Small layouts that each break one rule show that a broken rule
// fails, naming the layout and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "level_rules.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using level_rules::Loaded;

// A layout module: its folder and its name.
struct Module {
  ModuleFolder folder = ModuleFolder::Levels;
  std::string name;
};

// The layouts the autopilot must win, without --never-die, on two seeds: the
// levels and the earlier forms and copies that have a finish, whichever
// folder holds them. Every other playable level must at least reach its flag
// with --never-die.
const Module kAutopilotWins[] = {
    {ModuleFolder::Levels, "Level1"}, {ModuleFolder::Levels, "Level2"}, {ModuleFolder::Levels, "Level3"},
    {ModuleFolder::Levels, "Level4"}, {ModuleFolder::Levels, "Level5"}, {ModuleFolder::Levels, "Level6"},
    {ModuleFolder::Levels, "Level7"}, {ModuleFolder::Levels, "Level8"}, {ModuleFolder::Levels, "Level9"},
    {ModuleFolder::Levels, "Level10"}, {ModuleFolder::Levels, "Level11"}, {ModuleFolder::Levels, "Level12"},
    {ModuleFolder::Levels, "Level13"}, {ModuleFolder::Levels, "Level14"}, {ModuleFolder::Levels, "Level15"},
    {ModuleFolder::Levels, "Level16"}, {ModuleFolder::Levels, "Level17"}, {ModuleFolder::Levels, "Level18"},
    {ModuleFolder::Levels, "Level19"}, {ModuleFolder::Levels, "Level20"}, {ModuleFolder::Levels, "Level21"},
    {ModuleFolder::Levels, "Level22"}, {ModuleFolder::Levels, "Level23"}, {ModuleFolder::Levels, "Level24"},
    {ModuleFolder::Levels, "Level25"}, {ModuleFolder::Levels, "Level26"}, {ModuleFolder::Levels, "Level27"},
    {ModuleFolder::Levels, "Level28"}, {ModuleFolder::Levels, "Level29"}, {ModuleFolder::Levels, "Level30"},
    {ModuleFolder::Levels, "Level1 (Copy)"}, {ModuleFolder::Levels, "Level1POC"}, {ModuleFolder::Levels, "LevelPOC"},
    {ModuleFolder::Levels, "LevelT"}, {ModuleFolder::Levels, "Level01"}, {ModuleFolder::Root, "Level1"},
};

bool must_win(const Module& m) {
  return std::any_of(std::begin(kAutopilotWins), std::end(kAutopilotWins),
                     [&](const Module& w) { return w.folder == m.folder && w.name == m.name; });
}

// Layouts with a Player layer that follow an earlier form of the level rules
// (the prototypes of Level01 have their scenery inside, bounds of another
// category, no background; one has no finish at all). Like every playable
// module of root/, which holds only early layouts, they must read strictly,
// die without taps and, where they have a flag trigger, reach it.
const char* const kEarlierForms[] = {"Level Template", "Level01", "Level01 copy"};

std::vector<std::string> shipped_levels() {
  auto all = level_rules::playable_layouts(fs::path(WB_SOURCE_DIR) / "levels");
  std::erase_if(all, [](const std::string& l) {
    return std::find(std::begin(kEarlierForms), std::end(kEarlierForms), l) != std::end(kEarlierForms);
  });
  return all;
}

std::vector<Module> earlier_forms() {
  std::vector<Module> out;
  const auto levels = level_rules::playable_layouts(fs::path(WB_SOURCE_DIR) / "levels");
  for (const char* l : kEarlierForms)
    if (std::find(levels.begin(), levels.end(), l) != levels.end()) out.push_back({ModuleFolder::Levels, l});
  for (const auto& r : level_rules::playable_layouts(fs::path(WB_SOURCE_DIR) / "root"))
    out.push_back({ModuleFolder::Root, r});
  return out;
}

bool has_flag_trigger(const Module& m) {
  const auto path = fs::path(WB_SOURCE_DIR) / folder_name(m.folder) / (m.name + ".json");
  const auto r = layout::read_layout_path(path.string(), module_file(m.folder, m.name));
  if (!r) return true;  // the play says what is wrong
  for (const auto& l : r.file->layers)
    for (const auto& o : l.objects)
      if (o.name == "Flag Trigger") return true;
  return false;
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

// What the game makes of the level when it sets it up: the finish for the
// progress marker, the background, the cages, the save points, the coin rings
// and the ties of every bound object to its binder.
TEST_P(EveryLevel, GameSetsItUpWithItsFinishCagesRingsAndTies) {
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine);
  LevelRequest req;
  req.layout = GetParam();
  req.level_index = level_index_of(GetParam());
  req.hero_index = 6;
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  ASSERT_TRUE(game.session->myLevel);
  Layout& L = *game.session->myLevel;

  auto trigger = L.find_object("Flag Trigger");
  ASSERT_TRUE(trigger);
  EXPECT_EQ(game.session->Level_width, trigger->record->x + trigger->record->width / 2);  // the trigger's right edge
  ASSERT_TRUE(game.session->bgLevel);
  EXPECT_EQ(game.session->bgLevel->name, L.string("background"));
  EXPECT_FALSE(L.find_object("Hero")) << "the start object only marks the start";
  EXPECT_EQ(L.fields.number("level_speed"),
            read_level_props(L).default_level_speed.value_or(game.options.default_level_speed));

  // Each cage holds a hero other than the one playing, with its body.
  std::size_t cages_laid = 0;
  for (const auto& o : L.file->layers)
    if (o.name == layer_name::Player)
      for (const auto& r : o.objects) cages_laid += r.cls == class_name::Hero && r.name != "Hero";
  std::vector<DisplayRef> cages;
  std::function<void(const DisplayRef&)> walk = [&](const DisplayRef& g) {
    for (const auto& c : g->children()) {
      if (c->cls == class_name::Hero && c->fields.number_opt("hero_index")) cages.push_back(c);
      if (c->kind == Kind::Group) walk(c);
    }
  };
  if (game.session->Avatar_group) walk(game.session->Avatar_group);
  EXPECT_EQ(cages.size(), cages_laid);
  for (const auto& c : cages) {
    EXPECT_NE(int(c->fields.number("hero_index")), req.hero_index) << c->name;
    EXPECT_TRUE(game.physics.has_body(*c)) << c->name;
  }

  if (Layer* save = L.find_layer(layer_name::Save)) {
    for (const auto& o : save->objects) EXPECT_TRUE(o->view->fields.flag("save_point")) << o->view->name;
  }

  // One ring for each coin generator, as it is laid out.
  std::vector<const layout::ObjectRecord*> generators;
  for (const auto& l : L.file->layers)
    for (const auto& r : l.objects)
      if (r.cls == class_name::CoinGenerator) generators.push_back(&r);
  ASSERT_EQ(game.session->coin_rings.size(), generators.size());
  for (std::size_t i = 0; i < generators.size(); ++i) {
    const CoinRing& ring = game.session->coin_rings[i];
    const layout::ObjectRecord& g = *generators[i];
    SCOPED_TRACE(g.name);
    EXPECT_EQ(ring.cx, g.x);
    EXPECT_EQ(ring.cy, g.y);
    std::map<std::string, std::string> custom(g.custom.begin(), g.custom.end());
    EXPECT_EQ(ring.radius, std::stod(custom["radius"]));
    EXPECT_EQ(ring.speed, std::stod(custom["speed"]));
    ASSERT_EQ(ring.coins.size(), std::stoul(custom["num_coins"]));
    for (const auto& c : ring.coins) {
      EXPECT_EQ(c->cls, class_name::Coin);
      EXPECT_TRUE(game.physics.has_body(*c));
    }
  }

  // Every bound object is tied to a binder; nothing else is tied.
  for (const auto& l : L.draw_order)
    for (const auto& o : l->objects) {
      const DisplayObject& v = *o->view;
      const auto target = v.fields.object("bind_target");
      if (v.fields.string("ai") == "bind") {
        ASSERT_TRUE(target) << v.name;
        EXPECT_EQ(target->cls, class_name::binder) << v.name;
      } else {
        EXPECT_FALSE(target) << v.name;
      }
    }
  game.leave_level();
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::ValuesIn(shipped_levels()),
                         [](const auto& info) { return test_name(info.param); });

class EveryEarlierForm : public ::testing::TestWithParam<Module> {};

TEST_P(EveryEarlierForm, ReadsStrictly) {
  const Module& m = GetParam();
  const Loaded level(WB_SOURCE_DIR, WB_SOURCE_DIR, m.name, m.folder);
  const auto faults = level.reader();
  EXPECT_TRUE(faults.empty()) << level_rules::report(module_file(m.folder, m.name), faults);
}

void PrintTo(const Module& m, std::ostream* os) { *os << module_file(m.folder, m.name); }

std::string module_test_name(const Module& m) {
  return test_name((m.folder == ModuleFolder::Root ? "root_" : "") + m.name);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryEarlierForm, ::testing::ValuesIn(earlier_forms()),
                         [](const auto& info) { return module_test_name(info.param); });

// A level directory with nothing playable would test nothing.
TEST(EveryLevelList, FindsTheShippedLevels) {
  const auto all = shipped_levels();
  for (const char* level : {"Level1", "Level2", "Level3", "Level5"})
    EXPECT_NE(std::find(all.begin(), all.end(), level), all.end()) << level;
  const auto earlier = earlier_forms();
  for (const Module& m : kAutopilotWins) {
    const bool shipped = std::find(all.begin(), all.end(), m.name) != all.end() && m.folder == ModuleFolder::Levels;
    const bool early = std::any_of(earlier.begin(), earlier.end(),
                                   [&](const Module& e) { return e.folder == m.folder && e.name == m.name; });
    EXPECT_TRUE(shipped || (early && has_flag_trigger(m))) << module_file(m.folder, m.name) << " is listed but not shipped";
  }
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
                                           FixtureCase{"Rules Bad Category", "category"},
                                           FixtureCase{"Rules Upside Down", "bounds"}),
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
  ModuleFolder folder = ModuleFolder::Levels;
};

std::vector<PlayCase> play_cases() {
  std::vector<PlayCase> out;
  for (const auto& level : shipped_levels()) {
    out.push_back({level, "NoTaps"});
    out.push_back({level, "AutopilotNeverDie"});
    if (must_win({ModuleFolder::Levels, level})) {
      out.push_back({level, "AutopilotSeed1"});
      out.push_back({level, "AutopilotSeed7"});
    }
  }
  for (const auto& m : earlier_forms()) {
    out.push_back({m.name, "NoTaps", m.folder});
    if (has_flag_trigger(m)) out.push_back({m.name, "AutopilotNeverDie", m.folder});
    if (must_win(m)) {
      out.push_back({m.name, "AutopilotSeed1", m.folder});
      out.push_back({m.name, "AutopilotSeed7", m.folder});
    }
  }
  return out;
}

void PrintTo(const PlayCase& c, std::ostream* os) { *os << module_file(c.folder, c.layout) << " " << c.run; }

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
  o.folder = c.folder;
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
                         [](const auto& info) {
                           return module_test_name({info.param.folder, info.param.layout}) + "_" + info.param.run;
                         });

}  // namespace
}  // namespace wb
