// What a save record may hold, field by field: one table of rules, each a
// field's path, kind and range. The reader checks a stored file against it
// before merging, and SaveRecord (services/save_record.h) reads and writes
// the live record by the same rules, so what the game writes is always what
// its reader takes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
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
// Entries of a table the game keys itself (levels, stats, achievements ...):
// far more than it ever makes, and few enough that the largest record the
// rules let through stays well under the file size the reader takes.
constexpr std::size_t kMaxEntries = 256;
constexpr int kMaxDepth = 64;

enum class Kind { Table, Flag, Number, Text, TextList };

// One field. `path` is dotted; a segment "*" stands for any key of at most
// kMaxText characters, "#" for a hero number 1...kHeroCount. A table with
// such a child is keyed by the game and holds at most kMaxEntries beside the
// keys it names itself; any other table keeps keys it does not know (fields
// of newer versions).
struct Rule {
  std::string_view path;
  Kind kind;
  double lo = 0, hi = 0;  // Number
  bool whole = false;     // Number
  bool nullable = false;  // null is a value of its own ("nothing yet")
  std::size_t max_items = 0;  // TextList
};

using Path = std::initializer_list<std::string_view>;

// How a path of keys meets the rules: the rule of the field it names, its
// keys matched by shape ("levels", any name, "stars"; null when no rule has
// that shape), whether each key fits its place (a level name of at most
// kMaxText characters, a hero number), and which keys stand in a table the
// game keys itself (bit i for the key i), which holds at most kMaxEntries.
struct Match {
  const Rule* rule = nullptr;
  bool keys_fit = false;
  std::uint32_t keyed = 0;
};
Match match(std::span<const std::string_view> path);
inline const Rule* rule_for(Path path) { return match({path.begin(), path.size()}).rule; }
// True when `text` holds at most kMaxText characters (engine/utf8.h), as a
// name, a word or a table's key must.
bool fits_text(std::string_view text);
// True when `key` may stand where the segment `pattern` does.
bool key_fits(std::string_view pattern, std::string_view key);
// True when `v` is a value the rule takes (a table only needs to be one).
bool fits(const Rule& rule, const nlohmann::json& v);

// The keys the game's data names in a table it keys itself: the catalogue's
// levels, in "levels". Like the keys the rules name, they stand beside the
// table's kMaxEntries, so keys of no level never push one out. At most
// kMaxEntries of them, the first given, so the largest record stays bounded.
struct OwnKeys {
  OwnKeys() = default;
  explicit OwnKeys(std::vector<std::string> levels);
  bool is_level(std::string_view key) const;
  // Of the keys of `table`, the table "levels" of a record, those that are levels.
  std::size_t levels_in(const nlohmann::json& table) const;
  bool empty() const { return levels_.empty(); }

 private:
  std::vector<std::string> levels_;  // sorted, each once
};

// One thing a stored record held that the game does not take: its line for
// the log and its kind, a few words that name all alike ("values of stats.*
// that do not fit"), by which the log groups a file's many.
struct Problem {
  std::string kind;
  std::string line;
};

// Removes from `stored` every known field whose type or range is wrong (the
// default then stands) and says what it removed, one problem per field, each
// line naming the field's path ("coins.earned is null, not a number 0...1e9").
// Keys the record does not know are left untouched. Of a table the game keys
// itself, the keys the rules or `own` name are kept, and at most kMaxEntries
// others, the first in key order.
std::vector<Problem> find_problems(nlohmann::json& stored, const OwnKeys& own);
// The same, the lines alone.
std::vector<std::string> check(nlohmann::json& stored, const OwnKeys& own);
std::vector<std::string> check(nlohmann::json& stored);

// The paths (as keys from the top) of every key of `record` no rule knows,
// outermost only: what a newer version, or a hand, put there.
std::vector<std::vector<std::string>> unknown_keys(const nlohmann::json& record);

// A path for messages: "levels.Level2.best_score", each key as shown_key()
// shows it.
std::string dotted(const std::vector<std::string>& keys);
// A key for messages, as messages show outside text (engine/shown_text.h),
// cut to the longest the save keeps ("..." after it then).
std::string shown_key(std::string_view key);

}  // namespace wb::save_schema
