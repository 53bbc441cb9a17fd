// Shipped levels made hostile: copies whose numbers reach what the layout
// reader lets through, played on real frames through the game's own path.
// What such a level makes stays bounded: Level 12 with each of its 18
// shooters firing a volley of 1000 every 100 ms keeps at most
// NpcRuntime::kMaxBullets shots in the air, and the stage holds no more
// than those shots beside what the level as shipped holds. What such a level
// says stays short: a few lines of each kind, then how many more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play.h"
#include "engine/engine.h"
#include "engine/lines_per_kind.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/layout_file.h"
#include "tests/scratch_dir.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// A data folder of the shipped game with one layout rewritten by `change`,
// which answers how many objects it changed.
fs::path hostile_copy(const test::ScratchDir& scratch, const std::string& layout,
                      const std::function<int(nlohmann::ordered_json&)>& change, int* changed) {
  const fs::path src(WB_SOURCE_DIR), dir = scratch.path();
  for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx", "root"})
    if (fs::exists(src / sub)) fs::create_directory_symlink(src / sub, dir / sub);
  fs::create_directories(dir / "levels");
  for (const auto& e : fs::directory_iterator(src / "levels"))
    if (e.path().filename() != layout + ".json") fs::create_symlink(e.path(), dir / "levels" / e.path().filename());
  std::ifstream in(src / "levels" / (layout + ".json"));
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
  *changed = change(doc);
  std::ofstream(dir / "levels" / (layout + ".json")) << doc.dump();
  return dir;
}

// Custom properties are a list of [name, value] pairs, the last one standing.
void set_custom(nlohmann::ordered_json& obj, const std::string& key, const std::string& value) {
  obj["custom"].push_back(nlohmann::ordered_json::array({key, value}));
}

std::size_t tree_size(const DisplayObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += tree_size(*c);
  return n;
}

// `layout` played from `data` for `frames` frames by a hero who never dies,
// `after(game, frame)` asked after each frame (false stops the run), and the
// level left at the end as the game leaves it. The frames played (0, with a
// failure recorded, when it could not be played); `log` receives the run's
// log lines.
std::uint64_t play_kept_alive(const std::string& data, const std::string& layout, std::uint64_t frames,
                              const std::function<bool(Game&, std::uint64_t)>& after,
                              std::vector<std::string>* log = nullptr) {
  EngineOptions eo = source_options();
  eo.data_dir = data;
  Engine engine(eo);
  engine.system.quiet = true;
  std::uint64_t played = 0;
  {
    Game game(engine, no_save());
    game.startup();
    PlayOptions o;
    o.layout = layout;
    o.never_die = true;
    o.frames = frames;
    std::string error;
    const auto out = play_level(game, o, after ? [&](std::uint64_t f) { return after(game, f); }
                                               : std::function<bool(std::uint64_t)>(), &error);
    EXPECT_FALSE(out.is_null()) << error;
    if (!out.is_null()) played = out["frames"].get<std::uint64_t>();
    game.leave_level();
  }
  if (log) *log = engine.system.log_lines();
  return played;
}

struct Peaks {
  std::size_t shots = 0, objects = 0;
  std::size_t per_shot = 0;  // display objects one shot is made of
  std::uint64_t frames = 0;
};

// Level 12 played from `data` for 600 frames by a hero who never dies, with
// the most shots alive and display objects on the stage at any frame's end
// (a shot is a sprite of a few parts).
Peaks play_level12(const std::string& data) {
  Peaks p;
  p.frames = play_kept_alive(data, "Level12", 600, [&](Game& game, std::uint64_t frame) {
    if (frame == 0) return true;
    p.shots = std::max(p.shots, game.session->npc->bullets.size());
    for (const auto& b : game.session->npc->bullets)
      if (b.view && !b.view->is_removed()) p.per_shot = std::max(p.per_shot, tree_size(*b.view));
    p.objects = std::max(p.objects, tree_size(*game.engine.stage.root()));
    // Past the bound the run stops short, before it fills the memory.
    return p.shots <= NpcRuntime::kMaxBullets;
  });
  return p;
}

