// The layout file reader: what it keeps of good files and how it refuses bad ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "layout/layout_file.h"

namespace {

using namespace wb::layout;

// Feeds the layout reader fixture files, good levels with something altered and raw text, then
// checks the records it returns or the exact message it refuses with. Most altered cases parse a
// good level, change it in memory, dump it and pass it to read_layout_text. They use ordered_json
// because the reader checks the order of fields, and nlohmann's plain json would sort them. A
// refused read gives a false result, a null file and an error that starts with the display name
// the caller passed. The tests of whole-layout limits count what Level2 and Level16 hold, so
// editing those levels can move their expectations.
const std::string kLevels = std::string(WB_TEST_DATA) + "/levels/";

// The first argument is the real path and the second the name shown in messages, so expected
// messages don't depend on where the data lies.
ReadResult read_fixture(const std::string& name) {
  return read_layout_path(kLevels + name + ".json", "levels/" + name + ".json");
}

TEST(LayoutFile, KeepsTheRecordsOfALevel) {
  auto r = read_fixture("Mini Level");
  // Must stop the test here: on a refusal r.file is null and the next line would dereference it.
  ASSERT_TRUE(r) << r.error;
  const LayoutFile& f = *r.file;
  EXPECT_EQ(f.name, "Mini Level");
  EXPECT_DOUBLE_EQ(f.engine.gravity.y, 0.980000019073486);
  EXPECT_DOUBLE_EQ(f.engine.backgroundColor.r, 0.4117647058823529);
  ASSERT_EQ(f.layers.size(), 7u);
  EXPECT_EQ(f.layers[5].name, "Boundries");
  // The speed is optional, and reading through an empty optional is undefined, so its presence is
  // asserted first.
  ASSERT_TRUE(f.layers[5].speed);
  EXPECT_EQ(f.layers[5].speed->x, 2);
  EXPECT_TRUE(f.layers[5].repeated.value_or(false));
  EXPECT_TRUE(f.layers[3].objects.empty());
  // Comparing with a filled optional fails both for false and for a value that was never given.
  EXPECT_EQ(f.parallaxInfinite, std::optional<bool>(true));

  // A sheet frame keeps its file name, dot included, as its key.
  const AssetRecord* coin = f.assets.find("coin1.png");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->file, "coin_sheet.png");
  EXPECT_EQ(coin->spriteSheetName, "coin_xml");
  ASSERT_EQ(coin->sequenceData.size(), 1u);
  EXPECT_EQ(coin->sequenceData[0].count, 6);
  // Lookup goes by the exact key: a dot is not turned into an underscore, although other assets
  // here have keys with one.
  EXPECT_EQ(f.assets.find("coin1_png"), nullptr);
  ASSERT_NE(f.assets.find("pipe_d_png"), nullptr);
  EXPECT_EQ(f.assets.find("pipe_d_png")->custom, (Assignments{{"ai", "bind"}}));

  // Numbers keep the digits they were written with.
  EXPECT_DOUBLE_EQ(f.layers[0].objects[0].yScale, 1.17073170731707);

  // Custom and level properties stay ordered strings, repeats included.
  const ObjectRecord& binder = f.layers[1].objects[0];
  EXPECT_EQ(binder.custom.size(), 5u);
  // "-0" survives only because custom values stay strings; passing it through an integer would
  // leave "0".
  EXPECT_EQ(binder.custom[2], (std::pair<std::string, std::string>{"hover_offset", "-0"}));
  ASSERT_EQ(f.properties.size(), 6u);
  EXPECT_EQ(f.properties[4], (std::pair<std::string, std::string>{"star1", "9000"}));
}

// What the file does not give stays an empty optional rather than a zero speed or a false, so code
// using the records can tell the two apart. The culling method is a plain number and reads 0.
TEST(LayoutFile, ALayoutWithoutParallaxHasNoSpeedsRepeatsOrProperties) {
  auto r = read_fixture("Plain Screen");
  ASSERT_TRUE(r) << r.error;
  const LayoutFile& f = *r.file;
  EXPECT_FALSE(f.parallaxEnabled);
  for (const auto& l : f.layers) {
    EXPECT_FALSE(l.speed) << l.name;
    EXPECT_FALSE(l.repeated) << l.name;
    EXPECT_EQ(l.cullingMethod, 0);
  }
  EXPECT_FALSE(f.parallaxInfinite);
  EXPECT_FALSE(f.parallaxDamping);
  EXPECT_TRUE(f.properties.empty());
  const ObjectRecord& btn = f.layers[2].objects[0];
  ASSERT_EQ(btn.objType, ObjType::Button);
  ASSERT_TRUE(btn.btnProps);
  EXPECT_EQ(btn.btnProps->fill.fillAssetName, "BtnGreenClicked_png");
  EXPECT_EQ(btn.textProps->text, "Play");
}

// `fixture` is the file name without ".json", and `message` is what follows the
// "levels/<fixture>.json: " prefix that the test adds.
struct BadFile {
  const char* fixture;
  const char* message;
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.fixture; }

class LayoutFileRefuses : public ::testing::TestWithParam<BadFile> {};

// The message is compared whole, so a changed wording, place or prefix fails the case. The null
// file shows that no partly read layout is handed out.
TEST_P(LayoutFileRefuses, WithOneMessageNamingTheFileAndThePlace) {
  auto r = read_fixture(GetParam().fixture);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.file, nullptr);
  EXPECT_EQ(r.error, "levels/" + std::string(GetParam().fixture) + ".json: " + GetParam().message);
}

