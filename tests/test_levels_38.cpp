// The three prototypes of "Level01": one layout name in three modules. The
// first ("Level01 copy") binds its pipes by name to pivots of class NPC and
// has no finish; the second sits in root/, reached only through that folder;
// the third is what load_layout("Level01") finds, whose triggers the hero
// meets only while it is not invincible (its bounds, in every form), and
// whose sky rectangle of class "Coin" is never collected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "app/autopilot.h"
#include "app/play.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "layout/runtime.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

std::vector<std::string> layer_names(const Layout& L) {
  std::vector<std::string> out;
  for (const auto& l : L.draw_order) out.push_back(l->name);
  return out;
}

std::size_t object_count(const Layout& L) {
  std::size_t n = 0;
  for (const auto& l : L.draw_order) n += l->objects.size();
  return n;
}

struct Version {
  std::string module;
  ModuleFolder folder;
  std::vector<std::string> layers;
  std::size_t objects;
  double canvas_width;
  std::string star1;  // "" for none
};

TEST(Level01Prototypes, OneNameInThreeModules) {
  const Version versions[] = {
      {"Level01 copy", ModuleFolder::Levels,
       {"Background", "NPCs", "Coins", "Triggers", "Trail", "Player", "Hud", "Boundries"}, 19, 20000, ""},
      {"Level01", ModuleFolder::Root,
       {"Sky", "Clouds", "Mountains", "paralax1", "paralax2", "paralax3", "Player", "NPCs", "Triggers", "Trail", "fg",
        "Grass", "Hud", "Boundries"},
       63, 30000, ""},
      {"Level01", ModuleFolder::Levels,
       {"Sky", "Clouds", "Mountains", "paralax1", "paralax2", "paralax3", "NPCs", "Player", "Coins", "Walls",
        "Triggers", "Trail", "fg", "Hud", "Boundries"},
       285, 30000, "500"},
  };
  Engine engine(source_options());
  engine.system.quiet = true;
  for (const auto& v : versions) {
    SCOPED_TRACE(module_file(v.folder, v.module));
    LoadOptions o;
    o.folder = v.folder;
    auto r = load_layout(engine, v.module, o);
    ASSERT_TRUE(r) << r.error;
    const Layout& L = *r.layout;
    EXPECT_EQ(L.name, "Level01");
    EXPECT_EQ(layer_names(L), v.layers);
    EXPECT_EQ(object_count(L), v.objects);
    EXPECT_EQ(L.canvasWidth, v.canvas_width);
    EXPECT_EQ(L.properties.string("star1"), v.star1);
    EXPECT_EQ(L.properties.string("background"), "");  // the scenery, if any, is inside
    EXPECT_EQ(bool(L.find_object("Flag Trigger")), v.folder == ModuleFolder::Levels && v.objects == 285);
    r.layout->remove();
  }
}

// Bodies by what the hero may touch: (layout, object, category, mask).
TEST(Level01Prototypes, TriggersAndBoundsAreHazardsInTheLaterVersions) {
  struct Case {
    std::string module;
    ModuleFolder folder;
    std::string object;
    unsigned category, mask;
  } cases[] = {
      {"Level01 copy", ModuleFolder::Levels, "floor", 8, 1},
      {"Level01 copy", ModuleFolder::Levels, "b1", 0, 0},  // a pivot meets nothing
      {"Level01", ModuleFolder::Root, "floor", 2, 1},
      {"Level01", ModuleFolder::Root, "rect_1", 2, 1},  // the speed trigger (Sky has no body)
      {"Level01", ModuleFolder::Levels, "Flag Trigger", 2, 1},
      {"Level01", ModuleFolder::Levels, "rect_12", 2, 1},
      {"Level01", ModuleFolder::Levels, "rect_28", 2, 1},
      {"Level01", ModuleFolder::Levels, "poly_10", 2, 1},
  };
  Engine engine(source_options());
  engine.system.quiet = true;
  PhysicsWorld world(engine);
  for (const auto& c : cases) {
    SCOPED_TRACE(module_file(c.folder, c.module) + " " + c.object);
    LoadOptions o;
    o.folder = c.folder;
    o.physics = &world;
    auto r = load_layout(engine, c.module, o);
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.layout->warnings.empty());
    ObjectRef obj;
    for (const auto& l : r.layout->draw_order)
      for (const auto& ob : l->objects)
        if (ob->view->name == c.object && world.has_body(*ob->view)) obj = ob;
    ASSERT_TRUE(obj);
    const auto f = world.fixtures(*obj->view);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].category, c.category);
    EXPECT_EQ(f[0].mask, c.mask);
    r.layout->remove();
  }
}

