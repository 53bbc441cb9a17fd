// The save record as the game reads and writes it: no stored value makes a
// read throw or overflow, and every write stays inside what the reader takes
// back, so a write at a field's limit never costs the field at the next start.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "flow/level_record.h"
#include "flow/save.h"
#include "screens/daily_gift_rules.h"
#include "screens/main_menu_rules.h"
#include "services/save_record.h"
#include "services/save_schema.h"
#include "shipped_data.h"

namespace wb {
namespace {

using nlohmann::json;
namespace mr = menu_rules;

// A value put in the record (past the reader, as a hand or an older build
// could) and what the typed read makes of it.
struct HostileRead {
  // Each name becomes the last part of the test's name through the lambda at the end of the
  // instantiation, so it must be unique among the cases and hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  const char* at;  // JSON pointer of the value
  json value;
  // The result is wrapped in json so that numbers, flags, texts and lists fit one field. A case
  // that reads through a game rule expects that rule's fallback instead of null, such as level 1
  // for a hero whose stored level is 1e300.
  std::function<json(SaveView)> read;  // null when the read gives nothing
  // Compared as json, so numbers match by value whatever their type (20000 equals 20000.0), while
  // a flag never equals a number.
  json want;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
  // instead of the struct's raw bytes.
  friend void PrintTo(const HostileRead& c, std::ostream* os) { *os << c.name; }
};

// The optional itself is tested, not its value, so a stored 0, false or "" stays distinct from the
// null that stands for nothing read.
json opt(const std::optional<double>& v) { return v ? json(*v) : json(); }
json opt(const std::optional<bool>& v) { return v ? json(*v) : json(); }
json opt(const std::optional<std::string>& v) { return v ? json(*v) : json(); }

const auto free_day = [](SaveView r) { return opt(r.number({"free_coins_day"})); };

class SaveRecordRead : public ::testing::TestWithParam<HostileRead> {};

TEST_P(SaveRecordRead, GivesNothingForAValueOutsideItsRule) {
  const auto& c = GetParam();
  json sd = Save::default_record();
  // The pointer creates the tables missing on its way. Under a null, a token of digits such as "6"
  // would create a list, so the hero cases rely on the default record already holding hero_data as
  // an object.
  sd[json::json_pointer(c.at)] = c.value;
  json got;
  // The json turns into a view of the record in the call. A throw ends the test here, so `got` is
  // never compared without having been read.
  ASSERT_NO_THROW(got = c.read(sd));
  EXPECT_EQ(got, c.want);
}

// The day cases try four wrong types, then a huge and a fractional number; the plain 20000 shows
// that the same path does give a value once it fits. The word of 65 characters is one past the
// longest the record takes, and the text "3" is not turned into 3 stars.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRecordRead,
    ::testing::Values(
        HostileRead{"FreeCoinsDayText", "/free_coins_day", "yesterday", free_day, nullptr},
        HostileRead{"FreeCoinsDayNull", "/free_coins_day", nullptr, free_day, nullptr},
        HostileRead{"FreeCoinsDayFlag", "/free_coins_day", true, free_day, nullptr},
        HostileRead{"FreeCoinsDayList", "/free_coins_day", json::array({1}), free_day, nullptr},
        HostileRead{"FreeCoinsDayHuge", "/free_coins_day", 1e300, free_day, nullptr},
        HostileRead{"FreeCoinsDayFraction", "/free_coins_day", 20000.5, free_day, nullptr},
        HostileRead{"FreeCoinsDay", "/free_coins_day", 20000, free_day, 20000.0},
        HostileRead{"CoinsNegative", "/coins/earned", -3,
                    [](SaveView r) { return json(mr::coin_balance(r)); }, 0.0},
        HostileRead{"CoinsTableIsText", "/coins", "lots",
                    [](SaveView r) { return json(mr::coin_balance(r)); }, 0.0},
        HostileRead{"FlagIsOne", "/options/music", 1,
                    [](SaveView r) { return opt(r.flag({"options", "music"})); }, nullptr},
        HostileRead{"WordTooLong", "/hero_data/6/noun", std::string(65, 'x'),
                    [](SaveView r) { return json(mr::hero_with_custom(r, 6).noun == hero_record(6)->noun); }, true},
        HostileRead{"WordIsANumber", "/hero_data/6/noun", 7,
                    [](SaveView r) { return opt(r.text({"hero_data", "6", "noun"})); }, nullptr},
        HostileRead{"HeroTableIsAList", "/hero_data/6", json::array({1, 2}),
                    [](SaveView r) { return json(mr::hero_level(r, 6)); }, 1},
        HostileRead{"HeroLevelHuge", "/hero_data/17/level", 1e300,
                    [](SaveView r) { return json(mr::hero_level(r, 17)); }, 1},
        HostileRead{"StarsAsText", "/levels/Level1/stars", "3",
                    [](SaveView r) { return json(mr::level_stars(shipped_catalogue(), r, 1)); }, 0},
        HostileRead{"BestScoreNegative", "/levels/Level1/best_score", -1e300,
                    [](SaveView r) { return json(mr::level_best_score(shipped_catalogue(), r, 1)); }, 0.0},
        HostileRead{"ChosenHeroHuge", "/menu/hero", 1e300, [](SaveView r) { return json(mr::chosen_hero(r)); }, 17},
        HostileRead{"GiftsHoldANumber", "/gifts", json::array({"coin", 3}),
                    [](SaveView r) { return json(r.texts({"gifts"})); }, json::array()},
        HostileRead{"WeekdayNull", "/last_gift_weekday", nullptr,
                    [](SaveView r) { return opt(r.number({"last_gift_weekday"})); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad stored value reads as nothing, but a path or type the schema does not have throws, so a
// misspelt key in the game's code shows at once instead of passing for an empty field.
TEST(SaveRecord, APathTheSchemaLacksIsTheCallersFault) {
  json sd = Save::default_record();
  SaveRecord r(sd);
  EXPECT_THROW(r.number({"coins", "bonus"}), std::logic_error);
  EXPECT_THROW(r.flag({"coins", "earned"}), std::logic_error);  // a number, not a flag
  EXPECT_THROW(r.set_null({"coins", "earned"}), std::logic_error);
  EXPECT_THROW(r.erase({"levels", "Level1", "notes"}), std::logic_error);
  // The record writes straight through to `sd`, so comparing `sd` shows that the refused calls
  // left nothing half done.
  EXPECT_EQ(sd, Save::default_record());
}

// What the game writes at and past a field's limit: the value stays inside
// the range its reader takes, so the schema finds nothing to drop.
struct LimitWrite {
  const char* name;
  // Merged into the raw json, past the record's own checks, so a case can start from a state the
  // record would not write, such as a text where the menu table belongs.
  json start;  // merged over the default record
  // The record is passed by value, yet its writes land in the json it was made from, which is what
  // the test looks at afterwards.
  std::function<void(SaveRecord)> write;
  const char* at;  // JSON pointer of the value written
  json want;       // null: nothing there
  friend void PrintTo(const LimitWrite& c, std::ostream* os) { *os << c.name; }
};

class SaveRecordWrite : public ::testing::TestWithParam<LimitWrite> {};

TEST_P(SaveRecordWrite, StaysInsideWhatTheReaderTakes) {
  const auto& c = GetParam();
  json sd = Save::default_record();
  Save::merge_over(sd, c.start);
  c.write(sd);
  const json::json_pointer at(c.at);
  // Null in `want` asks for the key to be absent; a null stored there would fail.
  if (c.want.is_null()) EXPECT_FALSE(sd.contains(at)) << sd.dump();
  else EXPECT_EQ(sd.value(at, json()), c.want);
  json copy = sd;
  // The check covers the whole record, so an unfit value that the write left anywhere other than
  // at `at` fails the case too.
  EXPECT_EQ(save_schema::check(copy), std::vector<std::string>{});
}

// Called with 64, the most the list holds, and with 65, one past it.
std::vector<std::string> gifts(int n) { return std::vector<std::string>(std::size_t(n), "coin"); }

// Fills the table to its last entry with names other than Level1, so a win on Level1 needs an
// entry that is not there. The record in this case is made straight from the json;
// test_save_odd_values.cpp goes through Save::record() and expects Level1 to fit beside a full
// table.
json full_levels() {
  json l = json::object();
  for (int i = 0; i < int(save_schema::kMaxEntries); ++i) l["Old" + std::to_string(1000 + i)] = {{"completed", true}};
  return {{"levels", l}};
}

// Amounts stop at the limit instead of being refused: 999999999 plus the free coins gives 1e9, and
// -1e9 less 1 stays -1e9. Stars of 2.7 are cut to 2, not rounded to 3. For the colour, 2 becomes 1
// and -1 becomes 0, but NaN has no nearest value, so "b" is not written at all. Gift names that do
// not fit are left out one by one, and the rest of the list is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRecordWrite,
    ::testing::Values(
        LimitWrite{"FreeCoinsAtTheTop", {{"coins", {{"earned", 999999999}}}},
                   [](SaveRecord r) { mr::take_free_coins(r, 20000); }, "/coins/earned", 1e9},
        LimitWrite{"GiftCoinsAtTheTop", {{"coins", {{"earned", 1e9 - 1}}}},
                   [](SaveRecord r) { daily_gift::collect(r, "coin", 5, 20000, {}); }, "/coins/earned", 1e9},
        LimitWrite{"LevelCoinsAtTheTop", {{"coins", {{"earned", 1e9}}}},
                   [](SaveRecord r) { record_level_end(r, {"Level1", false, 0, 75, 0}); }, "/coins/earned", 1e9},
        LimitWrite{"BundleAtTheTop", {{"powerups", {{"magnet", 1e9}}}},
                   [](SaveRecord r) { daily_gift::collect(r, "bundle", 5, 20000, {"size", "magnet"}); },
                   "/powerups/magnet", 1e9},
        LimitWrite{"StatAtTheTop", {{"stats", {{"head_bumps", 1e9}}}},
                   [](SaveRecord r) { r.add({"stats", "head_bumps"}, 1); }, "/stats/head_bumps", 1e9},
        LimitWrite{"AdCounterAtTheBottom", {{"next_interstatal_ad_counter", -1e9}},
                   [](SaveRecord r) { r.add({"next_interstatal_ad_counter"}, -1); }, "/next_interstatal_ad_counter",
                   -1e9},
        LimitWrite{"BestScorePastTheTop", json::object(),
                   [](SaveRecord r) { record_level_end(r, {"Level1", true, 1e13, 0, 3}); }, "/levels/Level1/best_score",
                   1e12},
        LimitWrite{"BestCoinsPastTheTop", json::object(),
                   [](SaveRecord r) { mr::record_win(shipped_catalogue(), r, 1, 1e10, INT_MAX); },
                   "/levels/Level1/best_coins", 1e9},
        LimitWrite{"CoinsTotalPastTheTop", json::object(),
                   [](SaveRecord r) { mr::record_win(shipped_catalogue(), r, 1, 1, INT_MAX); },
                   "/levels/Level1/coins_total", 1e9},
        LimitWrite{"FractionalStars", json::object(),
                   [](SaveRecord r) { r.set_number({"levels", "Level1", "stars"}, 2.7); }, "/levels/Level1/stars", 2},
        LimitWrite{"LongHeroWord", json::object(),
                   [](SaveRecord r) { mr::set_hero_word(r, 6, "noun", std::string(200, 'x')); }, "/hero_data/6/noun",
                   std::string(64, 'x')},
        LimitWrite{"LongWordCutAtACharacter", json::object(),
                   [](SaveRecord r) {
                     // The single byte in front puts every two-byte character at an odd offset, so
                     // a cut after an even number of bytes, such as 64, would split one and leave
                     // invalid UTF-8.
                     std::string w = "a";
                     for (int i = 0; i < 70; ++i) w += "\xC3\xA9";  // e acute: two bytes
                     mr::set_hero_word(r, 6, "verb", w);
                   },
                   "/hero_data/6/verb",
                   [] {
                     // The limit counts characters, not bytes: of the 71 written, "a" and the
                     // first 63 accented ones stay.
                     std::string w = "a";  // 64 characters in 127 bytes
                     for (int i = 0; i < 63; ++i) w += "\xC3\xA9";
                     return w;
                   }()},
        LimitWrite{"ColourOutOfRange", json::object(),
                   [](SaveRecord r) { mr::set_hero_color(r, 6, 2, -1, NAN); }, "/hero_data/6/color",
                   {{"r", 1}, {"g", 0}}},
        LimitWrite{"GiftsPastTheList", {{"gifts", gifts(64)}},
                   [](SaveRecord r) { daily_gift::collect(r, "coin", 1, 20000, {}); }, "/gifts", gifts(64)},
        LimitWrite{"GiftsWrittenPastTheList", json::object(),
                   [](SaveRecord r) { r.set_texts({"gifts"}, gifts(65)); }, "/gifts", gifts(64)},
        LimitWrite{"GiftNamesThatDoNotFit", json::object(),
                   [](SaveRecord r) { r.set_texts({"gifts"}, {"coin", "", std::string(65, 'x')}); }, "/gifts",
                   json::array({"coin"})},
        LimitWrite{"LevelsTableFull", full_levels(),
                   [](SaveRecord r) { mr::record_win(shipped_catalogue(), r, 1, 5, 10); }, "/levels/Level1", nullptr},
        LimitWrite{"LevelNameTooLong", json::object(),
                   [](SaveRecord r) { record_level_end(r, {std::string(65, 'L'), true, 5, 0, 1}); },
                   "/levels", json::object()},
        LimitWrite{"NotAHero", json::object(), [](SaveRecord r) { r.set_flag({"hero_data", "21", "purchased"}, true); },
                   "/hero_data", json::object()},
        LimitWrite{"ATableWhereTheRecordHasText", {{"menu", "x"}},
                   [](SaveRecord r) { mr::choose_hero(r, 17); }, "/menu/hero", 17}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb
