// The screens' flow: start-up order, a level entered from the menu, the lose
// screen's three ways on, the won-level result and its save, the first
// world's scene before Level1's first start, and a whole run driven by keys
// alone through the same key events a keyboard sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/screens_flow.h"
#include "screens/achievements_view.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/keyboard.h"
#include "screens/logo_loading.h"
#include "screens/main_menu_rules.h"
#include "screens/scene_runner.h"
#include "services/achievements.h"
#include "services/cursor.h"
#include "tests/drawn_pixels.h"
#include "tests/print_enums.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
namespace mr = menu_rules;

EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

class Flow : public ::testing::Test {
 protected:
  explicit Flow(std::string save_dir = "") : engine(shipped()), game(engine, options(save_dir)), flow(game) {
    engine.system.quiet = true;
    engine.system.today_override = 20000;  // one day, should a test run over midnight
  }
  static GameOptions options(const std::string& dir) {
    GameOptions o;
    o.save_dir = dir;
    return o;
  }
  // Frames until `done` holds; false when it never did within `max`.
  bool run_until(const std::function<bool()>& done, int max = 3000) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      engine.run_frames(1);
    }
    return done();
  }
  void key(const std::string& k) {
    engine.key(k, true);
    engine.run_frames(1);
    engine.key(k, false);
    engine.run_frames(20);
  }
  std::string focused() const {
    const auto& stack = const_cast<ScreensFlow&>(flow).frontend().cursor->stack();
    if (stack.empty() || !stack.back().target) return "";
    return stack.back().target.view()->name;
  }
  Engine engine;
  Game game;
  ScreensFlow flow;
};

TEST_F(Flow, StartsAtTheLogoThenLoadingThenTheTitleWithItsDemo) {
  flow.start();
  EXPECT_EQ(flow.screen(), Screen::Logo);
  std::vector<Screen> seen{flow.screen()};
  ASSERT_TRUE(run_until([&] {
    if (flow.screen() != seen.back()) seen.push_back(flow.screen());
    return flow.screen() == Screen::Menu;
  }));
  EXPECT_EQ(seen, (std::vector<Screen>{Screen::Logo, Screen::Menu}));
  EXPECT_TRUE(flow.frontend().menuLevel);
  EXPECT_EQ(flow.menu().page(), MenuPage::Title);
  EXPECT_TRUE(game.globals.Intro_is_playing);
  EXPECT_EQ(game.session->myLevel ? game.session->myLevel->name : "", "Title");
  // The menu is drawn over the title scene.
  const auto& kids = engine.stage.root()->children();
  auto at = [&](const DisplayRef& v) { return std::find(kids.begin(), kids.end(), v) - kids.begin(); };
  EXPECT_GT(at(flow.frontend().menuLevel->view), at(game.session->myLevel->view));
}

TEST_F(Flow, StartUpScreensShowInOrderWithLightLines) {
  LogoLoading s(game.engine);
  bool done = false;
  std::vector<std::string> order, loaded_while;
  s.start([&] { done = true; }, [&] { loaded_while.push_back(s.showing()); });
  order.push_back(s.showing());
  auto text_colour = [&] {
    for (const auto& o : s.level()->draw_order[0]->objects)
      if (o->view->kind == Kind::Text) return o->view->fill.color;
    return Color{};
  };
  EXPECT_GT(text_colour().r, 0.8);
  ASSERT_TRUE(run_until([&] { return s.showing() != "logo"; }));
  order.push_back(s.showing());
  EXPECT_GT(text_colour().r, 0.8);
  EXPECT_EQ(engine.stage.background, (Color{0, 0, 0, 1}));
  ASSERT_TRUE(run_until([&] { return done; }));
  EXPECT_EQ(order, (std::vector<std::string>{"logo", "loading"}));
  EXPECT_EQ(loaded_while, std::vector<std::string>{"loading"}) << "once, under the loading screen";
  EXPECT_FALSE(s.level());
  // A key cuts the logo short.
  done = false;
  s.start([&] { done = true; });
  engine.key("space", true);
  EXPECT_EQ(s.showing(), "loading");
}

