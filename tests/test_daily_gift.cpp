// The daily gift over its real layout: the streak by weekday, what a
// collect grants and saves, the completion button, and closing; and the game
// flow opening it over the first main menu of a day.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Days are counted from 1970-01-01, a Thursday, and weekdays from Sunday as 0, so 20000 gives
// (20000 + 4) % 7 = 5. Pinning the day keeps the streak arithmetic the same whenever the tests
// run.
constexpr long kToday = 20000;  // a Friday

EngineOptions engine_options(const std::string& data = WB_SOURCE_DIR) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = data;
  return o;
}

// Runs the gift screen on a bare front end, without the game flow, so a test decides itself when
// show(), collect() and close_dialog() happen. The initialisers depend on the order the members
// are declared in: save_dir feeds the game's options, and the engine must exist before the game
// that is built on it.
class DailyGiftTest : public ::testing::Test {
 protected:
  explicit DailyGiftTest(const std::string& data = WB_SOURCE_DIR)
      : save_dir(test::test_scratch_path("wb_gift")),
        engine(engine_options(data)),
        game(engine, game_options(save_dir)) {
    engine.system.quiet = true;
    // Clears what an earlier run may have left, since saved() takes the mere presence of the file
    // as proof of a save.
    fs::remove_all(save_dir);
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    // gift() goes through frontend, so the day can be pinned only once the front end has been
    // made.
    gift().today_override = kToday;
    // Counts the presses that get past whatever lies on top. Tests compare the count at their end
    // to tell whether the shade held touches back while it was up and let them through afterwards.
    engine.stage.global_touch.add("touch", [this](Event& e) {
      if (e.phase == "began") ++touches_behind;
      return false;
    });
  }
  ~DailyGiftTest() override { fs::remove_all(save_dir); }

  static GameOptions game_options(const fs::path& dir) {
    GameOptions g;
    // Nothing is read from disk, so the tests write the state they need straight into the save
    // data in memory.
    g.load_save = false;
    g.save_dir = dir.string();
    return g;
  }

