// The look past the autopilot's horizon, on Level 24's brick walls as they
// stand: through the staggered walls only the high opening of the first
// leads on, to the low one of the second; the closed box with its power-up
// inside leads nowhere at any height (only the power-up's supersize gets a
// hero through its far side).
#include <gtest/gtest.h>

#include <string>

#include "app/course.h"
#include "app/forecast.h"
#include "app/lookahead.h"
#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

class Walls : public ::testing::Test {
 protected:
  Walls() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
    LevelRequest r;
    r.layout = "Level24";
    r.level_index = level_index_of("Level24");
    r.hero_index = 1;
    std::string error;
    EXPECT_TRUE(game.setup_level(r, &error)) << error;
  }
  // The camera at the walls, as when the hero comes there (the floor's tiles follow it).
  void look_from(double camera_x) {
    game.session->myLevel->move_layout(camera_x - game.session->myLevel->cameraPos.x, 0);
    engine.run_frames(1);
    course.update(game);
  }
  // The way on from x, the hero running at the level's pace under its ceiling.
  WayAhead from(double x) const {
    LookaheadSpec s;
    s.x0 = x;
    s.pace = 300;
    s.camera = &camera;
    s.radius = course.hero().body_radius;
    s.top = 0;
    s.bottom = 640;
    s.cap = 0;
    return look_ahead(game, course, s);
  }

  Engine engine;
  Game game;
  Course course;
  CameraRun camera{game, 60};
};

struct HeightCase {
  double x, y;
  bool leads_on;
};

TEST_F(Walls, OnlyTheWayThroughTheOpeningsLeadsOn) {
  const HeightCase cases[] = {
      // Wall 3 begins at 10032; its wide opening spans 176 to 352, then
      // wall 4's 304 to 496 (two block columns each, 48 apart).
      {9995, 264, true},  {9995, 120, false}, {9995, 420, false}, {9995, 560, false},
      // Far before the walls every height in the field leads on.
      {9300, 120, true},  {9300, 500, true},
      // The box (8048 to 8480), open on its left only.
      {7990, 328, false}, {7990, 60, false},  {7990, 600, false},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    look_from(c.x - 300);
    ASSERT_GT(course.hero().body_radius, 0);
    EXPECT_EQ(from(c.x).leads_on(c.y), c.leads_on);
  }
  EXPECT_FALSE(from(9995).leads_on(20)) << "above the ceiling";
}

}  // namespace
}  // namespace wb