// The window's first frame is the logo screen as it stands: black around
// the logo, the same picture as once it has settled, never the grey the
// layout's background would show through a fade.
TEST_F(Flow, TheFirstFrameIsTheLogoScreenWhole) {
  const fs::path dir = fs::temp_directory_path() / ("wb_first_frame_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  flow.start();
  engine.frame();
  const auto first = frame_pixels(engine, dir / "first.png");
  engine.run_frames(20);
  ASSERT_EQ(flow.screen(), Screen::Logo);
  const auto settled = frame_pixels(engine, dir / "settled.png");
  fs::remove_all(dir);
  ASSERT_EQ(first.size(), std::size_t(960 * 640 * 4));
  EXPECT_EQ(compare_pixels(first, settled).differ, 0u);
  std::size_t black = 0, grey = 0;
  for (std::size_t k = 0; k < first.size(); k += 4) {
    const int r = first[k], g = first[k + 1], b = first[k + 2];
    black += r == 0 && g == 0 && b == 0;
    grey += r > 20 && r < 200 && std::abs(r - g) < 4 && std::abs(g - b) < 4;
  }
  EXPECT_GT(black, first.size() / 4 * 8 / 10) << "a black screen around the logo";
  EXPECT_LT(grey, first.size() / 4 / 50);
}

TEST_F(Flow, LoseScreenLeadsToTheMenuTheLevelChoiceOrTheSameLevel) {
  struct Case {
    const char* button;
    Screen screen;
    std::optional<MenuPage> page;
  };
  const std::vector<Case> cases{{"btn_retry", Screen::Game, std::nullopt},
                                {"btn_home", Screen::Menu, MenuPage::Title},
                                {"btn_level_select", Screen::Menu, MenuPage::Level}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(flow.enter_level(1));
    EXPECT_EQ(flow.screen(), Screen::Game);
    EXPECT_FALSE(flow.frontend().menuLevel);
    EXPECT_TRUE(game.session->hudLevel);
    EXPECT_FALSE(game.globals.Intro_is_playing);
    game.game_die();
    EXPECT_EQ(flow.screen(), Screen::Lost);
    ASSERT_TRUE(flow.lose().is_open());
    ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
    EXPECT_EQ(focused(), "btn_retry");
    ASSERT_TRUE(flow.lose().press(c.button));
    EXPECT_EQ(flow.screen(), c.screen);
    EXPECT_FALSE(flow.lose().is_open());
    if (c.page) {
      EXPECT_EQ(flow.menu().page(), *c.page);
      EXPECT_TRUE(game.globals.Intro_is_playing);
    } else {
      EXPECT_EQ(game.level_name(), "Level1");
      EXPECT_EQ(game.result(), LevelResult::None);
    }
  }
}

TEST_F(Flow, AMissingLevelSendsThePlayerBackToTheLevelChoice) {
  EXPECT_FALSE(flow.enter_level(31));  // beyond the last world: never built
  EXPECT_EQ(flow.screen(), Screen::Menu);
  EXPECT_EQ(flow.menu().page(), MenuPage::Level);
  EXPECT_EQ(flow.menu().world(), 1);
  EXPECT_TRUE(flow.frontend().dialog->get_dialog_level());
}

TEST_F(Flow, BackKeyStepsBackAPageAndAsksTwiceToQuit) {
  flow.show_menu(MenuPage::Level, 1);
  key("back");
  EXPECT_EQ(flow.menu().target_page(), MenuPage::World);
  key("back");
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Hero);
  key("back");
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Title);
  key("back");
  EXPECT_TRUE(flow.quit_notice_shown());
  EXPECT_FALSE(engine.quit_requested());
  engine.run_frames(int(ScreensFlow::kQuitNoticeMs / 1000 * 30) + 5);
  EXPECT_FALSE(flow.quit_notice_shown());  // it passed: a press now asks again
  key("back");
  key("back");
  EXPECT_TRUE(engine.quit_requested());
}

// The Noun field's keyboard over Customize owns the keys of a real keyboard,
// sent through the back end as a keyboard sends them: letters type, Backspace
// deletes, Escape cancels, Enter accepts, and none of them moves the page
// behind it; once the keyboard has gone, Escape steps back a page again.
TEST_F(Flow, TheKeyboardOverCustomizeOwnsTheKeysWhileItShows) {
  auto press = [&](const std::string& k) {
    engine.backend->inject(InputEvent::key(k, true));
    engine.backend->inject(InputEvent::key(k, false));
    engine.frame();
  };
  auto type = [&](const std::string& text) {
    engine.backend->inject(InputEvent::typed(text));
    engine.frame();
  };
  auto settle = [&] {
    for (int i = 0; i < 10; ++i) engine.frame();
  };
  Keyboard& kb = *flow.frontend().keyboard;
  flow.show_menu(MenuPage::Hero);
  const int hero = flow.menu().hero();
  const std::string noun = mr::hero_with_custom(game.save.savedata, hero).noun;
  ASSERT_GE(noun.size(), 2u);
  flow.menu().show_page(MenuPage::Customize, false);
  EXPECT_FALSE(engine.text_input());
  ASSERT_TRUE(flow.menu().press("btn_customize_noun"));
  ASSERT_TRUE(kb.is_open());
  EXPECT_TRUE(engine.text_input());
  settle();
  ASSERT_EQ(kb.text(), noun);

  press("Backspace");
  EXPECT_EQ(kb.text(), noun.substr(0, noun.size() - 1));
  type("Zo");
  type("\x7F\n");  // control characters type nothing
  const std::string focus = focused();
  for (const char* k : {"W", "A", "S", "D", "Space", "Q"}) press(k);  // their text comes apart, as typed
  EXPECT_EQ(focused(), focus) << "letters that are also game keys do not move the cursor";
  EXPECT_EQ(kb.text(), noun.substr(0, noun.size() - 1) + "Zo");
  press("Escape");
  EXPECT_TRUE(kb.closing());
  press("Escape");  // while it fades out, still its own
  settle();
  EXPECT_FALSE(kb.is_open());
  EXPECT_FALSE(engine.text_input());
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Customize);
  EXPECT_EQ(mr::hero_with_custom(game.save.savedata, hero).noun, noun) << "Escape hands nothing back";

  ASSERT_TRUE(flow.menu().press("btn_customize_noun"));
  settle();
  for (std::size_t i = 0; i < noun.size(); ++i) press("Backspace");
  press("Backspace");  // on an empty text
  type("Rex");
  press("Return");
  settle();
  EXPECT_FALSE(kb.is_open());
  EXPECT_EQ(mr::hero_with_custom(game.save.savedata, hero).noun, "Rex");
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Customize);

  // A game pad's Back closes it too, and the page stays.
  ASSERT_TRUE(flow.menu().press("btn_customize_noun"));
  settle();
  engine.key("back", true);
  engine.key("back", false);
  settle();
  EXPECT_FALSE(kb.is_open());
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Customize);

  type("x");  // no keyboard: typed text goes nowhere
  press("Escape");
  EXPECT_EQ(flow.menu().target_page(), MenuPage::Hero);
}

TEST_F(Flow, SettingsSwitchTheOptionsAndKeepThem) {
  flow.show_menu(MenuPage::Title);
  ASSERT_TRUE(flow.menu().press("btn_settings"));
  ASSERT_TRUE(flow.settings().is_open());
  struct Case {
    const char *button, *option;
  };
  for (const Case& c : std::vector<Case>{{"btn_sound", "sound"}, {"btn_music", "music"},
                                         {"btn_lite_graphics", "lite_graphics"}}) {
    const bool was = game.save.savedata["options"][c.option] == true;
    ASSERT_TRUE(flow.settings().press(c.button)) << c.button;
    EXPECT_EQ(game.save.savedata["options"][c.option] == true, !was) << c.option;
  }
  flow.settings().press("btn_close");
  EXPECT_FALSE(flow.settings().is_open());
}

TEST_F(Flow, Level1PlaysTheFirstSceneAtItsFirstStartOnly) {
  auto& scenes = flow.story().scenes;
  flow.show_menu(MenuPage::Level, 1);
  flow.start_level(1);
  EXPECT_EQ(flow.screen(), Screen::Story);
  EXPECT_TRUE(scenes.running());
  EXPECT_EQ(scenes.scene_name(), "Cutscene 1");
  EXPECT_FALSE(flow.frontend().menuLevel);
  EXPECT_FALSE(game.globals.Intro_is_playing);
  // Left to run out, it leads into the level, where the first key flaps.
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Game; }));
  EXPECT_EQ(game.level_name(), "Level1");
  EXPECT_EQ(scenes.end_count(), 1);
  EXPECT_TRUE(story_scene_seen(game.save, "Cutscene 1"));
  EXPECT_EQ(game.avatar_state(), HeroState::Ready);
  key("space");
  EXPECT_NE(game.avatar_state(), HeroState::Ready);

  // Neither a retry nor a later start plays it again.
  game.game_die();
  ASSERT_TRUE(flow.lose().press("btn_retry"));
  EXPECT_EQ(flow.screen(), Screen::Game);
  flow.to_main_menu();
  flow.start_level(1);
  EXPECT_EQ(flow.screen(), Screen::Game);
  EXPECT_FALSE(scenes.running());
  EXPECT_EQ(scenes.end_count(), 1);
}

