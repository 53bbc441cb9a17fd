// What a won level shows and leaves behind: the result counts its score up,
// lights its stars one by one with a sound and says "New best!" only when it
// is; the saved win then shows on the level page as bright stars and a best
// score, with padlocks on what is still shut, and a locked level says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/screens_flow.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

class Results : public ::testing::Test {
 protected:
  Results() : dir(make_dir()), engine(options()), game(engine, game_options(dir)), flow(game) {
    engine.system.quiet = true;
    game.startup();
  }
  ~Results() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static std::string make_dir() {
    auto d = fs::temp_directory_path() / ("wb_results_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d.string();
  }
  static EngineOptions options() {
    EngineOptions o;
    o.headless = true;
    o.data_dir = WB_SOURCE_DIR;
    return o;
  }
  static GameOptions game_options(const std::string& d) {
    GameOptions o;
    o.save_dir = d;
    return o;
  }
  // Level 1 won with this score after a few real frames of flight.
  void win_level1(double score) {
    ASSERT_TRUE(flow.enter_level(1));
    for (int f = 0; f < 20; ++f) {
      if (f % 9 == 0) {
        engine.touch("began", 480, 320);
        engine.touch("ended", 480, 320);
      }
      engine.run_frames(1);
    }
    game.session->Score = score;
    game.game_win();
    ASSERT_EQ(flow.screen(), Screen::Won);
  }
  int heard(const std::string& sound) {
    const auto& h = engine.audio().history();
    return int(std::count_if(h.begin(), h.end(), [&](const std::string& s) {
      return s.rfind("effect:", 0) == 0 && s.find(sound) != std::string::npos;
    }));
  }
  // Pictures of the level choice's marks (the group holding "best_1"), by
  // file name, lit (alpha 1) or all.
  int pictures(const std::string& file, bool lit_only) {
    int n = 0;
    auto best = find_text("best_1");
    if (!best || !best->parent()) return -1;
    std::vector<DisplayRef> todo{best->parent()};
    while (!todo.empty()) {
      auto v = todo.back();
      todo.pop_back();
      for (const auto& c : v->children()) todo.push_back(c);
      if (v->kind == Kind::Image && v->image.size() >= file.size() &&
          v->image.compare(v->image.size() - file.size(), file.size(), file) == 0 && (!lit_only || v->alpha == 1))
        ++n;
    }
    return n;
  }
  DisplayRef find_text(const std::string& name) {
    std::vector<DisplayRef> todo{flow.frontend().menuLevel->view};
    while (!todo.empty()) {
      auto v = todo.back();
      todo.pop_back();
      if (v->name == name) return v;
      for (const auto& c : v->children()) todo.push_back(c);
    }
    return nullptr;
  }
  std::string dir;
  Engine engine;
  Game game;
  ScreensFlow flow;
};

TEST_F(Results, AWinCountsUpLightsItsStarsAndShowsOnTheLevelPage) {
  const int kaching_before = heard("kaching");
  win_level1(16000);  // Level1's stars: 8000, 16000, 29000
  auto& win = flow.win();
  ASSERT_TRUE(win.score_text());
  EXPECT_EQ(win.score_text()->text, "Score 0");
  ASSERT_TRUE(win.new_best());
  EXPECT_FALSE(win.new_best()->isVisible) << "not before the score has counted up";
  engine.run_frames(45);
  EXPECT_EQ(win.score_text()->text, "Score 16,000");
  EXPECT_TRUE(win.new_best()->isVisible);
  EXPECT_EQ(heard("kaching") - kaching_before, 2) << "one sound for each star earned";
  EXPECT_EQ(flow.last_win().followers, 0);

  // The level page of the first world, from the result.
  ASSERT_TRUE(win.press("btn_level_select"));
  ASSERT_EQ(flow.screen(), Screen::Menu);
  ASSERT_TRUE(flow.frontend().menuLevel);
  EXPECT_EQ(pictures("star.png", true), 2) << "Level 1's two stars are bright";
  EXPECT_EQ(pictures("star.png", false), 30);
  EXPECT_EQ(pictures("padlock.png", false), 8) << "levels 3 to 10 are shut";
  auto best = find_text("best_1");
  ASSERT_TRUE(best);
  EXPECT_EQ(best->text, "16,000");
  EXPECT_FALSE(find_text("best_2"));
  // A locked level says why instead of opening.
  flow.menu().choose_level(3);
  EXPECT_EQ(flow.menu().chosen_level(), 0);
  EXPECT_TRUE(flow.frontend().dialog->get_dialog_level());

  // A lower score later is no new best, and the best stays.
  win_level1(9000);
  EXPECT_FALSE(flow.win().new_best());
  EXPECT_EQ(game.save.savedata["levels"]["Level1"]["best_score"], 16000);
}

}  // namespace
}  // namespace wb
