// The copies and test layouts kept beside the levels, whose names hold
// spaces and brackets: "Level1 (Copy)" with its sheet table that assigns the
// coin sheet twice, a binder given hover_offset twice, triggers of the hazard
// category and fireballs tied to binders made after them; "LevelT", whose
// pick-ups lie under the floor, out of reach; "Level20 (Copy)", one gate
// and Level20's properties; "Level50", one picture and no parallax at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

class Copies : public ::testing::Test {
 protected:
  Copies() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void set_up(const std::string& name) {
    LevelRequest r;
    r.layout = name;
    r.level_index = level_index_of(name);
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
  }
  std::shared_ptr<Layout> as_built(const std::string& name) {
    auto r = load_layout(engine, name);
    EXPECT_TRUE(r) << r.error;
    return r.layout;
  }
  ObjectRef object(const std::string& name) const { return game.session->myLevel->find_object(name); }
  static std::vector<std::size_t> counts(const Layout& L) {
    std::vector<std::size_t> out;
    for (const auto& l : L.draw_order) out.push_back(l->objects.size());
    return out;
  }

  Engine engine;
  Game game;
};

TEST_F(Copies, Level1CopyKeepsItsSheetsAsAssignedAndTheLastOneStands) {
  // The file keeps every assignment, coin_xml twice ...
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level1 (Copy).json");
  const auto raw = nlohmann::json::parse(in)["assets"]["spriteSheetData"];
  ASSERT_TRUE(raw.is_array());
  std::vector<std::string> keys;
  for (const auto& pair : raw) keys.push_back(pair[0]);
  EXPECT_EQ(keys, (std::vector<std::string>{"coin_xml", "level-sprites_xml", "coin_xml", "trees_xml"}));
  // ... and the loaded table holds three sheets, the coin's with two turns.
  auto L = as_built("Level1 (Copy)");
  ASSERT_TRUE(L);
  EXPECT_EQ(counts(*L), (std::vector<std::size_t>{3, 103, 4, 2, 145, 1, 0, 0, 0, 6}));
  const auto& sheets = L->assets().spriteSheetData;
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].first, "coin_xml");
  EXPECT_EQ(L->assets().sheet("coin_xml")->rects.size(), 12u);
  const auto* coin = L->assets().find("coin1.png");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->spriteSheetName, "coin_xml");
  L->remove();
}

TEST_F(Copies, Level1CopyAsTheGameSetsItUp) {
  set_up("Level1 (Copy)");
  const LevelProps p = read_level_props(*game.session->myLevel);
  EXPECT_EQ(p.star1, 500);
  EXPECT_EQ(p.star3, 1500);
  EXPECT_EQ(p.background, "Underwater BG");
  // A name assigned twice keeps the last value.
  auto gate5 = object("rect_411");
  ASSERT_TRUE(gate5);
  EXPECT_EQ(gate5->record->custom.size(), 6u);
  EXPECT_EQ(gate5->view->fields.string("hover_offset"), "0");
  // All three triggers are of the hazard category: an invincible hero passes them.
  for (const char* name : {"rect_1", "rect_12", "Flag Trigger"}) {
    auto t = object(name);
    ASSERT_TRUE(t) << name;
    const auto f = game.physics.fixtures(*t->view);
    ASSERT_EQ(f.size(), 1u) << name;
    EXPECT_EQ(f[0].category, category_hazard) << name;
  }
  // Each fireball is tied to the binder of its column, made after it at the
  // end of the layer; bar 3 has an arm each way.
  const std::map<std::string, std::string> ties = {
      {"circle_613", "circle_1025"}, {"circle_617", "circle_1034"}, {"circle_621", "circle_1036"},
      {"circle_628", "circle_1036"}, {"circle_875", "circle_1039"}};
  for (const auto& [ball, binder] : ties) {
    auto o = object(ball);
    ASSERT_TRUE(o) << ball;
    auto target = o->view->fields.object("bind_target");
    ASSERT_TRUE(target) << ball;
    EXPECT_EQ(target->name, binder) << ball;
  }
  const auto& npcs = game.session->myLevel->find_layer(layer_name::NPCs)->objects;
  for (std::size_t i = 99; i < 103; ++i) EXPECT_EQ(npcs[i]->record->cls, "binder") << i;
  // Shared names load, each object from its own record.
  for (const char* shared : {"img_813", "img_833", "img_778"}) {
    int n = 0;
    for (const auto& l : game.session->myLevel->draw_order)
      for (const auto& o : l->objects) n += o->record->name == shared;
    EXPECT_EQ(n, 2) << shared;
  }
  // Gate 6 leans 20 degrees from the first frames, turned about its binder.
  game.globals.Never_die = true;
  engine.touch("began", 480, 320);
  engine.touch("ended", 480, 320);
  engine.run_frames(60);
  double leaning = 0;
  for (std::size_t i = 0; i + 2 < npcs.size(); ++i)
    if (npcs[i]->record->cls == "binder" && npcs[i]->record->x == 1872) leaning = npcs[i + 1]->view->rotation;
  EXPECT_NEAR(leaning, 20, 1e-9);
}