class FlowSaved : public Flow {
 protected:
  FlowSaved() : Flow(make_dir()) {}
  ~FlowSaved() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string make_dir() {
    dir_ = (fs::temp_directory_path() / ("wb_flow_" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    return dir_;
  }
  static inline std::string dir_;
};

// A layout missing a threshold (a designer's copy without star2): the page and
// the save count the same stars, the ones before the gap.
TEST_F(FlowSaved, AStarThresholdMissingCountsTheSameOnThePageAndInTheSave) {
  ASSERT_TRUE(flow.enter_level(1));
  ASSERT_TRUE(game.session->myLevel);
  game.session->myLevel->properties.erase("star2");
  game.session->Score = 30000;  // past star1 and star3
  game.game_win();
  EXPECT_EQ(flow.last_win().stars, 1);
  Save again(dir_);
  again.load();
  EXPECT_EQ(again.savedata["levels"]["Level1"]["stars"], 1);
}

// Win after win of Level1 (8000, 16000, 29000), its thresholds changed for
// some: each result page shows what that score earns, the save on disk holds
// the best any of them showed, and never more.
TEST_F(FlowSaved, EachWinShowsTheStarsItEarnsAndTheSaveKeepsTheBestShown) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> set;  // "" erases
    double score;
    int shown, saved;
  };
  const Case cases[] = {
      {"short of the first", {}, 7999, 0, 0},
      {"a gap after the first", {{"star2", ""}}, 30000, 1, 1},
      {"a threshold that is no number is a gap", {{"star2", "lots"}}, 30000, 1, 1},
      {"an unmet first ends the count", {{"star1", "20000"}}, 19999, 0, 1},
      {"a met third after an unmet second", {{"star2", "20000"}, {"star3", "100"}}, 16000, 1, 1},
      {"two of three", {}, 16000, 2, 2},
      {"every threshold", {}, 29000, 3, 3},
      {"a poorer win keeps the best", {}, 8000, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(flow.enter_level(1));
    for (const auto& [key, value] : c.set) {
      if (value.empty())
        game.session->myLevel->properties.erase(key);
      else
        game.session->myLevel->properties.set(key, value);
    }
    game.session->Score = c.score;
    game.game_win();
    ASSERT_EQ(flow.screen(), Screen::Won);
    EXPECT_EQ(flow.last_win().stars, c.shown);
    Save again(dir_);
    again.load();
    EXPECT_EQ(mr::level_stars(game.catalogue, again.savedata, 1), c.saved);
    EXPECT_EQ(mr::level_stars(game.catalogue, game.save.savedata, 1), c.saved) << "the record in play";
  }
}

// The Won screen shown on its own is a win as the flag gives it: the hero
// past the flag and alive under the result, also long after it came in.
TEST_F(Flow, TheWonScreenShowsItsHeroPastTheFlagAlive) {
  std::string why;
  ASSERT_TRUE(show_screen(flow, game, "Won", 1, &why)) << why;
  ASSERT_EQ(flow.screen(), Screen::Won);
  ASSERT_TRUE(flow.win().is_open());
  EXPECT_EQ(flow.last_win().stars, 2);
  EXPECT_GE(flow.last_win().score, 16000);
  for (int f = 0; f < 150; ++f) {
    engine.run_frames(1);
    ASSERT_EQ(game.avatar_state(), HeroState::Victory) << "frame " << f;
  }
  ASSERT_TRUE(game.session->Avatar);
  const Point at = game.session->Avatar->local_to_content(0, 0);
  EXPECT_TRUE(at.x > 0 && at.x < engine.stage.content_width && at.y > 0 && at.y < engine.stage.content_height)
      << "on the screen, at " << at.x << ", " << at.y;
}

// A screen may start from a copy of a save: the copy holds the save's
// progress and gets the made-up win, the file keeps every byte it had.
TEST_F(Flow, AScreenShownOnACopyOfASaveLeavesTheSaveAsItWas) {
  const test::ScratchDir dir("wb_flow_copy");
  {
    Save s(dir.path().string());
    s.load();
    s.record().add({"coins", "earned"}, 40);
    s.record().set_number({"levels", "Level1", "best_score"}, 30000);
    ASSERT_TRUE(s.save());
  }
  const fs::path file = dir.path() / "savedata.json";
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  auto names = [&] {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
    return out;
  };
  const std::set<std::string> files = names();
  EXPECT_EQ(game.save.load_from(dir.path().string()), "loaded");
  ASSERT_TRUE(show_screen(flow, game, "Won", 1, nullptr));
  SaveView copy = game.save.record();
  EXPECT_EQ(copy.number({"coins", "earned"}), 40 + flow.last_win().coins) << "the save's coins and the win's";
  EXPECT_EQ(copy.number({"levels", "Level1", "best_score"}), 30000) << "the save's best stays the best";
  EXPECT_FALSE(flow.last_win().new_best);
  EXPECT_TRUE(game.save.save()) << "a record in memory saves nowhere";
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(names(), files) << "nothing made or moved beside it";
}

// A screen shows a made-up result: it is never shown on a game whose record
// goes to a folder, and that record stays as it was.
TEST_F(FlowSaved, AScreenIsNeverShownOnARecordKeptOnDisk) {
  game.startup();
  const nlohmann::json before = game.save.savedata;
  for (const std::string& name : screen_names()) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(show_screen(flow, game, name, 1, &why));
    EXPECT_NE(why.find("in memory"), std::string::npos) << why;
  }
  EXPECT_EQ(game.save.savedata, before);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "savedata.json"));
}

