// The title's attract scene over the real Title and backgrounds: the bag of
// backgrounds, the cross-fade, stopping, the flyers' deaths and relaunches.
#include <gtest/gtest.h>

#include <set>

#include "screen_test_options.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "screens/frontend.h"
#include "screens/intro_demo.h"

namespace wb {
namespace {

using testing_options::engine_options;
using testing_options::game_options;

// Runs the attract scene through a real FrontEnd. The members are declared in order of dependence,
// so the front end is destroyed first and the engine last.
class IntroTest : public ::testing::Test {
 protected:
  IntroTest() : engine(engine_options()), game(engine, game_options()) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    game.startup();
    // In milliseconds: an automatic change of background comes due after 90 frames of 1/30 s.
    game.tweak.intro.cycle_backgrounds_time = 3000;
  }
  IntroDemo& demo() { return *frontend->intro_demo; }
  // Background layouts still on the stage.
  int backgrounds_alive() {
    int n = 0;
    // Matches on part of the name, so "Desert BG Lite" counts too. Children already marked as
    // removed are passed over.
    for (const auto& c : engine.stage.root()->children())
      n += c->name.find(" BG") != std::string::npos && !c->is_removed();
    return n;
  }
  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
};

TEST_F(IntroTest, EachPassShowsEveryBackgroundOnceAndCrossFades) {
  demo().start();
  ASSERT_TRUE(game.session->myLevel);
  EXPECT_TRUE(game.globals.Intro_is_playing);
  EXPECT_FALSE(game.session->myLevel->find_layer("Sky")->view->isVisible) << "the backgrounds show through";
  ASSERT_TRUE(game.session->bgLevel) << "the first background at once";
  EXPECT_FALSE(game.globals.backLevel);
  EXPECT_DOUBLE_EQ(game.session->bgLevel->view->alpha, 1);

  // Keeps hold of the first background after bgLevel has moved on, so its removal can be checked.
  auto first = game.session->bgLevel;
  demo().cycle();
  // During a fade the old background stays in bgLevel and the new one waits in backLevel;
  // backLevel is empty again once the fade ends.
  ASSERT_TRUE(game.globals.backLevel);
  EXPECT_EQ(game.session->bgLevel, first);
  // 12 frames are 400 ms, half of the 800 ms fade; the 15 that follow bring it to 900 ms.
  engine.run_frames(12);
  EXPECT_LT(first->view->alpha, 1);
  engine.run_frames(15);  // past 800 ms
  EXPECT_TRUE(first->is_removed());
  EXPECT_FALSE(game.globals.backLevel);
  EXPECT_EQ(backgrounds_alive(), 1);

  // start() and the first cycle() made two changes, so these five complete the pass of seven and
  // empty the bag.
  for (int i = 0; i < 5; ++i) demo().cycle();  // quicker than the fades: never more than two
  EXPECT_LE(backgrounds_alive(), 2);
  std::set<std::string> pass(demo().shown().begin(), demo().shown().end());
  EXPECT_EQ(pass.size(), 7u) << "seven changes, seven names";
  EXPECT_TRUE(demo().bag().empty());
  demo().cycle();
  EXPECT_EQ(demo().bag().size(), 6u) << "the eighth change starts a new pass";
  engine.run_frames(30);
  EXPECT_EQ(backgrounds_alive(), 1);

  // The pending change comes due by itself.
  const auto n = demo().shown().size();
  // With the 30 frames just run, 125 have passed since the last cycle(): more than the 90 one
  // change needs, fewer than the 180 for two.
  engine.run_frames(30 * 3 + 5);
  EXPECT_EQ(demo().shown().size(), n + 1);
}

TEST_F(IntroTest, StopDuringAFadeEndsEverything) {
  demo().start();
  demo().cycle();
  demo().flyer_death(demo().flyers()[0], 300, 300);
  ASSERT_EQ(demo().puffs(), 1u);
  // About 100 ms, so stop() comes in the middle of the 800 ms fade with two backgrounds on the
  // stage.
  engine.run_frames(3);
  demo().stop();
  EXPECT_FALSE(game.globals.Intro_is_playing);
  EXPECT_FALSE(game.session->myLevel);
  EXPECT_FALSE(game.session->bgLevel);
  EXPECT_FALSE(game.globals.backLevel);
  EXPECT_EQ(backgrounds_alive(), 0);
  EXPECT_EQ(demo().puffs(), 0u);
  const auto shown = demo().shown().size();
  const auto bag = demo().bag();
  // Eight seconds cover more than two cycle times, so a change left pending by stop() would show
  // up.
  engine.run_frames(30 * 8);
  EXPECT_EQ(demo().shown().size(), shown) << "no change after stop";
  EXPECT_EQ(backgrounds_alive(), 0);

  demo().start();
  // start() draws one name from the bag that stop() left: two were shown, so 5 remain and become
  // 4. An empty bag would be refilled to 7 first.
  EXPECT_EQ(demo().bag().size() + 1, bag.empty() ? 7u : bag.size()) << "the pass goes on";
  demo().stop();
}

TEST_F(IntroTest, LiteFormsAndMissingBackgrounds) {
  game.save.savedata["options"]["lite_graphics"] = true;
  demo().background_names = {"Desert BG", "Lake BG", "No Such BG"};
  demo().start();
  // start() and two cycles make three draws for three names. Comparing sets leaves the drawing
  // order, and any repeat, out of the result.
  for (int i = 0; i < 2; ++i) demo().cycle();
  std::set<std::string> shown(demo().shown().begin(), demo().shown().end());
  EXPECT_EQ(shown, (std::set<std::string>{"Desert BG Lite", "Lake BG"})) << "no Lite form: the full one; none: skipped";
  EXPECT_TRUE(game.session->bgLevel);
  demo().stop();
}

TEST_F(IntroTest, FlyersStartStaggeredDieOnceAndComeBackAtRest) {
  demo().start();
  const auto& flyers = demo().flyers();
  ASSERT_GE(flyers.size(), 2u);
  const double W = engine.stage.content_width, H = engine.stage.content_height;
  for (std::size_t i = 0; i < flyers.size(); ++i) {
    EXPECT_LE(flyers[i]->x, -64);
    // Each flyer starts at least 0.15 of the width behind every earlier one, 144 units on a 960
    // wide stage. The small tolerance is for rounding.
    for (std::size_t j = 0; j < i; ++j) EXPECT_LE(flyers[i]->x, flyers[j]->x - 0.15 * W + 1e-9) << i << " " << j;
    const double s = flyers[i]->fields.number("speed_x");
    EXPECT_GE(s, 45);
    EXPECT_LE(s, 48);
  }
  for (const auto& b : demo().binders()) {
    EXPECT_GE(b->fields.number("start_y"), int(0.25 * H));
    EXPECT_LE(b->fields.number("start_y"), int(0.35 * H));
  }

  auto f = flyers[0];
  // Set by hand so that the check after the relaunch has a known value to find.
  f->fields.set("ai", std::string("flap"));
  demo().flyer_death(f, 200, 200);
  // A second contact while the flyer is dying must not add a puff.
  demo().flyer_death(f, 210, 200);
  EXPECT_EQ(demo().puffs(), 1u) << "a dead flyer's contacts show nothing";
  EXPECT_DOUBLE_EQ(f->rotation, 90);
  EXPECT_TRUE(f->fields.flag("dying"));
  EXPECT_FALSE(f->fields.has("speed_x"));
  engine.run_frames(8);
  EXPECT_EQ(demo().puffs(), 0u) << "a spent puff is removed";

  // Placed below the screen directly, so the test need not wait for the fall; one frame is then
  // enough for the relaunch.
  f->y = H + 200;  // fallen off the bottom
  engine.run_frames(1);
  EXPECT_LE(f->x, -64);
  for (const auto& o : flyers)
    if (o != f) {
      // A relaunched flyer queues up behind all the others, not merely at the left edge, so the
      // spacing of the start is kept.
      EXPECT_LE(f->x, o->x - 0.15 * W + 1e-9);
    }
  EXPECT_DOUBLE_EQ(f->rotation, 0);
  EXPECT_EQ(f->fields.string("ai"), "flap");
  EXPECT_FALSE(f->fields.flag("dying"));
  EXPECT_LE(f->y, H) << "a fresh height, not still below the screen";
  demo().stop();
}

}  // namespace
}  // namespace wb
