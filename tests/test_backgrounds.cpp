// The background layouts of levels/ and their loader: each background's
// layers, parallax factors, object counts and music; each " Lite" form against
// its full form; the common frame of every background; repeated layers that
// tile without their copies overlapping; and loading by name behind the
// layout in front, with the Lite rule, the camera and the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "flow/background.h"
#include "flow/game.h"
#include "layout/layout_file.h"
#include "layout/runtime.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Built from the WB_SOURCE_DIR macro, so the tests read the layouts in the source tree whatever
// directory they are started from.
const fs::path kLevels = fs::path(WB_SOURCE_DIR) / "levels";

// Goes through the same reader as the game's layouts. A failure is recorded with EXPECT because
// ASSERT cannot be used in a function that returns a value, so each caller must ASSERT_TRUE the
// returned pointer before using it.
std::shared_ptr<const layout::LayoutFile> read_bg(const std::string& name) {
  auto r = layout::read_layout_path((kLevels / (name + ".json")).string(), "levels/" + name + ".json");
  EXPECT_TRUE(r) << r.error;
  return r.file;
}

// Reads the plain JSON without the layout reader, so LiteForm can compare each key in the files
// whether or not the reader uses it. json::parse throws on malformed text, which gtest reports as
// a failure of the running test.
json read_json(const std::string& name) {
  std::ifstream in(kLevels / (name + ".json"));
  EXPECT_TRUE(in) << name;
  return json::parse(in);
}

// ---- the shipped backgrounds, layer by layer ----

struct LayerRow {
  // One expected layer. Rows are compared with the file by index, so their order in a table is the
  // order of the layers in the file, from back to front.
  std::string name;
  // Parallax factors on each axis: a layer's offset is the camera's movement times its factor.
  // With 0.5, a camera move of 960 shifts the layer by 480; with 0 it stays fixed to the screen.
  double sx, sy;
  bool repeated;
  std::size_t objects;
};

// Everything ShippedBackground expects of one file. Values that are equal in all of these
// backgrounds, such as the height of 640 and the damping of 1, are written in the test and not
// here.
struct BackgroundCase {
  std::string name;
  std::string music;  // "" : no music property
  double canvas_width;
  bool infinite;
  bool clear_white;  // default background colour (1, 1, 1, 0) instead of the grey
  std::vector<LayerRow> layers;
};

// gtest finds this through the argument's namespace and uses it to print the parameter; otherwise
// it would dump the struct's raw bytes.
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

// The counts add up to 66 objects. forest_lite_layers starts from this table, so a change to a
// name, speed or order here applies to both forest forms.
const std::vector<LayerRow> kForestLayers = {
    {"Sky", 0, 0, false, 1},
    {"paralax_trees6", 0.4, 0.88, true, 13},
    {"paralax_trees5", 0.5, 0.88, true, 14},
    {"paralax_trees4", 0.6, 0.88, true, 11},
    {"paralax_trees3", 0.65, 0.88, true, 10},
    {"paralax_trees2", 0.7, 0.88, true, 5},
    {"paralax_trees1", 0.8, 0.88, true, 4},
    {"paralax3", 0.8, 0.88, true, 2},
    {"paralax2", 0.9, 0.9, true, 2},
    {"paralax1", 0.95, 1, true, 4},
    {"game", 0, 0, false, 0},
};

// Derives the Lite table from the full one by lowering six counts and keeping the rest. The result
// is 1+6+7+5+5+3+4+2+2+2+0 = 37 objects, the total that kLite gives for the forest.
std::vector<LayerRow> forest_lite_layers() {
  auto l = kForestLayers;
  // Keyed by layer name. A key that matches no layer has no effect, so renaming a layer in
  // kForestLayers means renaming it here too.
  const std::map<std::string, std::size_t> thin = {{"paralax_trees6", 6}, {"paralax_trees5", 7}, {"paralax_trees4", 5},
                                                   {"paralax_trees3", 5}, {"paralax_trees2", 3}, {"paralax1", 2}};
  for (auto& row : l)
    if (auto it = thin.find(row.name); it != thin.end()) row.objects = it->second;
  return l;
}

// Used for both Candy forms, since the Lite form keeps every layer and object: 1+2+7+2+2+0 = 14,
// as in kLite. The Desert, Forest 2 and Atari tables are shared between their two forms in the
// same way.
const std::vector<LayerRow> kCandyLayers = {{"Sky", 0, 0, false, 1},    {"mountain", 0.4, 1, true, 2},
                                            {"lolipops", 0.5, 1, false, 7}, {"hill", 0.6, 1, true, 2},
                                            {"stage", 0.7, 1, true, 2},  {"game", 0, 0, false, 0}};
const std::vector<LayerRow> kDesertLayers = {{"Sky", 0, 0, false, 1},
                                             {"paralax pyamid", 0.4, 1, true, 2},
                                             {"paralax hill", 0.7, 1, true, 2},
                                             {"paralax rock", 0.8, 1, true, 7},
                                             {"game", 0, 0, false, 0}};
