// Sprite sheets, sequence sprites and the animated sprites of named entities.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite_factory.h"
#include "engine/sprite_sheet.h"

namespace wb {
namespace {

// The folder serves twice: as the engine's data directory, and with "/sprites" added as the place
// the factory reads entities from.
const std::string kFixture = std::string(WB_TEST_DATA) + "/sprites_fixture";

// Tests that need other data pass their own directory: the shipped entities load from the source
// tree, the missing tables from an empty temporary folder.
EngineOptions fixture_options(const std::string& data_dir = kFixture) {
  EngineOptions o;
  o.headless = true;
  o.data_dir = data_dir;
  return o;
}

// Members are built in the order they are declared, so engine has to stand before factory, which
// is handed a reference to it.
struct SpriteTest : ::testing::Test {
  Engine engine{fixture_options()};
  SpriteFactory factory{engine, kFixture + "/sprites"};
  void SetUp() override { engine.system.quiet = true; }
  // Tests take this count before and after a step and compare the difference, so lines logged
  // earlier do not matter.
  std::size_t log_count() const { return engine.system.log_lines().size(); }
  // The holder is used without a check, so this only suits a sprite that has a part named "wing",
  // as the probe does.
  double wing(const Sprite& s) { return s.part_holder("wing")->rotation; }
  // Ticks in whole game frames of 1/30 s.
  void frames(Sprite& s, int n) {
    // Many short ticks, unlike ms(), which passes its whole time in one: a clip's end is then met
    // between frames, and the frames after it are ticked as well.
    for (int i = 0; i < n; ++i) s.tick(1.0 / 30);
  }
  void ms(Sprite& s, double t) { s.tick(t / 1000.0); }
};

// The idle wing rises from 0 to 30 degrees in 500 ms and falls back by 1000 ms. At 250 ms it
// stands at 15, and at 600 ms at 30 * 400 / 500 = 24. The state's clock also counts the time spent
// in the clip: 250 + 1000 + 150 + 200 = 1600 ms.
TEST_F(SpriteTest, StateLoopsAndActionReturnsToIt) {
  auto s = factory.new_sprite("probe");
  ASSERT_FALSE(s->is_placeholder());
  EXPECT_EQ(s->current_action(), "idle");  // the entity's default state
  ms(*s, 250);
  EXPECT_NEAR(wing(*s), 15, 1e-6);
  ms(*s, 1000);  // looped once: 1250 ms is 250 into the loop
  EXPECT_NEAR(wing(*s), 15, 1e-6);

  s->play_action("flap");
  EXPECT_EQ(s->current_action(), "flap");
  ms(*s, 150);
  EXPECT_NEAR(wing(*s), -60, 1e-6);  // the clip wins over the state
  EXPECT_NEAR(s->part_holder("body")->y, -5, 1e-6);
  ms(*s, 200);  // clip over: back to the state, which kept running underneath
  EXPECT_EQ(s->current_action(), "idle");
  EXPECT_NEAR(s->part_holder("body")->y, 0, 1e-6);
  EXPECT_NEAR(wing(*s), 24, 1e-6);  // 1600 ms: 600 into idle, on the way back down
}

TEST_F(SpriteTest, HoldLastFrameUntilStopped) {
  auto s = factory.new_sprite("probe");
  std::vector<std::string> ended;
  s->on_action_end = [&](Sprite&, const std::string& n) { ended.push_back(n); };
  s->play_action("flap", true);
  // Thirty frames are a whole second, while the flap is known to be over by 350 ms, so most of
  // these ticks fall in the held part. A callback made on each of them would fill the list with
  // repeats.
  frames(*s, 30);
  EXPECT_EQ(s->current_action(), "flap");
  EXPECT_NEAR(wing(*s), -90, 1e-6);
  EXPECT_EQ(ended, std::vector<std::string>{"flap"});  // reported once, not every held frame
  s->stop_action();
  EXPECT_EQ(s->current_action(), "idle");
  EXPECT_NE(wing(*s), -90);
}

// Half of the 1000 ms loop is 500 ms, the top of the swing, hence 30 degrees. The pose is expected
// straight after set_state and clear_state, with no tick between, so both must apply it
// themselves.
TEST_F(SpriteTest, ClearStateRestsAndStartFractionPlacesTheLoop) {
  auto s = factory.new_sprite("probe");
  s->set_state("idle", 0.5);
  EXPECT_NEAR(wing(*s), 30, 1e-6);
  s->set_state("idle");  // asking again with fraction 0 keeps the phase
  EXPECT_NEAR(wing(*s), 30, 1e-6);
  s->clear_state();
  EXPECT_EQ(s->current_action(), "");
  EXPECT_NEAR(wing(*s), 0, 1e-6);
  // Ticking on shows that a cleared state does not start moving again.
  frames(*s, 10);
  EXPECT_NEAR(wing(*s), 0, 1e-6);

  // A clip without a state ends in the rest pose too.
  s->play_action("flap");
  // Twenty frames are about 667 ms, enough for the flap to end; with no state to return to, the
  // action name is empty.
  frames(*s, 20);
  EXPECT_EQ(s->current_action(), "");
  EXPECT_NEAR(wing(*s), 0, 1e-6);
}

// The colour is caught halfway through a blend at 100 ms, while visibility has no halfway and
// switches between the two ticks. The holder carries visibility and the shape inside it carries
// the fill.
TEST_F(SpriteTest, StepsVisibilityAndBlendsFill) {
  auto s = factory.new_sprite("probe");
  s->set_state("ko");
  ms(*s, 100);
  EXPECT_TRUE(s->part_holder("eye")->isVisible);
  Color c = s->part("eye")->fill.color;
  EXPECT_NEAR(c.g, 0.5, 1e-6);
  ms(*s, 150);
  EXPECT_FALSE(s->part_holder("eye")->isVisible);
}

TEST_F(SpriteTest, CustomColorTintsOnlyColorMapParts) {
  auto s = factory.new_sprite("probe");
  s->set_custom_color(0.2, 0.4, 0.6, 1);
  Color tinted{0.2, 0.4, 0.6, 1}, plain{1, 1, 1, 1};
  EXPECT_EQ(s->part("body")->tint, tinted);  // by group name
  EXPECT_EQ(s->part("wing")->tint, tinted);
  EXPECT_EQ(s->part("eye")->tint, plain);
  EXPECT_EQ(s->part("beak")->tint, plain);

  // A colour map the game gives names parts directly.
  s->color_map = {"beak"};
  // A new map does not undo earlier tints: the body is no longer in it and keeps the colour it was
  // given before.
  s->set_custom_color(1, 0, 0, 0.5);
  // The parentheses are needed: the macro would otherwise split its arguments at the commas inside
  // the braces.
  EXPECT_EQ(s->part("beak")->tint, (Color{1, 0, 0, 0.5}));
  EXPECT_EQ(s->part("body")->tint, tinted);
}

// Three sprites but two names, so two log lines: the second request for the same missing name adds
// none. A name that climbs out of the folder ends as a placeholder too, not as an exception.
TEST_F(SpriteTest, UnknownEntityIsAPlaceholderWithOneLogLine) {
  auto before = log_count();
  auto a = factory.new_sprite("no_such_thing");
  auto b = factory.new_sprite("no_such_thing");
  auto c = factory.new_sprite("../escape");
  EXPECT_TRUE(a->is_placeholder());
  EXPECT_TRUE(b->is_placeholder());
  EXPECT_TRUE(c->is_placeholder());
  // A placeholder still has something to draw and a width, so code that lays out sprites can go on
  // using it.
  EXPECT_FALSE(a->children().empty());
  EXPECT_GT(a->width, 0);
  EXPECT_EQ(log_count() - before, 2u);  // one per name
  // Actions on a placeholder are harmless and say nothing more.
  a->play_action("flap");
  a->set_state("idle");
  frames(*a, 5);
  EXPECT_EQ(log_count() - before, 2u);
}

TEST_F(SpriteTest, UnknownActionShowsMarkerAndLogsOnce) {
  auto s = factory.new_sprite("probe");
  auto before = log_count();
  s->play_action("moonwalk");
  // An ASSERT, because the lines below use the marker through its pointer.
  ASSERT_TRUE(s->missing_marker());
  EXPECT_TRUE(s->missing_marker()->isVisible);
  s->play_action("moonwalk");
  EXPECT_EQ(log_count() - before, 1u);
  frames(*s, 30);  // the missing clip ends like a short clip
  EXPECT_EQ(s->current_action(), "idle");
  EXPECT_FALSE(s->missing_marker()->isVisible);

  // Unlike the clip, a missing state has no end, so its marker stays until a known state is set.
  // The new name logs its own line, which makes two.
  s->set_state("levitate");
  EXPECT_TRUE(s->missing_marker()->isVisible);
  EXPECT_EQ(log_count() - before, 2u);
  s->set_state("idle");
  EXPECT_FALSE(s->missing_marker()->isVisible);
}

TEST_F(SpriteTest, TicksWithTheEngineAndStopsWhenRemoved) {
  auto group = engine.stage.new_group(engine.stage.root());
  auto s = factory.new_sprite("probe", group);
  EXPECT_EQ(s->parent(), group);
  EXPECT_DOUBLE_EQ(s->width, 100);  // nominal, unscaled
  s->xScale = 3;
  EXPECT_DOUBLE_EQ(s->width, 100);
  engine.run_frames(3);
  // Three frames of 1/30 s are 100 ms, a fifth of the 500 ms rise, so the wing is at 6 degrees.
  EXPECT_NEAR(wing(*s), 30 * 100.0 / 500, 1e-6);
  // Removing the group takes the sprite with it. The comparison below is exact, since no tick at
  // all may reach it any more.
  group->remove();
  EXPECT_TRUE(s->is_removed());
  double w = wing(*s);
  engine.run_frames(3);
  EXPECT_EQ(wing(*s), w);
}

TEST(EntityData, BadEntitiesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    const char* json;
  };
  // Each row should break one rule and be valid JSON otherwise: parsing happens inside the check,
  // so a syntax error would throw there and count as a refusal.
  const Case cases[] = {
      {"not an object", "[1, 2]"},
      {"track of a missing part", R"({"parts": [{"name": "a"}], "actions": {"x": {"tracks": {"b": []}}}})"},
      {"polygon with two points", R"({"parts": [{"name": "a", "shape": "polygon", "points": [[0,0],[1,1]]}]})"},
      {"unknown shape", R"({"parts": [{"name": "a", "shape": "blob"}]})"},
      {"zero duration", R"({"parts": [], "actions": {"x": {"duration": 0}}})"},
      {"bad colour", R"({"parts": [{"name": "a", "fill": [1]}]})"},
      {"missing default", R"({"parts": [], "default": "idle"})"},
      {"duplicate part", R"({"parts": [{"name": "a"}, {"name": "a"}]})"},
  };
  for (const auto& c : cases) {
    EXPECT_ANY_THROW(EntityDef::from_json("bad", nlohmann::json::parse(c.json))) << c.what;
  }
}

// ---- the entities the game ships ----

struct ShippedEntity {
  // Also used as the name of the generated test, so it must be unique and hold only letters,
  // digits and underscores.
  std::string name;
  std::vector<std::string> actions;
};
// GoogleTest finds this by the argument's namespace, so it has to stay beside the type; failures
// then print the name.
void PrintTo(const ShippedEntity& e, std::ostream* os) { *os << e.name; }

std::vector<ShippedEntity> shipped_entities() {
  // The hero test picks out heroes by their ten actions. Another entity given exactly ten would be
  // taken for a hero, and a change to this list has to be matched there.
  const std::vector<std::string> hero_actions{"idle", "flap",  "cage",    "riding",  "ko",
                                              "free", "free_idle", "fidget1", "fidget2", "flinch"};
  std::vector<ShippedEntity> out;
  for (const char* h : {"eagle", "fairy", "duck", "nyan", "bunny", "sheep", "phoenix", "bat", "parrot", "cat",
                        "green_dragon", "bug", "fish", "beholder", "owl", "toaster", "chicken", "bee",
                        "adventure_duck", "red_dragon"})
    out.push_back({h, hero_actions});
  out.push_back({"enemy_chicken", {"idle", "flap", "boss_idle", "riding", "fidget1", "fidget2", "ko", "flinch"}});
  out.push_back({"boss_dragon", {"idle", "boss_idle", "boss_ko", "flinch", "free", "free_idle", "flap"}});
  out.push_back({"boss_snake", {"idle", "boss_idle"}});
  out.push_back({"boss_snake_segment", {"idle"}});
  out.push_back({"copter", {"idle", "boss_idle"}});
  out.push_back({"laser_explosion", {"explode"}});
  out.push_back({"save_point", {"idle", "unlock"}});
  out.push_back({"effect_feather", {"v1", "v2"}});
  for (const char* e : {"atari_jouster", "atari_et", "atari_duck", "enemy_seahorse", "enemy_cactus", "enemy_dark"})
    out.push_back({e, {"idle", "flap"}});
  for (const char* e : {"fireball", "npc_flower", "powerup_size", "laser_bullet", "enemy_bullet", "flag", "chest",
                        "chest_no_cloud"})
    out.push_back({e, {"idle"}});
  return out;
}

class ShippedEntityTest : public ::testing::TestWithParam<ShippedEntity> {};

// Each entity gets an engine of its own, so the log checked at the end holds only its lines. Every
// action runs for 90 frames, three seconds, and anything logged on the way fails the test.
TEST_P(ShippedEntityTest, LoadsWithItsActions) {
  Engine engine{fixture_options(WB_SOURCE_DIR)};
  engine.system.quiet = true;
  SpriteFactory factory{engine};
  const auto& e = GetParam();
  auto s = factory.new_sprite(e.name);
  // The message is built only on failure, but the log may be empty even then, and back() needs at
  // least one line.
  ASSERT_FALSE(s->is_placeholder()) << (engine.system.log_lines().empty() ? "" : engine.system.log_lines().back());
  EXPECT_GT(s->width, 0);
  for (const auto& a : e.actions) EXPECT_TRUE(s->has_action(a)) << e.name << " lacks " << a;
  for (const auto& a : e.actions) {
    s->play_action(a);
    for (int i = 0; i < 90; ++i) s->tick(1.0 / 30);
  }
  EXPECT_TRUE(engine.system.log_lines().empty()) << engine.system.log_lines().front();
}

INSTANTIATE_TEST_SUITE_P(All, ShippedEntityTest, ::testing::ValuesIn(shipped_entities()),
                         [](const auto& info) { return info.param.name; });

TEST(ShippedHeroes, TintReachesTheirColorMapAndTheyDiffer) {
  Engine engine{fixture_options(WB_SOURCE_DIR)};
  engine.system.quiet = true;
  SpriteFactory factory{engine};
  std::set<std::string> looks;
  for (const auto& e : shipped_entities()) {
    if (e.actions.size() != 10) continue;  // the heroes
    auto s = factory.new_sprite(e.name);
    ASSERT_FALSE(s->color_map.empty()) << e.name;
    s->set_custom_color(0.25, 0.5, 0.75, 1);
    int tinted = 0, untinted = 0;
    // A hero's look is its shapes in order with sizes cut to whole numbers, such as "body:40x30,".
    // Equal looks fall together in the set, so its size drops below the number of heroes.
    std::string look;
    for (const auto& holder : s->figure()->children()) {
      for (const auto& shape : holder->children()) {
        (shape->tint == Color{0.25, 0.5, 0.75, 1} ? tinted : untinted)++;
        look += shape->name + ":" + std::to_string(int(shape->width)) + "x" + std::to_string(int(shape->height)) + ",";
      }
    }
    EXPECT_GT(tinted, 0) << e.name;
    EXPECT_GT(untinted, 0) << e.name << ": eyes and outlines keep their colours";
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), 20u) << "no two heroes are built from the same parts";
}