TEST(Level01Prototypes, TheThirdHasEachCoinOnceAndItsSkyIsNoCoin) {
  Engine engine(source_options());
  engine.system.quiet = true;
  PhysicsWorld world(engine);
  LoadOptions o;
  o.physics = &world;
  auto r = load_layout(engine, "Level01", o);
  ASSERT_TRUE(r) << r.error;
  const auto coins = r.layout->objects_with_class(class_name::Coin);
  ASSERT_EQ(coins.size(), 182u);
  int bodies = 0, at_shared = 0, round = 0;
  for (const auto& c : coins) {
    if (!world.has_body(*c->view)) {
      EXPECT_EQ(c->view->name, "rect_1");  // the sky
      continue;
    }
    ++bodies;
    at_shared += c->view->x == 17028 && c->view->y == 372;
    const auto f = world.fixtures(*c->view);
    round += f.at(0).circle;
    EXPECT_FALSE(f[0].sensor);
    EXPECT_EQ(f[0].mask, 8);
  }
  EXPECT_EQ(bodies, 181);
  EXPECT_EQ(at_shared, 1);
  EXPECT_EQ(round, 97);
  r.layout->remove();
}

// The first version's pipes follow the pivots their bind_to names, though
// those are of class NPC and no binder is in the layout.
TEST(Level01Prototypes, TheFirstBindsItsPipesByName) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  LevelRequest req;
  req.layout = "Level01 copy";
  std::string error;
  ASSERT_TRUE(game.setup_level(req, &error)) << error;
  for (const auto& [pipe, pivot] : std::vector<std::pair<std::string, std::string>>{
           {"img_62", "b1"}, {"img_63", "b1"}, {"img_163", "circle_165"}, {"img_164", "circle_165"}}) {
    auto o = game.session->myLevel->find_object(pipe);
    ASSERT_TRUE(o) << pipe;
    auto target = o->view->fields.object("bind_target");
    ASSERT_TRUE(target) << pipe;
    EXPECT_EQ(target->name, pivot);
  }
  EXPECT_FALSE(game.session->myLevel->find_object("img_119")->view->fields.object("bind_target"));
  game.leave_level();
}

// Played: the first ends only in death; the speed trigger of the third
// takes the scroll to 1400.
TEST(Level01Prototypes, PlayedToTheirEnds) {
  {
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    PlayOptions o;
    o.layout = "Level01 copy";
    o.autopilot = true;
    o.never_die = true;
    o.frames = 2400;  // 80 s: past the last cage at x 15069
    std::string error;
    const auto out = play_level(game, o, nullptr, &error);
    ASSERT_FALSE(out.is_null()) << error;
    EXPECT_EQ(out["result"], "running");
    EXPECT_GT(out["camera_x"].get<double>(), 15069);
    game.leave_level();
  }
  {
    // The speed trigger (category 2) meets the hero's normal body.
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    PlayOptions o;
    o.layout = "Level01";
    o.autopilot = true;
    o.never_die = true;
    o.frames = 700;  // past the trigger at x 5773
    std::string error;
    const auto out = play_level(game, o, nullptr, &error);
    ASSERT_FALSE(out.is_null()) << error;
    ASSERT_GT(out["camera_x"].get<double>(), 5773 + 125);
    EXPECT_EQ(game.session->myLevel->fields.number("level_speed"), 1400);
    game.leave_level();
  }
}