const std::vector<LayerRow> kForest2Layers = {
    {"Sky", 0, 0, false, 1},           {"paralax clouds", 0.5, 0.8, true, 5}, {"paralax 3", 0.7, 0.9, true, 2},
    {"paralax 2", 0.8, 0.95, true, 2}, {"paralax 1", 0.9, 1, true, 2},        {"paralax trees", 1, 1, true, 4},
    {"paralax desert", 1, 1, true, 2}, {"game", 0, 0, false, 0}};
// The Atari background has no separate sky. Its back layer stays fixed sideways but follows the
// camera vertically, which is why SkyAtTheBackGameInFront skips it.
const std::vector<LayerRow> kAtariLayers = {{"background", 0, 1, false, 9}, {"game", 0, 0, false, 0}};

// The layer tables must stay defined above this array: namespace-scope objects in one source file
// are initialised in order of definition, and the rows copy those tables. Lake BG and Forest Top
// BG have one row each because they have no Lite form.
const BackgroundCase kShipped[] = {
    {"Atari BG", "atari_level_music", 4896, true, false, kAtariLayers},
    {"Atari BG Lite", "atari_level_music", 4896, true, false, kAtariLayers},
    {"Candy BG", "candy_level_music", 30000, true, false, kCandyLayers},
    {"Candy BG Lite", "candy_level_music", 30000, true, false, kCandyLayers},
    {"Cave BG",
     "general_level_music2",
     30000,
     true,
     false,
     {{"Sky", 0, 0, false, 1},
      {"paralax 1", 0.4, 0.9, true, 4},
      {"paralax 2", 0.5, 1, true, 8},
      {"paralax 3", 0.6, 0.93, true, 6},
      {"paralax 4", 0.7, 0.95, true, 4},
      {"paralax 5", 0.8, 0.95, true, 6},
      {"paralax 6", 0.9, 0.97, true, 4},
      {"game", 0, 0, false, 0}}},
    {"Cave BG Lite",
     "general_level_music2",
     30000,
     true,
     false,
     {{"Sky", 0, 0, false, 1}, {"paralax 1", 0.4, 0.9, true, 4}, {"paralax 6", 0.9, 0.97, true, 4}, {"game", 0, 0, false, 0}}},
    {"Desert BG", "general_level_music1", 30000, true, false, kDesertLayers},
    {"Desert BG Lite", "general_level_music1", 30000, true, false, kDesertLayers},
    {"Forest 2 BG", "general_level_music1", 30000, true, false, kForest2Layers},
    {"Forest 2 BG Lite", "general_level_music1", 30000, true, false, kForest2Layers},
    {"Forest BG", "general_level_music1", 30000, true, true, kForestLayers},
    {"Forest BG Lite", "general_level_music1", 30000, true, true, forest_lite_layers()},
    {"Lake BG",
     "general_level_music1",
     30000,
     true,
     false,
     {{"Sky", 0, 0, false, 1},
      {"paralax cloud 3", 0.45, 1, true, 4},
      {"paralax cloud 2", 0.3, 1, true, 2},
      {"paralax cloud 1", 0.4, 1, true, 2},
      {"paralax lake", 0.5, 1, true, 2},
      {"paralax island", 0.35, 1, false, 2},
      {"game", 0, 0, false, 0}}},
    {"Forest Top BG",
     "",
     30000,
     false,
     false,
     {{"Sky", 0, 0, false, 1},
      {"paralax clouds", 0.5, 1, true, 5},
      {"paralax 3", 0.7, 1, true, 2},
      {"paralax 2", 0.8, 1, true, 2},
      {"paralax 1", 0.9, 1, true, 2}}},
};