// ---- sheets ----

TEST(SheetData, FrameIndexByName) {
  Engine engine{fixture_options()};
  engine.system.quiet = true;
  SheetData monsters = load_monster_sheet(engine);
  EXPECT_EQ(monsters.getFrameIndex("monster_red"), 7);
  EXPECT_EQ(monsters.getFrameIndex("monster_blue"), 1);
  EXPECT_EQ(monsters.getFrameIndex("monster_yellow"), 9);
  EXPECT_EQ(monsters.getFrameIndex("monster_orange"), 0);
  ASSERT_EQ(monsters.getSheet()->frames.size(), 9u);
  EXPECT_EQ(monsters.getSheet()->sheetContentWidth, 919);
  EXPECT_EQ(monsters.getSheet()->frames[6].x, 545);

  // The hero sheet's table comes from the JSON written next to its image.
  SheetData hero = load_hero_sheet(engine);
  EXPECT_TRUE(engine.system.log_lines().empty());
  EXPECT_EQ(hero.getFrameIndex("coin1"), 3);
  EXPECT_EQ(hero.getFrameIndex("cage_bar"), 1);
  EXPECT_EQ(hero.getSheet()->frames[2].width, 64);
  EXPECT_EQ(hero.getSheet()->sheetContentWidth, 512);
  EXPECT_NE(hero.getSheet()->file.find("spr_hero.png"), std::string::npos);
}

