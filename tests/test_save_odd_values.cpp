// One odd value in a save file costs only itself: half of a character, bytes
// that are no UTF-8, a key written twice, a levels table past its most
// entries. The rest of the progress loads, and a win afterwards is kept.
#include <gtest/gtest.h>

#include <map>

#include "flow/level_record.h"
#include "services/save_schema.h"
#include "tests/save_folder_fixture.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The progress each file holds beside its odd value, member by top key.
const std::map<std::string, std::string> kProgress = {
    {"levels", R"("levels":{"Level2":{"completed":true,"best_score":9000,"stars":3}})"},
    {"coins", R"("coins":{"earned":500,"spent":0})"},
    {"hero_data", R"("hero_data":{"5":{"purchased":true,"noun":"Owl"}})"},
    {"powerups", R"("powerups":{"magnet":3})"},
    {"future", R"("future":{"keep":1})"}};

struct OddValue {
  const char* name;
  const char* key;     // the top key whose member the case writes instead of the progress's
  std::string member;  // that member, the odd value in it
  std::string after;   // appended after all members (a key written again)
  const char* logged;  // what the log says of it ("" when the file is clean)
  const char* at;      // where the odd value stood, as a JSON pointer
  json want;           // what stands there now (null: nothing)
  friend void PrintTo(const OddValue& c, std::ostream* os) { *os << c.name; }
};

std::string file_of(const OddValue& c) {
  std::string text = "{";
  for (const auto& [key, member] : kProgress) {
    if (text.size() > 1) text += ",";
    text += key == c.key ? c.member : member;
  }
  return text + c.after + "}";
}

// 300 levels of no layout, all sorting before the catalogue's.
std::string crowded_levels() {
  std::string l = R"("levels":{"Level2":{"completed":true,"best_score":9000,"stars":3})";
  for (int i = 0; i < 300; ++i) l += ",\"A" + std::to_string(1000 + i) + "\":{\"completed\":true}";
  return l + "}";
}

class SaveOddValue : public test::SaveFolderTest, public ::testing::WithParamInterface<OddValue> {};