// A message gives the place first, as a path with the object's name where it has one, then the
// reason. Faults of the document as a whole, such as a field written twice or unreadable JSON,
// have no path.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, LayoutFileRefuses,
    ::testing::Values(
        BadFile{"bad missing alpha", "layers[1].objects[3] (\"img_12\"): missing \"alpha\""},
        BadFile{"bad field order", "layers[1].objects[1] (\"img_7\"): \"x\" out of order: found \"y\" in its place"},
        BadFile{"bad type", "layers[0].objects[0] (\"img_20\").alpha: expected a number, found a string"},
        BadFile{"bad objtype", "layers[1].objects[2] (\"img_8\").objType: unknown object type \"ObjectSprite\""},
        BadFile{"bad asset key", "layers[1].objects[1] (\"img_7\").assetName: no asset \"pipe_d.png\""},
        BadFile{"bad shape",
                "layers[1].objects[4] (\"poly_3\").physics.shapes[0]: bad shape: a Polygon needs 3 to 8 vertices, has 2"},
        BadFile{"bad concave", "layers[1].objects[4] (\"poly_3\").physics.shapes[0]: bad shape: the Polygon is not convex"},
        BadFile{"bad sheet frame", "assets[\"coin1.png\"].frame: sheet \"coin_xml\" has 6 frames, not frame 7"},
        BadFile{"bad custom", "layers[1].objects[0] (\"rect_5\").custom[0]: expected a [name, string] pair"},
        BadFile{"bad image file", "assets[\"bushes_png\"].file: not a plain image name: \"../bushes.png\""},
        BadFile{"bad extra field", "layers[2]: unexpected field \"visible\""},
        BadFile{"bad speed without parallax",
                "layers[0]: unexpected \"speed\": only layouts with parallaxEnabled give layers a speed"},
        BadFile{"bad duplicate", "field \"canvasWidth\" written twice"},
        BadFile{"bad not object", "expected an object, found a list"},
        BadFile{"bad json",
                "unreadable JSON: parse error at line 1, column 63: syntax error while parsing array - unexpected end "
                "of input; expected ']'"}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in test names, so "bad field order"
      // becomes "bad_field_order".
      std::string n = info.param.fixture;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// Numbers no real layout needs: each is refused at its place, and the reader
// keeps the values at the bound itself.
struct OutOfRange {
  // Used directly as the gtest name, so it must be unique in the table and free of blanks and
  // signs.
  const char* name;
  const char* pointer;  // where in "Mini Level" the value goes
  nlohmann::ordered_json value;
  const char* message;  // "" when the value must be accepted
};
void PrintTo(const OutOfRange& c, std::ostream* os) { *os << c.name; }

class LayoutFileRange : public ::testing::TestWithParam<OutOfRange> {};

// Replaces one value of the good level and returns the new text. Assigning to an existing member
// of an ordered_json keeps its position, so the altered file does not trip the check on field
// order.
std::string mini_level_with(const char* pointer, const nlohmann::ordered_json& value) {
  std::ifstream in(kLevels + "Mini Level.json", std::ios::binary);
  auto doc = nlohmann::ordered_json::parse(in);
  doc[nlohmann::ordered_json::json_pointer(pointer)] = value;
  return doc.dump();
}

TEST_P(LayoutFileRange, IsRefusedAtItsPlace) {
  const auto& c = GetParam();
  auto r = read_layout_text(mini_level_with(c.pointer, c.value), "levels/x.json");
  // An empty message marks a case that must be read, which is how the values exactly at a bound
  // are tested.
  if (*c.message == 0) {
    EXPECT_TRUE(r) << r.error;
  } else {
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, std::string("levels/x.json: ") + c.message);
  }
}