class ShippedBackground : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(ShippedBackground, LayersSpeedsCountsAndMusic) {
  const BackgroundCase& c = GetParam();
  auto f = read_bg(c.name);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, c.name);
  EXPECT_TRUE(f->parallaxEnabled);
  // Comparing with a filled optional also fails when the value is absent, so Forest Top BG must
  // hold an explicit false here.
  EXPECT_EQ(f->parallaxInfinite, std::optional<bool>(c.infinite));
  EXPECT_EQ(f->parallaxDamping, std::optional<double>(1));
  EXPECT_EQ(f->canvasWidth, c.canvas_width);
  EXPECT_EQ(f->canvasHeight, 640);
  // This has to be an ASSERT, because the loop below indexes both lists with the same i.
  ASSERT_EQ(f->layers.size(), c.layers.size());
  for (std::size_t i = 0; i < c.layers.size(); ++i) {
    const auto& want = c.layers[i];
    const auto& got = f->layers[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    // Both are optional in a layer record, so they are checked before being dereferenced. Even a
    // layer that does not move or repeat has to state its speed and its repeat flag.
    ASSERT_TRUE(got.speed && got.repeated);
    EXPECT_DOUBLE_EQ(got.speed->x, want.sx);
    EXPECT_DOUBLE_EQ(got.speed->y, want.sy);
    EXPECT_EQ(*got.repeated, want.repeated);
    EXPECT_EQ(got.objects.size(), want.objects);
  }
  // The level properties: music, and for the forest its other four first.
  layout::Assignments props;
  // rfind with position 0 is a prefix test. It accepts "Forest BG" and "Forest BG Lite" but
  // neither "Forest 2 BG" nor "Forest Top BG", whose names differ after "Forest ".
  if (c.name.rfind("Forest BG", 0) == 0)
    props = {{"star1", "500"}, {"star2", "800"}, {"star3", "1500"}, {"fog_movement_speed", "100"}};
  // Added last because the comparison depends on order. With no music and no forest properties the
  // expected list is empty, so Forest Top BG must have no level properties at all.
  if (!c.music.empty()) props.push_back({"music", c.music});
  EXPECT_EQ(f->properties, props);
  const auto& bg = f->engine.backgroundColor;
  if (c.clear_white) {
    EXPECT_EQ(std::vector<double>({bg.r, bg.g, bg.b, bg.a}), std::vector<double>({1, 1, 1, 0}));
  } else {
    EXPECT_EQ(std::vector<double>({bg.r, bg.g, bg.b, bg.a}),
              std::vector<double>({0.4117647058823529, 0.4117647058823529, 0.4117647058823529, 1}));
  }
  // EXPECT_DOUBLE_EQ allows a difference of four units in the last place only, so a file holding a
  // plain 9.8 would fail.
  EXPECT_DOUBLE_EQ(f->engine.gravity.y, 9.80000019073486);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, ShippedBackground, ::testing::ValuesIn(kShipped),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in parameter
                           // names, and they must be unique, so "Forest 2 BG" becomes
                           // "Forest_2_BG". The cast to unsigned char is needed because isalnum is
                           // undefined for negative char values.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// ---- every background: the shared frame ----

const std::vector<std::string> kAllBackgrounds = {
    "Atari BG",      "Atari BG Lite",    "Candy BG",         "Candy BG Lite",        "Cave BG",
    "Cave BG Lite",  "Desert BG",        "Desert BG Lite",   "Forest 2 BG",          "Forest 2 BG Lite",
    "Forest BG",     "Forest BG Lite",   "Lake BG",          "Forest Top BG",        "Sky BG",
    "Sky BG Lite",   "Space BG",         "Space BG Lite",    "Space 2 BG",           "Space 2 BG Lite",
    "Tropics BG",    "Tropics BG Lite",  "Underwater BG",    "Underwater BG Lite",   "Upside Down Candy BG",
    "Upside Down Candy BG Lite"};

// Runs over kAllBackgrounds, which is a separate hand-kept list: a row added to kShipped is not
// covered by these checks until its name is added there as well.
class EveryBackground : public ::testing::TestWithParam<std::string> {};

// Scenery only: pictures and rectangles with automatic names, upright, opaque,
// visible, without bodies or custom properties; a picture is shown at its
// pixel size times its scale.
TEST_P(EveryBackground, HoldsPlainSceneryOnly) {
  auto f = read_bg(GetParam());
  ASSERT_TRUE(f);
  for (const auto& l : f->layers)
    for (const auto& o : l.objects) {
      SCOPED_TRACE(l.name + "/" + o.name);
      const bool img = o.objType == layout::ObjType::Image;
      EXPECT_TRUE(img || o.objType == layout::ObjType::Rectangle);
      // Automatic names carry a prefix for the object's type, so a name chosen by hand, or one
      // left over from another type, fails here.
      EXPECT_EQ(o.name.rfind(img ? "img_" : "rect_", 0), 0u);
      EXPECT_EQ(o.rotation, 0);
      EXPECT_EQ(o.alpha, 1);
      EXPECT_TRUE(o.isVisible);
      EXPECT_FALSE(o.physics.isEnabled);
      EXPECT_TRUE(o.custom.empty());
      // The size check below needs an asset record, and a rectangle shows no picture.
      if (!img) continue;
      const layout::AssetRecord* a = f->assets.find(o.assetName);
      ASSERT_TRUE(a);
      // The scale's sign is dropped so that a mirrored picture passes: a 100-pixel picture at
      // xScale -2 must still have a width of 200.
      EXPECT_NEAR(a->width * std::abs(o.xScale), o.width, 0.01);
      EXPECT_NEAR(a->height * std::abs(o.yScale), o.height, 0.01);
    }
}

// Every screen-fixed sky covers the whole screen; "game" is the empty front.
TEST_P(EveryBackground, SkyAtTheBackGameInFront) {
  auto f = read_bg(GetParam());
  ASSERT_TRUE(f);
  ASSERT_GE(f->layers.size(), 2u);
  const auto& back = f->layers.front();
  // The Atari forms have a "background" layer of nine objects at the back in place of a
  // one-rectangle sky.
  if (f->name.rfind("Atari BG", 0) != 0) {
    EXPECT_EQ(back.name, "Sky");
    EXPECT_EQ(back.speed->x, 0);
    EXPECT_EQ(back.speed->y, 0);
    ASSERT_EQ(back.objects.size(), 1u);
    const auto& s = back.objects[0];
    EXPECT_EQ(s.objType, layout::ObjType::Rectangle);
    // x and y are taken as the rectangle's centre and the screen as 960 by 640. A sky at x 480
    // with width 960 spans exactly 0 to 960 and just passes; a larger one may reach past the
    // edges.
    EXPECT_LE(s.x - s.width / 2, 0);
    EXPECT_GE(s.x + s.width / 2, 960);
    EXPECT_LE(s.y - s.height / 2, 0);
    EXPECT_GE(s.y + s.height / 2, 640);
  }
  // Forest Top BG ends with the scenery layer "paralax 1", so it has no empty front layer to
  // check.
  if (f->name != "Forest Top BG") {
    EXPECT_EQ(f->layers.back().name, "game");
    EXPECT_TRUE(f->layers.back().objects.empty());
    EXPECT_FALSE(*f->layers.back().repeated);
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, EveryBackground, ::testing::ValuesIn(kAllBackgrounds), [](const auto& info) {
  std::string n = info.param;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// ---- Lite forms against their full forms ----

struct LiteCase {
  // Name of the full form; the test appends " Lite" to get the other file.
  std::string full;
  std::set<std::string> dropped_layers;
  std::size_t objects;  // objects of the Lite form
  std::set<std::string> dropped_assets;
};

void PrintTo(const LiteCase& c, std::ostream* os) { *os << c.full; }

// One row for each background that has two forms. The object number is the total over the layers
// that remain: for the Cave it is 1+4+4+0 = 9 after four layers are left out.
const LiteCase kLite[] = {
    {"Atari BG", {}, 9, {}},
    {"Candy BG", {}, 14, {}},
    {"Desert BG", {}, 12, {}},
    {"Forest 2 BG", {}, 18, {}},
    {"Cave BG", {"paralax 2", "paralax 3", "paralax 4", "paralax 5"}, 9, {"cave_rock_png"}},
    {"Forest BG", {}, 37, {}},
    {"Sky BG", {"paralax clouds far"}, 11, {}},
    {"Space BG", {"paralax asteroids"}, 7, {}},
    {"Space 2 BG", {"paralax asteroids far"}, 9, {}},
    {"Tropics BG", {"paralax clouds"}, 11, {}},
    {"Underwater BG", {"paralax seaweed far"}, 11, {}},
    {"Upside Down Candy BG", {"clouds"}, 13, {}},
};

// Whether `part` is `whole` with some entries left out, order kept.
bool is_subsequence(const json& part, const json& whole) {
  // Position in whole, moving only forward. For part [a, c] and whole [a, b, c] it takes a, skips
  // b and takes c. For [c, a] it stands at the end after c, so a is not found.
  std::size_t j = 0;
  for (const auto& p : part) {
    while (j < whole.size() && whole[j] != p) ++j;
    if (j == whole.size()) return false;
    // Stepping past the match means each entry of whole serves once, so an object listed twice in
    // part needs two equal entries in whole.
    ++j;
  }
  return true;
}

// Takes its argument by value, so erasing the objects leaves the caller's layer whole for the
// subsequence check that follows.
json without_objects(json layer) {
  layer.erase("objects");
  return layer;
}

class LiteForm : public ::testing::TestWithParam<LiteCase> {};

// Same canvas, parallax, engine settings and level properties; layers and
// objects a subset in order, unchanged; asset records unchanged (the forest's
// bushes record loses only its unused shape).
TEST_P(LiteForm, LeavesOutAndChangesNothingElse) {
  const LiteCase& c = GetParam();
  const json full = read_json(c.full), lite = read_json(c.full + " Lite");
  EXPECT_EQ(lite["name"], c.full + " Lite");
  for (const char* k : {"engine", "parallaxEnabled", "canvasWidth", "canvasHeight", "parallaxInfinite", "parallaxDamping",
                        "properties"})
    EXPECT_EQ(lite[k], full[k]) << k;

  // The loop walks both layer lists together, with at as the position in the full form. For the
  // Cave, after "paralax 1" at is 2; looking for "paralax 6" collects "paralax 2" to "paralax 5"
  // as dropped and stops at 6. Full layers left after the last Lite layer are collected by the
  // loop that follows.
  std::set<std::string> dropped;
  std::size_t objects = 0;
  std::size_t at = 0;
  const json& fl = full["layers"];
  for (const auto& l : lite["layers"]) {
    while (at < fl.size() && fl[at]["name"] != l["name"]) dropped.insert(fl[at++]["name"].get<std::string>());
    // A Lite layer that is renamed, added or out of order matches nothing further on, so the
    // search runs to the end of the full list. Stopping here keeps the next line from reading past
    // it.
    ASSERT_LT(at, fl.size()) << "layer " << l["name"] << " is not a layer of the full form, in its order";
    const json& f = fl[at++];
    // The two records must agree in everything but their objects. json is the ordered form, which
    // compares objects as sequences of pairs, so the order of the keys counts too.
    EXPECT_EQ(without_objects(l), without_objects(f)) << l["name"];
    EXPECT_TRUE(is_subsequence(l["objects"], f["objects"])) << "objects of " << l["name"] << " moved or changed";
    objects += l["objects"].size();
  }
  while (at < fl.size()) dropped.insert(fl[at++]["name"].get<std::string>());
  EXPECT_EQ(dropped, c.dropped_layers);
  EXPECT_EQ(objects, c.objects);

  std::set<std::string> dropped_assets;
  for (auto it = full["assets"].begin(); it != full["assets"].end(); ++it) {
    if (!lite["assets"].contains(it.key())) {
      dropped_assets.insert(it.key());
      continue;
    }
    // These are copies, so the physics entry can be erased from both sides without changing the
    // documents.
    json want = it.value(), got = lite["assets"][it.key()];
    // The one permitted difference: the Lite record must have an empty shapes list. Physics is
    // then taken out of both copies so that the remaining fields are still compared.
    if (c.full == "Forest BG" && it.key() == "bushes_png") {
      EXPECT_EQ(got["physics"]["shapes"], json::array());
      want.erase("physics");
      got.erase("physics");
    }
    EXPECT_EQ(got, want) << it.key();
  }
  EXPECT_EQ(dropped_assets, c.dropped_assets);
  // The loop looks only at keys of the full form. Each of those is either in the Lite form or
  // counted as dropped, so a sum larger than the full size means that the Lite form has a record
  // of its own.
  EXPECT_EQ(lite["assets"].size() + dropped_assets.size(), full["assets"].size()) << "the Lite form adds assets";
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, LiteForm, ::testing::ValuesIn(kLite), [](const auto& info) {
  std::string n = info.param.full;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// The forest's Lite form leaves out exactly these trees and rocks, by x.
TEST(ForestLite, LeavesOutTheListedTreesAndRocks) {
  const std::map<std::string, std::multiset<double>> gone = {
      {"paralax_trees6", {160, 320, 560, 960, 1144, 1264, 1808}},
      {"paralax_trees5", {136, 408, 520, 1216, 1400, 1544, 1912}},
      {"paralax_trees4", {96, 504, 1040, 1240, 1368, 1712}},
      {"paralax_trees3", {576, 1040, 1472, 1600, 1832}},
      {"paralax_trees2", {776, 1192}},
      {"paralax1", {2392, 4296}}};
  auto full = read_bg("Forest BG"), lite = read_bg("Forest BG Lite");
  ASSERT_TRUE(full && lite);
  ASSERT_EQ(full->layers.size(), lite->layers.size());
  for (std::size_t i = 0; i < full->layers.size(); ++i) {
    // A multiset, since two objects of a layer may share an x.
    std::multiset<double> missing;
    for (const auto& o : full->layers[i].objects) missing.insert(o.x);
    // Erasing through an iterator removes a single entry. Erasing by value would remove all
    // objects at that x and hide the loss of one of a pair.
    for (const auto& o : lite->layers[i].objects) missing.erase(missing.find(o.x));
    auto it = gone.find(full->layers[i].name);
    // A layer without an entry in gone must have lost nothing. For "paralax_trees6" the full
    // form's 13 objects less the 7 listed leave the 6 in forest_lite_layers.
    EXPECT_EQ(missing, it == gone.end() ? std::multiset<double>{} : it->second) << full->layers[i].name;
  }
  // tree19.png is shown by the full form only.
  for (const auto& l : lite->layers)
    for (const auto& o : l.objects) EXPECT_NE(o.assetName, "tree19.png") << l.name;
}

// ---- our own backgrounds ----

struct OwnCase {
  std::string name, music;
};
void PrintTo(const OwnCase& c, std::ostream* os) { *os << c.name; }

class OwnBackground : public ::testing::TestWithParam<OwnCase> {};

// The common frame: 30000 by 640, endless, several parallax depths between
// the sky and "game", each a scenery layer at x 0.3 to 1 and y 0.8 to 1.
TEST_P(OwnBackground, FollowsTheCommonForm) {
  for (const std::string& name : {GetParam().name, GetParam().name + " Lite"}) {
    SCOPED_TRACE(name);
    auto f = read_bg(name);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->canvasWidth, 30000);
    EXPECT_EQ(f->canvasHeight, 640);
    EXPECT_EQ(f->parallaxInfinite, std::optional<bool>(true));
    // The whole list is compared, so the music must be the only level property.
    EXPECT_EQ(f->properties, (layout::Assignments{{"music", GetParam().music}}));
    // Sky, "game" and at least three scenery layers. The Lite forms have to meet this too, after
    // leaving out a layer.
    ASSERT_GE(f->layers.size(), 5u);
    // Skips the first and the last layer, which are the sky and the empty front.
    for (std::size_t i = 1; i + 1 < f->layers.size(); ++i) {
      const auto& l = f->layers[i];
      EXPECT_GE(l.speed->x, 0.3) << l.name;
      EXPECT_LE(l.speed->x, 1) << l.name;
      EXPECT_GE(l.speed->y, 0.8) << l.name;
      EXPECT_LE(l.speed->y, 1) << l.name;
      EXPECT_TRUE(*l.repeated) << l.name;
      EXPECT_FALSE(l.objects.empty()) << l.name;
      // The first scenery layer has only the fixed sky behind it, so the order is checked from the
      // second one on. Equal speeds are allowed. The shipped backgrounds are not held to this: in
      // Lake BG the factors go from 0.45 to 0.3.
      if (i > 1) {
        EXPECT_GE(l.speed->x, f->layers[i - 1].speed->x) << "nearer layers move faster: " << l.name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, OwnBackground,
                         ::testing::Values(OwnCase{"Sky BG", "sky_level_music"}, OwnCase{"Space BG", "space_level_music"},
                                           OwnCase{"Space 2 BG", "space_level_music"},
                                           OwnCase{"Tropics BG", "tropics_level_music"},
                                           OwnCase{"Underwater BG", "underwater_level_music"},
                                           OwnCase{"Upside Down Candy BG", "candy_level_music"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The picture list that the art generator works from names every picture our
// own backgrounds show, at the pixel size their records give.
TEST(OwnBackgroundPictures, AreAllListedAtTheirSizes) {
  std::ifstream in(fs::path(WB_SOURCE_DIR) / "tools" / "levels" / "background_images.txt");
  ASSERT_TRUE(in);
  std::map<std::string, std::pair<double, double>> listed;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // "file width height"; a file name may hold blanks.
    auto b = line.rfind(' '), a = line.rfind(' ', b - 1);
    ASSERT_NE(a, std::string::npos) << line;
    // The numbers are split off from the right. For "a b.png 64 32", b is 10 and a is 7, which
    // gives the name "a b.png", width 64 and height 32. If a file is listed twice, the later line
    // replaces the earlier.
    listed[line.substr(0, a)] = {std::stod(line.substr(a + 1, b - a - 1)), std::stod(line.substr(b + 1))};
  }
  // The full forms are enough, because LiteForm proves that a Lite form adds no asset and keeps
  // these records unchanged.
  for (const char* name : {"Sky BG", "Space BG", "Space 2 BG", "Tropics BG", "Underwater BG", "Upside Down Candy BG"}) {
    auto f = read_bg(name);
    ASSERT_TRUE(f);
    for (const auto& r : f->assets.records) {
      auto it = listed.find(r.file);
      ASSERT_NE(it, listed.end()) << name << ": " << r.file << " is not in background_images.txt";
      EXPECT_EQ(it->second, std::make_pair(r.width, r.height)) << r.file;
    }
  }
}

// ---- built by the runtime ----

EngineOptions source_data() {
  // data_dir is the folder that holds levels/, so the loader reads the same files as read_bg does.
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// Each test gets its own engine. The TEST_P cases take a background name; the TEST_F cases below
// use the same fixture without a parameter and so must not call GetParam.
class BuiltBackground : public ::testing::TestWithParam<std::string> {
 protected:
  BuiltBackground() : engine(source_data()) { engine.system.quiet = true; }
  Engine engine;
};

// A repeated layer repeats after its content's whole extent, so neighbouring
// copies of its pieces never lie over one another.
TEST_P(BuiltBackground, RepeatedCopiesDoNotOverlap) {
  auto r = load_layout(engine, GetParam());
  ASSERT_TRUE(r) << r.error;
  for (const auto& l : r.layout->draw_order) {
    // An empty layer such as "game" has no extent, and lo and hi would keep their starting values.
    if (!l->repeated || l->objects.empty()) continue;
    double lo = 1e300, hi = -1e300;
    for (const auto& o : l->objects) {
      // The anchor is the fraction of the width that lies left of x. Two pieces 960 wide with
      // anchor 0.5 at x 480 and 1440 cover 0 to 960 and 960 to 1920, so the layer must repeat
      // after 1920 or more.
      lo = std::min(lo, o->record->x - o->record->anchorX * o->record->width);
      hi = std::max(hi, o->record->x + (1 - o->record->anchorX) * o->record->width);
    }
    // The small allowance absorbs rounding in the edge sums. The period may be larger than the
    // extent, which leaves a gap but no overlap.
    EXPECT_GE(l->repeat_width, hi - lo - 1e-9) << l->name;
    EXPECT_GE(l->repeat_width, 960) << l->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BuiltBackground, ::testing::ValuesIn(kAllBackgrounds), [](const auto& info) {
  std::string n = info.param;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Strips of two 960-wide copies tile every 1920 units without a seam; the
// desert's rocks, reaching x 2832, every 2832.
TEST_F(BuiltBackground, TilePeriodsFollowTheContent) {
  auto r = load_layout(engine, "Desert BG");
  ASSERT_TRUE(r) << r.error;
  EXPECT_DOUBLE_EQ(r.layout->find_layer("paralax pyamid")->repeat_width, 1920);
  EXPECT_DOUBLE_EQ(r.layout->find_layer("paralax hill")->repeat_width, 1920);
  EXPECT_DOUBLE_EQ(r.layout->find_layer("paralax rock")->repeat_width, 2832);
  auto forest = load_layout(engine, "Forest BG");
  ASSERT_TRUE(forest) << forest.error;
  // Neither 6128 nor 4480 is a multiple of 960, so a period rounded to whole screen widths would
  // fail here.
  EXPECT_DOUBLE_EQ(forest.layout->find_layer("paralax_trees1")->repeat_width, 6128);
  EXPECT_DOUBLE_EQ(forest.layout->find_layer("paralax1")->repeat_width, 4480);
}

// ---- the loader ----

TEST(BackgroundCandidates, LiteFirstThenFullExceptSingleForms) {
  // The wanted names are in the order of preference, so the full form comes last, as the fallback.
  // Without the lite setting, or for a background with a single form, there is one candidate.
  struct Row {
    std::string name;
    bool lite;
    std::vector<std::string> want;
  } rows[] = {
      {"Candy BG", false, {"Candy BG"}},
      {"Candy BG", true, {"Candy BG Lite", "Candy BG"}},
      {"Sky BG", true, {"Sky BG Lite", "Sky BG"}},
      {"Lake BG", true, {"Lake BG"}},
      {"Forest Top BG", true, {"Forest Top BG"}},
      {"Cave BG Lite", true, {"Cave BG Lite"}},  // never "... Lite Lite"
  };
  for (const auto& r : rows) EXPECT_EQ(background_candidates(r.name, r.lite), r.want) << r.name << " " << r.lite;
}

// Every name a level, scene or the title demo can ask for loads, in both
// settings of lite_graphics.
TEST_F(BuiltBackground, EveryNamedBackgroundLoadsInBothSettings) {
  for (const char* name : {"Atari BG", "Candy BG", "Cave BG", "Desert BG", "Forest 2 BG", "Forest BG", "Lake BG",
                           "Forest Top BG", "Sky BG", "Space BG", "Space 2 BG", "Tropics BG", "Underwater BG",
                           "Upside Down Candy BG"})
    for (bool lite : {false, true}) {
      BackgroundLoad b = load_background(engine, name, lite);
      ASSERT_TRUE(b) << name << ": " << b.error;
      // Must agree with the single forms in the candidates test above: these two load under their
      // plain name in both settings.
      const bool has_lite = std::string(name) != "Lake BG" && std::string(name) != "Forest Top BG";
      EXPECT_EQ(b.loaded, lite && has_lite ? std::string(name) + " Lite" : std::string(name));
      // Takes each background off the stage before the next one, so the 28 loads do not pile up in
      // one engine.
      remove_layout(*b.layout);
    }
}

// A game over the shipped levels, its save record in memory.
class BackgroundGame : public ::testing::Test {
 protected:
  // The option helpers are static because they run while the members are still being built. The
  // folder is a parameter so that BackgroundFallback can run the same game over another tree.
  explicit BackgroundGame(const std::string& dir = WB_SOURCE_DIR) : engine(options(dir)), game(engine, game_options()) {
    engine.system.quiet = true;
  }
  static EngineOptions options(const std::string& dir) {
    EngineOptions o;
    o.headless = true;
    o.data_dir = dir;
    return o;
  }
  static GameOptions game_options() {
    GameOptions g;
    g.load_save = false;
    return g;
  }
  // Writes straight into the save record. Tests set an option before show_background, which is the
  // call that acts on it.
  void set_option(const char* key, bool on) { game.save.savedata["options"][key] = on; }
  // Searches the audio history for the track's resolved file path. It finds any earlier play in
  // the same engine, so a test that switches the music on and off needs a different track for each
  // step.
  bool music_played(const std::string& track) {
    const auto& h = engine.audio().history();
    return std::find(h.begin(), h.end(), "music:" + *engine.system.resource_path("sounds", track + ".wav")) != h.end();
  }
  // Must be declared before game, which is built from it: members are created in this order and
  // destroyed in reverse, so the engine outlives the game.
  Engine engine;
  Game game;
};

TEST_F(BackgroundGame, GoesBehindEverythingAndFollowsTheCamera) {
  // The level goes on the stage first, so the background has to be put behind something already
  // there and cannot reach the back merely by being first.
  auto front = load_layout(engine, "Level Template");
  ASSERT_TRUE(front) << front.error;
  set_option("lite_graphics", false);
  ASSERT_TRUE(show_background(game, "Forest 2 BG"));
  const auto& root = engine.stage.root();
  EXPECT_EQ(root->children().front(), game.session->bgLevel->view);
  EXPECT_TRUE(game.session->bgLevel->initialized());

  // A background coming in goes behind the one shown.
  BackgroundLoad next = load_background(engine, "Cave BG", false);
  ASSERT_TRUE(next);
  game.globals.backLevel = next.layout;
  EXPECT_EQ(root->children()[0], game.globals.backLevel->view);
  EXPECT_EQ(root->children()[1], game.session->bgLevel->view);

  // Both move by the front camera's amounts, each layer by its factor.
  front.layout->move_layout(960, 0);
  // Moves only the backgrounds, so the front layout gets the same amounts in its own call just
  // before. Both bgLevel and backLevel must follow.
  move_backgrounds(game, 960, 0);
  for (const auto& bg : {game.session->bgLevel, game.globals.backLevel}) {
    EXPECT_DOUBLE_EQ(bg->cameraPos.x, front.layout->cameraPos.x);
    for (const auto& l : bg->draw_order) EXPECT_DOUBLE_EQ(l->offset.x, 960 * l->speed.x) << bg->name << "/" << l->name;
  }
  // The same rule in fixed numbers: 960 * 0.5 = 480 for the clouds, and 0 for the sky, which stays
  // on the screen.
  EXPECT_DOUBLE_EQ(game.session->bgLevel->find_layer("paralax clouds")->offset.x, 480);
  EXPECT_DOUBLE_EQ(game.session->bgLevel->find_layer("Sky")->offset.x, 0);

  // Both pointers must be cleared and both views taken off the stage, which leaves the level's
  // view at the back again.
  remove_backgrounds(game);
  EXPECT_FALSE(game.session->bgLevel);
  EXPECT_FALSE(game.globals.backLevel);
  EXPECT_EQ(root->children().front(), front.layout->view);
}

TEST_F(BackgroundGame, LiteGraphicsPicksTheLiteForm) {
  set_option("lite_graphics", true);
  ASSERT_TRUE(show_background(game, "Cave BG"));
  // The layout carries the name of the file that was loaded, not the name asked for, so it tells
  // which form was chosen.
  EXPECT_EQ(game.session->bgLevel->name, "Cave BG Lite");
  // No Lite form: the lake as it is.
  ASSERT_TRUE(show_background(game, "Lake BG"));
  EXPECT_EQ(game.session->bgLevel->name, "Lake BG");
  // The one shown before is gone from the stage.
  int backgrounds = 0;
  // Counts views by the " BG" in their names. If the Cave had stayed behind when the lake was
  // shown, the count would be 2.
  for (const auto& c : engine.stage.root()->children())
    if (c->name.find(" BG") != std::string::npos) ++backgrounds;
  EXPECT_EQ(backgrounds, 1);
}

TEST_F(BackgroundGame, MusicBecomesCurMusicAndPlaysOnlyWithTheOption) {
  set_option("music", false);
  ASSERT_TRUE(show_background(game, "Desert BG"));
  // The track is recorded even with the music off; the option decides only whether it is played.
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "general_level_music1");
  EXPECT_FALSE(music_played("general_level_music1"));

  set_option("music", true);
  // Uses a background with another track, so a hit in the history can come only from this call.
  ASSERT_TRUE(show_background(game, "Space BG"));
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "space_level_music");
  EXPECT_TRUE(music_played("space_level_music"));

  // No music of its own: cur_music stays empty.
  ASSERT_TRUE(show_background(game, "Forest Top BG"));
  // The track belongs to the layout now shown, so nothing of the Space background's music carries
  // over.
  EXPECT_EQ(game.session->bgLevel->fields.string("cur_music"), "");
}

TEST_F(BackgroundGame, MissingBackgroundLeavesTheShownOne) {
  ASSERT_TRUE(show_background(game, "Candy BG"));
  std::string error;
  // A failed load must return false, name the missing background in the message and leave
  // session->bgLevel as it was. The old background may therefore be removed only once the new one
  // has loaded.
  EXPECT_FALSE(show_background(game, "Nowhere BG", &error));
  EXPECT_NE(error.find("Nowhere BG"), std::string::npos) << error;
  ASSERT_TRUE(game.session->bgLevel);
  EXPECT_EQ(game.session->bgLevel->name, "Candy BG");
}

// A background whose Lite form is missing loads in full under lite_graphics.
class BackgroundFallback : public BackgroundGame {
 protected:
  // Runs before the base class is built, since its result is passed to that constructor, and so
  // must be static. The process id keeps test programs running at the same time in separate
  // folders.
  static std::string make_dir() {
    fs::path d = fs::temp_directory_path() / ("wb_bg_fallback_" + std::to_string(::getpid()));
    fs::create_directories(d / "levels");
    // Only the full form is copied, so the search for "Desert BG Lite" finds nothing. Overwriting
    // lets the copy succeed when a folder from an earlier run is still there.
    fs::copy_file(kLevels / "Desert BG.json", d / "levels" / "Desert BG.json", fs::copy_options::overwrite_existing);
    return d.string();
  }
  BackgroundFallback() : BackgroundGame(make_dir()) {}
  ~BackgroundFallback() override {
    // With an error code remove_all reports a failed removal without throwing, which matters in a
    // destructor. The engine is a base class member and still exists here, so its data_dir can be
    // read.
    std::error_code ec;
    fs::remove_all(engine.options.data_dir, ec);
  }
};

TEST_F(BackgroundFallback, FullFormStandsInForAMissingLiteForm) {
  set_option("lite_graphics", true);
  ASSERT_TRUE(show_background(game, "Desert BG"));
  EXPECT_EQ(game.session->bgLevel->name, "Desert BG");
}

}  // namespace
}  // namespace wb
