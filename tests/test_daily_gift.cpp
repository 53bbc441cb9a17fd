// The daily gift over its real layout: the streak by calendar day, what a
// collect grants and saves, the completion button, and closing; and the game
// flow opening it over the first main menu of a day.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <unistd.h>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/screens_flow.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/modal.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr long kToday = 20000;  // a Friday

EngineOptions engine_options(const std::string& data = WB_SOURCE_DIR) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = data;
  return o;
}

class DailyGiftTest : public ::testing::Test {
 protected:
  explicit DailyGiftTest(const std::string& data = WB_SOURCE_DIR)
      : save_dir(test::test_scratch_path("wb_gift")),
        engine(engine_options(data)),
        game(engine, game_options(save_dir)) {
    engine.system.quiet = true;
    fs::remove_all(save_dir);
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    gift().today_override = kToday;
    engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "began") ++touches_behind;
      return false;
    });
  }
  ~DailyGiftTest() override { fs::remove_all(save_dir); }

  static GameOptions game_options(const fs::path& dir) {
    GameOptions g;
    g.load_save = false;
    g.save_dir = dir.string();
    return g;
  }

  DailyGiftScreen& gift() { return *frontend->daily_gift_screen; }
  json& sd() { return game.save.savedata; }
  ObjectRef obj(const std::string& name) { return gift().get_dialog_level()->find_object(name); }
  bool shown(const std::string& name) {
    auto o = obj(name);
    return o && o->view->isVisible;
  }
  void tap_object(const std::string& name) {
    Point p = obj(name)->view->local_to_content(0, 0);
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
  }
  bool saved() const { return fs::exists(fs::path(save_dir) / "savedata.json"); }

  fs::path save_dir;
  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  int touches_behind = 0;
};

struct StreakCase {
  const char* what;
  std::optional<long> last_day;       // last_gift_day
  std::optional<long> collected_day;  // gift_collected_day
  std::optional<int> old_weekday;     // last_gift_weekday, only read without last_gift_day
  int stored_gifts;
  int offered;                        // day offered, 0 for none
  int gifts_after_opening;
};

class DailyGiftStreak : public DailyGiftTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(DailyGiftStreak, OpeningFollowsTheCalendar) {
  const auto& c = GetParam();
  const std::vector<std::string> kinds{"coin", "magnet", "size", "control", "bundle"};
  json gifts = json::array();
  for (int i = 0; i < c.stored_gifts; ++i) gifts.push_back(kinds[std::size_t(i)]);
  sd()["gifts"] = gifts;
  if (c.last_day) sd()["last_gift_day"] = *c.last_day;
  if (c.collected_day) sd()["gift_collected_day"] = *c.collected_day;
  sd()["last_gift_weekday"] = c.old_weekday ? json(*c.old_weekday) : json(nullptr);

  gift().show();
  ASSERT_TRUE(gift().get_dialog_level()) << c.what;
  EXPECT_EQ(gift().offered_day(), c.offered) << c.what;
  ASSERT_EQ(int(sd()["gifts"].size()), c.gifts_after_opening) << c.what;
  EXPECT_EQ(sd()["last_gift_day"], kToday) << c.what;
  for (int n = 1; n <= 5; ++n) {
    const bool won = n <= c.gifts_after_opening;
    EXPECT_EQ(shown("img_gift" + std::to_string(n)), !won) << c.what << " present " << n;
    if (won) {
      const std::string suffix = "d" + std::to_string(n) + "_" + sd()["gifts"][n - 1].get<std::string>();
      EXPECT_TRUE(shown("img_" + suffix)) << c.what << " " << suffix;
      EXPECT_TRUE(shown("text_" + suffix)) << c.what << " " << suffix;
    }
  }
  for (int n = c.gifts_after_opening + 1; n <= 5; ++n) {
    auto v = obj("img_gift" + std::to_string(n))->view;
    const bool silhouette = n != c.offered;
    EXPECT_EQ(v->tint == (Color{0, 0, 0, 1}), silhouette) << c.what << " present " << n;
    if (silhouette) {
      EXPECT_DOUBLE_EQ(v->xScale, 0.7);
    }
  }
  EXPECT_EQ(shown("btn_collect"), c.offered != 0) << c.what;
  EXPECT_FALSE(saved()) << "opening saves nothing";