  DailyGiftScreen& gift() { return *frontend->daily_gift_screen; }
  json& sd() { return game.save.savedata; }
  // Needs an open dialog: after the closing fade get_dialog_level() is null and must not be
  // followed.
  ObjectRef obj(const std::string& name) { return gift().get_dialog_level()->find_object(name); }
  // A missing object counts as not shown, and only the object's own visible flag is looked at, not
  // its alpha.
  bool shown(const std::string& name) {
    auto o = obj(name);
    return o && o->view->isVisible;
  }
  // Presses and releases at the object's own origin turned into screen coordinates, so the tap
  // takes the real touch path and can be caught by anything lying above. The object must exist.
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

// The day each weekday of kToday's week falls on: on(0) is the Sunday before it.
constexpr long on(int weekday) { return kToday - 5 + weekday; }
const long kYesterday = kToday - 1;

// One saved state and the day it is shown on. The two day fields vary independently of the
// weekday, to show that the weekday and the stored gifts alone settle the outcome.
struct StreakCase {
  const char* what;
  long today;                         // the pinned day of the showing
  // Left empty, this is stored as an explicit JSON null; the two day fields below are instead not
  // written at all when empty.
  std::optional<int> weekday;         // last_gift_weekday
  std::optional<long> last_day;       // last_gift_day, the flow's alone
  std::optional<long> collected_day;  // gift_collected_day, the flow's alone
  // How many entries to take from the test's list of five kinds, so at most 5.
  int stored_gifts;
  int offered;  // the day offered; the days before it keep their gifts
};

// GoogleTest finds this by argument lookup and prints the case's sentence in a failure instead of
// the struct's raw bytes.
void PrintTo(const StreakCase& c, std::ostream* os) { *os << c.what; }

class DailyGiftStreak : public DailyGiftTest, public ::testing::WithParamInterface<StreakCase> {};

// The streak goes on when today's weekday is the one right after the stored weekday, wrapping from
// 6 to 0, and fewer than five gifts are kept; otherwise day 1 is offered and the gifts are
// dropped. Stored 3, shown on 4 with two gifts offers day 3; stored 2, shown on 4 offers day 1.
TEST_P(DailyGiftStreak, OpeningFollowsTheWeekday) {
  const auto& c = GetParam();
  // The position gives the day, so each kind must be one its day can draw: the pictures looked up
  // below are img_d1_coin, img_d2_magnet and so on. The fifth entry serves only the cases that
  // start with five gifts.
  const std::vector<std::string> kinds{"coin", "magnet", "size", "control", "bundle"};
  json gifts = json::array();
  for (int i = 0; i < c.stored_gifts; ++i) gifts.push_back(kinds[std::size_t(i)]);
  sd()["gifts"] = gifts;
  if (c.last_day) sd()["last_gift_day"] = *c.last_day;
  if (c.collected_day) sd()["gift_collected_day"] = *c.collected_day;
  sd()["last_gift_weekday"] = c.weekday ? json(*c.weekday) : json(nullptr);
  gift().today_override = c.today;

  // Showing is what settles the streak: it trims the gifts and stamps today's weekday and day in
  // memory, so all the stored state has to be in place before this call.
  gift().show();
  ASSERT_TRUE(gift().get_dialog_level()) << c.what;
  EXPECT_EQ(gift().offered_day(), c.offered) << c.what;
  const int kept = c.offered - 1;
  // Stops the case here on a mismatch, because the loops below index the gifts up to this count.
  ASSERT_EQ(int(sd()["gifts"].size()), kept) << c.what;
  for (int n = 1; n <= kept; ++n) EXPECT_EQ(sd()["gifts"][n - 1], kinds[std::size_t(n - 1)]) << c.what;
  EXPECT_EQ(sd()["last_gift_weekday"], DailyGiftScreen::weekday_of(c.today)) << c.what;
  EXPECT_EQ(sd()["last_gift_day"], c.today) << c.what;
  // With day 3 offered, presents 1 and 2 give way to the picture and text of the gift won, while
  // presents 3, 4 and 5 are still shown.
  for (int n = 1; n <= 5; ++n) {
    const bool won = n <= kept;
    EXPECT_EQ(shown("img_gift" + std::to_string(n)), !won) << c.what << " present " << n;
    if (won) {
      const std::string suffix = "d" + std::to_string(n) + "_" + sd()["gifts"][n - 1].get<std::string>();
      EXPECT_TRUE(shown("img_" + suffix)) << c.what << " " << suffix;
      EXPECT_TRUE(shown("text_" + suffix)) << c.what << " " << suffix;
    }
  }
  for (int n = kept + 1; n <= 5; ++n) {
    for (const std::string& k : DailyGiftScreen::kinds_of_day(n))
      EXPECT_FALSE(shown("img_d" + std::to_string(n) + "_" + k)) << c.what << " day " << n << " not won yet";
    auto v = obj("img_gift" + std::to_string(n))->view;
    // Of the presents left, just the offered one has its colours; later days are tinted black and
    // drawn at 0.7 of their size.
    const bool silhouette = n != c.offered;
    EXPECT_EQ(v->tint == (Color{0, 0, 0, 1}), silhouette) << c.what << " present " << n;
    if (silhouette) {
      EXPECT_DOUBLE_EQ(v->xScale, 0.7);
    }
  }
  EXPECT_TRUE(shown("btn_collect")) << c.what;
  EXPECT_FALSE(saved()) << "opening saves nothing";

  // Today's present pulses above its size; collecting grants once.
  engine.run_frames(15);
  EXPECT_GT(obj("img_gift" + std::to_string(c.offered))->view->xScale, 1) << c.what;
  tap_object("btn_collect");
  // The second tap lands on the present after the button has already collected. If it granted
  // again, the list would be one longer than expected below.
  tap_object("img_gift" + std::to_string(c.offered));
  // Collecting day five makes four gifts into five, which ends the streak and empties the list;
  // any other day leaves as many gifts as its number.
  const int expected = c.offered == 5 ? 0 : c.offered;
  EXPECT_EQ(int(sd()["gifts"].size()), expected) << c.what;
  EXPECT_TRUE(saved()) << c.what;
}

// The cases are named by index because GoogleTest allows only letters, digits and underscores in a
// parameter's name, and the sentences hold spaces and commas. The on() days run from on(0) =
// 19995, a Sunday, to on(4) = 19999, a Thursday.
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyGiftStreak,
    ::testing::Values(
        StreakCase{"stored 3, shown on 4, two gifts kept", on(4), 3, std::nullopt, std::nullopt, 2, 3},
        StreakCase{"stored 6, shown on 0", on(0), 6, std::nullopt, std::nullopt, 3, 4},
        StreakCase{"stored 2, shown on 2", on(2), 2, std::nullopt, std::nullopt, 2, 1},
        StreakCase{"stored 2, shown on 4", on(4), 2, std::nullopt, std::nullopt, 2, 1},
        StreakCase{"stored yesterday's weekday, last shown 8 days ago", kToday,
                   DailyGiftScreen::weekday_of(kYesterday), kToday - 8, kToday - 8, 4, 5},
        StreakCase{"nothing stored: the first showing ever", kToday, std::nullopt, std::nullopt, std::nullopt, 0, 1},
        // What the day fields of a save say does not matter to the streak.
        StreakCase{"nothing stored, gifts kept", kToday, std::nullopt, kYesterday, kYesterday, 2, 1},
        StreakCase{"the next day", kToday, DailyGiftScreen::weekday_of(kYesterday), kYesterday, kYesterday, 2, 3},
        StreakCase{"a week later: the same weekday", kToday, DailyGiftScreen::weekday_of(kToday - 7), kToday - 7,
                   kToday - 7, 3, 1},
        StreakCase{"shown earlier today, nothing collected", kToday, DailyGiftScreen::weekday_of(kToday), kToday,
                   kYesterday, 2, 1},
        StreakCase{"collected today", kToday, DailyGiftScreen::weekday_of(kToday), kToday, kToday, 3, 1},
        StreakCase{"the clock went back", kToday, DailyGiftScreen::weekday_of(kToday + 3), kToday + 3, kToday + 3, 2,
                   1},
        // Earlier builds kept day five's gift, and no weekday, after the streak's end.
        StreakCase{"five kept, collected today", kToday, std::nullopt, kToday, kToday, 5, 1},
        StreakCase{"five kept, the next day", kToday, std::nullopt, kYesterday, kYesterday, 5, 1},
        StreakCase{"five kept and the weekday after", kToday, DailyGiftScreen::weekday_of(kYesterday), std::nullopt,
                   std::nullopt, 5, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DailyGiftCalendar, WeekdaysOfDayNumbers) {
  EXPECT_EQ(DailyGiftScreen::weekday_of(0), 4);      // 1970-01-01, a Thursday
  EXPECT_EQ(DailyGiftScreen::weekday_of(kToday), 5);  // 2024-10-04, a Friday
  // Days before 1970 count backwards: 31 December 1969 was a Wednesday, 3.
  EXPECT_EQ(DailyGiftScreen::weekday_of(-1), 3);
}

// Plays one whole streak on five days running. Day 1 falls on 20001, a Saturday, and day 2 on the
// Sunday, so the run also crosses the weekday wrap from 6 to 0.
TEST_F(DailyGiftTest, EveryDayGrantsWhatItDrewAndSaves) {
  for (int day = 1; day <= 5; ++day) {
    gift().today_override = kToday + day;
    // A full copy of the save data, the baseline that this day's growth is measured against.
    const json before = sd();
    gift().show();
    ASSERT_EQ(gift().offered_day(), day);
    gift().collect();
    // What was drawn shows its picture; day five ends the streak and keeps none.
    std::vector<std::string> drawn;
    for (const std::string& k : DailyGiftScreen::kinds_of_day(day))
      if (shown("img_d" + std::to_string(day) + "_" + k)) drawn.push_back(k);
    // The kind is drawn at random, so the test learns it from the one picture on show and checks
    // the grant against that; drawn[0] needs exactly one.
    ASSERT_EQ(drawn.size(), 1u) << "day " << day;
    const std::string kind = drawn[0];
    if (day < 5) {
      ASSERT_EQ(int(sd()["gifts"].size()), day);
      EXPECT_EQ(sd()["gifts"].back(), kind);
    } else {
      EXPECT_EQ(sd()["gifts"], json::array());
    }
    // Coins pay 100 times the day and power-ups the day's number, except on day five: day 3 gives
    // 300 coins or 3 of a power-up, day 5 gives 1400 coins or 2.
    const int amount = kind == "coin" ? (day == 5 ? 1400 : 100 * day) : (day == 5 ? 2 : day);
    if (kind == "coin") {
      EXPECT_EQ(sd()["coins"]["earned"].get<double>(), before["coins"]["earned"].get<double>() + amount);
    } else {
      for (const std::string k : {"size", "shield", "magnet", "control"}) {
        // A bundle raises all four power-ups; a single kind raises its own, and the other three
        // are checked to have stayed as they were.
        const int grows = kind == "bundle" || kind == k ? amount : 0;
        EXPECT_EQ(sd()["powerups"][k].get<int>(), before["powerups"][k].get<int>() + grows) << day << " " << k;
      }
    }
    const std::string suffix = "d" + std::to_string(day) + "_" + kind;
    EXPECT_TRUE(shown("img_" + suffix));
    EXPECT_EQ(obj("text_" + suffix)->view->text, std::to_string(amount));
    EXPECT_TRUE(saved());
    // The weekday is cleared along with the gifts at the end of a streak, so the next day cannot
    // count as its continuation.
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

// Another screen's layout plays the menu: its title is renamed to text_coins, the name under which
// the counter is looked up.
TEST_F(DailyGiftTest, CoinGiftRefreshesTheMenusCounter) {
  auto menu = load_layout(engine, "DialogScreen").layout;
  menu->find_object("text_title")->view->name = "text_coins";
  frontend->menuLevel = menu;
  // Day three pays 300 coins, which takes 99700 to exactly 100000, the first balance with six
  // digits.
  sd()["coins"] = {{"earned", 99700}, {"spent", 0}};
  // Tries seeds until the third day draws coins. Each pass sets the streak back to two gifts and
  // yesterday's weekday, and a pass that draws something else leaves the balance alone, so the sum
  // still holds for the pass that counts.
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    sd()["gifts"] = json::array({"coin", "coin"});
    sd()["last_gift_weekday"] = DailyGiftScreen::weekday_of(kYesterday);
    gift().show();
    // Seeded right before collect(), so the seed alone decides the kind drawn.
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
  // The cheer is picked at random, so the label need only be one of the list.
  EXPECT_NE(std::find(cheers.begin(), cheers.end(), obj("btn_complete")->button_label->text), cheers.end());
  tap_object("btn_complete");
  EXPECT_TRUE(gift().get_dialog_level()) << "fading out";
  // The shade goes as soon as closing starts, while the level stays until its fade has ended.
  EXPECT_FALSE(gift().shade());
  engine.run_frames(9);
  EXPECT_FALSE(gift().get_dialog_level());
}

TEST_F(DailyGiftTest, ClosingEarlyCancelsWhatIsPendingAndClosesOnce) {
  gift().show();
  // Holds on to the level so that its view can still be examined after the screen has let go of
  // it.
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
  // Only the last press is counted: the earlier taps on Collect and on the close icon never got
  // behind the screen.
  EXPECT_EQ(touches_behind, 1);
}

TEST_F(DailyGiftTest, ClosingWithoutACollectSavesNothing) {
  gift().show();
  call_close_dialog(*gift().get_dialog_level());
  // Six frames fall short of the 250 ms fade and the four after them carry it past its end, so
  // both sides of the moment are seen.
  engine.run_frames(6);
  EXPECT_TRUE(gift().get_dialog_level()) << "during the 250 ms fade";
  engine.run_frames(4);
  EXPECT_FALSE(gift().get_dialog_level());
  EXPECT_FALSE(saved());
  EXPECT_EQ(sd()["last_gift_day"], kToday);
  EXPECT_EQ(sd()["last_gift_weekday"], DailyGiftScreen::weekday_of(kToday)) << "kept in memory";
}

// The game flow opens the gift by itself over the first main menu of a
// day, once; each launch here is the game started afresh on the same save
// folder and played to its menu.
class DailyGiftOverTheMenu : public ::testing::Test {
 protected:
  // The folder is cleared once per test and not per launch, so what one launch saves is what the
  // next one loads.
  DailyGiftOverTheMenu() : save_dir(test::test_scratch_path("wb_gift_menu")) { fs::remove_all(save_dir); }
  ~DailyGiftOverTheMenu() override { fs::remove_all(save_dir); }

  // One run of the program. Tests keep each in its own block, so it is destroyed before the next
  // opens the same folder.
  struct Launch {
    // `start`: from the logo on, as the game starts; else the flow is left
    // for the test to move.
    Launch(const fs::path& dir, long day, bool start = true)
        : engine(engine_options()), game(engine, options(dir)), flow(game) {
      engine.system.quiet = true;
      // Pins the day for the whole engine, where DailyGiftTest pins it on the gift screen alone,
      // and before the flow starts, since the flow has to know the day to decide whether to open
      // the gift.
      engine.system.today_override = day;
      if (start) flow.start();
    }
    static GameOptions options(const fs::path& dir) {
      GameOptions g;
      g.save_dir = dir.string();
      return g;
    }
    bool reach_menu() {
      // The limit turns a flow that never gets to the menu into a failed check instead of an
      // endless loop.
      for (int i = 0; i < 300 && flow.screen() != Screen::Menu; ++i) engine.run_frames(1);
      engine.run_frames(15);  // past the gift's fade-in
      return flow.screen() == Screen::Menu;
    }
    DailyGiftScreen& gift() { return *flow.frontend().daily_gift_screen; }
    bool gift_shown() { return gift().get_dialog_level() != nullptr; }
    // Press, release, then ten frames, enough for a closing fade to finish before the test looks.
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
    // Day 2 can be offered only because the first launch wrote its gift to disk.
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
    // The flow was not started, so the game is started by hand to have a message up before the
    // first menu comes.
    later.game.startup();
    DialogOptions d;
    d.title = "Wingbeat";
    d.msg = "A message";
    ASSERT_TRUE(later.flow.frontend().dialog->show_dialog(d));
    later.flow.to_main_menu();
    EXPECT_FALSE(later.gift_shown()) << "never over another screen";
    later.flow.frontend().dialog->close_dialog();
    later.engine.run_frames(30);
    // The showing held back by the message was not used up: the level screen, the next menu to
    // come, opens it on the same day.
    later.flow.to_level_screen();
    EXPECT_TRUE(later.gift_shown());
  }
}

// Saves as earlier builds wrote them, with the calendar days beside the
// weekday, and five gifts kept after a streak's fifth day.
TEST_F(DailyGiftOverTheMenu, SavesWithTheDayFieldsLoadAndKeepTheirGifts) {
  const auto write_save = [&](const json& sd) {
    fs::create_directories(save_dir);
    std::ofstream(save_dir / "savedata.json") << sd.dump();
  };
  // Reads the file itself, so the checks cover what was written and not what the game holds in
  // memory.
  const auto read_save = [&] { return json::parse(std::ifstream(save_dir / "savedata.json")); };
  // Gives the name of the first file that is not the save, its lock or its backup, or an empty
  // string when there is none, so a failure names the stray file.
  const auto only_the_save_and_its_lock = [&] {
    for (const auto& e : fs::directory_iterator(save_dir)) {
      const std::string name = e.path().filename().string();
      if (name != "savedata.json" && name != "savedata.json.lock" && name != "savedata.json.bak") return name;
    }
    return std::string();
  };
  const auto loaded_gifts = [](Launch& l) {
    // Starts the game without the flow, so the gifts are read as loaded, before a showing can trim
    // them.
    l.game.startup();
    return l.game.save.record().texts({"gifts"});
  };

  write_save({{"gifts", {"coin", "magnet"}},
              {"last_gift_weekday", DailyGiftScreen::weekday_of(kToday - 1)},
              {"last_gift_day", kToday - 1},
              {"gift_collected_day", kToday - 1},
              {"coins", {{"earned", 300}, {"spent", 0}}}});
  {
    Launch next(save_dir, kToday, false);
    EXPECT_EQ(loaded_gifts(next), (std::vector<std::string>{"coin", "magnet"}));
    next.flow.start();
    ASSERT_TRUE(next.reach_menu());
    ASSERT_TRUE(next.gift_shown());
    EXPECT_EQ(next.gift().offered_day(), 3);
    auto level = next.gift().get_dialog_level();
    for (const char* won : {"img_d1_coin", "text_d1_coin", "img_d2_magnet", "text_d2_magnet"})
      EXPECT_TRUE(level->find_object(won)->view->isVisible) << won;
    next.gift().collect();
    const json sd = read_save();
    ASSERT_EQ(sd["gifts"].size(), 3u);
    EXPECT_EQ(sd["gifts"][0], "coin");
    EXPECT_EQ(sd["gifts"][1], "magnet");
    EXPECT_EQ(sd["last_gift_weekday"], DailyGiftScreen::weekday_of(kToday));
    EXPECT_EQ(sd["last_gift_day"], kToday);
    EXPECT_EQ(sd["gift_collected_day"], kToday);
  }
  EXPECT_EQ(only_the_save_and_its_lock(), "") << "nothing of it was damaged";

  const json finished{{"gifts", {"coin", "size", "shield", "magnet", "bundle"}},
                      {"last_gift_weekday", nullptr},
                      {"last_gift_day", kToday - 1},
                      {"gift_collected_day", kToday - 1}};
  // Removes the first save with its lock and backup, so the second half starts from the written
  // file alone.
  fs::remove_all(save_dir);
  write_save(finished);
  {
    Launch same(save_dir, kToday - 1, false);
    EXPECT_EQ(loaded_gifts(same).size(), 5u);
    same.flow.start();
    ASSERT_TRUE(same.reach_menu());
    EXPECT_FALSE(same.gift_shown()) << "collected that day";
  }
  {
    Launch next(save_dir, kToday);
    ASSERT_TRUE(next.reach_menu());
    ASSERT_TRUE(next.gift_shown());
    EXPECT_EQ(next.gift().offered_day(), 1) << "the streak was finished";
    // Opening the gift drops the five old gifts; the loop below checks that no picture or number
    // of any day is left showing from them.
    EXPECT_EQ(next.game.save.record().texts({"gifts"}), std::vector<std::string>{});
    auto level = next.gift().get_dialog_level();
    for (int day = 1; day <= 5; ++day)
      for (const std::string& k : DailyGiftScreen::kinds_of_day(day)) {
        const std::string suffix = "d" + std::to_string(day) + "_" + k;
        for (const std::string& name : {"img_" + suffix, "text_" + suffix})
          EXPECT_FALSE(level->find_object(name)->view->isVisible) << name;
      }
  }
  EXPECT_EQ(only_the_save_and_its_lock(), "") << "nothing of it was damaged";
}

// Same fixture on a data folder that has no layout for the gift screen.
class DailyGiftMissing : public DailyGiftTest {
 protected:
  DailyGiftMissing() : DailyGiftTest(WB_TEST_DATA) {}
};

TEST_F(DailyGiftMissing, NoLayoutNoShade) {
  // Without a layout, show() must leave neither a dialog nor a shade: a shade left alone would
  // swallow touches with nothing there to close it, which the count of 1 below rules out.
  gift().show();
  EXPECT_FALSE(gift().get_dialog_level());
  EXPECT_FALSE(gift().shade());
  engine.touch("began", 100, 100);
  engine.touch("ended", 100, 100);
  EXPECT_EQ(touches_behind, 1);
}

}  // namespace
}  // namespace wb