TEST(HostileLevels, Level12WithEveryShooterAtItsMostKeepsItsShotsAndStageBounded) {
  const test::ScratchDir scratch("wb_hostile12");
  int shooters = 0;
  const fs::path data = hostile_copy(scratch, "Level12", [](nlohmann::ordered_json& doc) {
    int n = 0;
    for (auto& layer : doc["layers"])
      for (auto& obj : layer["objects"]) {
        bool fires = false;
        for (const auto& kv : obj["custom"]) fires = fires || kv[0] == "fire_mode";
        if (!fires) continue;
        set_custom(obj, "refire_delay", "100");
        set_custom(obj, "num_shots", "1000");
        ++n;
      }
    return n;
  }, &shooters);
  ASSERT_EQ(shooters, 18);
  const Peaks shipped = play_level12(WB_SOURCE_DIR), hostile = play_level12(data.string());
  EXPECT_EQ(shipped.frames, 600u);
  EXPECT_EQ(hostile.frames, 600u);
  EXPECT_EQ(hostile.shots, NpcRuntime::kMaxBullets) << "its shooters fill the bound, and no more";
  ASSERT_GT(hostile.per_shot, 0u);
  EXPECT_LE(hostile.objects, shipped.objects + NpcRuntime::kMaxBullets * hostile.per_shot)
      << "as shipped " << shipped.objects << ", a shot " << hostile.per_shot;
}

// Level 16 made to warn by the hundred, played on real frames by a hero who
// never dies: a line each kind says five times, then one with how many more
// (once the level is set up, or at its end), not a line an object.
struct ManyWarnings {
  const char* what;
  // Changes the layout; answers how many lines of the kind it should bring
  // (0: as many as play makes).
  std::function<int(nlohmann::ordered_json&)> change;
  const char* line;  // a part of each line of the kind
  const char* more;  // the end of the line that says how many more
};

TEST(HostileLevels, Level16WarningsByTheHundredSayAFewOfEachKind) {
  const ManyWarnings cases[] = {
      // Its first ring of coins made 1000 coins turning at 1e308 degrees a
      // second: every coin stands at a place that is no number from the first
      // frame on, and the world leaves each body where it was.
      {"a ring of 1000 turned past every number",
       [](nlohmann::ordered_json& doc) {
         for (auto& layer : doc["layers"])
           for (auto& obj : layer["objects"])
             if (obj["name"] == "rect_291") {
               set_custom(obj, "num_coins", "1000");
               set_custom(obj, "speed", "1e308");
             }
         return 1000;
       },
       "rect_291 coin", "bodies left in place at a position or rotation that is not a number, not listed one by one"},
      // Every enemy a sprite no file holds, each its own.
      {"sprites no file holds",
       [](nlohmann::ordered_json& doc) {
         int n = 0;
         for (auto& layer : doc["layers"])
           for (auto& obj : layer["objects"])
             if (obj["class"] == "NPC") set_custom(obj, "sprite", "no_such_sprite_" + std::to_string(n++));
         return n;
       },
       "sprite: unknown entity 'no_such_sprite_", "more unknown sprite entities, not listed one by one"},
      // Every enemy worth "lots": each the laser kills scores nothing.
      {"points that are no number",
       [](nlohmann::ordered_json& doc) {
         for (auto& layer : doc["layers"])
           for (auto& obj : layer["objects"]) {
             bool scores = false;
             for (const auto& kv : obj["custom"]) scores = scores || kv[0] == "points";
             if (scores) set_custom(obj, "points", "lots");
           }
         return 0;
       },
       "score: points that are not a number", "more points that are not a number, not listed one by one"},
  };
  for (const ManyWarnings& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ScratchDir scratch("wb_hostile16");
    int lines = 0;
    const fs::path data = hostile_copy(scratch, "Level16", c.change, &lines);
    std::vector<std::string> log;
    EXPECT_EQ(play_kept_alive(data.string(), "Level16", 900, nullptr, &log), 900u);
    std::size_t shown = 0, more = 0, bytes = 0;
    std::string more_line;
    for (const std::string& l : log) {
      bytes += l.size();
      shown += l.find(c.line) != std::string::npos;
      if (l.size() > std::strlen(c.more) && l.compare(l.size() - std::strlen(c.more), std::string::npos, c.more) == 0) {
        ++more;
        more_line = l;
      }
    }
    EXPECT_EQ(shown, LinesPerKind::kShown);
    EXPECT_EQ(more, 1u);
    if (lines > 0) {
      EXPECT_NE(more_line.find(": " + std::to_string(lines - int(LinesPerKind::kShown)) + " more "), std::string::npos)
          << more_line;
    }
    EXPECT_LT(bytes, 4000u);
  }
}

// Level 16 with the coins of its first ring stacked on the hero's path at
// radius 1, as many as the physics world has room for and one more. Within
// the room every coin gets its body and the hero takes every one, though it
// meets them all at once (two of its circles a coin, more pairs than the
// world makes for anything else); one more and the level is refused before
// it is set up, with the reader's message.
TEST(HostileLevels, Level16RingsUpToTheWorldsRoomAreTakenWholeAndOneMoreIsRefused) {
  using J = nlohmann::ordered_json;
  std::ifstream in(fs::path(WB_SOURCE_DIR) / "levels" / "Level16.json");
  const J level16 = J::parse(in);
  // What the rest of the level takes of the room: its bodies' shapes, a
  // body for every cage, and a one-shape coin for each of its other rings'.
  int rest = 0;
  for (const auto& layer : level16["layers"])
    for (const auto& o : layer["objects"]) {
      const int own = o["physics"]["isEnabled"].get<bool>() ? int(o["physics"]["shapes"].size()) : 0;
      if (o["class"] == "Hero" && o["name"] != "Hero") {
        rest += std::max(own, 1);
      } else if (o["class"] == "CoinGenerator") {
        if (o["name"] != "rect_291")
          for (const auto& kv : o["custom"])
            if (kv[0] == "num_coins") rest += std::stoi(kv[1].get<std::string>());
      } else {
        rest += own;
      }
    }
  const int room = layout::kMaxLevelShapes - rest;
  ASSERT_GT(room, layout::kMaxCount) << "a ring holds at most kMaxCount: the room takes two";
  ASSERT_GT(2 * room, kMaxWorldContacts) << "the hero's two circles meet more pairs than the world's most";
  struct Case {
    const char* what;
    int coins;
    bool refused;
  };
  const Case cases[] = {{"as many as there is room for", room, false}, {"one more", room + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ScratchDir scratch("wb_hostile16_room");
    int unused = 0;
    const fs::path data = hostile_copy(scratch, "Level16", [&](J& doc) {
      for (auto& layer : doc["layers"]) {
        J more = J::array();
        for (auto& obj : layer["objects"])
          if (obj["name"] == "rect_291") {
            set_custom(obj, "num_coins", std::to_string(layout::kMaxCount));
            set_custom(obj, "radius", "1");
            J second = obj;
            second["name"] = "rect_291 again";
            set_custom(second, "num_coins", std::to_string(c.coins - layout::kMaxCount));
            more.push_back(second);
          }
        for (auto& o : more) layer["objects"].push_back(o);
      }
      return 2;
    }, &unused);
    const auto read = layout::read_layout_path((data / "levels" / "Level16.json").string(), "levels/Level16.json");
    EngineOptions eo = source_options();
    eo.data_dir = data.string();
    Engine engine(eo);
    engine.system.quiet = true;
    Game game(engine, no_save());
    game.startup();
    PlayOptions o;
    o.layout = "Level16";
    o.autopilot = true;
    o.never_die = true;
    o.frames = 600;
    std::string error;
    int taken = 0, ring_coins = 0;
    const auto out = play_level(game, o, [&](std::uint64_t) {
      taken = ring_coins = 0;
      for (const auto& ring : game.session->coin_rings)
        for (const auto& coin : ring.coins) {
          if (coin->name.rfind("rect_291", 0) != 0) continue;
          ++ring_coins;
          taken += coin->fields.flag("point_awarded");
        }
      return true;
    }, &error);
    if (c.refused) {
      ASSERT_FALSE(read);
      // At the level's last body, the shape that passes the room.
      EXPECT_NE(read.error.find("): the layout's bodies and the coins of its rings take more than " +
                                std::to_string(layout::kMaxLevelShapes) + " shapes, the physics world's room for a level"),
                std::string::npos)
          << read.error;
      EXPECT_TRUE(out.is_null());
      EXPECT_EQ(error, read.error) << "the runner refuses with the reader's one message";
      continue;
    }
    ASSERT_TRUE(read) << read.error;
    ASSERT_FALSE(out.is_null()) << error;
    EXPECT_EQ(out["frames"].get<int>(), 600);
    EXPECT_EQ(ring_coins, c.coins);
    EXPECT_GE(game.physics.shape_count(), std::size_t(layout::kMaxLevelShapes) - 16) << "the world all but full";
    EXPECT_EQ(taken, c.coins) << "every coin of the stack taken";
    EXPECT_GE(out["coins"].get<double>(), double(c.coins));
    // The world is full: the turrets' later shots get none, but no coin goes without.
    for (const auto& l : engine.system.log_lines())
      EXPECT_TRUE(l.find("no body") == std::string::npos || l.find("coin") == std::string::npos) << l;
    game.leave_level();
  }
}

// Level 20 plays with its companion Level20_r, whose bodies share the
// world. Each layout within its own room, a ring of 1000 in the one and 1020
// bodies more in the other leave the world no room for every ring coin: the
// level is refused as it is set up, naming the coins, not played with
// coins the hero can never take.
TEST(HostileLevels, Level20WhoseCompanionTookTheRingsRoomIsRefused) {
  using J = nlohmann::ordered_json;
  const test::ScratchDir scratch("wb_hostile20");
  int unused = 0;
  const fs::path data = hostile_copy(scratch, "Level20", [](J& doc) {
    for (auto& layer : doc["layers"])
      for (auto& obj : layer["objects"])
        if (obj["name"] == "rect_2059") set_custom(obj, "num_coins", "1000");
    return 1;
  }, &unused);
  fs::remove(data / "levels" / "Level20_r.json");
  {
    std::ifstream in(fs::path(WB_SOURCE_DIR) / "levels" / "Level20_r.json");
    J doc = J::parse(in);
    J& objs = doc["layers"][0]["objects"];
    J plain = objs[0];
    plain["class"] = "";
    for (int i = 0; i < 1020; ++i) {
      plain["name"] = "block " + std::to_string(i);
      objs.push_back(plain);
    }
    std::ofstream(data / "levels" / "Level20_r.json") << doc.dump();
  }
  for (const char* name : {"Level20", "Level20_r"}) {
    const auto read = layout::read_layout_path((data / "levels" / (std::string(name) + ".json")).string(), name);
    EXPECT_TRUE(read) << read.error;
  }
  EngineOptions eo = source_options();
  eo.data_dir = data.string();
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  game.startup();
  PlayOptions o;
  o.layout = "Level20";
  o.never_die = true;
  o.frames = 30;
  std::string error;
  EXPECT_TRUE(play_level(game, o, nullptr, &error).is_null());
  EXPECT_NE(error.find(" coins have no body, the physics world full (\"rect_2059 coin "), std::string::npos) << error;
  EXPECT_FALSE(game.session->myLevel) << "nothing of the level is left";
}

}  // namespace
}  // namespace wb
