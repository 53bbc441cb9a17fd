// What a stored save record may hold, field by field. The reader checks a
// parsed file against it before merging, so every later read of the record
// can trust the types and ranges it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace wb {

// The heroes a save can own, and the highest level one reaches (the HUD shows
// four hearts at most). The hero table and the menu's rules use these too.
constexpr int kHeroCount = 20;
constexpr int kMaxHeroLevel = 4;

}  // namespace wb

namespace wb::save_schema {

constexpr double kMaxCount = 1e9;   // counters, coins, days
constexpr double kMaxScore = 1e12;
constexpr std::size_t kMaxText = 64;  // names, words, table keys
constexpr std::size_t kMaxGifts = 64;
constexpr int kMaxDepth = 64;

// Removes from `stored` every known field whose type or range is wrong (the
// default then stands) and says what it removed, one line per field, each
// naming the field's path ("coins.earned is null, not a number 0...1e9").
// Keys the record does not know are left untouched.
std::vector<std::string> check(nlohmann::json& stored);

// True when the JSON text nests objects and arrays no deeper than `limit`;
// a quick scan that needs no parse, so a hostile file cannot exhaust the stack.
bool nesting_within(std::string_view text, int limit);

}  // namespace wb::save_schema