TEST_F(FlowSaved, AWonLevelShowsItsStarsCreditsCoinsOpensTheNextAndSaves) {
  ASSERT_TRUE(flow.enter_level(1));
  game.session->Score = 16000;  // Level1: 8000, 16000, 29000
  game.session->Coins_collected = 23;
  game.game_win();
  EXPECT_EQ(flow.screen(), Screen::Won);
  const WinResult& r = flow.last_win();
  EXPECT_EQ(r.stars, 2);
  EXPECT_EQ(r.next_level, 2);
  ASSERT_TRUE(flow.win().is_open());
  ASSERT_EQ(flow.win().stars().size(), 3u);
  EXPECT_EQ(flow.win().stars()[2]->alpha, 0.6);  // the third stays dim

  Save again(dir_);
  again.load();
  const auto& sd = again.savedata;
  EXPECT_EQ(sd["coins"]["earned"], 23);
  EXPECT_EQ(sd["levels"]["Level1"]["completed"], true);
  EXPECT_EQ(sd["levels"]["Level1"]["stars"], 2);
  EXPECT_EQ(sd["levels"]["Level1"]["best_coins"], 23);
  EXPECT_TRUE(mr::level_unlocked(game.catalogue, sd, 2));
  EXPECT_FALSE(mr::level_unlocked(game.catalogue, sd, 3));

  // "Next Level" goes on to it.
  ASSERT_TRUE(flow.win().press("btn_next"));
  EXPECT_FALSE(flow.win().is_open());
  EXPECT_EQ(flow.level() == 2 ? flow.screen() : Screen::Menu, flow.screen());
  if (flow.screen() == Screen::Game) {
    EXPECT_EQ(game.level_name(), "Level2");
  } else {
    EXPECT_EQ(flow.menu().page(), MenuPage::Level);  // not built: its choice
  }
}

// The last level's result offers no next level; the dialog that says none
// follows shows over it, and a level before the last shows none.
TEST_F(FlowSaved, AfterTheLastLevelTheLastLevelDialogShows) {
  auto& dialog = *flow.frontend().dialog;
  ASSERT_TRUE(flow.enter_level(game.catalogue.last() - 1));
  game.game_win();
  EXPECT_FALSE(dialog.get_dialog_level());

  ASSERT_TRUE(flow.enter_level(game.catalogue.last()));
  EXPECT_EQ(game.level_name(), "Level30");
  game.game_win();
  EXPECT_EQ(flow.screen(), Screen::Won);
  EXPECT_EQ(flow.last_win().next_level, 0);
  EXPECT_FALSE(flow.win().press("btn_next"));
  const auto shown = dialog.get_dialog_level();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name, "Last Level Dialog");
}