  // Collecting does nothing when nothing is offered, and grants once otherwise.
  engine.run_frames(15);
  tap_object("btn_collect");
  tap_object("img_gift" + std::to_string(std::max(1, c.offered)));
  const int expected = c.offered ? c.gifts_after_opening + 1 : c.gifts_after_opening;
  EXPECT_EQ(int(sd()["gifts"].size()), expected) << c.what;
  EXPECT_EQ(saved(), c.offered != 0) << c.what;
}

const long kYesterday = kToday - 1;
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyGiftStreak,
    ::testing::Values(
        StreakCase{"first showing ever", std::nullopt, std::nullopt, std::nullopt, 0, 1, 0},
        StreakCase{"the next day continues", kYesterday, kYesterday, std::nullopt, 2, 3, 2},
        StreakCase{"a gap starts over", kToday - 2, kToday - 2, std::nullopt, 2, 1, 0},
        StreakCase{"a week later starts over", kToday - 7, kToday - 7, std::nullopt, 3, 1, 0},
        StreakCase{"shown earlier today, nothing collected yet", kToday, kYesterday, std::nullopt, 2, 3, 2},
        StreakCase{"collected today: what was won, no second gift", kToday, kToday, std::nullopt, 3, 0, 3},
        StreakCase{"five collected today: the full row, no gift", kToday, kToday, std::nullopt, 5, 0, 5},
        StreakCase{"a finished streak starts over the next day", kYesterday, kYesterday, std::nullopt, 5, 1, 0},
        StreakCase{"the clock went back", kToday + 3, kToday + 3, std::nullopt, 2, 1, 0},
        StreakCase{"old save: the weekday after", std::nullopt, std::nullopt,
                   DailyGiftScreen::weekday_of(kYesterday), 1, 2, 1},
        StreakCase{"old save: Saturday then Sunday", std::nullopt, std::nullopt, 6, 2, 1, 0},
        StreakCase{"old save: another weekday", std::nullopt, std::nullopt, DailyGiftScreen::weekday_of(kToday - 3),
                   2, 1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DailyGiftCalendar, WeekdaysOfDayNumbers) {
  EXPECT_EQ(DailyGiftScreen::weekday_of(0), 4);      // 1970-01-01, a Thursday
  EXPECT_EQ(DailyGiftScreen::weekday_of(kToday), 5);  // 2024-10-04, a Friday
  EXPECT_EQ(DailyGiftScreen::weekday_of(-1), 3);
}

TEST_F(DailyGiftTest, EveryDayGrantsWhatItDrewAndSaves) {
  for (int day = 1; day <= 5; ++day) {
    gift().today_override = kToday + day;
    const json before = sd();
    gift().show();
    ASSERT_EQ(gift().offered_day(), day);
    gift().collect();
    const std::string kind = sd()["gifts"].back();
    const auto allowed = DailyGiftScreen::kinds_of_day(day);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), kind), allowed.end()) << kind;
    const int amount = kind == "coin" ? (day == 5 ? 1400 : 100 * day) : (day == 5 ? 2 : day);
    if (kind == "coin") {
      EXPECT_EQ(sd()["coins"]["earned"].get<double>(), before["coins"]["earned"].get<double>() + amount);
    } else {
      for (const std::string k : {"size", "shield", "magnet", "control"}) {
        const int grows = kind == "bundle" || kind == k ? amount : 0;
        EXPECT_EQ(sd()["powerups"][k].get<int>(), before["powerups"][k].get<int>() + grows) << day << " " << k;
      }
    }
    const std::string suffix = "d" + std::to_string(day) + "_" + kind;
    EXPECT_TRUE(shown("img_" + suffix));
    EXPECT_EQ(obj("text_" + suffix)->view->text, std::to_string(amount));
    EXPECT_TRUE(saved());
    if (day == 5)
      EXPECT_TRUE(sd()["last_gift_weekday"].is_null());
    else
      EXPECT_EQ(sd()["last_gift_weekday"], DailyGiftScreen::weekday_of(kToday + day));
    gift().close_dialog();
    engine.run_frames(10);
    ASSERT_FALSE(gift().get_dialog_level());
  }
  gift().today_override = kToday + 6;
  gift().show();
  EXPECT_EQ(gift().offered_day(), 1) << "after day five a new streak begins";
}