TEST(Level01Prototypes, TheThirdIsFlownToItsFlagAndItsSkyStays) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level01";
  o.autopilot = true;
  o.never_die = true;
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_LE(out["coins"].get<double>(), 181);
  const auto sky = game.session->myLevel->find_layer("Sky")->objects.at(0)->view;
  EXPECT_TRUE(sky->isVisible);
  EXPECT_EQ(sky->alpha, 1);
  EXPECT_FALSE(sky->fields.flag("point_awarded"));
  game.leave_level();
}

// A follower takes over from a hero that falls at the ceiling, and the new
// hero, invincible for its first second, is flapped hard upward: the ceiling
// (of the hazards' category here) holds it as it holds the hero in every
// form in the later levels, where it once flew out over the level and over
// its finish for good. The run then ends as runs do.
TEST(Level01Prototypes, AFollowerTakingOverAtTheCeilingStaysUnderIt) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  Autopilot pilot;
  enum class Phase { Fly, Climb, Hammer, FlyOn } phase = Phase::Fly;
  int hammered = 0;
  DisplayRef first, ceiling;
  double highest_top = 1e9;
  PlayOptions o;
  o.layout = "Level01";
  o.frames = 9000;
  o.drive = [&](std::uint64_t) {
    DriveReply r;
    const DisplayRef hero = game.session->Avatar;
    if (!ceiling) ceiling = game.session->myLevel->find_object("ceiling")->view;
    const double top = hero ? hero->local_to_content(0, 0).y - game.tweak.avatar.size / 2 : 0;
    const double bottom = ceiling->local_to_content(0, ceiling->content_height() / 2).y;
    // Kept alive until a follower has joined.
    game.globals.Never_die = phase == Phase::Fly;
    if (phase == Phase::Fly && !game.session->Followers.empty() && hero) {
      phase = Phase::Climb;
      first = hero;
    }
    if (phase == Phase::Climb && top <= bottom + 8) {
      avatar_die(*game.session);  // the fall of the first hero, right there
      EXPECT_NE(game.session->Avatar, first) << "a follower took over";
      phase = Phase::Hammer;
    }
    if (phase == Phase::Hammer && ++hammered > 30) phase = Phase::FlyOn;
    if (phase != Phase::Fly && game.session->Avatar != first) highest_top = std::min(highest_top, top - bottom);
    if (phase == Phase::Climb || phase == Phase::Hammer || pilot.wants_tap(game)) {
      r.kind = DriveReply::Kind::Tap;
      pilot.tapped();
    }
    pilot.frame_ran();
    return r;
  };
  std::string error;
  const auto out = play_level(game, o, nullptr, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(phase, Phase::FlyOn) << "no follower took over";
  EXPECT_GT(highest_top, -2) << "the new hero went up through the ceiling";
  EXPECT_NE(out["result"], "running") << out.dump();
  game.leave_level();
}

// A hero that passes the finish without meeting its trigger (here one the
// hero cannot meet at all) has finished: the run is won as soon as the
// trigger has left the screen behind it, and the camera does not run on
// over the end of the level.
TEST(Level01Prototypes, PastTheFinishTheRunIsWonTriggerMetOrNot) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  PlayOptions o;
  o.layout = "Level01";
  o.autopilot = true;
  o.never_die = true;
  o.frames = 3000;
  double x_at_win = 0;
  const auto after = [&](std::uint64_t frame) {
    if (frame == 0) game.physics.set_filter(game.session->myLevel->find_object("Flag Trigger")->view, category_hazard, 0);
    if (!x_at_win && game.avatar_state() == HeroState::Victory) x_at_win = game.session->Avatar->x;
    return true;
  };
  std::string error;
  const auto out = play_level(game, o, after, &error);
  ASSERT_FALSE(out.is_null()) << error;
  EXPECT_EQ(out["result"], "win") << out.dump();
  EXPECT_GT(x_at_win, game.session->Level_width);
  EXPECT_LT(x_at_win, game.session->Level_width + engine.stage.content_width);
  game.leave_level();
}

}  // namespace
}  // namespace wb