TEST_F(Flow, KeysAloneReachALevelLoseRetryAndComeBackToTheMenu) {
  flow.start();
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Menu; }));
  // A new save finds the day's gift over the menu: the first key shows the
  // cursor on its close icon, the next closes it, and the menu has the keys.
  ASSERT_TRUE(flow.frontend().daily_gift_screen->get_dialog_level());
  key("space");
  EXPECT_EQ(focused(), "btn_dismiss");
  key("space");
  EXPECT_FALSE(flow.frontend().daily_gift_screen->get_dialog_level());
  EXPECT_EQ(focused(), "btn_p1_next");
  key("space");
  EXPECT_EQ(flow.menu().page(), MenuPage::Hero);
  EXPECT_EQ(focused(), "btn_p2_next");
  key("space");
  EXPECT_EQ(flow.menu().page(), MenuPage::World);
  EXPECT_EQ(focused(), "btn_world_1");
  key("space");
  EXPECT_EQ(flow.menu().page(), MenuPage::Level);
  EXPECT_EQ(focused(), "level_1");
  key("space");
  EXPECT_EQ(flow.menu().chosen_level(), 1);
  EXPECT_EQ(focused(), "btn_level_start");
  key("space");
  // A new save opens with the first world's scene; its Skip takes the key.
  ASSERT_EQ(flow.screen(), Screen::Story);
  EXPECT_EQ(focused(), "btn_skip");
  key("space");
  ASSERT_EQ(flow.screen(), Screen::Game);
  // The level waits for the first key; a flap by key starts the run, and
  // then the hero is left to fall.
  engine.run_frames(60);
  EXPECT_EQ(game.avatar_state(), HeroState::Ready);
  EXPECT_EQ(game.session->myLevel->cameraPos.x, 0);
  key("space");
  EXPECT_GT(game.session->myLevel->cameraPos.x, 0);
  EXPECT_NE(game.avatar_state(), HeroState::Ready);
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Lost; }, 30 * 60));
  ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
  EXPECT_EQ(focused(), "btn_retry");
  key("space");
  ASSERT_EQ(flow.screen(), Screen::Game);
  EXPECT_EQ(game.avatar_state(), HeroState::Ready);  // Retry's own press is no flap
  key("buttonA");  // the game pad starts a run the same way
  EXPECT_NE(game.avatar_state(), HeroState::Ready);
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Lost; }, 30 * 60));
  ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
  key("left");
  EXPECT_EQ(focused(), "btn_level_select");
  key("left");
  EXPECT_EQ(focused(), "btn_home");
  key("space");
  EXPECT_EQ(flow.screen(), Screen::Menu);
  EXPECT_EQ(flow.menu().page(), MenuPage::Title);
  EXPECT_EQ(focused(), "btn_p1_next");
}

// ---- the achievements view ----

// What the achievements view says, opened as the player opens it: the title
// page's Achievements button.
std::string achievements_message(ScreensFlow& flow) {
  flow.show_menu(MenuPage::Title, 1);
  EXPECT_TRUE(flow.menu().press("btn_achievements"));
  auto shown = flow.frontend().dialog->get_dialog_level();
  EXPECT_TRUE(shown && shown == flow.frontend().achievements_view->level());
  if (!shown) return "";
  for (const auto& c : shown->view->children())
    if (c->name == "text_message") return c->text;
  return "";
}