TEST_F(DailyGiftTest, CoinGiftRefreshesTheMenusCounter) {
  auto menu = load_layout(engine, "DialogScreen").layout;
  menu->find_object("text_title")->view->name = "text_coins";
  frontend->menuLevel = menu;
  sd()["coins"] = {{"earned", 99700}, {"spent", 0}};
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    sd()["gifts"] = json::array({"coin", "coin"});
    sd()["last_gift_day"] = kYesterday;
    gift().show();
    engine.random.seed(seed);
    gift().collect();
    const bool coin = sd()["gifts"].back() == "coin";
    gift().close_dialog();
    engine.run_frames(10);
    if (!coin) continue;
    // Written in full: the gift carries the balance past 100000.
    EXPECT_EQ(menu->find_object("text_coins")->view->text,
              std::to_string(static_cast<long long>(game.save.get_coins())));
    EXPECT_GE(game.save.get_coins(), 100000);
    return;
  }
  FAIL() << "no seed drew a coin";
}

TEST_F(DailyGiftTest, CompletionButtonShowsACheerAndCloses) {
  gift().show();
  engine.run_frames(15);
  tap_object("btn_collect");
  EXPECT_FALSE(shown("btn_complete"));
  engine.run_frames(40);  // the reveal waits 1000 ms, then fades in over 200 ms
  ASSERT_TRUE(shown("btn_complete"));
  EXPECT_DOUBLE_EQ(obj("btn_complete")->view->alpha, 1);
  const auto& cheers = DailyGiftScreen::cheers();
  EXPECT_NE(std::find(cheers.begin(), cheers.end(), obj("btn_complete")->button_label->text), cheers.end());
  tap_object("btn_complete");
  EXPECT_TRUE(gift().get_dialog_level()) << "fading out";
  EXPECT_FALSE(gift().shade());
  engine.run_frames(9);
  EXPECT_FALSE(gift().get_dialog_level());
}

TEST_F(DailyGiftTest, ClosingEarlyCancelsWhatIsPendingAndClosesOnce) {
  gift().show();
  auto level = gift().get_dialog_level();
  EXPECT_EQ(frontend->cursor->get_active_level(), level);
  engine.run_frames(15);
  tap_object("btn_collect");
  tap_object("btn_dismiss");
  EXPECT_EQ(frontend->cursor->get_active_level(), nullptr);
  gift().close_dialog();  // a second close during the fade: ignored
  for (const auto& e : game.ctrans.transtable())
    EXPECT_TRUE(e->completed) << "the pulse and the reveal went with the screen";
  engine.run_frames(40);
  EXPECT_FALSE(gift().get_dialog_level());
  EXPECT_TRUE(level->view->is_removed());
  engine.touch("began", 100, 100);
  engine.touch("ended", 100, 100);
  EXPECT_EQ(touches_behind, 1);
}

TEST_F(DailyGiftTest, ClosingWithoutACollectSavesNothing) {
  gift().show();
  call_close_dialog(*gift().get_dialog_level());
  engine.run_frames(6);
  EXPECT_TRUE(gift().get_dialog_level()) << "during the 250 ms fade";
  engine.run_frames(4);
  EXPECT_FALSE(gift().get_dialog_level());
  EXPECT_FALSE(saved());
  EXPECT_EQ(sd()["last_gift_day"], kToday);
}

// The game flow opens the gift by itself over the first main menu of a
// day, once; each launch here is the game started afresh on the same save
// folder and played to its menu.
class DailyGiftOverTheMenu : public ::testing::Test {
 protected:
  DailyGiftOverTheMenu() : save_dir(test::test_scratch_path("wb_gift_menu")) { fs::remove_all(save_dir); }
  ~DailyGiftOverTheMenu() override { fs::remove_all(save_dir); }

