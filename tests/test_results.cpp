// What a won level shows and leaves behind: the result counts its score up,
// lights its stars one by one with a sound and says "New best!" only when it
// is, taking the same score as the save, a bonus of the win's own frame
// included; the saved win then shows on the level page as bright stars and a best
// score, with padlocks on what is still shut, and a locked level says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/play_listener.h"
#include "flow/play_session.h"
#include "app/play.h"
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
  bool run_until_won(int max = 300) {
    for (int i = 0; i < max && flow.screen() != Screen::Won; ++i) engine.run_frames(1);
    return flow.screen() == Screen::Won;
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

// Lit stars of the result, as it shows them.
int lit_stars(WinScreen& win) {
  int n = 0;
  for (const auto& s : win.stars()) n += s->alpha == 1;
  return n;
}

// A rescued hero's bonus comes due in the frame of the win, and its timer,
// made before the win's, completes after it: the result the player is shown
// and the save both take the score with the bonus: its second star, and a
// best that only the bonus beats.
TEST_F(Results, ABonusInTheWinFrameReachesTheResultAndTheSave) {
  game.save.record().set_number({"levels", "Level1", "best_score"}, 16000);
  ASSERT_TRUE(flow.enter_level(1));
  for (int f = 0; f < 20; ++f) {
    if (f % 9 == 0) {
      engine.touch("began", 480, 320);
      engine.touch("ended", 480, 320);
    }
    engine.run_frames(1);
  }
  game.session->Score = 15000;  // one star; Level1's second is at 16000
  game.ctrans.timer(50, [this] { game.session->score.add(ScoreAdd(2000.0, Point{480, 320})); });
  game.ctrans.timer(50, [this] { game.game_win(); });
  ASSERT_TRUE(run_until_won());
  EXPECT_EQ(game.session->Score, 17000);
  EXPECT_EQ(flow.last_win().score, 17000);
  EXPECT_EQ(flow.last_win().stars, 2);
  EXPECT_EQ(lit_stars(flow.win()), 2);
  EXPECT_TRUE(flow.last_win().new_best);
  Save again(dir);
  again.load();
  EXPECT_EQ(again.savedata["levels"]["Level1"]["best_score"], 17000);
  EXPECT_EQ(again.savedata["levels"]["Level1"]["stars"], 2);
}

// The autopilot's win of Level12 on seed 41: a follower's +2000 lands in the
// frame of the win, and the run's score, the result's and the save's agree.
TEST(ResultsPlayed, TheWinFramesBonusIsInTheSavedBest) {
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  eo.seed = 41;
  Engine engine(eo);
  engine.system.quiet = true;
  GameOptions go;
  go.load_save = false;
  Game game(engine, go);
  struct Heard : PlayListener {
    Game& game;
    explicit Heard(Game& g) : game(g) {}
    double score = -1;
    void game_win() override { score = game.session->Score; }
  } heard(game);
  game.add_listener(heard);
  PlayOptions o;
  o.layout = "Level12";
  o.autopilot = true;
  double before_win_frame = 0, last = 0;
  std::string error;
  const auto out = play_level(game, o, [&](std::uint64_t) {
    before_win_frame = std::exchange(last, game.session->Score);
    return true;
  }, &error);
  ASSERT_FALSE(out.is_null()) << error;
  ASSERT_EQ(out["result"], "win") << out.dump();
  const double score = out["score"].get<double>();
  EXPECT_EQ(score, 17850) << out.dump();
  EXPECT_LT(before_win_frame, score) << "the bonus lands in the frame of the win";
  EXPECT_EQ(heard.score, score) << "the result is told with the bonus";
  game.leave_level();
  game.remove_listener(heard);
  EXPECT_EQ(game.save.savedata["levels"]["Level12"]["best_score"], score);
}

}  // namespace
}  // namespace wb