// A game started on a save lists what that save holds as completed, each
// key once and in the game's own order, whatever the file's order; it says
// "None yet" only when it holds none.
TEST(AchievementsView, ListsTheKeysTheSaveHoldsCompletedAtStart) {
  struct Case {
    const char* what;
    std::string completed;  // the file's "completed" table
    std::string shown;      // "" for the "None yet" message
  };
  const Case cases[] = {
      {"two keys", R"({"hero3": true, "level_2_9_perfect": true})", "2 of 63 unlocked\nlevel_2_9_perfect, hero3"},
      {"none", "{}", ""},
      {"a key written twice, keys of no achievement",
       R"({"hero3": true, "from_a_newer_game": true, "hero3": true, "combo4": true})",
       "2 of 63 unlocked\ncombo4, hero3"},
      {"a key held false or held as no flag", R"({"hero3": false, "combo4": "yes"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ScratchDir dir("wb_achievements_view");
    std::ofstream(dir.path() / "savedata.json") << R"({"achievements": {"completed": )" << c.completed << "}}";
    Engine engine(shipped());
    engine.system.quiet = true;
    GameOptions o;
    o.save_dir = dir.path().string();
    Game game(engine, o);
    ScreensFlow flow(game);
    game.startup();
    const std::string msg = achievements_message(flow);
    if (c.shown.empty()) {
      EXPECT_EQ(msg.rfind("None yet", 0), 0u) << msg;
    } else {
      EXPECT_EQ(msg, c.shown);
    }
  }
}

// The achievements view with a save holding none, a few and every key: each
// page reads at the dialog's size inside its box, under a count line that
// says which page shows when there are more; the check turns to the next
// page and closes the view on the last, so pressing it through shows every
// key once, in the game's order. A page is left only for a key that would
// not fit: none stands half empty but the last.
TEST_F(Flow, TheAchievementsViewShowsEveryKeyAPageAtATime) {
  game.startup();
  const auto& all = achievement_keys();
  struct Case {
    std::size_t keys;
    bool paged;
  };
  for (const Case c : {Case{0, false}, Case{6, false}, Case{all.size(), true}}) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys");
    SaveRecord rec = game.save.record();
    for (std::size_t i = 0; i < all.size(); ++i) rec.set_flag({"achievements", "completed", all[i]}, i < c.keys);
    achievements_message(flow);
    AchievementsView& view = *flow.frontend().achievements_view;
    auto shown = view.level();
    ASSERT_TRUE(shown);
    engine.run_frames(30);  // dropped in
    ASSERT_EQ(view.pages() > 1, c.paged);
    const DisplayRef box = shown->find_object("rect_content")->view;
    const Point centre = box->local_to_content(0, 0);
    DisplayRef text;
    for (const auto& ch : shown->view->children())
      if (ch->name == "text_message") text = ch;
    ASSERT_TRUE(text);
    std::vector<std::string> seen;
    for (int p = 0; p < view.pages(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      ASSERT_EQ(view.page(), p);
      EXPECT_EQ(text->fontSize, Dialog::kMessageSize);
      EXPECT_GT(text->height, 0);
      EXPECT_LE(text->height, box->height);
      EXPECT_LE(text->width, box->width);
      const Point at = text->local_to_content(0, 0);
      EXPECT_NEAR(at.x, centre.x, 1e-9);
      EXPECT_NEAR(at.y, centre.y, 1e-9);
      if (c.keys == 0) {
        EXPECT_EQ(text->text.rfind("None yet", 0), 0u) << text->text;
        break;
      }
      const std::size_t nl = text->text.find('\n');
      ASSERT_NE(nl, std::string::npos) << text->text;
      std::string count = std::to_string(c.keys) + " of 63 unlocked";
      if (c.paged) count += ", page " + std::to_string(p + 1) + "/" + std::to_string(view.pages());
      EXPECT_EQ(text->text.substr(0, nl), count);
      std::vector<std::string> here;
      for (std::size_t at_key = nl + 1;;) {
        const std::size_t comma = text->text.find(", ", at_key);
        here.push_back(text->text.substr(at_key, comma - at_key));
        if (comma == std::string::npos) break;
        at_key = comma + 2;
      }
      EXPECT_EQ(here, view.keys_by_page()[static_cast<std::size_t>(p)]);
      seen.insert(seen.end(), here.begin(), here.end());
      if (p + 1 < view.pages()) {
        // As full as the box allows: the next page's first key would spill.
        auto fuller = engine.stage.new_text(nullptr, text->text + ", " + view.keys_by_page()[p + 1][0], 0, 0,
                                            text->font, text->fontSize, text->boxWidth);
        EXPECT_GT(fuller->height, box->height);
      }
      // The check: the next page, or on the last the view closes.
      const Point check = shown->find_object("btn_dismiss")->view->local_to_content(0, 0);
      engine.touch("began", check.x, check.y);
      engine.touch("ended", check.x, check.y);
      EXPECT_EQ(flow.frontend().dialog->closing(), p + 1 == view.pages());
    }
    EXPECT_EQ(seen, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.keys)));
    flow.frontend().dialog->close_dialog();
    ASSERT_TRUE(run_until([&] { return !flow.frontend().dialog->get_dialog_level(); }));
  }
}