// Under the floor nothing is reached: the run to the flag frees no cage,
// stores no checkpoint, takes no coin or power-up.
TEST_F(Copies, LevelTKeepsItsPickUpsOutOfReach) {
  auto L = as_built("LevelT");
  ASSERT_TRUE(L);
  EXPECT_EQ(counts(*L), (std::vector<std::size_t>{1, 7, 2, 1, 1, 1, 0, 0, 0, 6}));
  L->remove();
  PlayOptions o;
  o.layout = "LevelT";
  o.autopilot = true;
  o.never_die = true;
  bool saved = false;
  auto after = [&](std::uint64_t frame) {
    if (frame > 0) saved = saved || game.session->save_point.stored() > 0;
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win");
  EXPECT_EQ(out["coins"], 0);
  EXPECT_EQ(out["followers"], 0);
  EXPECT_FALSE(saved);
  auto up = object("img_813");
  ASSERT_TRUE(up);
  EXPECT_FALSE(up->view->fields.flag("powerup_awarded"));
}

TEST_F(Copies, TheScratchLayoutsLoadWithTheirFewFacts) {
  EXPECT_FALSE(is_playable_layout(engine, "Level20 (Copy)"));
  EXPECT_FALSE(is_playable_layout(engine, "Level50"));
  auto copy = as_built("Level20 (Copy)");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->file->canvasWidth, 30720);
  EXPECT_EQ(copy->file->parallaxInfinite, false);
  ASSERT_EQ(counts(*copy), (std::vector<std::size_t>{3}));
  const auto& gate = copy->draw_order[0]->objects;
  EXPECT_EQ(gate[0]->record->cls, "binder");
  EXPECT_EQ(gate[0]->record->y, (gate[1]->record->y + gate[2]->record->y) / 2);  // the opening centred on it
  const layout::Assignments want = {{"star1", "500"},          {"star2", "800"},
                                    {"star3", "1500"},         {"background", "Desert BG"},
                                    {"reverse_level", "Level20_r"}, {"restrict_x_pct", "0.5"}};
  EXPECT_EQ(copy->file->properties, want);
  copy->remove();

  auto boat = as_built("Level50");
  ASSERT_TRUE(boat);
  EXPECT_FALSE(boat->file->parallaxEnabled);
  EXPECT_FALSE(boat->file->parallaxInfinite);
  EXPECT_TRUE(boat->file->properties.empty());
  ASSERT_EQ(boat->file->layers.size(), 1u);
  EXPECT_FALSE(boat->file->layers[0].speed);
  EXPECT_FALSE(boat->file->layers[0].repeated);
  ASSERT_EQ(counts(*boat), (std::vector<std::size_t>{1}));
  EXPECT_FALSE(boat->draw_order[0]->objects[0]->view->body);
  boat->remove();
}

// The tools take the names as they are, brackets and spaces included.
TEST(CopiesRunner, PlaysLevel1CopyToItsFlagByName) {
  const std::string cmd = std::string("'") + WB_PLAY_BIN + "' --data '" + WB_SOURCE_DIR +
                          "' --layout 'Level1 (Copy)' --autopilot --never-die 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ASSERT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
  const auto line = nlohmann::json::parse(out);
  EXPECT_EQ(line["layout"], "Level1 (Copy)");
  EXPECT_EQ(line["result"], "win");
}

}  // namespace
}  // namespace wb
