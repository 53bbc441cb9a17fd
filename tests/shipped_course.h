// A shipped level played for tests of what the autopilot sees: the hero
// kept alive and about the middle of the screen by real taps, frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {

class ShippedCourse : public ::testing::Test {
 protected:
  ShippedCourse() : engine(source_options()), game(engine, no_save()) {
    engine.system.quiet = true;
    game.startup();
  }
  void play(const std::string& layout) {
    LevelRequest r;
    r.layout = layout;
    r.level_index = level_index_of(layout);
    r.hero_index = 1;
    std::string error;
    ASSERT_TRUE(game.setup_level(r, &error)) << error;
    game.globals.Never_die = true;
    tap();
  }
  void tap() {
    engine.touch("began", 480, 320);
    engine.touch("ended", 480, 320);
  }
  // One frame, the hero kept about the middle of the screen.
  virtual void frame() {
    if (game.session->Avatar && game.session->Avatar->y > 320 && game.physics.linear_velocity(*game.session->Avatar).y > 0) tap();
    engine.run_frames(1);
  }
  DisplayRef object(const std::string& name) const { return game.session->myLevel->find_object(name)->view; }
  void until_camera(double x) {
    for (int i = 0; i < 3000 && game.session->myLevel->cameraPos.x < x; ++i) frame();
  }

  Engine engine;
  Game game;
};

}  // namespace wb