// Every key at once, as a player turns the pages: a tap on the panel and the
// arrows go round from the last page to the first and back, and never close
// it; the select key presses the focused check, which turns the page; the
// focus stays on the check; Back closes the view from any page.
TEST_F(Flow, TheAchievementsPagesTurnByTapSelectAndArrows) {
  game.startup();
  SaveRecord rec = game.save.record();
  for (const auto& key : achievement_keys()) rec.set_flag({"achievements", "completed", key}, true);
  achievements_message(flow);
  AchievementsView& view = *flow.frontend().achievements_view;
  ASSERT_TRUE(view.level());
  engine.run_frames(30);
  const int last = view.pages() - 1;
  ASSERT_GE(last, 3);
  auto tap_panel = [&] {
    // On the panel below the title, off the message and the check.
    const Point p = view.level()->find_object("rect_panel")->view->local_to_content(-280, 0);
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
    engine.run_frames(1);
  };
  tap_panel();
  EXPECT_EQ(view.page(), 1);
  key("right");  // also shows the focus cursor
  EXPECT_EQ(view.page(), 2);
  EXPECT_EQ(focused(), "btn_dismiss");
  key("space");
  EXPECT_EQ(view.page(), 3);
  EXPECT_EQ(focused(), "btn_dismiss");
  key("left");
  key("up");
  EXPECT_EQ(view.page(), 1);
  key("down");
  key("left");
  key("left");
  EXPECT_EQ(view.page(), 0);
  key("left");
  EXPECT_EQ(view.page(), last);
  key("right");
  EXPECT_EQ(view.page(), 0);
  key("left");
  tap_panel();
  EXPECT_EQ(view.page(), 0);
  EXPECT_FALSE(flow.frontend().dialog->closing());
  key("right");
  key("back");
  EXPECT_TRUE(flow.frontend().dialog->closing());
  key("right");  // the leaving view turns no page
  EXPECT_EQ(view.page(), 1);
  ASSERT_TRUE(run_until([&] { return !flow.frontend().dialog->get_dialog_level(); }));
  EXPECT_FALSE(view.level());
  EXPECT_EQ(flow.menu().page(), MenuPage::Title);
}

// A clean win of the level whose perfect run is an achievement: the hero
// flies into the flag's trigger, the notice shows the key, and the view
// opened from the menu in the same run lists it, with nothing saved to disk.
TEST_F(Flow, AnAchievementEarnedInPlayIsListedAtOnce) {
  game.startup();
  ASSERT_TRUE(flow.enter_level(28));
  ASSERT_EQ(game.level_name(), "Level28");
  engine.key("space", true);  // the first key starts the run
  engine.run_frames(1);
  engine.key("space", false);
  ASSERT_EQ(game.avatar_state(), HeroState::Normal);
  // The flag's trigger just ahead, before the hero falls (up: this level
  // turns gravity round) into the sky.
  const DisplayRef hero = game.session->Avatar;
  auto trigger = game.session->myLevel->find_object("Flag Trigger");
  ASSERT_TRUE(hero && trigger && trigger->view);
  trigger->view->x = hero->x + 60;
  trigger->view->y = hero->y;
  ASSERT_TRUE(run_until([&] { return game.avatar_state() != HeroState::Normal; }, 20));
  ASSERT_EQ(game.avatar_state(), HeroState::Victory);
  ASSERT_FALSE(game.session->myLevel->fields.flag("received_damage"));
  bool noticed = false;
  for (const auto& n : flow.frontend().achievements->notices())
    for (const auto& c : n->children()) noticed = noticed || c->text == "level_2_9_perfect";
  EXPECT_TRUE(noticed);

  ASSERT_TRUE(run_until([&] { return flow.win().is_open(); }, 600));
  ASSERT_TRUE(flow.win().press("btn_home"));
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Menu; }));
  EXPECT_EQ(achievements_message(flow), "1 of 63 unlocked\nlevel_2_9_perfect");
}

// A game that outlives its screens' flow plays on without it: the flow takes
// back what it laid over the game's systems, the focus cursor it owned goes
// with it, and it no longer hears a level's end (the sanitizer build fails
// here on a flow or cursor reached after it went).
TEST(ScreensFlowGone, TheGamePlaysOnWithoutIt) {
  Engine engine(shipped());
  engine.system.quiet = true;
  Game game(engine, GameOptions{});
  { ScreensFlow flow(game); }
  ASSERT_TRUE(game.systems.hero);
  EXPECT_FALSE(game.systems.cursor || game.systems.achievements || game.systems.ads);
  engine.key("down", true);
  engine.key("down", false);
  LevelRequest r;
  r.layout = mr::level_name(game.catalogue, game.catalogue.first());
  std::string why;
  ASSERT_TRUE(game.setup_level(r, &why)) << why;
  engine.run_frames(3);
  game.game_win();
  EXPECT_EQ(game.result(), LevelResult::Win);
  game.leave_level();
}

}  // namespace
}  // namespace wb