// Bounds are inclusive: -1e7 is read as an x, 1e8 is refused. Counts and speeds are strings read
// as numbers, so " 1e7" and "inf" are refused as counts, while the level speed "1e999" is left
// alone. The property's name and place decide the check: "radius" may be 100000, and "duration" is
// bounded among level properties but not on an object. For text, 333 characters on one line at
// size 30 come to 333 x 900 = 299700 and pass; 334 come to 300600. Six characters pass at size 223
// with 298374.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFileRange,
    ::testing::Values(
        OutOfRange{"FarX", "/layers/1/objects/2/x", 1e8,
                   "layers[1].objects[2] (\"img_8\").x: out of range -10000000 to 10000000"},
        OutOfRange{"XAtTheBound", "/layers/1/objects/2/x", -1e7, ""},
        OutOfRange{"HugeWidth", "/layers/5/objects/0/width", 1e308,
                   "layers[5].objects[0] (\"ceiling\").width: out of range -10000000 to 10000000"},
        OutOfRange{"HugeRotation", "/layers/5/objects/2/rotation", -1e308,
                   "layers[5].objects[2] (\"floor\").rotation: out of range -10000000 to 10000000"},
        OutOfRange{"FarAnchor", "/layers/5/objects/0/anchorX", 11,
                   "layers[5].objects[0] (\"ceiling\").anchorX: out of range -10 to 10"},
        OutOfRange{"AnchorAtTheBound", "/layers/5/objects/0/anchorY", -10, ""},
        OutOfRange{"AssetAnchor", "/assets/pipe_d_png/anchorY", 10.5,
                   "assets[\"pipe_d_png\"].anchorY: out of range -10 to 10"},
        OutOfRange{"HugeScale", "/layers/1/objects/1/yScale", 20000,
                   "layers[1].objects[1] (\"img_7\").yScale: out of range -10000 to 10000"},
        OutOfRange{"FarShapePoint", "/layers/1/objects/4/physics/shapes/0/shape/0", 1e9,
                   "layers[1].objects[4] (\"poly_3\").physics.shapes[0].shape[0]: out of range -10000000 to 10000000"},
        OutOfRange{"ManyShots", "/layers/1/objects/0/custom/0", nlohmann::ordered_json::array({"num_shots", "100000"}),
                   "layers[1].objects[0] (\"rect_5\").custom[0]: \"num_shots\" is \"100000\", more than 1000"},
        OutOfRange{"ManyChestCoins", "/layers/1/objects/0/custom/1", nlohmann::ordered_json::array({"coins", " 1e7"}),
                   "layers[1].objects[0] (\"rect_5\").custom[1]: \"coins\" is \" 1e7\", more than 1000"},
        OutOfRange{"InfiniteRingCoins", "/layers/1/objects/0/custom/1", nlohmann::ordered_json::array({"num_coins", "inf"}),
                   "layers[1].objects[0] (\"rect_5\").custom[1]: \"num_coins\" is \"inf\", more than 1000"},
        OutOfRange{"CountAtTheBound", "/layers/1/objects/0/custom/1", nlohmann::ordered_json::array({"num_coins", "1000"}),
                   ""},
        OutOfRange{"CountNamedElsewhere", "/layers/1/objects/0/custom/1",
                   nlohmann::ordered_json::array({"radius", "100000"}), ""},
        OutOfRange{"LevelRunningBackwards", "/properties/5",
                   nlohmann::ordered_json::array({"default_level_speed", "-1e308"}),
                   "properties[5]: \"default_level_speed\" is \"-1e308\", out of range 0 to 10000"},
        OutOfRange{"LevelTooFastToSee", "/properties/5", nlohmann::ordered_json::array({"default_level_speed", " 1e5"}),
                   "properties[5]: \"default_level_speed\" is \" 1e5\", out of range 0 to 10000"},
        OutOfRange{"LevelSpeedAtTheBound", "/properties/5",
                   nlohmann::ordered_json::array({"default_level_speed", "10000"}), ""},
        OutOfRange{"LevelStandingStill", "/properties/5", nlohmann::ordered_json::array({"default_level_speed", "0"}),
                   ""},
        OutOfRange{"LevelSpeedNoNumber", "/properties/5",
                   nlohmann::ordered_json::array({"default_level_speed", "1e999"}), ""},
        OutOfRange{"HeroOffTheScreen", "/properties/5", nlohmann::ordered_json::array({"restrict_x_pct", "1.5"}),
                   "properties[5]: \"restrict_x_pct\" is \"1.5\", out of range 0 to 1"},
        OutOfRange{"StarBelowNothing", "/properties/0", nlohmann::ordered_json::array({"star1", "-1"}),
                   "properties[0]: \"star1\" is \"-1\", out of range 0 to 10000000"},
        OutOfRange{"StarPastEveryScore", "/properties/2", nlohmann::ordered_json::array({"star3", "1e308"}),
                   "properties[2]: \"star3\" is \"1e308\", out of range 0 to 10000000"},
        OutOfRange{"SceneForever", "/properties/5", nlohmann::ordered_json::array({"duration", "+1e300"}),
                   "properties[5]: \"duration\" is \"+1e300\", out of range 0 to 10000000"},
        OutOfRange{"PanningOffTheWorld", "/properties/5", nlohmann::ordered_json::array({"pan_target_x", "-1e9"}),
                   "properties[5]: \"pan_target_x\" is \"-1e9\", out of range -10000 to 10000"},
        OutOfRange{"TriggerRunningBackwards", "/layers/1/objects/0/custom/0",
                   nlohmann::ordered_json::array({"level_speed", "-1e308"}),
                   "layers[1].objects[0] (\"rect_5\").custom[0]: \"level_speed\" is \"-1e308\", out of range 0 to "
                   "10000"},
        OutOfRange{"TriggerEasingForever", "/layers/1/objects/0/custom/0",
                   nlohmann::ordered_json::array({"level_speed_time", "1e8"}),
                   "layers[1].objects[0] (\"rect_5\").custom[0]: \"level_speed_time\" is \"1e8\", out of range 0 to "
                   "10000000"},
        OutOfRange{"LevelNameOnAnObject", "/layers/1/objects/0/custom/0",
                   nlohmann::ordered_json::array({"duration", "1e12"}), ""},
        // A text's picture: its lines by its longest line's characters, each
        // a square of its size (Mini Level's score is at size 30).
        OutOfRange{"TextAtTheBound", "/layers/6/objects/0/textProps/text", std::string(333, 'W'), ""},
        OutOfRange{"TextPastTheBound", "/layers/6/objects/0/textProps/text", std::string(334, 'W'),
                   "layers[6].objects[0] (\"score\").textProps: too big to draw: 1 line of up to 334 characters at "
                   "size 30 come to 300600, more than 300000 (lines x characters x size x size)"},
        OutOfRange{"TextCountsCharactersNotBytes", "/layers/6/objects/0/textProps/text",
                   [] {
                     // Each é takes two bytes, so this is 666 bytes but 333 characters, and the
                     // product stays at 299700.
                     std::string s;
                     for (int i = 0; i < 333; ++i) s += "\xC3\xA9";
                     return s;
                   }(),
                   ""},
        OutOfRange{"TextLinesByTheLongest", "/layers/6/objects/0/textProps/text",
                   [] {
                     std::string s;
                     for (int i = 0; i < 24; ++i) s += (i ? "\n" : "") + std::string(i == 5 ? 24 : 1, 'W');
                     return s;
                   }(),
                   "layers[6].objects[0] (\"score\").textProps: too big to draw: 24 lines of up to 24 characters at "
                   "size 30 come to 518400, more than 300000 (lines x characters x size x size)"},
        OutOfRange{"TextEndingInANewline", "/layers/6/objects/0/textProps/text",
                   [] {
                     // The last newline must not open another line: 18 lines of 18 come to 291600
                     // and pass, while 19 would come to 307800 and be refused.
                     std::string s;
                     for (int i = 0; i < 18; ++i) s += std::string(18, 'W') + "\n";
                     return s;
                   }(),
                   ""},
        OutOfRange{"TextSizeAtTheBound", "/layers/6/objects/0/textProps/size", 223, ""},
        OutOfRange{"TextSizePastTheBound", "/layers/6/objects/0/textProps/size", 224,
                   "layers[6].objects[0] (\"score\").textProps: too big to draw: 1 line of up to 6 characters at "
                   "size 224 come to 301056, more than 300000 (lines x characters x size x size)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A layout holds at most 5000 objects, its bodies 1024 shapes and 128 of
// them dynamic: each costs every frame, and bodies stacked at one place cost
// the physics step with the square of their number. Level 2 with its bounds
// layer copied over itself is the layout that once stepped for minutes.
TEST(LayoutFile, BoundsWhatOneLayoutHolds) {
  using J = nlohmann::ordered_json;
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level2.json", std::ios::binary);
  const J level2 = J::parse(in);
  // Both indices stay 0 if no layer bears the name, so the cases rely on Level2 keeping layers
  // called "Boundries" and "Player".
  std::size_t bounds = 0, player = 0;
  for (std::size_t i = 0; i < level2["layers"].size(); ++i) {
    if (level2["layers"][i]["name"] == "Boundries") bounds = i;
    if (level2["layers"][i]["name"] == "Player") player = i;
  }
  // What the level already holds. The cases subtract it from the limits, so they land exactly on a
  // bound whatever the level's own counts are. Disabled bodies are left out, as the reader must
  // leave them out.
  int shapes = 0, dynamic = 0;
  for (const auto& l : level2["layers"])
    for (const auto& o : l["objects"])
      if (o["physics"]["isEnabled"].get<bool>()) {
        shapes += int(o["physics"]["shapes"].size());
        dynamic += o["physics"]["bodyType"] == "dynamic";
      }
  // `copies` more of the object `from` of layer `layer` (all of the layer's
  // objects when `from` is -1), each at the same place, as type `type`.
  auto stacked = [&](std::size_t layer, int from, int copies, const char* type = nullptr) {
    J doc = level2;
    J& objs = doc["layers"][layer]["objects"];
    // A separate copy of what is to be repeated: appending to objs while looping over objs itself
    // would invalidate the loop's iterators.
    const J originals = from < 0 ? objs : J::array({objs[std::size_t(from)]});
    for (int k = 0; k < copies; ++k)
      for (J o : originals) {
        // The suffix is the copy's number from 0, so the first copy of "Hero" is "Hero_0". It lets
        // a message show which copy passed the limit.
        o["name"] = o["name"].get<std::string>() + "_" + std::to_string(k);
        if (type) o["physics"]["bodyType"] = type;
        objs.push_back(o);
      }
    return doc.dump();
  };
  const int objects = [&] {
    int n = 0;
    for (const auto& l : level2["layers"]) n += int(l["objects"].size());
    return n;
  }();
  // With one shape each, these four bodies are what a copy adds towards the 1024.
  const int bound_shapes = 4;  // of the six objects of a bounds copy, four carry a body
  struct Case {
    std::string what, text, message;  // "" when the layout must be read
  };
  // Where a message points: an object's place and name, or a layer's list.
  auto at = [](std::size_t layer, int index = -1, const std::string& name = "") {
    // Without an index the place is the layer's list, which is where the limit on objects is
    // reported; the limits on shapes and dynamic bodies are reported at one object.
    std::ostringstream s;
    s << "layers[" << layer << "].objects";
    if (index >= 0) s << "[" << index << "] (\"" << name << "\")";
    s << ": ";
    return s.str();
  };
  // fit whole copies go in and `left` shapes remain free, so the next copy is refused at its body
  // number `left`, counted from 0. With 25 shapes in the level, fit would be 249 and left 3: the
  // refusal would name "rect_28_249" at index 6 x 250 + 3 = 1503, after the six originals and 249
  // copies of six.
  const int fit = (1024 - shapes) / bound_shapes, left = (1024 - shapes) % bound_shapes;
  const char* const bodies[] = {"ceiling", "floor", "rect_27", "rect_28"};  // the first four objects of a copy
  // 1000 copies pass the limits on both objects and shapes, and the one on objects is reported.
  // Object 4 of the bounds has no body, so repeating it raises only the object count. The player
  // layer starts with three objects, so copy k sits at index 3 + k and the 129th dynamic body is
  // copy 128 - dynamic. Kinematic bodies don't count towards that limit.
  const Case cases[] = {
      {"the bounds copied 1000 times", stacked(bounds, -1, 1000), at(bounds) + "the layout has more than 5000 objects"},
      {"the bounds copied 100 times", stacked(bounds, -1, 100), ""},
      {"as many copies as the shapes allow", stacked(bounds, -1, fit), ""},
      {"one copy more", stacked(bounds, -1, fit + 1),
       at(bounds, 6 * (fit + 1) + left, std::string(bodies[left]) + "_" + std::to_string(fit)) +
           "the layout's bodies have more than 1024 shapes"},
      {"5000 objects, most without a body", stacked(bounds, 4, 5000 - objects), ""},
      {"5001 objects", stacked(bounds, 4, 5001 - objects), at(bounds) + "the layout has more than 5000 objects"},
      {"128 dynamic bodies", stacked(player, 0, 128 - dynamic), ""},
      {"129 dynamic bodies", stacked(player, 0, 129 - dynamic),
       at(player, 3 + 128 - dynamic, "Hero_" + std::to_string(128 - dynamic)) +
           "the layout has more than 128 dynamic bodies"},
      {"129 bodies of another type", stacked(player, 1, 129, "kinematic"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_layout_text(c.text, "levels/Level2.json");
    if (c.message.empty()) {
      EXPECT_TRUE(r) << r.error;
    } else {
      EXPECT_FALSE(r);
      EXPECT_EQ(r.error, "levels/Level2.json: " + c.message);
    }
  }
}

// A level's coins together, as the menus count them: coins with a body,
// chests' "coins" and the rings of CoinGenerators, which have no body of
// their own. Each becomes a sprite, so the total is bounded; a chest's come
// out as pictures, and every other coin becomes a body, so the bodies'
// shapes and the rings' coins (with their tile copies on a repeated layer)
// are bounded together by the physics world's room. The reader refuses at the
// object that passes either.
TEST(LayoutFile, BoundsTheCoinsOfALayoutTogether) {
  using J = nlohmann::ordered_json;
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level16.json", std::ios::binary);
  const J level16 = J::parse(in);
  std::size_t coins_layer = 0, fg = 0;
  for (std::size_t i = 0; i < level16["layers"].size(); ++i) {
    if (level16["layers"][i]["name"] == "Coins") coins_layer = i;
    if (level16["layers"][i]["name"] == "fg") fg = i;
  }
  // Each starts as null and takes the first object of its kind, so the cases use real records with
  // all the fields the reader demands.
  J ring, coin, chest;
  for (const J& o : level16["layers"][coins_layer]["objects"]) {
    // A chest has class "Coin" like a plain coin; what tells them apart is a custom property named
    // "coins".
    const bool many = std::any_of(o["custom"].begin(), o["custom"].end(), [](const J& kv) { return kv[0] == "coins"; });
    if (o["class"] == "CoinGenerator" && ring.is_null()) ring = o;
    if (o["class"] == "Coin" && many && chest.is_null()) chest = o;
    if (o["class"] == "Coin" && !many && coin.is_null()) coin = o;
  }
  // Without this check a level that lost one of the three kinds would put null among the objects,
  // and the cases would fail for a misleading reason.
  ASSERT_FALSE(ring.is_null() || coin.is_null() || chest.is_null());
  // Works on its own copy and changes only a property that exists; with a key the object lacks, it
  // comes back unchanged.
  auto with = [](J o, const char* key, const std::string& value) {
    for (J& kv : o["custom"])
      if (kv[0] == key) kv[1] = value;
    return o;
  };
  // The same coin with its body switched off, to show that a plain coin is counted by its body and
  // not by its class.
  const J bodiless = [&] {
    J o = coin;
    o["physics"]["isEnabled"] = false;
    return o;
  }();
  // Level 16 with its coins layer holding `objs` (and its fg layer `more`).
  auto level = [&](std::vector<J> objs, std::vector<J> more = {}) {
    J doc = level16;
    // The level's own coins go first, so the totals come from the case alone. The fg layer is
    // added to instead, and the index 0 expected for "more_0" holds as long as that layer is empty
    // in the level.
    doc["layers"][coins_layer]["objects"] = J::array();
    for (std::size_t i = 0; i < objs.size(); ++i) {
      // Renaming by position makes the name in a message match its index: "coin_5" is object 5.
      objs[i]["name"] = "coin_" + std::to_string(i);
      doc["layers"][coins_layer]["objects"].push_back(objs[i]);
    }
    for (std::size_t i = 0; i < more.size(); ++i) {
      more[i]["name"] = "more_" + std::to_string(i);
      doc["layers"][fg]["objects"].push_back(more[i]);
    }
    return doc.dump();
  };
  auto times = [](int n, const J& o) { return std::vector<J>(std::size_t(n), o); };
  auto plus = [](std::vector<J> a, const std::vector<J>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The largest count one object may have, so passing 5000 takes several objects and tests the sum
  // rather than the limit on a single property.
  const J ring1000 = with(ring, "num_coins", "1000"), chest1000 = with(chest, "coins", "1000");
  // A ring's coin on the repeated layer takes up to 1 + 2 x 16 = 33 shapes. With the level's other
  // 181 shapes, a ring of 40 comes to 181 + 1320 = 1501, which leaves room for the single coin
  // beside it. A ring of 41 comes to 181 + 1353 = 1534 and passes 1520.
  const std::string refused = "the layout has more than 5000 coins",
                    no_room = "the layout's bodies and the coins of its rings take more than 1520 shapes, the physics "
                              "world's room for a level";
  auto at = [&](std::size_t layer, int index, const std::string& name, const std::string& why = "") {
    return "layers[" + std::to_string(layer) + "].objects[" + std::to_string(index) + "] (\"" + name +
           "\"): " + (why.empty() ? refused : why);
  };
  // 4 x 1000 + 999 + 1 = 5000 coins, exactly the limit. The chests' coins take no shapes, so the
  // single ring still fits the physics room.
  const std::vector<J> chests_and_ring = plus(times(4, chest1000), {with(ring, "num_coins", "999"), coin});
  struct Case {
    std::string what, text, message;  // "" when the layout must be read
  };
  // Five rings make 5000 coins, which the coin limit allows, but the second already passes the
  // room for shapes, so "coin_1" is refused. With a coin added the total is 5001, and that limit
  // is reported instead, at the object that passed it: "coin_5". 1000 rings pass it at the sixth,
  // also "coin_5". The count runs on across layers, and a ring whose number is "many" adds
  // nothing.
  const Case cases[] = {
      {"five rings of 1000: the world has room for one", level(times(5, ring1000)),
       at(coins_layer, 1, "coin_1", no_room)},
      {"and a coin", level(plus(times(5, ring1000), {coin})), at(coins_layer, 5, "coin_5")},
      {"four chests of 1000, a ring of 999 and a coin", level(chests_and_ring), ""},
      {"and a coin more", level(plus(chests_and_ring, {coin})), at(coins_layer, 6, "coin_6")},
      {"in a later layer", level(chests_and_ring, {coin}), at(fg, 0, "more_0")},
      {"a coin without a body is none", level(plus(chests_and_ring, {bodiless})), ""},
      {"a ring of no number is none", level(plus(chests_and_ring, {with(ring, "num_coins", "many")})), ""},
      {"1000 rings of 1000", level(times(1000, ring1000)), at(coins_layer, 5, "coin_5")},
      // The rest of Level 16 holds 181 shapes; a coin on fg, which repeats,
      // comes with 16 tile copies a side at most.
      {"a ring of 40 on a repeated layer", level({coin}, {with(ring, "num_coins", "40")}), ""},
      {"a ring of 41 there", level({coin}, {with(ring, "num_coins", "41")}), at(fg, 0, "more_0", no_room)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_layout_text(c.text, "levels/Level16.json");
    if (c.message.empty()) {
      EXPECT_TRUE(r) << r.error;
    } else {
      EXPECT_FALSE(r);
      EXPECT_EQ(r.error, "levels/Level16.json: " + c.message);
    }
  }
}

// Sheets written as the editor assigned them, a key twice: the last table
// stands in the first one's place; a malformed pair is refused at its place.
TEST(LayoutFile, SheetsAssignedTwiceKeepTheLastTable) {
  std::ifstream in(kLevels + "Mini Level.json", std::ios::binary);
  auto doc = nlohmann::ordered_json::parse(in);
  const auto coin = doc["assets"]["spriteSheetData"]["coin_xml"];
  // Cutting the first table down to one frame makes it differ from the last, so the number of
  // rectangles kept shows which of the two won.
  auto one_frame = coin;
  one_frame["frames"]["rects"] = nlohmann::ordered_json::array({coin["frames"]["rects"][0]});
  // A different sheet between the two tables shows that the repeat takes the earlier slot instead
  // of being added at the end: two sheets remain, "coin_xml" first.
  auto other = one_frame;
  other["frames"]["sheetContentWidth"] = 64;
  using J = nlohmann::ordered_json;
  doc["assets"]["spriteSheetData"] = J::array({J::array({"coin_xml", one_frame}), J::array({"other_xml", other}),
                                               J::array({"coin_xml", coin})});
  auto r = read_layout_text(doc.dump(), "levels/x.json");
  ASSERT_TRUE(r) << r.error;
  const auto& sheets = r.file->assets.spriteSheetData;
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].first, "coin_xml");
  ASSERT_TRUE(r.file->assets.sheet("coin_xml"));
  // The coin plays frames 1 to 6, which only the last table has.
  EXPECT_EQ(r.file->assets.sheet("coin_xml")->rects.size(), coin["frames"]["rects"].size());

  // A pair lacking its sheet, a key that is a number, a bare string after a good pair, and a value
  // that is no list at all. The third must be refused at index 1, which shows that the place
  // follows the bad item.
  for (const auto& [bad, message] : std::vector<std::pair<J, std::string>>{
           {J::array({J::array({"coin_xml"})}), "assets.spriteSheetData[0]: expected a [key, sheet] pair"},
           {J::array({J::array({1, coin})}), "assets.spriteSheetData[0]: expected a [key, sheet] pair"},
           {J::array({J::array({"coin_xml", coin}), "coin_xml"}), "assets.spriteSheetData[1]: expected a [key, sheet] pair"},
           {J(7), "assets.spriteSheetData: expected an object or a list of [key, sheet] pairs, found a number"}}) {
    doc["assets"]["spriteSheetData"] = bad;
    auto refused = read_layout_text(doc.dump(), "levels/x.json");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, "levels/x.json: " + message);
  }
}

// The checker a level author runs says the same and fails.
TEST(LayoutFile, TheCheckerReportsANumberOutOfRange) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("wb_layout_range_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "Far.json";
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before the checker opens it.
  std::ofstream(file, std::ios::binary) << mini_level_with("/layers/1/objects/2/x", 1e8);
  // The quotes keep paths with blanks in one piece. popen passes on only standard output, so 2>&1
  // is needed to catch a message written to standard error.
  const std::string cmd = std::string("'") + WB_LAYOUT_CHECK_BIN + "' '" + file.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // The output has been read to its end by now. pclose waits for the checker and returns its wait
  // status, which is 0 only after a normal exit with code 0.
  const int status = pclose(p);
  fs::remove_all(dir);
  EXPECT_NE(status, 0);
  // Only the end of the message is searched for, as the text before it may depend on the temporary
  // path.
  EXPECT_NE(out.find("(\"img_8\").x: out of range -10000000 to 10000000"), std::string::npos) << out;
}

// Inputs a fuzzer or a careless editor may produce: none may crash the reader.
TEST(LayoutFile, SurvivesHostileInput) {
  // 100000 open brackets would exhaust the stack of a reader that recursed without a limit. 1e999
  // does not fit a double, and 1e300 does but fits no integer, so converting it unchecked would be
  // undefined behaviour.
  const std::string cases[] = {
      "",
      "null",
      "{}",
      std::string(100000, '['),
      "{\"name\": \"x\", \"engine\": 1e999}",
      "{\"name\": \"\\u0000\"}",
      "{\"name\": \"x\", \"engine\": {\"backgroundColor\": [1, 1, 1, 1], \"anchorX\": 0.5, \"anchorY\": 0.5, "
      "\"wireframe\": false, \"gravity\": [0, 9.8], \"drawMode\": \"normal\", \"positionIterations\": 1e300, "
      "\"velocityIterations\": 3}}",
  };
  for (const auto& text : cases) {
    auto r = read_layout_text(text, "levels/x.json");
    // The text is cut for the failure output, which would otherwise print all 100000 brackets.
    EXPECT_FALSE(r) << text.substr(0, 80);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the file's name.
    EXPECT_EQ(r.error.rfind("levels/x.json: ", 0), 0u) << r.error;
  }
}

// Hostile text of any length is shown cut in a refusal, at most its first 37
// bytes and "...", wherever it sits: a name in the place, a value, a key.
TEST(LayoutFile, LongTextIsCutInTheMessage) {
  using J = nlohmann::ordered_json;
  const std::string longer(100000, 'x');
  std::ifstream in(kLevels + "Mini Level.json", std::ios::binary);
  const J mini = J::parse(in);
  auto with = [&](const char* pointer, const J& value) {
    J doc = mini;
    doc[J::json_pointer(pointer)] = value;
    return doc.dump();
  };
  // A missing field is reported with the object's name in the place, so dropping "alpha" brings
  // any chosen name into the message.
  auto without_alpha = [&](const std::string& name) {
    J doc = mini;
    doc["layers"][1]["objects"][0]["name"] = name;
    doc["layers"][1]["objects"][0].erase("alpha");
    return doc.dump();
  };
  // 37 bytes and the dots make 40, which is why a name of exactly 40 bytes is shown whole: cutting
  // it would save nothing.
  const std::string cut = std::string(37, 'x') + "...";
  const std::string e_acute = "\xc3\xa9";
  // 35 + 2 = 37 bytes, so the first é just fits before the cut and is kept.
  const std::string utf8_ends = std::string(35, 'x') + e_acute + e_acute + longer;     // an é ends at byte 37
  // Here the first é takes bytes 37 and 38. Cutting between them would leave invalid UTF-8, so the
  // whole character goes and 36 bytes are shown.
  const std::string utf8_crosses = std::string(36, 'x') + e_acute + e_acute + longer;  // an é across byte 37
  struct Case {
    const char* what;
    std::string text, message;  // "" for any message of at most 200 bytes
  };
  // The count padded with blanks is still read as 1e9, though the message shows only blanks. For
  // the long token, {"a" " is 6 characters and the x's end at 100006, so the parser reports the
  // end of input at column 100007. The piece it quotes is cut by the same rule: one quotation mark
  // and 36 x's make 37 bytes.
  const Case cases[] = {
      {"an object's name", without_alpha(longer),
       "layers[1].objects[0] (\"" + cut + "\"): missing \"alpha\""},
      {"a name of 40 bytes is shown whole", without_alpha(std::string(40, 'x')),
       "layers[1].objects[0] (\"" + std::string(40, 'x') + "\"): missing \"alpha\""},
      {"a character ending at the cut stays", without_alpha(utf8_ends),
       "layers[1].objects[0] (\"" + std::string(35, 'x') + e_acute + "...\"): missing \"alpha\""},
      {"a character is not cut in two", without_alpha(utf8_crosses),
       "layers[1].objects[0] (\"" + std::string(36, 'x') + "...\"): missing \"alpha\""},
      {"control bytes are escaped", without_alpha("\x1b[31mred\x1b[0m"),
       "layers[1].objects[0] (\"\\x1b[31mred\\x1b[0m\"): missing \"alpha\""},
      {"an object type", with("/layers/1/objects/2/objType", longer),
       "layers[1].objects[2] (\"img_8\").objType: unknown object type \"" + cut + "\""},
      {"a count padded with blanks",
       with("/layers/1/objects/0/custom/0", J::array({"num_shots", std::string(100000, ' ') + "1e9"})),
       "layers[1].objects[0] (\"rect_5\").custom[0]: \"num_shots\" is \"" + std::string(37, ' ') +
           "...\", more than 1000"},
      {"an asset's key and name", with("/assets/pipe_d_png/name", longer),
       "assets[\"pipe_d_png\"].name: \"" + cut + "\" differs from its key \"pipe_d_png\""},
      {"a field written twice", "{\"" + longer + "\": 1, \"" + longer + "\": 2}",
       "field \"" + cut + "\" written twice"},
      {"a string never closed", "{\"name\": \"" + longer, ""},
      {"a word that is no JSON", "{\"name\": " + longer + "}", ""},
      {"what the parser expected after a long token", "{\"a\" \"" + longer,
       "unreadable JSON: parse error at line 1, column 100007: syntax error while parsing object separator - "
       "invalid string: missing closing quote; last read: '\"" + std::string(36, 'x') + "...'; expected ':'"},
      {"a short token as the parser wrote it", "{\"a\" x",
       "unreadable JSON: parse error at line 1, column 6: syntax error while parsing object separator - invalid "
       "literal; last read: '\"a\" x'; expected ':'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = read_layout_text(c.text, "levels/x.json");
    EXPECT_FALSE(r);
    if (!c.message.empty()) {
      EXPECT_EQ(r.error, "levels/x.json: " + c.message);
    } else {
      // These messages contain the parser's own wording, so only their length is bounded; 200
      // bytes leave no room for the 100000 x's.
      EXPECT_LE(r.error.size(), 200u) << r.error.substr(0, 300);
    }
  }
}

// Inputs the fuzzer once found troublesome stay refused cleanly.
TEST(LayoutFile, RefusesEveryFuzzRegression) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(WB_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  int seen = 0;
  // Each file in the directory is a case, so a new input only needs to be put there. A missing
  // directory makes the iterator throw, which fails the test.
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto r = read_layout_text(ss.str(), "levels/fuzz.json");
    EXPECT_FALSE(r) << entry.path();
    EXPECT_EQ(r.error.rfind("levels/fuzz.json: ", 0), 0u) << r.error;
    ++seen;
  }
  // Without this an empty directory would pass with nothing tested.
  EXPECT_GT(seen, 0);
}

}  // namespace

// Keys written twice are found wherever they sit, whatever came before them,
// and only they: the same key in two objects is not a repeat. Nesting is
// refused past 64 levels, counted the same for lists and objects.
TEST(LayoutFileText, RepeatedKeysAndDeepNestingAreFoundWhereverTheySit) {
  // nested(2) gives "[[]]": valid JSON whose only fault for the parser can be its depth.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // "" when the text must get past these two checks
  };
  // Repeats are noted while reading but reported only after the text has parsed, so the syntax
  // error at column 26, the 2 in [1 2], comes first. The first repeat completed wins: the inner
  // "b" is read before the second outer "a". The outermost list counts as level 0, so 65 brackets
  // reach level 64 and pass, and 66 do not.
  const Case cases[] = {
      {"repeat after a value with objects in it", R"({"a": {"x": {"y": 1}}, "a": 2})",
       "t.json: field \"a\" written twice"},
      {"repeat in a later item of a list", R"({"l": [{"p": {"q": 1}}, {"k": 1, "k": 2}]})",
       "t.json: field \"k\" written twice"},
      {"repeat in the last object of many", R"({"a": {}, "b": [[{}], {"c": {}}], "d": {"e": 1, "f": 2, "e": 3}})",
       "t.json: field \"e\" written twice"},
      {"the first repeat read is the one named", R"({"a": {"b": 1, "b": 2}, "a": 3, "c": 1, "c": 2})",
       "t.json: field \"b\" written twice"},
      {"a syntax error after a repeat is told first", R"({"a": 1, "a": 2, "b": [1 2]})",
       "t.json: unreadable JSON: parse error at line 1, column 26: syntax error while parsing array - "
       "unexpected number literal; expected ']'"},
      {"one key in two objects", R"({"a": {"k": 1}, "b": {"k": 2}})", ""},
      {"65 levels of lists", nested(65), ""},
      {"66 levels of lists", nested(66), "t.json: unreadable JSON: nested deeper than 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = read_layout_text(c.text, "t.json");
    EXPECT_FALSE(r);  // none of them is a layout
    if (*c.message) {
      EXPECT_EQ(r.error, c.message);
    } else {
      // Such a text is refused later for not being a layout, so only the absence of these two
      // complaints is checked, not the message itself.
      EXPECT_EQ(r.error.find("twice"), std::string::npos) << r.error;
      EXPECT_EQ(r.error.find("nested deeper"), std::string::npos) << r.error;
    }
  }
  std::string objects;
  // 70 objects, each the value of the one before, all closed again below. The JSON is well formed
  // and repeats no key within one object, so depth is the only reason left to refuse it as
  // unreadable.
  for (int i = 0; i < 70; ++i) objects += "{\"k\":";
  objects.append("1").append(70, '}');
  EXPECT_EQ(read_layout_text(objects, "t.json").error, "t.json: unreadable JSON: nested deeper than 64");
}
