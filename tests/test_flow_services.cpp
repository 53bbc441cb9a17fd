// The flow's services: sounds and music under the player's options, score
// with its floating text, checkpoints at save points and the hero's path.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "flow/game.h"

namespace wb {
namespace {

using nlohmann::json;

// Calls the game's services directly, with no level played, and checks what they leave in the
// session, on the stage and in the audio history. That history holds one entry per action,
// "effect:" or "music:" followed by the file's path, or "stop", so the tests can tell a restarted
// track from one that went on. Time moves just where a test runs frames; everything else is
// expected to have happened by the time the call returns.
class FlowServices : public ::testing::Test {
 protected:
  FlowServices() : engine(make_options()), game(engine) { engine.system.quiet = true; }
  static EngineOptions make_options() {
    EngineOptions o;
    o.headless = true;
    o.data_dir = WB_TEST_DATA;
    return o;
  }
  const std::vector<std::string>& played() { return engine.audio().history(); }
  // The name must have a .wav in the test data, as the lookup's result is dereferenced unchecked.
  std::string sound_file(const std::string& name) { return *engine.system.resource_path("sounds", name + ".wav"); }
  Engine engine;
  Game game;
};

struct OptionCase {
  const char* what;
  json value;     // the option's stored value; null = the key is missing
  bool sound_plays;  // `sound` is a flag: set by anything but false and nothing
  bool music_plays;  // `music` counts only when exactly true
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class SoundOptions : public FlowServices, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(SoundOptions, EffectsAndMusicHonourTheOptions) {
  const auto& c = GetParam();
  auto& o = game.save.savedata["options"];
  // A null value stands for a missing key, so both keys are erased instead of storing null.
  if (c.value.is_null()) {
    o.erase("sound");
    o.erase("music");
  } else {
    o["sound"] = c.value;
    o["music"] = c.value;
  }
  EXPECT_EQ(game.sounds.coin(), c.sound_plays);
  EXPECT_EQ(game.sounds.play_music("boss_music", false, true), c.music_plays);
  // Listed in the order of the two calls above. A stored 1 leaves just the coin effect here, since
  // it counts as set but is not exactly true.
  std::vector<std::string> want;
  if (c.sound_plays) want.push_back("effect:" + sound_file("coin"));
  if (c.music_plays) want.push_back("music:" + sound_file("boss_music"));
  EXPECT_EQ(played(), want);
}

// The what texts become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Flow, SoundOptions,
                         ::testing::Values(OptionCase{"on", true, true, true},
                                           OptionCase{"off", false, false, false},
                                           OptionCase{"one", 1, true, false},
                                           OptionCase{"text", "true", true, false},
                                           OptionCase{"missing", nullptr, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FlowServices, MusicKeepsOrRestartsAndRecordsCurMusic) {
  // The current track's name is recorded on this layout's fields, so it has to be in place before
  // any music starts.
  game.session->bgLevel = load_layout(engine, "Flow BG").layout;
  ASSERT_TRUE(game.session->bgLevel);
  // With true as the second argument a track already playing is left alone; with false it begins
  // anew and adds a second history entry.
  EXPECT_TRUE(game.sounds.play_music("sky_level_music", true, true));
  EXPECT_TRUE(game.sounds.play_music("sky_level_music", true, true));  // goes on
  EXPECT_EQ(std::count(played().begin(), played().end(), "music:" + sound_file("sky_level_music")), 1);
  EXPECT_TRUE(game.sounds.play_music("sky_level_music", false, true));  // starts again
  EXPECT_EQ(std::count(played().begin(), played().end(), "music:" + sound_file("sky_level_music")), 2);
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "sky_level_music");
  game.sounds.play_music("level_complete_music");
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "level_complete_music");
  EXPECT_EQ(engine.audio().current_music(), sound_file("level_complete_music"));
  // A stop is noted in the history too, and it clears the track name kept on the level.
  game.sounds.stop_music();
  EXPECT_EQ(played().back(), "stop");
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "");
}

TEST_F(FlowServices, ScoreAddsNumbersAndDigitStringsAndFloatsAText) {
  auto group = engine.stage.new_group(engine.stage.root());
  auto enemy = engine.stage.new_rect(group, 300, 200, 10, 10);
  DisplayRef text;
  // Given a display object, the text takes its parent and position, hence the group and the 300,
  // 200 checked below.
  ScoreAdd laser_kill(std::string("250"), *enemy);  // a layout's points property, unchanged
  laser_kill.text_duration = 1000;
  EXPECT_EQ(game.session->score.add(laser_kill, &text), 250);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->parent(), group);
  EXPECT_EQ(text->text, "250");
  EXPECT_EQ(text->x, 300);
  EXPECT_EQ(text->y, 200);
  EXPECT_EQ(game.session->score.add(ScoreAdd(100.0, Point{10, 10})), 100);
  // Text that is not a number adds nothing, so the total below is 250 + 100 + 0 = 350.
  EXPECT_EQ(game.session->score.add(ScoreAdd(std::string("lots"), Point{10, 10})), 0);
  EXPECT_EQ(game.session->Score, 350);