TEST_P(SaveOddValue, CostsOnlyItselfAndALaterWinIsKept) {
  const OddValue& c = GetParam();
  const std::string text = file_of(c);
  write("savedata.json", text);
  std::vector<std::string> log;
  {
    auto s = make(log);
    EXPECT_EQ(s->load(), *c.logged ? "loaded (damaged fields reset)" : "loaded");
    if (*c.logged) {
      EXPECT_TRUE(said(log, std::string("savedata.json: ") + c.logged)) << (log.empty() ? "" : log.front());
    } else {
      EXPECT_TRUE(log.empty()) << log.front();
    }
    const json::json_pointer at(c.at);
    if (c.want.is_null()) EXPECT_FALSE(s->savedata.contains(at));
    else EXPECT_EQ(s->savedata.value(at, json()), c.want);
    record_level_end(s->record(), {"Level1", true, 1234, 20, 2});
    ASSERT_TRUE(s->save());
  }
  EXPECT_FALSE(said(log, "is not written"));
  // Read back as the next start reads it: the progress, the win, and the
  // odd value as it was taken.
  const json got = stored();
  EXPECT_EQ(got["levels"]["Level2"]["best_score"], 9000);
  EXPECT_EQ(got["levels"]["Level2"]["stars"], 3);
  EXPECT_EQ(got["coins"]["earned"], 520);
  EXPECT_EQ(got["hero_data"]["5"]["noun"], "Owl");
  EXPECT_EQ(got["powerups"]["magnet"], 3);
  EXPECT_EQ(got["future"]["keep"], 1);
  EXPECT_EQ(got["levels"]["Level1"]["completed"], true);
  EXPECT_EQ(got["levels"]["Level1"]["best_score"], 1234);
  const json::json_pointer at(c.at);
  if (c.want.is_null()) EXPECT_FALSE(got.contains(at));
  else EXPECT_EQ(got.value(at, json()), c.want);
  // The file as it was stays beside the save whenever something of it was lost.
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".invalid-") != std::string::npos) {
      ++copies;
      EXPECT_EQ(read(e.path()), text);
    }
  EXPECT_EQ(copies, *c.logged ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveOddValue,
    ::testing::Values(
        // What Python's json writes for a lone surrogate.
        OddValue{"LoneHighSurrogate", "future", R"("future":{"keep":1,"name":"a\ud800b"})", "",
                 "future.name held \\ud800, half of a character, read as U+FFFD", "/future/name", "a\xEF\xBF\xBD" "b"},
        OddValue{"LoneLowSurrogateInAHeroWord", "hero_data",
                 R"("hero_data":{"5":{"purchased":true,"noun":"Owl"},"6":{"noun":"\uDC00wl"}})", "",
                 "hero_data.6.noun held \\uDC00", "/hero_data/6/noun", "\xEF\xBF\xBDwl"},
        OddValue{"HighSurrogateBeforeAPlainEscape", "future", R"("future":{"keep":1,"name":"\ud800\u0041"})", "",
                 "future.name held \\ud800", "/future/name", "\xEF\xBF\xBD" "A"},
        OddValue{"HighSurrogateAtTheEnd", "future", R"("future":{"keep":1,"name":"x\udbff"})", "",
                 "future.name held \\udbff", "/future/name", "x\xEF\xBF\xBD"},
        OddValue{"LoneSurrogateInAKey", "future", R"("future":{"keep":1,"\ud800":2})", "",
                 "the key future.\xEF\xBF\xBD held \\ud800", "/future/\xEF\xBF\xBD", 2},
        OddValue{"ASurrogatePairIsOneCharacter", "future", R"("future":{"keep":1,"name":"\ud83d\ude00"})", "", "",
                 "/future/name", "\xF0\x9F\x98\x80"},
        OddValue{"Latin1Byte", "hero_data",
                 "\"hero_data\":{\"5\":{\"purchased\":true,\"noun\":\"Owl\"},\"6\":{\"noun\":\"Ow\xE9\"}}", "",
                 "hero_data.6.noun held bytes that are no UTF-8", "/hero_data/6/noun", "Ow\xEF\xBF\xBD"},
        OddValue{"CutCharacter", "future", "\"future\":{\"keep\":1,\"name\":\"\xE2\x82x\"}", "",
                 "future.name held bytes that are no UTF-8", "/future/name", "\xEF\xBF\xBDx"},
        OddValue{"OverlongSlash", "future", "\"future\":{\"keep\":1,\"name\":\"\xC0\xAF\"}", "",
                 "future.name held bytes", "/future/name", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        OddValue{"EncodedSurrogate", "future", "\"future\":{\"keep\":1,\"name\":\"\xED\xA0\x80\"}", "",
                 "future.name held bytes", "/future/name", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A key written again keeps the value written first, the last one
        // on the whole file's progress included.
        OddValue{"LevelsWrittenAgainEmpty", "", "", R"(,"levels":{})",
                 "levels is written twice; the value written first stands", "/levels/Level2/completed", true},
        OddValue{"CoinsWrittenAgain", "coins", R"("coins":{"earned":500,"spent":0,"spent":900})", "",
                 "coins.spent is written twice", "/coins/spent", 0},
        OddValue{"AKeyWrittenAgainAfterAValueTooLarge", "future", R"("future":{"keep":1,"n":1e999,"n":5})", "",
                 "future.n is written twice", "/future/n", nullptr},
        OddValue{"AListWrittenAgain", "future", R"("future":{"keep":1,"l":[1,{"a":2}],"l":[3]})", "",
                 "future.l is written twice", "/future/l", json::array({1, {{"a", 2}}})},
        OddValue{"KeysWrittenAgainInsideTheOneLeftOut", "future",
                 R"("future":{"keep":1,"o":{"a":1},"o":{"a":2,"a":3}})", "", "future.o is written twice",
                 "/future/o", {{"a", 1}}},
        // The catalogue's levels stand beside the 256 others the table keeps.
        OddValue{"ThreeHundredLevelsBeforeTheCatalogue", "levels", crowded_levels(), "",
                 "levels holds more than 256 entries: the 44 from A1256 on are dropped", "/levels/A1256", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A write the record cannot take is logged; one of a level the game plays
// always has room, and what is written reads back whole.
struct RefusedWrite {
  const char* name;
  std::string level;
  bool kept;
  std::string logged;
  friend void PrintTo(const RefusedWrite& c, std::ostream* os) { *os << c.name; }
};

class SaveRefusedWrite : public test::SaveFolderTest, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(SaveRefusedWrite, IsLoggedAndTheLevelsOfTheGameAlwaysFit) {
  const RefusedWrite& c = GetParam();
  std::vector<std::string> log;
  auto s = make(log);
  s->load();
  // The table full of levels of no layout, with the catalogue's beside them.
  for (int i = 0; i < int(save_schema::kMaxEntries); ++i) {
    const std::string name = std::to_string(1000 + i) + "A";
    s->record().set_flag({"levels", name, "completed"}, true);
  }
  for (const LevelEntry& e : shipped_catalogue().entries())
    if (e.layout != "Level1") s->record().set_flag({"levels", e.layout, "completed"}, true);
  ASSERT_TRUE(log.empty()) << log.front();
  record_level_end(s->record(), {c.level, true, 700, 5, 1});
  EXPECT_EQ(s->savedata["levels"].contains(c.level), c.kept);
  if (!c.logged.empty()) {
    EXPECT_TRUE(said(log, c.logged)) << (log.empty() ? "" : log.front());
  } else {
    EXPECT_TRUE(log.empty()) << log.front();
  }
  ASSERT_TRUE(s->save());
  const json mine = s->savedata;
  s.reset();
  log.clear();
  auto t = make(log);
  EXPECT_EQ(t->load(), "loaded");
  EXPECT_EQ(t->savedata, mine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusedWrite,
    ::testing::Values(RefusedWrite{"ALevelOfTheGame", "Level1", true, ""},
                      RefusedWrite{"ALevelOfNoLayout", "Bonus", false,
                                   "save: levels.Bonus.completed is not written: its table holds 256 entries"},
                      RefusedWrite{"ANameTooLong", std::string(70, 'L'), false,
                                   std::string("save: levels.").append(64, 'L').append(
                                       "....completed is not written: a key of it does not fit its table")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb
