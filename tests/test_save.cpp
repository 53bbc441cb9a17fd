#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/utf8.h"
#include "flow/save.h"
#include "fuzz/save_readers.h"
#include "services/save_schema.h"
#include "shipped_data.h"
#include "tests/scratch_dir.h"
#include "tests/unprivileged.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = wb::test::test_scratch_path("wb_save");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  wb::Save make() {
    return wb::Save(dir.string(), [this](const std::string& l) { log.push_back(l); });
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<fs::path> files_with(const std::string& tag) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(tag) != std::string::npos) out.push_back(e.path());
    return out;
  }
  bool logged(const std::string& part) {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The body of AnUnreadableSaveIsLeftInPlaceAndNotWrittenOver.
  void unreadable_save_cases();
  fs::path dir;
  std::vector<std::string> log;
};

// Progress the damaged cases below carry beside their one bad field, by top key.
const std::pair<const char*, const char*> kGoodFields[] = {
    {"levels", R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2}})"},
    {"powerups", R"("powerups":{"magnet":3})"},
    {"hero_data", R"("hero_data":{"5":{"purchased":true,"noun":"Owl"}})"},
    {"stats", R"("stats":{"head_bumps":4})"}};

// The keys of the members `members` (JSON text without its braces) holds at its top.
std::vector<std::string> top_keys(const std::string& members) {
  std::vector<std::string> keys;
  int depth = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const char c = members[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < members.size() && members[j] != '"') j += members[j] == '\\' ? 2 : 1;
      const std::size_t colon = members.find_first_not_of(" \n", j + 1);
      if (depth == 0 && colon != std::string::npos && members[colon] == ':')
        keys.push_back(members.substr(i + 1, j - i - 1));
      i = j;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

// The bad members beside the good ones they do not stand in for: a key is
// written once in a file the game takes whole.
std::string file_with(const std::string& field) {
  const auto named = top_keys(field);
  std::string text = "{" + field;
  for (const auto& [key, member] : kGoodFields)
    if (std::find(named.begin(), named.end(), key) == named.end()) text += std::string(",") + member;
  return text + "}";
}

struct DamagedField {
  const char* name;
  std::string field;  // JSON members put in the file beside the good ones
  const char* path;   // the path the log names
  const char* at;     // where the default must now stand, as a JSON pointer
  friend void PrintTo(const DamagedField& c, std::ostream* os) { *os << c.name; }
};

class SaveDamagedField : public SaveTest, public ::testing::WithParamInterface<DamagedField> {};

TEST_P(SaveDamagedField, OnlyThatFieldIsResetAndTheFileIsCopiedAside) {
  const auto& c = GetParam();
  const std::string text = file_with(c.field);
  write("savedata.json", text);
  auto s = make();
  EXPECT_EQ(s.load(), "loaded (damaged fields reset)");
  EXPECT_TRUE(logged(c.path)) << "the log names " << c.path;

  // The default stands where the bad value was (or nothing, where there is none).
  const json::json_pointer at(c.at);
  const json def = wb::Save::default_record();
  if (def.contains(at)) EXPECT_EQ(s.savedata[at], def[at]);
  else EXPECT_FALSE(s.savedata.contains(at));

  // Every other field's progress survives.
  const auto& sd = s.savedata;
  EXPECT_EQ(sd["levels"]["Level1"]["best_score"], 900);
  EXPECT_EQ(sd["levels"]["Level1"]["stars"], 2);
  EXPECT_EQ(sd["powerups"]["magnet"], 3);
  EXPECT_EQ(sd["hero_data"]["5"]["noun"], "Owl");
  EXPECT_EQ(sd["stats"]["head_bumps"], 4);

  // The file as it was is kept once beside the save, and loading again adds no copy.
  auto copies = files_with(".invalid-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read(copies[0]), text);
  ASSERT_TRUE(s.save());
  auto again = make();
  EXPECT_EQ(again.load(), "loaded");
  EXPECT_EQ(files_with(".invalid-").size(), 1u);
  EXPECT_EQ(read(copies[0]), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDamagedField,
    ::testing::Values(
        DamagedField{"NullCoins", R"("coins":{"earned":null,"spent":5})", "coins.earned", "/coins/earned"},
        DamagedField{"NullOptions", R"("options":null)", "options", "/options"},
        DamagedField{"TextScore", R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2},
                                    "Level2":{"best_score":"lots","completed":true}})",
                     "levels.Level2.best_score", "/levels/Level2/best_score"},
        DamagedField{"HugeCoins", R"("coins":{"earned":1e300})", "coins.earned", "/coins/earned"},
        DamagedField{"NegativeCount", R"("stats":{"head_bumps":4,"laser_kills":-4})", "stats.laser_kills",
                     "/stats/laser_kills"},
        DamagedField{"TooManyStars", R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2},
                                      "Level3":{"stars":7}})", "levels.Level3.stars", "/levels/Level3/stars"},
        DamagedField{"FractionalStars", R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2},
                                         "Level3":{"stars":1.5}})", "levels.Level3.stars", "/levels/Level3/stars"},
        DamagedField{"HeroLevelTooHigh", R"("hero_data":{"5":{"purchased":true,"noun":"Owl","level":1e300}})",
                     "hero_data.5.level", "/hero_data/5/level"},
        DamagedField{"LongHeroWord", R"("hero_data":{"5":{"purchased":true,"noun":"Owl","verb":")" +
                                         std::string(200, 'x') + R"("}})",
                     "hero_data.5.verb", "/hero_data/5/verb"},
        DamagedField{"UnknownHeroKey", R"("hero_data":{"5":{"purchased":true,"noun":"Owl"},"99":{"purchased":true}})",
                     "hero_data.99", "/hero_data/99"},
        DamagedField{"WeekdayOutOfRange", R"("last_gift_weekday":9)", "last_gift_weekday", "/last_gift_weekday"},
        DamagedField{"GiftsNotAList", R"("gifts":{"coin":1})", "gifts", "/gifts"},
        DamagedField{"WrongFlag", R"("ads_disabled":"yes")", "ads_disabled", "/ads_disabled"},
        DamagedField{"AchievementNotAFlag", R"("achievements":{"completed":{"level1-1":[1]}})",
                     "achievements.completed.level1-1", "/achievements/completed/level1-1"},
        DamagedField{"FreeCoinsDayText", R"("free_coins_day":"yesterday")", "free_coins_day", "/free_coins_day"},
        DamagedField{"FreeCoinsDayNull", R"("free_coins_day":null)", "free_coins_day", "/free_coins_day"},
        DamagedField{"FreeCoinsDayFlag", R"("free_coins_day":true)", "free_coins_day", "/free_coins_day"},
        DamagedField{"FreeCoinsDayList", R"("free_coins_day":[20000])", "free_coins_day", "/free_coins_day"},
        DamagedField{"FreeCoinsDayHuge", R"("free_coins_day":1e300)", "free_coins_day", "/free_coins_day"},
        DamagedField{"TooManyLevels",
                     [] {
                       std::string l = R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2})";
                       for (int i = 0; i < 300; ++i) l += ",\"Z" + std::to_string(1000 + i) + "\":{\"completed\":true}";
                       return l + "}";
                     }(),
                     "levels holds more than 256 entries: the 45 from Z1255 on are dropped", "/levels/Z1299"},
        // A number too large to read costs only its own field.
        DamagedField{"OverflowingCoins", R"("levels":{"Level1":{"completed":true,"best_score":900,"stars":2},
                                          "Level2":{"completed":true}},"coins":{"earned":1e999})",
                     "coins.earned is 1e999, a number too large to read", "/coins/earned"},
        DamagedField{"OverflowingNegative", R"("stats":{"head_bumps":4,"laser_kills":-1e999})", "stats.laser_kills",
                     "/stats/laser_kills"},
        DamagedField{"OverflowingLongWhole", R"("coins":{"spent":)" + std::string(400, '9') + "}", "coins.spent",
                     "/coins/spent"},
        DamagedField{"OverflowingExponent", R"("coins":{"spent":1E+99999999999999999999})", "coins.spent",
                     "/coins/spent"},
        DamagedField{"OverflowingUnknownKey", R"("future":{"n":1e400,"keep":1})", "future.n", "/future/n"},
        DamagedField{"OverflowingDeepInAHero", R"("hero_data":{"5":{"purchased":true,"noun":"Owl","color":{"r":1e309}}})",
                     "hero_data.5.color.r", "/hero_data/5/color/r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, UnknownKeysAreKeptAndWrittenBackUntouched) {
  write("savedata.json", R"({"future":{"deep":[1,{"x":null}],"n":1e300},"coins":{"earned":5,"tip":"hi"},
                             "levels":{"Level1":{"completed":true,"checkpoint":{"x":12.5}}}})");
  auto s = make();
  EXPECT_EQ(s.load(), "loaded");
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(files_with(".invalid-").empty());
  ASSERT_TRUE(s.save());
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata["future"], json::parse(R"({"deep":[1,{"x":null}],"n":1e300})"));
  EXPECT_EQ(t.savedata["coins"]["tip"], "hi");
  EXPECT_EQ(t.savedata["levels"]["Level1"]["checkpoint"]["x"], 12.5);
}

// Numbers too large to read are left out one by one, wherever they stand;
// everything around them, what only looks like one included, stays.
TEST_F(SaveTest, NumbersTooLargeToReadCostOnlyThemselves) {
  write("savedata.json", R"({"n":null,"future":[1,1e999,null,-1e999,2,{"x":1e400,"y":null}],"text":"1e999",
                             "1e999":true,"tiny":1e-999,"top":1.7976931348623157e308,"over":1.7976931348623159e308,
                             "zero":0e999999,"coins":{"earned":5}})");
  auto s = make();
  EXPECT_EQ(s.load(), "loaded (damaged fields reset)");
  const auto& sd = s.savedata;
  EXPECT_EQ(sd["future"], json::parse(R"([1,null,2,{"y":null}])"));
  EXPECT_TRUE(sd["n"].is_null());
  EXPECT_EQ(sd["text"], "1e999");
  EXPECT_EQ(sd["1e999"], true);
  EXPECT_EQ(sd["tiny"], 0.0);
  EXPECT_EQ(sd["top"], 1.7976931348623157e308);
  EXPECT_FALSE(sd.contains("over"));
  EXPECT_EQ(sd["zero"], 0.0);
  EXPECT_EQ(sd["coins"]["earned"], 5);
  for (const char* p : {"future[1] is 1e999", "future[3] is -1e999", "future[5].x is 1e400", "over is 1.79"})
    EXPECT_TRUE(logged(p)) << p;
  EXPECT_EQ(files_with(".invalid-").size(), 1u);
  // Malformed numbers are no record at all, as before.
  for (const char* bad : {R"({"a":01e999})", R"({"a":1e})", R"({"a":1e999.5})", R"({"a":-})", R"({"a":1e999)", "1e999",
                          "[1e999]", "-1e999 "}) {
    SCOPED_TRACE(bad);
    fs::remove_all(dir);
    fs::create_directories(dir);
    write("savedata.json", bad);
    auto t = make();
    EXPECT_EQ(t.load(), "fresh (corrupt file kept aside)");
  }
}

// Files the reader refuses before parsing: each is kept aside and the game
// starts from the backup, which holds the last good progress.
struct RefusedFile {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* why;
  friend void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }
};

class SaveRefusedFile : public SaveTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(SaveRefusedFile, IsKeptAsideAndTheBackupUsed) {
  {
    auto s = make();
    s.savedata["coins"]["earned"] = 30;
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(s.save());  // the backup holds the 30 too
  }
  fs::remove(dir / "savedata.json");
  GetParam().make(dir / "savedata.json");
  auto t = make();
  EXPECT_EQ(t.load(), "backup");
  EXPECT_EQ(t.savedata["coins"]["earned"], 30);
  EXPECT_TRUE(logged(GetParam().why)) << GetParam().why;
  EXPECT_EQ(files_with(".corrupt-").size(), 1u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "savedata.json")));
  ASSERT_TRUE(t.save());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "savedata.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusedFile,
    ::testing::Values(
        RefusedFile{"Huge",
                    [](const fs::path& f) {
                      std::ofstream o(f, std::ios::binary);
                      o << R"({"coins":{"earned":1},"pad":")" << std::string(1100000, 'x') << "\"}";
                    },
                    "larger than 1 MB"},
        RefusedFile{"Deep",
                    [](const fs::path& f) {
                      std::ofstream(f, std::ios::binary) << std::string(100000, '[') + std::string(100000, ']');
                    },
                    "nests deeper than 64"},
        RefusedFile{"DeepObjects",
                    [](const fs::path& f) {
                      std::string s;
                      for (int i = 0; i < 100000; ++i) s += "{\"a\":";
                      s += "1";
                      s += std::string(100000, '}');
                      std::ofstream(f, std::ios::binary) << "{\"coins\":" << s << "}";
                    },
                    "nests deeper than 64"},
        RefusedFile{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                    "not a regular file"},
        RefusedFile{"LinkToDevice", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                    "not a regular file"},
        RefusedFile{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root may rename in a read-only folder: as root the body runs as "nobody".
// A save there fails, saying what the folder refused.
TEST_F(SaveTest, ReadOnlyFolderSaysTheCorruptFileStayed) {
  const std::string skipped = wb::test::run_unprivileged(dir, [&] {
    write("savedata.json", "{ not json");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    auto s = make();
    EXPECT_EQ(s.load(), "fresh (corrupt file left in place)");
    EXPECT_FALSE(s.save());
    EXPECT_NE(s.last_error().find("(Permission denied)"), std::string::npos) << s.last_error();
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(logged("could not be kept aside"));
    EXPECT_FALSE(logged("; kept aside"));
    EXPECT_EQ(read(dir / "savedata.json"), "{ not json");
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A game saves at every checkpoint and result: a folder that keeps refusing
// is said once, not at each save (a Level 1 run in a read-only folder said
// it four times). Once a save has worked, the next failure is news again; a
// failure of another kind is said as it comes. As root the body runs as
// "nobody", whom the folder's permissions bind.
TEST_F(SaveTest, AFailureThatRepeatsIsSaidOnceUntilASaveWorks) {
  const fs::path saves = dir / "saves";
  fs::create_directories(saves);
  const std::string skipped = wb::test::run_unprivileged(dir, [&] {
    const auto failed_lines = [&] {
      return std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("save: failed:") == 0; });
    };
    const fs::perms ro = fs::perms::owner_read | fs::perms::owner_exec;
    wb::Save s(saves.string(), [this](const std::string& l) { log.push_back(l); });
    s.load();
    fs::permissions(saves, ro);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FALSE(s.save());
      EXPECT_NE(s.last_error().find("cannot make a file in"), std::string::npos) << s.last_error();
    }
    EXPECT_EQ(failed_lines(), 1);
    EXPECT_TRUE(logged("(Permission denied)"));

    fs::permissions(saves, fs::perms::owner_all);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(failed_lines(), 1);
    fs::permissions(saves, ro);
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(s.save());
    EXPECT_EQ(failed_lines(), 2) << "a failure after a save that worked is said again";

    // Another reason is said though the save before failed too: the folder
    // is gone and a file stands at its name.
    fs::permissions(saves, fs::perms::owner_all);
    fs::remove_all(saves);
    write("saves", "a file where the folder should be");
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(s.save());
    EXPECT_EQ(failed_lines(), 3) << s.last_error();
    EXPECT_NE(s.last_error().find("(Not a directory)"), std::string::npos) << s.last_error();
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// What the game writes it reads back whole: saved compactly and measured
// against the reader's 1 MB, a record too large keeps its known fields and
// loses the largest keys the game does not know, each logged; the backup is
// always a file the reader takes.
struct CapCase {
  const char* name;
  std::function<std::string()> file;  // the save file as found, written compactly
  std::vector<const char*> kept, lost;  // top keys that survive the rewrite, and those left out
  friend void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }
};

class SaveCap : public SaveTest, public ::testing::WithParamInterface<CapCase> {};

// Some progress and an unknown "pad", the whole exactly `bytes` long written compactly.
std::string record_of_size(std::size_t bytes) {
  json r = wb::Save::default_record();
  r["levels"]["Level2"]["completed"] = true;
  r["pad"] = "";
  const std::size_t base = r.dump().size();
  r["pad"] = std::string(bytes - base, 'x');
  return r.dump();
}

TEST_P(SaveCap, WhatIsWrittenReadsBackWhole) {
  const auto& c = GetParam();
  const std::string text = c.file();
  ASSERT_LE(text.size(), 1024u * 1024u) << "the reader must take the file as found";
  write("savedata.json", text);
  auto s = make();
  ASSERT_EQ(s.load(), "loaded");
  ASSERT_TRUE(s.save());
  ASSERT_TRUE(s.save());  // the first rewrite is now the backup
  for (const char* name : {"savedata.json", "savedata.json.bak"}) {
    SCOPED_TRACE(name);
    EXPECT_LE(fs::file_size(dir / name), 1024u * 1024u);
    // Each loads on its own, as it would after the other is lost.
    const fs::path alone = dir / "alone";
    fs::remove_all(alone);
    fs::create_directories(alone);
    fs::copy_file(dir / name, alone / "savedata.json");
    wb::Save t(alone.string());
    EXPECT_EQ(t.load(), "loaded");
    EXPECT_EQ(t.savedata, s.savedata);
    EXPECT_EQ(t.savedata["levels"]["Level2"]["completed"], true);
    for (const char* k : c.kept) EXPECT_TRUE(t.savedata.contains(k)) << k;
    for (const char* k : c.lost) EXPECT_FALSE(t.savedata.contains(k)) << k;
  }
  for (const char* k : c.lost) EXPECT_TRUE(logged(std::string("left out ") + k)) << k;
  if (c.lost.empty()) {
    EXPECT_TRUE(log.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCap,
    ::testing::Values(
        CapCase{"NestedUnknownList",
                [] {
                  json v = json::array();
                  for (int i = 0; i < 10000; ++i) v.push_back(1);
                  for (int d = 0; d < 57; ++d) v = json::array({v});
                  return json{{"levels", {{"Level2", {{"completed", true}}}}}, {"future", v}}.dump();
                },
                {"future"}, {}},
        CapCase{"FlatUnknownList",
                [] {
                  json r{{"levels", {{"Level2", {{"completed", true}}}}}};
                  r["future"] = json::array();
                  for (int i = 0; i < 250000; ++i) r["future"].push_back(1);
                  return r.dump();
                },
                {"future"}, {}},
        CapCase{"AtTheCap", [] { return record_of_size(1024 * 1024); }, {"pad"}, {}},
        // Numbers read as doubles are written longer ("1e5" as "100000.0"):
        // the list would pass the cap, the small key beside it stays.
        CapCase{"NumbersThatGrow",
                [] {
                  std::string t = R"({"levels":{"Level2":{"completed":true}},"tip":"hi","big":[)";
                  for (int i = 0; i < 200000; ++i) t += i ? ",1e5" : "1e5";
                  return t + "]}";
                },
                {"tip"}, {"big"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, OneByteOverTheCapLeavesOutWhatTheGameDoesNotKnow) {
  auto s = make();
  s.savedata = json::parse(record_of_size(1024 * 1024 + 1));
  s.savedata["levels"]["Level2"]["tip"] = "kept";
  const std::size_t over = s.savedata.dump().size() - (1024 * 1024 + 1);
  s.savedata["pad"] = std::string(s.savedata["pad"].get<std::string>().size() - over, 'x');
  ASSERT_EQ(s.savedata.dump().size(), 1024u * 1024u + 1);
  ASSERT_TRUE(s.save());
  EXPECT_TRUE(logged("left out pad"));
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_FALSE(t.savedata.contains("pad"));
  EXPECT_EQ(t.savedata["levels"]["Level2"]["tip"], "kept");
  EXPECT_EQ(t.savedata, s.savedata);
}

// The rules bound every known field, so the largest record they take (every
// table the game keys full beside the keys it names, the levels of the game
// among them, every key and text at its longest, all of it characters JSON
// writes six bytes long) is written whole, well under 1 MB, and loads back
// as it was.
TEST_F(SaveTest, TheLargestRecordTheRulesTakeIsWrittenWhole) {
  namespace ss = wb::save_schema;
  // Characters written as \u00XX.
  std::string wide;
  for (char c = 1; c < 32; ++c)
    if (std::string("\b\f\n\r\t").find(c) == std::string::npos) wide += c;
  auto key = [&](std::size_t n) {
    std::string k(ss::kMaxText, wide[0]);
    k[0] = wide[n % wide.size()];
    k[1] = wide[n / wide.size() % wide.size()];
    return k;
  };
  json sd = wb::Save::default_record();
  for (std::size_t i = 0; i < ss::kMaxEntries; ++i) {
    sd["stats"][key(i)] = 1e9;
    sd["powerups"][key(i)] = 1e9;
    sd["achievements"]["completed"][key(i)] = false;
    sd["scenes_seen"][key(i)] = false;
    sd["levels"][key(i)] = {{"completed", false}, {"unlocked", false}, {"best_score", 999999999999.123},
                            {"stars", 3}, {"best_coins", 999999999.12345678}, {"coins_total", 1e9}};
  }
  // As many levels of the game again, the most that stand beside the others.
  std::vector<std::string> levels;
  for (std::size_t i = 0; i < 2 * ss::kMaxEntries; ++i) {
    std::string name = key(i);
    name[2] = wide[1];
    levels.push_back(name);
    if (i < ss::kMaxEntries) sd["levels"][name] = sd["levels"][key(i)];
  }
  for (int h = 1; h <= wb::kHeroCount; ++h) {
    json& r = sd["hero_data"][std::to_string(h)];
    for (const char* f : {"purchased", "unlocked", "rainbow_effect_unlocked", "rainbow_effect"}) r[f] = false;
    r["level"] = 4;
    for (const char* f : {"adjective", "noun", "verb"}) r[f] = key(std::size_t(h));
    r["color"] = {{"r", 0.12345678901234567}, {"g", 0.12345678901234567}, {"b", 0.12345678901234567}};
  }
  sd["gifts"] = json::array();
  for (std::size_t i = 0; i < ss::kMaxGifts; ++i) sd["gifts"].push_back(key(i));
  for (const char* f : {"last_gift_day", "gift_collected_day", "free_coins_day", "version"}) sd[f] = 1e9;
  sd["next_interstatal_ad_counter"] = -1e9;
  sd["menu"]["hero"] = 20;
  json copy = sd;
  ASSERT_EQ(ss::check(copy, ss::OwnKeys(levels)), std::vector<std::string>{});
  ASSERT_EQ(ss::unknown_keys(sd).size(), 0u);
  auto s = make();
  s.set_levels(levels);
  s.savedata = sd;
  ASSERT_TRUE(s.save());
  EXPECT_TRUE(log.empty());
  EXPECT_LT(fs::file_size(dir / "savedata.json"), 800u * 1024u);
  auto t = make();
  t.set_levels(levels);
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_TRUE(t.savedata == sd) << json::diff(t.savedata, sd).dump().substr(0, 400);
}

// A save file the reader would refuse, found at the next save (an older
// build, a hand, a full disk), never replaces the good backup: it is kept
// aside, and the new save and the old backup both load.
struct BadMainCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  friend void PrintTo(const BadMainCase& c, std::ostream* os) { *os << c.name; }
};

class SaveBadMain : public SaveTest, public ::testing::WithParamInterface<BadMainCase> {};

TEST_P(SaveBadMain, NeverBecomesTheBackup) {
  auto s = make();
  s.savedata["coins"]["earned"] = 30;
  ASSERT_TRUE(s.save());
  ASSERT_TRUE(s.save());
  const std::string good = read(dir / "savedata.json.bak");
  fs::remove(dir / "savedata.json");
  GetParam().make(dir / "savedata.json");
  s.savedata["coins"]["earned"] = 40;
  ASSERT_TRUE(s.save());
  EXPECT_EQ(read(dir / "savedata.json.bak"), good);
  EXPECT_EQ(files_with(".corrupt-").size(), 1u);
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata["coins"]["earned"], 40);
  fs::remove(dir / "savedata.json");
  auto u = make();
  EXPECT_EQ(u.load(), "backup");
  EXPECT_EQ(u.savedata["coins"]["earned"], 30);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveBadMain,
    ::testing::Values(
        BadMainCase{"OverTheCap",
                    [](const fs::path& f) {
                      std::ofstream(f, std::ios::binary) << R"({"pad":")" << std::string(1100000, 'x') << "\"}";
                    }},
        BadMainCase{"NotJson", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "{ not json"; }},
        BadMainCase{"TooDeep",
                    [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(70, '[') + std::string(70, ']'); }},
        BadMainCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever lies where a temp file might go is left alone: the save writes
// a fresh file of its own, never through a link, never into a pipe.
struct InTheWay {
  const char* name;
  const char* at;  // the name taken
  std::function<void(const fs::path& at, const fs::path& victim)> make;
  friend void PrintTo(const InTheWay& c, std::ostream* os) { *os << c.name; }
};

class SaveInTheWay : public SaveTest, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(SaveInTheWay, IsLeftAloneAndTheSaveWritten) {
  const auto& c = GetParam();
  const fs::path victim = dir / "victim.txt";
  write("victim.txt", "not a save");
  {
    auto s = make();
    s.savedata["coins"]["earned"] = 30;
    ASSERT_TRUE(s.save());  // there is a file to back up
  }
  c.make(dir / c.at, victim);
  const auto before = fs::symlink_status(dir / c.at).type();
  auto s = make();
  ASSERT_EQ(s.load(), "loaded");
  s.savedata["coins"]["earned"] = 50;
  ASSERT_TRUE(s.save());
  ASSERT_TRUE(s.save());
  EXPECT_EQ(read(victim), "not a save");
  if (std::string(c.at) != "savedata.json.bak") {
    EXPECT_EQ(fs::symlink_status(dir / c.at).type(), before);
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "savedata.json")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "savedata.json.bak")));
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata["coins"]["earned"], 50);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveInTheWay,
    ::testing::Values(
        InTheWay{"FifoAtTheOldTempName", "savedata.json.tmp",
                 [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        InTheWay{"LinkAtTheOldTempName", "savedata.json.tmp",
                 [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
        InTheWay{"DanglingLinkAtTheOldTempName", "savedata.json.tmp",
                 [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim.string() + ".none", at); }},
        InTheWay{"FolderAtTheOldTempName", "savedata.json.tmp",
                 [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
        InTheWay{"LinkAtTheBackup", "savedata.json.bak",
                 [](const fs::path& at, const fs::path& victim) {
                   fs::remove(at);
                   fs::create_symlink(victim, at);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, RoundTripKeepsEveryField) {
  auto s = make();
  EXPECT_EQ(s.load(), "fresh");
  s.savedata["coins"]["earned"] = 1400;
  s.savedata["powerups"]["magnet"] = 3;
  s.savedata["achievements"]["completed"]["level1-1"] = true;
  s.savedata["last_gift_weekday"] = 4;
  ASSERT_TRUE(s.save());

  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata, s.savedata);
  EXPECT_DOUBLE_EQ(t.get_coins(), 1400);
}

TEST_F(SaveTest, PartialFileIsMergedOverTheDefaults) {
  write("savedata.json", R"({"coins":{"earned":50},"options":{"music":false},"stats":{"head_bumps":"bad"},
                           "hero_data":{"3":{"unlocked":true}}})");
  auto s = make();
  EXPECT_EQ(s.load(), "loaded (damaged fields reset)");
  EXPECT_EQ(s.savedata["coins"]["earned"], 50);
  EXPECT_EQ(s.savedata["coins"]["spent"], 0);
  EXPECT_EQ(s.savedata["options"]["music"], false);
  EXPECT_EQ(s.savedata["options"]["sound"], true);
  // A damaged counter keeps the default so readers always find a number.
  EXPECT_EQ(s.savedata["stats"]["head_bumps"], 0);
  EXPECT_TRUE(s.savedata["stats"].contains("perfect_flags"));
  EXPECT_EQ(s.savedata["hero_data"]["3"]["unlocked"], true);
  for (const char* k : {"options", "stats", "achievements", "coins", "powerups", "gifts", "last_gift_weekday",
                        "next_interstatal_ad_counter", "ads_disabled", "hero_data", "levels"})
    EXPECT_TRUE(s.savedata.contains(k)) << k;
}

TEST_F(SaveTest, CorruptFileIsKeptAsideAndTheBackupUsed) {
  {
    auto s = make();
    s.savedata["coins"]["earned"] = 10;
    ASSERT_TRUE(s.save());
    s.savedata["coins"]["earned"] = 20;
    ASSERT_TRUE(s.save());  // the file with 10 is now the backup
  }
  write("savedata.json", "{ not json");

  auto t = make();
  EXPECT_EQ(t.load(), "backup");
  EXPECT_EQ(t.savedata["coins"]["earned"], 10);
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
      ++aside;
      EXPECT_EQ(read(e.path()), "{ not json");
    }
  EXPECT_EQ(aside, 1);
  EXPECT_FALSE(log.empty());
}

TEST_F(SaveTest, CorruptFileWithoutBackupStartsFresh) {
  write("savedata.json", "[1,2,3]");
  auto s = make();
  EXPECT_EQ(s.load(), "fresh (corrupt file kept aside)");
  EXPECT_EQ(s.savedata, wb::Save::default_record());
}

TEST_F(SaveTest, InterruptedWriteLosesNothing) {
  auto s = make();
  s.savedata["coins"]["earned"] = 77;
  ASSERT_TRUE(s.save());
  // A crash after writing the temporary file but before the rename.
  write("savedata.json.tmp", R"({"coins":{"earned":1})");
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata["coins"]["earned"], 77);
}

TEST_F(SaveTest, FailedWriteIsReported) {
  fs::path blocked = dir / "file";
  write("file", "x");
  wb::Save s((blocked / "sub").string(), [this](const std::string& l) { log.push_back(l); });
  EXPECT_FALSE(s.save());
  EXPECT_FALSE(s.last_error().empty());
  ASSERT_FALSE(log.empty());
}

// A name, a word or a key holds 64 characters however many bytes each takes:
// a hero's adjective of 40 "é" (80 bytes) was once dropped as too long. What
// the reader takes stays as it was; past 64 characters it takes the default,
// and a write keeps the first 64, which the reader then takes.
TEST_F(SaveTest, NamesAndKeysHoldSixtyFourCharactersOfAnyWidth) {
  const auto times = [](const std::string& c, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += c;
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {"40 of two bytes", times("\u00e9", 40), true},
      {"64 of two bytes", times("\u00e9", 64), true},
      {"64 of three bytes", times("\u20ac", 64), true},
      {"64 of four bytes", times("\U0001D11E", 64), true},
      {"64 of one byte", std::string(64, 'x'), true},
      {"65 of two bytes", times("\u00e9", 65), false},
      {"65 of one byte", std::string(65, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const json file = {{"hero_data", {{"5", {{"purchased", true}, {"adjective", c.text}}}}},
                       {"stats", {{c.text, 3}}}};
    write("savedata.json", file.dump());
    auto s = make();
    EXPECT_EQ(s.load(), c.taken ? "loaded" : "loaded (damaged fields reset)");
    const wb::SaveView r = std::as_const(s).record();
    EXPECT_EQ(r.text({"hero_data", "5", "adjective"}).has_value(), c.taken);
    if (c.taken) {
      EXPECT_EQ(r.text({"hero_data", "5", "adjective"}).value_or(""), c.text);
    }
    EXPECT_EQ(s.savedata["stats"].contains(c.text), c.taken);
    EXPECT_TRUE(s.savedata["hero_data"]["5"]["purchased"]) << "the rest of the hero stays";

    // Written, the text keeps its first 64 characters whole, and reads back.
    const std::string twice = c.text + c.text;
    s.record().set_text({"hero_data", "5", "adjective"}, twice);
    const std::string kept = s.savedata["hero_data"]["5"]["adjective"];
    EXPECT_EQ(kept, twice.substr(0, kept.size()));
    EXPECT_EQ(wb::utf8_length(kept), 64u);
    ASSERT_TRUE(s.save());
    auto again = make();
    EXPECT_EQ(again.load(), "loaded");
    EXPECT_EQ(again.savedata["hero_data"]["5"]["adjective"], kept);
  }
}

// A message names a long key or value by its start, cut before a character
// and never inside one: the log stays UTF-8 whatever the file held.
TEST(SaveMessages, CutALongKeyOrValueBeforeACharacter) {
  std::string long_key;
  for (int i = 0; i < 70; ++i) long_key += "\u00e9";  // 140 bytes, two a character
  long_key = "x" + long_key;  // a character then starts at every odd byte
  json stored = {{"levels", {{long_key, {{"completed", true}}}}},
                 {"hero_data", {{"5", {{"noun", long_key}}}}}};
  const auto problems = wb::save_schema::check(stored);
  ASSERT_EQ(problems.size(), 2u);
  const auto whole_characters = [](const std::string& t) {
    for (std::size_t i = 0; i < t.size();) {
      const auto c = static_cast<unsigned char>(t[i]);
      const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      if (n == 0 || i + n > t.size()) return false;
      for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
      i += n;
    }
    return true;
  };
  for (const auto& p : problems) {
    EXPECT_TRUE(whole_characters(p)) << p;
    EXPECT_NE(p.find("..."), std::string::npos) << p;
  }
}

// What a file holds reaches the log short and escaped, wherever it stands:
// a token the parser stopped in, a key, a value, a number too large to read.
// No line is long (its two paths aside) and none holds a byte a terminal
// would act on.
TEST_F(SaveTest, MessagesShowTheFilesTextShortAndEscaped) {
  const std::string xs(100000, 'x');
  std::string e_acutes;
  for (int i = 0; i < 1000; ++i) e_acutes += "\u00e9";
  struct Case {
    const char* what;
    std::string file, says;
  } cases[] = {
      {"a string never closed", R"({"a":")" + xs, "last read: '\"" + std::string(36, 'x') + "...'"},
      {"an escape sequence in a key", R"({"stats":{"\u001b[31mred":"x"}})",
       "stats.\\x1b[31mred is \"x\", not a whole number"},
      {"an escape sequence in a value", R"({"coins":{"earned":"\u001b[2J)" + xs + R"("}})",
       "coins.earned is \"\\x1b[2J" + std::string(33, 'x') + "...\", not a number"},
      {"a long value of another script", R"({"hero_data":{"5":{"noun":")" + e_acutes + R"("}}})",
       "hero_data.5.noun is \""},
      {"a number too large to read", R"({"n":1)" + std::string(100000, '0') + "}",
       "n is 1" + std::string(36, '0') + "..., a number too large to read"},
      {"a key too long", R"({"levels":{")" + xs + R"(":{}}})", "levels." + std::string(64, 'x') + "... is a key longer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.clear();
    write("savedata.json", c.file);
    make().load();
    EXPECT_TRUE(logged(c.says)) << c.says;
    ASSERT_FALSE(log.empty());
    for (const auto& l : log) {
      EXPECT_LT(l.size(), 600u) << l.substr(0, 600);
      for (char ch : l) ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << l;
    }
  }
}

// A file with many bad values of one kind logs the first five of that kind
// and one line with how many more: 50,000 bad stats once wrote 6.1 MB to
// stderr at start, a line each. Every bad value is still dropped, and each
// kind keeps its own five.
TEST_F(SaveTest, ManyBadValuesOfAKindLogTheFirstFiveAndHowManyMore) {
  struct Case {
    int bad_stats, twice;  // stats entries that are no count, keys written twice
    std::size_t lines;     // logged about the file's values (a bad coins.earned too), the copy aside apart
    std::string more;      // "" when no line says how many more
  } cases[] = {
      {5, 0, 6, ""},
      {6, 0, 7, "1 more values of stats.* that do not fit, not listed one by one"},
      {50000, 7, 13, "49995 more values of stats.* that do not fit, not listed one by one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad_stats);
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.clear();
    std::string text = R"({"coins":{"earned":"lots"},"future":{)";
    for (int i = 0; i < c.twice; ++i) {
      const std::string key = "\"k" + std::to_string(i) + "\"";
      text += (i ? "," : "") + key + ":1," + key + ":2";
    }
    text += R"(},"stats":{"head_bumps":4)";
    for (int i = 0; i < c.bad_stats; ++i) text += ",\"s" + std::to_string(i) + "\":\"x\"";
    write("savedata.json", text + "}}");
    auto s = make();
    EXPECT_EQ(s.load(), "loaded (damaged fields reset)");
    EXPECT_EQ(s.savedata["stats"].size(), wb::Save::default_record()["stats"].size());
    EXPECT_EQ(s.savedata["stats"]["head_bumps"], 4);
    std::size_t about_values = 0, bytes = 0;
    for (const auto& l : log) {
      bytes += l.size();
      about_values += l.find(" is kept as ") == std::string::npos;
    }
    EXPECT_EQ(about_values, c.lines) << log.size();
    EXPECT_LT(bytes, 4000u);
    EXPECT_TRUE(logged("coins.earned is \"lots\""));
    EXPECT_EQ(logged("more values of stats.*"), !c.more.empty());
    EXPECT_TRUE(c.more.empty() || logged(c.more)) << c.more;
    EXPECT_EQ(logged("2 more keys written twice, not listed one by one"), c.twice > 0);
  }
}

// Saves the fuzzer once found troublesome still load into a record every
// reader can trust; the game's readers and writers run over it (and over the
// file as it parses, past the schema) without a fault, what they write stays
// inside the rules, and it writes and reads back unchanged.
TEST_F(SaveTest, ReadsEveryFuzzRegressionIntoATrustedRecord) {
  const fs::path regressions = fs::path(WB_SOURCE_DIR) / "tests" / "fuzz" / "save-regressions";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(regressions)) {
    SCOPED_TRACE(entry.path().filename().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(entry.path(), dir / "savedata.json");
    auto s = make();
    const std::string how = s.load();
    EXPECT_TRUE(how == "loaded" || how == "loaded (damaged fields reset)" || how == "fresh (corrupt file kept aside)")
        << how;
    json copy = s.savedata;
    EXPECT_EQ(wb::save_schema::check(copy), std::vector<std::string>{});
    const json defaults = wb::Save::default_record();
    for (const auto& [key, value] : defaults.items()) EXPECT_TRUE(s.savedata.contains(key)) << key;
    namespace sr = wb::save_readers;
    const auto& cat = wb::shipped_catalogue();
    EXPECT_NO_THROW(sr::read_all(cat, s.record()));
    EXPECT_NO_THROW(sr::write_all(cat, s.record()));
    copy = s.savedata;
    EXPECT_EQ(wb::save_schema::check(copy), std::vector<std::string>{});
    json raw = json::parse(read(entry.path()), nullptr, false);
    if (raw.is_object()) {
      EXPECT_NO_THROW(sr::read_all(cat, raw));
      EXPECT_NO_THROW(sr::write_all(cat, raw));
    }
    ASSERT_TRUE(s.save());
    auto again = make();
    EXPECT_EQ(again.load(), "loaded");
    EXPECT_EQ(again.savedata, s.savedata);
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(SaveDir, OptionThenEnvironment) {
  EXPECT_EQ(wb::default_save_dir("/x/y"), "/x/y");
  ::setenv("WINGBEAT_SAVE_DIR", "/from/env", 1);
  EXPECT_EQ(wb::default_save_dir(""), "/from/env");
  ::unsetenv("WINGBEAT_SAVE_DIR");
  EXPECT_NE(wb::default_save_dir("").find("wingbeat"), std::string::npos);
}

// The game in its window keeps its progress where the runner does: the
// folder of --save-dir, else of WINGBEAT_SAVE_DIR (set but empty is unset).
TEST_F(SaveTest, TheGameTakesItsFolderFromTheOptionThenTheEnvironment) {
  if (!fs::exists("wingbeat")) GTEST_SKIP() << "run from the build folder";
  const fs::path env = dir / "env", opt = dir / "opt";
  for (const fs::path& d : {env, opt}) {
    fs::create_directories(d);
    // A damaged field makes the game name the file it read.
    std::ofstream(d / "savedata.json") << R"({"coins":{"earned":"lots"}})";
  }
  struct Case {
    std::string env_value, args;
    const fs::path* read;  // the folder whose file the game names, null for neither
  };
  const Case cases[] = {{env.string(), "", &env}, {env.string(), "--save-dir '" + opt.string() + "'", &opt},
                        {"", "--save-dir '" + opt.string() + "'", &opt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env_value + " " + c.args);
    const std::string err = (dir / "err.txt").string();
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy WINGBEAT_SAVE_DIR='" + c.env_value +
                            "' timeout 120 ./wingbeat --data '" + WB_SOURCE_DIR + "' --frames 3 " + c.args + " 2>'" +
                            err + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    const std::string said = read(err);
    EXPECT_NE(said.find((*c.read / "savedata.json").string() + ": coins.earned"), std::string::npos) << said;
  }
}

// A save the system will not let the game read (its permissions) is not
// damaged: it is left where it is, the log says why, and nothing of this run
// is written over it, also when it turns unreadable during the run. Root
// reads a file whatever its permissions: as root the body runs as "nobody".
TEST_F(SaveTest, AnUnreadableSaveIsLeftInPlaceAndNotWrittenOver) {
  const std::string skipped = wb::test::run_unprivileged(dir, [&] { unreadable_save_cases(); });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

void SaveTest::unreadable_save_cases() {
  struct Case {
    const char* name;
    bool backup;
    const char* how;
  };
  for (const Case& c : {Case{"with a backup", true, "backup"}, Case{"alone", false, "fresh (unreadable file left in place)"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.clear();
    {
      auto s = make();
      s.savedata["coins"]["earned"] = 20;
      ASSERT_TRUE(s.save());
      s.savedata["coins"]["earned"] = 30;
      ASSERT_TRUE(s.save());
      if (!c.backup) fs::remove(dir / "savedata.json.bak");
    }
    const std::string main = read(dir / "savedata.json");
    fs::permissions(dir / "savedata.json", fs::perms::none);
    auto s = make();
    EXPECT_EQ(s.load(), c.how);
    EXPECT_EQ(s.savedata["coins"]["earned"], c.backup ? 20 : 0);
    EXPECT_TRUE(logged("savedata.json cannot be read (Permission denied); it is left in place"));
    s.savedata["coins"]["earned"] = 99;
    EXPECT_FALSE(s.save());
    EXPECT_NE(s.last_error().find("this run saves nothing over it"), std::string::npos);
    fs::permissions(dir / "savedata.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read(dir / "savedata.json"), main);
    EXPECT_TRUE(files_with(".corrupt-").empty());
    EXPECT_TRUE(files_with(".tmp-").empty());
  }
  // Readable at the start, not at the next save.
  auto s = make();
  EXPECT_EQ(s.load(), "loaded");
  const std::string main = read(dir / "savedata.json");
  fs::permissions(dir / "savedata.json", fs::perms::none);
  s.savedata["coins"]["earned"] = 77;
  EXPECT_FALSE(s.save());
  EXPECT_FALSE(s.save());
  fs::permissions(dir / "savedata.json", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read(dir / "savedata.json"), main);
  EXPECT_TRUE(files_with(".tmp-").empty());
}

}  // namespace