  struct Launch {
    // `start`: from the logo on, as the game starts; else the flow is left
    // for the test to move.
    Launch(const fs::path& dir, long day, bool start = true)
        : engine(engine_options()), game(engine, options(dir)), flow(game) {
      engine.system.quiet = true;
      engine.system.today_override = day;
      if (start) flow.start();
    }
    static GameOptions options(const fs::path& dir) {
      GameOptions g;
      g.save_dir = dir.string();
      return g;
    }
    bool reach_menu() {
      for (int i = 0; i < 300 && flow.screen() != Screen::Menu; ++i) engine.run_frames(1);
      engine.run_frames(15);  // past the gift's fade-in
      return flow.screen() == Screen::Menu;
    }
    DailyGiftScreen& gift() { return *flow.frontend().daily_gift_screen; }
    bool gift_shown() { return gift().get_dialog_level() != nullptr; }
    void key(const std::string& k) {
      engine.key(k, true);
      engine.key(k, false);
      engine.run_frames(10);
    }
    Engine engine;
    Game game;
    ScreensFlow flow;
  };

  fs::path save_dir;
};

TEST_F(DailyGiftOverTheMenu, TheFirstMenuOfADayShowsItOnceAndTheNextDayGoesOn) {
  {
    Launch first(save_dir, kToday);
    ASSERT_TRUE(first.reach_menu());
    ASSERT_TRUE(first.gift_shown()) << "a fresh save meets the gift at its first menu";
    EXPECT_EQ(first.gift().offered_day(), 1);
    EXPECT_EQ(first.flow.frontend().cursor->get_active_level(), first.gift().get_dialog_level())
        << "the keys are the gift's";
    // By keys: the first shows the cursor on the close icon, Down goes to
    // Collect, Enter collects, and Enter on the cheer shown in its place a
    // second later closes.
    first.key("space");
    first.key("down");
    first.key("buttonA");
    EXPECT_EQ(first.game.save.record().texts({"gifts"}).size(), 1u);
    first.engine.run_frames(40);
    first.key("buttonA");
    EXPECT_FALSE(first.gift_shown());
    EXPECT_EQ(first.flow.frontend().cursor->get_active_level(), first.flow.frontend().menuLevel);
    // The menu again later that day, after a level: no second showing.
    ASSERT_TRUE(first.flow.enter_level(1));
    first.game.game_die();
    first.flow.to_main_menu();
    EXPECT_FALSE(first.gift_shown());
  }
  {
    Launch again(save_dir, kToday);
    ASSERT_TRUE(again.reach_menu());
    EXPECT_FALSE(again.gift_shown()) << "started again the same day";
  }
  {
    Launch next(save_dir, kToday + 1);
    ASSERT_TRUE(next.reach_menu());
    ASSERT_TRUE(next.gift_shown());
    EXPECT_EQ(next.gift().offered_day(), 2) << "the next day goes on with the streak";
    // The back key closes it as its close icon does, and asks nothing.
    next.key("back");
    EXPECT_FALSE(next.gift_shown());
    EXPECT_FALSE(next.flow.quit_notice_shown());
    EXPECT_EQ(next.flow.menu().target_page(), MenuPage::Title);
  }
  {
    // A message over the menu as it comes: the gift does not open over it,
    // and comes with the next menu.
    Launch later(save_dir, kToday + 2, false);
    later.game.startup();
    DialogOptions d;
    d.title = "Wingbeat";
    d.msg = "A message";
    ASSERT_TRUE(later.flow.frontend().dialog->show_dialog(d));
    later.flow.to_main_menu();
    EXPECT_FALSE(later.gift_shown()) << "never over another screen";
    later.flow.frontend().dialog->close_dialog();
    later.engine.run_frames(30);
    later.flow.to_level_screen();
    EXPECT_TRUE(later.gift_shown());
  }
}

class DailyGiftMissing : public DailyGiftTest {
 protected:
  DailyGiftMissing() : DailyGiftTest(WB_TEST_DATA) {}
};

TEST_F(DailyGiftMissing, NoLayoutNoShade) {
  gift().show();
  EXPECT_FALSE(gift().get_dialog_level());
  EXPECT_FALSE(gift().shade());
  engine.touch("began", 100, 100);
  engine.touch("ended", 100, 100);
  EXPECT_EQ(touches_behind, 1);
}

}  // namespace
}  // namespace wb
