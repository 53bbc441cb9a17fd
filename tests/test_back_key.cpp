// Back, pressed on the keyboard as the window sends it, on every screen that
// can lie on top: the screen on top takes it, as its close button (or the
// page's back arrow, the scene's Skip) would take a press, and hands the keys
// back to what lies below; the game goes on. The quit notice comes only on
// the title with nothing over it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screens_flow.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/about_screen.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/keyboard.h"
#include "screens/scene_runner.h"
#include "services/cursor.h"
#include "tests/keys_fixture.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

using BackKey = KeysFixture;

TEST_F(BackKey, ClosesTheScreenOnTopAndTheGameGoesOn) {
  FrontEnd& f = flow.frontend();
  auto name = [](const std::shared_ptr<Layout>& l) { return l ? l->name : std::string("nothing"); };
  auto let_run = [&] { engine.run_frames(10); };
  auto title = [&] { flow.show_menu(MenuPage::Title); };
  // Level 1 with its hero kept in flight, so no crash ends the level first.
  auto fly = [&] {
    game.globals.Never_die = true;
    play_level1();
  };
  auto menu_at = [&](MenuPage p) { return flow.screen() == Screen::Menu && flow.menu().target_page() == p; };
  auto dialog_leaving = [&] { return f.dialog->closing(); };
  bool said_no = false;
  struct Top {
    const char* what;
    std::function<void()> under;  // what lies below (or the page itself)
    std::function<void()> over;   // opens the screen on top of it; none for a page
    std::function<bool()> done;   // what one Back has done
    Screen then;                  // where the game is after it
    const char* key = "Escape";
  };
  const std::vector<Top> tops{
      {"settings over the title", title, [&] { ASSERT_TRUE(flow.menu().press("btn_settings")); },
       [&] { return !flow.settings().is_open() && menu_at(MenuPage::Title); }, Screen::Menu},
      {"about, from the settings' gear", title,
       [&] {
         ASSERT_TRUE(flow.menu().press("btn_settings"));
         ASSERT_TRUE(flow.settings().press("btn_about"));
         ASSERT_TRUE(f.about_screen->level());
       },
       [&] { return f.about_screen->closing() && !flow.settings().is_open(); }, Screen::Menu, "Backspace"},
      {"the achievements over the title", title,
       [&] {
         ASSERT_TRUE(flow.menu().press("btn_achievements"));
         ASSERT_TRUE(f.dialog->get_dialog_level());
       },
       dialog_leaving, Screen::Menu},
      {"a question over the title: Back answers no", title,
       [&] {
         DialogOptions o;
         o.yesno = true;
         o.title = "Quit?";
         o.on_no = [&] { said_no = true; };
         ASSERT_TRUE(f.dialog->show_dialog(o));
       },
       [&] { return dialog_leaving() && said_no; }, Screen::Menu},
      {"a message over the world page", [&] { flow.show_menu(MenuPage::World); },
       [&] {
         ASSERT_TRUE(flow.menu().press("btn_world4"));
         ASSERT_TRUE(f.dialog->get_dialog_level());
       },
       [&] { return dialog_leaving() && menu_at(MenuPage::World); }, Screen::Menu},
      {"the daily gift over the title", title,
       [&] {
         f.daily_gift_screen->show();
         ASSERT_TRUE(f.daily_gift_screen->shade());
       },
       [&] { return !f.daily_gift_screen->shade() && menu_at(MenuPage::Title); }, Screen::Menu},
      {"the keyboard over Customize",
       [&] {
         flow.show_menu(MenuPage::Hero);
         flow.menu().show_page(MenuPage::Customize, false);
       },
       [&] {
         ASSERT_TRUE(flow.menu().press("btn_customize_noun"));
         ASSERT_TRUE(f.keyboard->is_open());
       },
       [&] { return f.keyboard->closing() && menu_at(MenuPage::Customize); }, Screen::Menu},
      // The pages: each steps back as its back arrow does.
      {"Customize with its colour picker",
       [&] {
         flow.show_menu(MenuPage::Hero);
         flow.menu().show_page(MenuPage::Customize, false);
         ASSERT_TRUE(flow.menu().colour_picker());
       },
       nullptr, [&] { return menu_at(MenuPage::Hero); }, Screen::Menu},
      {"the hero page", [&] { flow.show_menu(MenuPage::Hero); }, nullptr, [&] { return menu_at(MenuPage::Title); },
       Screen::Menu, "Backspace"},
      {"the world page", [&] { flow.show_menu(MenuPage::World); }, nullptr, [&] { return menu_at(MenuPage::Hero); },
       Screen::Menu},
      {"the level page with a level chosen",
       [&] {
         flow.show_menu(MenuPage::Level, 1);
         flow.menu().choose_level(1);
         ASSERT_EQ(flow.menu().chosen_level(), 1);
       },
       nullptr, [&] { return menu_at(MenuPage::World) && flow.menu().chosen_level() == 0; }, Screen::Menu},
      // Play and what ends it.
      {"a level in play", fly, nullptr,
       [&] { return flow.pause_panel().is_open() && game.paused(); }, Screen::Paused},
      {"the pause panel", fly, [&] { flow.pause_game(); },
       [&] { return !flow.pause_panel().is_open() && !game.paused(); }, Screen::Game, "Backspace"},
      {"the lose screen, settled",
       [&] {
         play_level1();
         crash();
         ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
       },
       nullptr, [&] { return !flow.lose().is_open() && menu_at(MenuPage::Level); }, Screen::Menu},
      {"the won result, settled",
       [&] {
         fly();
         reach_flag();
         ASSERT_TRUE(run_until([&] { return flow.win().settled(); }));
       },
       nullptr, [&] { return !flow.win().is_open() && menu_at(MenuPage::Level); }, Screen::Menu},
      // The last level's result has its dialog over it, which keeps the
      // keys once the result settles beneath it.
      {"the last level's dialog over its result",
       [&] {
         game.globals.Never_die = true;
         ASSERT_TRUE(flow.enter_level(game.catalogue.last()));
         key("space");
         reach_flag();
         ASSERT_TRUE(run_until([&] { return flow.win().settled(); }));
         ASSERT_TRUE(f.dialog->get_dialog_level());
         EXPECT_EQ(focused(), "btn_dismiss");
       },
       nullptr,
       [&] { return dialog_leaving() && flow.win().is_open() && focused() == "btn_level_select"; }, Screen::Won},
      // The first world's scene, at the first start of its first level.
      {"a story scene: Back skips it",
       [&] {
         flow.show_menu(MenuPage::Level, 1);
         flow.start_level(1);
         ASSERT_TRUE(flow.story().scenes.running());
       },
       nullptr,
       [&] { return flow.story().scenes.end_count() == 1 && game.level_name() == "Level1"; }, Screen::Game},
  };
  for (const Top& t : tops) {
    SCOPED_TRACE(t.what);
    game.globals.Never_die = false;
    t.under();
    let_run();
    const std::shared_ptr<Layout> below = cursor().get_active_level();
    if (t.over) {
      t.over();
      let_run();
      ASSERT_TRUE(cursor().get_active_level() != below) << "the screen on top has the keys";
    }
    ASSERT_FALSE(t.done());
    keyboard(t.key);
    EXPECT_TRUE(t.done());
    EXPECT_EQ(flow.screen(), t.then);
    if (t.over) {
      EXPECT_TRUE(cursor().get_active_level() == below)
          << "the keys are back with " << name(below) << ", not " << name(cursor().get_active_level());
    }
    EXPECT_FALSE(flow.quit_notice_shown());
    engine.run_frames(10);
    EXPECT_FALSE(engine.quit_requested());
    EXPECT_EQ(flow.screen(), t.then) << "and the game goes on";
  }

  // A boss's versus card has no button: Back leaves it to play out into its level.
  flow.show_menu(MenuPage::Level, 2);
  flow.start_level(12);
  ASSERT_TRUE(flow.story().cards.shown());
  keyboard("Escape");
  EXPECT_TRUE(flow.story().cards.shown());
  EXPECT_FALSE(flow.quit_notice_shown());
  ASSERT_TRUE(run_until([&] { return flow.screen() == Screen::Game; }));
  EXPECT_EQ(game.level_name(), "Level12");

  // The title with nothing over it. About over it first: Back closes it and
  // brings no notice, nor does a press while it slides away.
  title();
  ASSERT_TRUE(flow.menu().press("btn_settings"));
  ASSERT_TRUE(flow.settings().press("btn_about"));
  keyboard("Escape");
  EXPECT_TRUE(f.about_screen->closing());
  keyboard("Escape");
  EXPECT_FALSE(flow.quit_notice_shown()) << "About still lies over the title";
  ASSERT_TRUE(run_until([&] { return !f.about_screen->level(); }));
  keyboard("Escape");
  EXPECT_TRUE(flow.quit_notice_shown());
  EXPECT_FALSE(engine.quit_requested());
  keyboard("Backspace");
  EXPECT_TRUE(engine.quit_requested()) << "the notice's second press quits";
}

}  // namespace
}  // namespace wb