  // At 30 frames a second this is 500 ms, half the text's duration. The 20 frames further down
  // bring it to about 1167 ms, past the end.
  engine.run_frames(15);
  EXPECT_LT(text->y, 200) << "floats up";
  EXPECT_GT(text->alpha, 0);
  EXPECT_FALSE(text->is_removed());
  engine.run_frames(20);
  EXPECT_TRUE(text->is_removed()) << "gone after its duration";
}

TEST_F(FlowServices, SavePointStoresOncePerLevel) {
  auto sp = engine.stage.new_ellipse(engine.stage.root(), 1400, 320, 256, 256);
  sp->name = "save1";
  auto boss_sp = engine.stage.new_ellipse(engine.stage.root(), 9000, 320, 256, 256);
  boss_sp->fields.set("boss_save_point", std::string("1"));
  game.session->Score = 1200;
  game.session->Coins_collected = 9;
  EXPECT_TRUE(game.session->save_point.save(sp));
  EXPECT_FALSE(game.session->save_point.save(sp)) << "each contact after the first stores nothing";
  ASSERT_TRUE(game.session->save_point.last());
  EXPECT_EQ(game.session->save_point.last()->save_point, "save1");
  EXPECT_EQ(game.session->save_point.last()->score, 1200);
  EXPECT_EQ(game.session->save_point.last()->coins, 9);
  EXPECT_FALSE(game.session->save_point.last()->boss);
  // Being stored once is counted per point: save1 does not block this one, which then becomes the
  // last.
  EXPECT_TRUE(game.session->save_point.save(boss_sp));
  EXPECT_TRUE(game.session->save_point.last()->boss);
  game.session->save_point.reset();
  EXPECT_TRUE(game.session->save_point.save(sp)) << "a new level run stores again";
}

TEST_F(FlowServices, TrailAnswersHeightsOnlyWhereItWasRecorded) {
  Trail& t = game.session->trail;
  EXPECT_FALSE(t.get_y(0));
  t.add_point(0, 100);
  t.add_point(100, 200);
  t.add_point(200, 100);
  EXPECT_EQ(*t.get_y(0), 100);
  // Heights between two points are interpolated: halfway from 100 to 200 gives 150.
  EXPECT_EQ(*t.get_y(50), 150);
  EXPECT_EQ(*t.get_y(150), 150);
  EXPECT_EQ(*t.get_y(200), 100);
  // Outside the recorded stretch there is no answer, not the nearest point's height.
  EXPECT_FALSE(t.get_y(-1));
  EXPECT_FALSE(t.get_y(201));
  // In degrees, and positive where y grows with x: a change of 100 over 100 units is 45.
  EXPECT_NEAR(*t.get_angle(50), 45, 1e-9);
  // A step back (the hero pushed left) replaces what lay ahead.
  t.add_point(150, 300);
  // The point at 200 is dropped because it lies ahead of 150, leaving 0, 100 and 150. That is why
  // 180, which had a height before, now has none.
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(*t.get_y(150), 300);
  EXPECT_FALSE(t.get_y(180));
  // update() follows the playing hero; nothing without one.
  t.clear();
  // Cleared first, so that a size of 0 shows update() added nothing.
  t.update();
  EXPECT_EQ(t.size(), 0u);
  game.session->Avatar = engine.stage.new_group(engine.stage.root());
  game.session->Avatar->x = 40;
  game.session->Avatar->y = 60;
  t.update();
  // A single point is enough to answer at its own x.
  EXPECT_EQ(*t.get_y(40), 60);
  // Only a stretch behind the newest point is kept.
  for (int x = 100; x <= 10000; x += 100) t.add_point(x, 0);
  EXPECT_FALSE(t.get_y(40));
  // One unit inside the kept stretch must still have a height, so trimming may not cut into the
  // last kKeepUnits behind x = 10000.
  EXPECT_TRUE(t.get_y(10000 - Trail::kKeepUnits + 1));
}

TEST_F(FlowServices, CallbacksRemoveWhatTheyAreGiven) {
  auto shade = engine.stage.new_rect(engine.stage.root(), 0, 0, 960, 640);
  game.removeRect(shade);
  EXPECT_TRUE(shade->is_removed());
  auto shot = engine.stage.new_rect(engine.stage.root(), 0, 0, 10, 4);
  BodyDef def;
  def.fixtures.push_back(FixtureDef{});
  // The body must really exist first, or the has_body check below would pass without proving
  // anything.
  ASSERT_TRUE(game.physics.add_body(shot, def).body);
  // Takes away both the view and its physics body, and does so within the call: no frame runs
  // before the checks.
  game.delayed_delete(shot);
  EXPECT_TRUE(shot->is_removed());
  EXPECT_FALSE(game.physics.has_body(*shot));
  auto coin = engine.stage.new_rect(engine.stage.root(), 0, 0, 10, 10);
  game.coin_complete(coin);
  EXPECT_FALSE(coin->is_removed()) << "the coin flies on to the hero";
}

}  // namespace
}  // namespace wb