// Each loader logs one line and still returns a usable table. The counts are running totals, 1 and
// then 2, and an index above 0 shows that the name was found.
TEST(SheetData, MissingTablesFallBackWithOneLine) {
  auto empty = std::filesystem::temp_directory_path() / "wb_sprites_no_images";
  std::filesystem::create_directories(empty);
  Engine engine{fixture_options(empty.string())};
  engine.system.quiet = true;
  SheetData hero = load_hero_sheet(engine);
  EXPECT_EQ(engine.system.log_lines().size(), 1u);
  for (const char* n : {"coin1", "atari_gold1", "cage_top", "cage_bar"}) EXPECT_GT(hero.getFrameIndex(n), 0) << n;
  SheetData ring = load_lightning_sheet(engine);
  EXPECT_EQ(ring.frame_count(), 18);
  EXPECT_EQ(engine.system.log_lines().size(), 2u);
}

// ---- sequence sprites ----

struct SequenceCase {
  const char* what;
  // In order: name, first sheet frame, number of frames, milliseconds for one run, and number of
  // runs, where 0 repeats without end.
  SequenceRecord seq;
  int ticks;          // game frames of 1/30 s
  int expect_index;   // 1-based position in the sequence
  bool still_playing;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }

class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// The position is elapsed ms * frames / run time, wrapped at the frame count, plus 1. The ring
// moves 33.3 * 18 / 50 = 12 a tick: 13, then 24 - 18 + 1 = 7, then 36 - 36 + 1 = 1. Some cases
// land exactly on a frame's start, so rounding in the summed ticks must not drop them a frame
// back.
TEST_P(SequenceTest, AdvancesByElapsedTime) {
  const auto& c = GetParam();
  SheetFrameTable t;
  // Twenty-four frames cover every case; the highest sheet frame used is 18.
  for (int i = 0; i < 24; ++i) t.frames.push_back({i * 10, 0, 10, 10});
  auto sheet = make_image_sheet("ring.png", t);
  SequenceSprite s(sheet, {c.seq});
  s.play();
  for (int i = 0; i < c.ticks; ++i) s.tick(1.0 / 30);
  EXPECT_EQ(s.frame_index(), c.expect_index) << c.what;
  // Positions count within the sequence and frames within the sheet: position 1 of a sequence
  // starting at 7 is sheet frame 7.
  EXPECT_EQ(s.frame(), c.seq.start + c.expect_index - 1) << c.what;
  EXPECT_EQ(s.is_playing(), c.still_playing) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceTest,
    ::testing::Values(
        // The lightning ring: 18 frames in 50 ms skips 12 frames a game frame.
        SequenceCase{"ring, one frame", {"default", 1, 18, 50, 0}, 1, 13, true},
        SequenceCase{"ring, two frames", {"default", 1, 18, 50, 0}, 2, 7, true},
        SequenceCase{"ring, three frames", {"default", 1, 18, 50, 0}, 3, 1, true},
        SequenceCase{"slow coin", {"normal", 1, 6, 500, 0}, 5, 3, true},
        SequenceCase{"offset start", {"unlocked", 7, 6, 500, 0}, 16, 1, true},
        SequenceCase{"play once stops on the last", {"once", 1, 6, 500, 1}, 40, 6, false},
        SequenceCase{"twice, mid second run", {"twice", 1, 6, 600, 2}, 27, 4, true}),
    [](const auto& info) {
      // Test names allow only letters, digits and underscores, so "ring, one frame" becomes
      // "ring__one_frame". The descriptions must still differ after that.
      std::string n = info.param.what;
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The first sequence listed is the current one from the start, and the sprite takes its size from
// the sheet's frames. Nothing advances before play().
TEST(SequenceSprite, SwitchesSequencesAndIgnoresUnknownOnes) {
  SheetFrameTable t;
  for (int i = 0; i < 12; ++i) t.frames.push_back({i * 10, 0, 10, 20});
  SequenceSprite s(make_image_sheet("coin.png", t), {{"normal", 1, 6, 500, 0}, {"unlocked", 7, 6, 500, 0}});
  EXPECT_DOUBLE_EQ(s.width, 10);
  EXPECT_DOUBLE_EQ(s.height, 20);
  EXPECT_EQ(s.frame(), 1);
  EXPECT_TRUE(s.set_sequence("unlocked"));
  EXPECT_EQ(s.frame(), 7);
  // A refused name returns false and leaves the current sequence in place.
  EXPECT_FALSE(s.set_sequence("missing"));
  EXPECT_EQ(s.sequence(), "unlocked");
  s.tick(1.0);  // paused: stays
  EXPECT_EQ(s.frame(), 7);
  s.play();
  // 250 ms of a 500 ms run is three of six frames, so 7 + 3 = 10.
  s.tick(0.25);
  EXPECT_EQ(s.frame(), 10);
}

}  // namespace
}  // namespace wb
