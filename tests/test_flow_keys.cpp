// Keys around the end of a level, played by keys as a keyboard player plays:
// the level page that a level is left to takes the arrows and Enter as it
// does when reached from the world page, with the focus arrow on its tile and
// none left where the last panel's button was; and the lose screen and the
// won result let a moment pass before a key, a tap or Back reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/screens_flow.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/main_menu_rules.h"
#include "services/cursor.h"
#include "tests/keys_fixture.h"
#include "tests/print_enums.h"

namespace wb {
namespace {

using LevelEnds = KeysFixture;

TEST_F(LevelEnds, TheLevelPageALevelIsLeftToTakesTheKeysWithTheArrowOnItsTile) {
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const std::vector<Way> ways{
      {"pause, then Menu",
       [&] {
         key("back");
         ASSERT_EQ(flow.screen(), Screen::Paused);
         ASSERT_TRUE(focus_on("btn_menu", "down"));
         key("buttonA");
       }},
      {"lose, then Level screen",
       [&] {
         crash();
         ASSERT_TRUE(run_until([&] { return flow.lose().settled(); }));
         ASSERT_TRUE(focus_on("btn_level_select", "left"));
         key("buttonA");
       }},
      // Last: the win opens level 2, so the page then starts on its tile.
      {"win, then Level screen",
       [&] {
         game.game_win();
         ASSERT_EQ(flow.screen(), Screen::Won);
         ASSERT_TRUE(focus_on("btn_level_select", "left"));
         key("buttonA");
       }},
  };
  // The picture stands at the middle of its target's left edge.
  auto arrow_on = [&](const std::string& name) {
    const DisplayRef& pic = cursor().image();
    const auto& stack = cursor().stack();
    if (!pic || stack.empty() || !stack.back().target || focused() != name) return false;
    const DisplayRef v = stack.back().target.view();
    const Point p = v->local_to_content(0, 0);
    return std::abs(pic->x - (p.x - v->content_width() / 2)) < 1e-6 && std::abs(pic->y - p.y) < 1e-6 &&
           pic->alpha == 1;
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    play_level1();
    w.leave();
    ASSERT_EQ(flow.screen(), Screen::Menu);
    ASSERT_EQ(flow.menu().page(), MenuPage::Level);
    // The newest open level has the focus, and the arrow has gone to it.
    const int open = menu_rules::level_unlocked(game.catalogue, game.save.record(), 2) ? 2 : 1;
    EXPECT_EQ(focused(), "level_" + std::to_string(open));
    EXPECT_TRUE(arrow_on("level_" + std::to_string(open)));
    key("right");
    const std::string next = "level_" + std::to_string(open + 1);
    EXPECT_EQ(focused(), next);
    EXPECT_TRUE(arrow_on(next)) << "no arrow left where the panel was";
    // Enter opens the tile: a shut level says what opens it.
    key("buttonA");
    auto said = flow.frontend().dialog->get_dialog_level();
    ASSERT_TRUE(said);
    auto title = said->find_object("text_title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->view->text, "Level " + std::to_string(open + 1));
    key("buttonA");  // its check button closes it
    ASSERT_TRUE(run_until([&] { return !flow.frontend().dialog->get_dialog_level(); }, 30));
    EXPECT_EQ(focused(), next);
  }
}

// Both panels that end a level wait alike: the lose screen after a crash and
// the result after a win at the flag, its Next Level focused.
enum class EndPanel { Lose, Win };
void PrintTo(EndPanel p, std::ostream* os) { *os << (p == EndPanel::Lose ? "the lose screen" : "the won result"); }

class PanelSettles : public KeysFixture, public ::testing::WithParamInterface<EndPanel> {
 protected:
  explicit PanelSettles(const EngineOptions& options = source_options()) : KeysFixture(options) {}
  bool lose() const { return GetParam() == EndPanel::Lose; }
  Screen panel_screen() const { return lose() ? Screen::Lost : Screen::Won; }
  // The button focused once the panel has settled, which the presses below press.
  std::string first() const { return lose() ? "btn_retry" : "btn_next"; }
  void end_level() {
    if (lose())
      crash();
    else
      reach_flag();
  }
  bool open() { return lose() ? flow.lose().is_open() : flow.win().is_open(); }
  bool settled() { return lose() ? flow.lose().settled() : flow.win().settled(); }
  DisplayRef first_view() {
    if (lose()) return flow.lose().level()->find_object("btn_retry")->view;
    for (const auto& c : flow.win().group()->children())
      if (c->name == "btn_next") return c;
    return nullptr;
  }
  void tap_first() {
    const DisplayRef v = first_view();
    ASSERT_TRUE(v);
    const Point p = v->local_to_content(0, 0);
    engine.touch("began", p.x, p.y);
    engine.touch("ended", p.x, p.y);
  }
};

TEST_P(PanelSettles, TheyTakeAKeyTapOrBackOnlyOnceSettled) {
  struct Press {
    const char* what;
    std::function<void()> press;
    bool back = false;  // Back goes to the level choice; the rest press the focused button
  };
  const std::vector<Press> presses{
      {"Space",
       [&] {
         engine.key("space", true);
         engine.key("space", false);
       }},
      {"Enter",
       [&] {
         engine.key("buttonA", true);
         engine.key("buttonA", false);
       }},
      {"a tap on the focused button", [&] { tap_first(); }},
      {"Back",
       [&] {
         engine.key("back", true);
         engine.key("back", false);
       },
       true},
  };
  const int settle_frames = int(std::ceil(PanelSettle::kMs / 1000 * 30));
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    game.globals.Never_die = !lose();  // on to the flag
    play_level1();
    end_level();
    // Still tapping the flap key from the crash or at the flag: at once, and
    // just before it settles.
    for (int wait : {0, settle_frames - 3}) {
      engine.run_frames(wait);
      p.press();
      engine.run_frames(1);
      ASSERT_EQ(flow.screen(), panel_screen()) << "after " << wait << " frames";
      EXPECT_TRUE(open());
      EXPECT_TRUE(cursor().stack().empty()) << "no key reaches the panel yet";
    }
    ASSERT_TRUE(run_until([&] { return settled(); }, 3));
    EXPECT_EQ(focused(), first());
    // Settled, the same press does what it does.
    p.press();
    engine.run_frames(1);
    EXPECT_FALSE(open());
    if (p.back) {
      EXPECT_EQ(flow.screen(), Screen::Menu);
      EXPECT_EQ(flow.menu().target_page(), MenuPage::Level);
    } else {
      EXPECT_EQ(flow.screen(), Screen::Game);
      EXPECT_EQ(game.level_name(), lose() ? "Level1" : "Level2") << "Retry, or Next Level";
      EXPECT_EQ(game.avatar_state(), HeroState::Ready) << "a fresh run";
    }
    flow.to_level_screen();
  }
}

std::string panel_name(const ::testing::TestParamInfo<EndPanel>& i) { return i.param == EndPanel::Lose ? "Lose" : "Win"; }

INSTANTIATE_TEST_SUITE_P(EndPanels, PanelSettles, ::testing::Values(EndPanel::Lose, EndPanel::Win), panel_name);

// The same panels at 100 frames a second, a frame every 10 ms.
class PanelHalfSecond : public PanelSettles {
 protected:
  static EngineOptions at_100_fps() {
    EngineOptions o = source_options();
    o.fps = 100;
    return o;
  }
  PanelHalfSecond() : PanelSettles(at_100_fps()) {}
};

// The wait is the half second the README promises, on the game's clock: a
// press 0.49 s after the panel shows is lost (the panel takes none for a
// while yet), one at 0.5 s presses the focused button.
TEST_P(PanelHalfSecond, APressActsHalfASecondAfterThePanelShowsAndNotBefore) {
  const std::vector<std::pair<const char*, std::function<void()>>> presses{
      {"Enter",
       [&] {
         engine.key("buttonA", true);
         engine.key("buttonA", false);
       }},
      {"a tap on the focused button", [&] { tap_first(); }},
  };
  for (const auto& [what, press] : presses)
    for (const double after_ms : {490.0, 500.0}) {
      SCOPED_TRACE(std::string(what) + " at " + std::to_string(after_ms) + " ms");
      game.globals.Never_die = !lose();  // on to the flag
      play_level1();
      end_level();  // the frame that shows the panel has just run
      const double shown = engine.clock.now_ms();
      while (engine.clock.now_ms() - shown < after_ms - 1e-6) engine.run_frames(1);
      ASSERT_NEAR(engine.clock.now_ms() - shown, after_ms, 1e-6);
      const bool acts = after_ms >= 500;
      if (acts) {
        ASSERT_TRUE(settled());
      }
      press();
      engine.run_frames(1);
      if (acts) {
        EXPECT_FALSE(open());
        EXPECT_EQ(flow.screen(), Screen::Game) << "Retry, or Next Level";
      } else {
        EXPECT_TRUE(open());
        EXPECT_EQ(flow.screen(), panel_screen());
        engine.run_frames(30);
        EXPECT_TRUE(settled());
        EXPECT_TRUE(open()) << "the press was lost, not kept for later";
      }
      flow.to_level_screen();
    }
}

INSTANTIATE_TEST_SUITE_P(EndPanels, PanelHalfSecond, ::testing::Values(EndPanel::Lose, EndPanel::Win), panel_name);

}  // namespace
}  // namespace wb
