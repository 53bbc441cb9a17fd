/*
 * Holds the rules for the save's fields and the code that applies them. compiled() splits each
 * rule's path into segments once; match() then finds the rule for a single path, while Checker and
 * find_unknown walk a whole record against the same rules. In a path, * stands for a name of
 * limited length and # for a hero number. find_problems() and check() alter the record they are
 * given by dropping what does not fit, whereas unknown_keys() only lists keys.
 */
#include "services/save_schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/shown_text.h"
#include "engine/utf8.h"

namespace wb::save_schema {

using nlohmann::json;

namespace {

constexpr Rule table(std::string_view p) { return {p, Kind::Table}; }
constexpr Rule flag(std::string_view p) { return {p, Kind::Flag}; }
constexpr Rule number(std::string_view p, double lo, double hi) { return {p, Kind::Number, lo, hi}; }
// The trailing true makes fits() refuse a value with a fraction.
constexpr Rule whole(std::string_view p, double lo, double hi) { return {p, Kind::Number, lo, hi, true}; }
constexpr Rule count(std::string_view p) { return whole(p, 0, kMaxCount); }
constexpr Rule text(std::string_view p) { return {p, Kind::Text}; }

// Order matters: match() takes the first rule that suits a path, so stats.laser_kills has to stand
// before stats.*. A nested field also needs a table() rule for each table above it; without one,
// Checker would treat that table as unknown and leave its contents unchecked.
constexpr Rule kRules[] = {
    count("version"),
    table("options"), flag("options.sound"), flag("options.music"), flag("options.lite_graphics"),
    // The stats and power-ups the game counts, and room for more.
    table("stats"), count("stats.laser_kills"), count("stats.supersize_obsticles_destroyed"),
    count("stats.cages_broken"), count("stats.head_bumps"), count("stats.perfect_flags"), count("stats.*"),
    table("achievements"), table("achievements.completed"), flag("achievements.completed.*"),
    // The balance is what was earned less what heroes cost.
    table("coins"), number("coins.earned", 0, kMaxCount), number("coins.spent", 0, kMaxCount),
    table("powerups"), count("powerups.size"), count("powerups.shield"), count("powerups.magnet"),
    count("powerups.control"), count("powerups.*"),
    {"gifts", Kind::TextList, 0, 0, false, false, kMaxGifts},
    {"last_gift_weekday", Kind::Number, 0, 6, true, true},
    count("last_gift_day"), count("gift_collected_day"), count("free_coins_day"),
    // Counts down past zero while no ad can be shown.
    whole("next_interstatal_ad_counter", -kMaxCount, kMaxCount),
    flag("ads_disabled"),
    table("menu"), whole("menu.hero", 0, kHeroCount),
    table("scenes_seen"), flag("scenes_seen.*"),
    table("hero_data"), table("hero_data.#"),
    flag("hero_data.#.purchased"), flag("hero_data.#.unlocked"),
    flag("hero_data.#.rainbow_effect_unlocked"), flag("hero_data.#.rainbow_effect"),
    whole("hero_data.#.level", 1, kMaxHeroLevel),
    text("hero_data.#.adjective"), text("hero_data.#.noun"), text("hero_data.#.verb"),
    table("hero_data.#.color"),
    number("hero_data.#.color.r", 0, 1), number("hero_data.#.color.g", 0, 1), number("hero_data.#.color.b", 0, 1),
    table("levels"), table("levels.*"),
    flag("levels.*.completed"), flag("levels.*.unlocked"),
    number("levels.*.best_score", 0, kMaxScore), whole("levels.*.stars", 0, 3),
    number("levels.*.best_coins", 0, kMaxCount), count("levels.*.coins_total"),
};

bool wildcard(std::string_view seg) { return seg == "*" || seg == "#"; }

// One rule with its path cut up. The segments are views into the rule's own path text, so nothing
// is copied.
struct Compiled {
  const Rule* rule;
  std::vector<std::string_view> segs;
};

// Built on first use and not changed afterwards, so the pointers into it that children_of() and
// rules_under() hand out stay valid.
const std::vector<Compiled>& compiled() {
  static const std::vector<Compiled> all = [] {
    std::vector<Compiled> out;
    for (const Rule& r : kRules) {
      Compiled c{&r, {}};
      std::string_view p = r.path;
      // levels.*.stars gives levels and * in the loop; stars has no dot after it and is added
      // below.
      for (std::size_t dot; (dot = p.find('.')) != std::string_view::npos; p.remove_prefix(dot + 1))
        c.segs.push_back(p.substr(0, dot));
      c.segs.push_back(p);
      out.push_back(std::move(c));
    }
    return out;
  }();
  return all;
}

// The rules one level below the keys `at` (already matched by shape).
template <class Keys>
std::vector<const Compiled*> children_of(const Keys& at) {
  std::vector<const Compiled*> out;
  for (const Compiled& c : compiled()) {
    // For the keys levels and Level7 only three-segment rules can qualify, such as levels.*.stars.
    // With no keys, the one-segment rules qualify, which are the top of the record.
    if (c.segs.size() != std::size(at) + 1) continue;
    bool same = true;
    std::size_t i = 0;
    for (const auto& k : at) {
      same = same && (wildcard(c.segs[i]) || c.segs[i] == std::string_view(k));
      ++i;
    }
    if (same) out.push_back(&c);
  }
  return out;
}

// The child rule standing for any key of a table the game keys itself.
const Compiled* wildcard_of(const std::vector<const Compiled*>& children) {
  for (const Compiled* c : children)
    if (wildcard(c->segs.back())) return c;
  return nullptr;
}

// The rule taking `key`: its own, else the table's wildcard when the key fits
// it; null for a key no rule knows, and for one the wildcard refuses.
const Compiled* child_for(const std::vector<const Compiled*>& children, const Compiled* wild, std::string_view key) {
  // Exact names come first: laser_kills gets its own rule although stats.* would take it too.
  for (const Compiled* c : children)
    if (c->segs.back() == key) return c;
  return wild && key_fits(wild->segs.back(), key) ? wild : nullptr;
}

std::string shown(const json& v) {
  // Objects and lists are named rather than dumped, so a large stored value does not flood the
  // message.
  if (v.is_object()) return "an object";
  if (v.is_array()) return "a list";
  if (v.is_null()) return "null";
  if (v.is_string()) return quoted_text(v.get_ref<const std::string&>());
  return shown_text(v.dump());
}

std::string range_text(double lo, double hi) {
  // %g prints at most six significant digits, so both bounds and the dots fit in 64 bytes.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g...%g", lo, hi);
  return buf;
}

std::string wanted(const Rule& r) {
  switch (r.kind) {
    case Kind::Table: return "a table";
    case Kind::Flag: return "true or false";
    case Kind::Number: return std::string(r.whole ? "a whole number " : "a number ") + range_text(r.lo, r.hi);
    case Kind::Text: return "a text of at most " + std::to_string(kMaxText) + " characters";
    case Kind::TextList:
      return "a list of at most " + std::to_string(r.max_items) + " names of 1..." + std::to_string(kMaxText) +
             " characters";
  }
  return "";
}

// Walks one record, dropping what does not fit and noting why.
class Checker {
 public:
  // own is held by reference and has to outlive the Checker.
  explicit Checker(const OwnKeys& own) : own_(own) {}
  std::vector<Problem> problems;

  // Checks one table and goes down into the tables inside it. `at` is the path of obj; each push
  // is matched by a pop, so the caller gets it back as it was.
  void walk(json& obj, std::vector<std::string>& at) {
    const auto children = children_of(at);
    // The keys are copied first because the loop erases from obj, which would invalidate an
    // iterator standing on the erased entry.
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    const Compiled* wild = wildcard_of(children);
    for (const auto& k : keys) {
      const Compiled* c = child_for(children, wild, k);
      // A table with a wildcard loses the keys that the wildcard refuses, so hero_data.07 is
      // dropped. A table without one, such as options, keeps a key it does not know.
      if (!c && wild) {
        problems.push_back({"keys that do not fit " + std::string(wild->rule->path), bad_key(at, wild->segs.back(), k)});
        obj.erase(k);
        continue;
      }
      if (!c) continue;  // not ours: kept as it is
      json& v = obj[k];
      if (!fits(*c->rule, v)) {
        // The message is put together before the erase, since v refers to the entry about to go.
        at.push_back(k);
        problems.push_back({"values of " + std::string(c->rule->path) + " that do not fit",
                            dotted(at) + " is " + shown(v) + ", not " + wanted(*c->rule) + "; the default stands"});
        at.pop_back();
        obj.erase(k);
      } else if (c->rule->kind == Kind::Table) {
        at.push_back(k);
        walk(v, at);
        at.pop_back();
      }
    }
    // This follows the fit pass, so entries dropped there do not use up room.
    if (wild) {
      // Beside the keys the table names itself and the levels the game
      // plays, at most kMaxEntries; the keys are in order, and the first
      // ones stay.
      const bool levels = at.size() == 1 && at[0] == "levels";
      std::vector<std::string> extra;
      std::size_t n = 0;
      // The increment stands last in the chain, so only keys taken by the wildcard rule, and not
      // the game's own levels, raise n. The entry that brings n to kMaxEntries stays; the next one
      // goes.
      for (auto it = obj.begin(); it != obj.end(); ++it)
        if (child_for(children, wild, it.key()) == wild && !(levels && own_.is_level(it.key())) && ++n > kMaxEntries)
          extra.push_back(it.key());
      // Erased in a second loop, as erasing during the first would break its iterator.
      for (const auto& k : extra) obj.erase(k);
      if (!extra.empty())
        problems.push_back({"tables that hold too many entries",
                            dotted(at) + " holds more than " + std::to_string(kMaxEntries) + " entries: the " +
                                std::to_string(extra.size()) + " from " + shown_key(extra.front()) + " on are dropped"});
    }
  }

 private:
  // For *, key_fits() refuses only an empty key or one that is too long, so once the empty case is
  // answered the length must be the reason.
  static std::string bad_key(std::vector<std::string>& at, std::string_view pattern, const std::string& k) {
    const std::string here = dotted(at);
    if (pattern == "#") {
      at.push_back(k);
      std::string p = dotted(at) + " is not under a hero number 1..." + std::to_string(kHeroCount) + "; it is dropped";
      at.pop_back();
      return p;
    }
    if (k.empty()) return here + " has an empty key; it is dropped";
    return (here.empty() ? "" : here + ".") + shown_key(k) + " is a key longer than " +
           std::to_string(kMaxText) + " characters; it is dropped";
  }
  const OwnKeys& own_;
};

// Adds the full path of each key without a rule, including keys a wildcard refuses. The contents
// of an unknown key are not listed separately, and a value that should be a table but is not is
// passed over.
void find_unknown(const json& obj, std::vector<std::string>& at, std::vector<std::vector<std::string>>& out) {
  const auto children = children_of(at);
  const Compiled* wild = wildcard_of(children);
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const Compiled* c = child_for(children, wild, it.key());
    at.push_back(it.key());
    if (!c) out.push_back(at);
    else if (c->rule->kind == Kind::Table && it->is_object()) find_unknown(*it, at, out);
    at.pop_back();
  }
}

// The rules under each top key, so a path is matched against a handful.
const std::vector<const Compiled*>& rules_under(std::string_view top) {
  // The rules under one key keep their order from kRules, which match() depends on.
  static const auto by_top = [] {
    std::map<std::string_view, std::vector<const Compiled*>, std::less<>> m;
    for (const Compiled& c : compiled()) m[c.segs.front()].push_back(&c);
    return m;
  }();
  // A lasting empty list, so an unknown top key can be answered with a reference too.
  static const std::vector<const Compiled*> none;
  auto it = by_top.find(top);
  return it == by_top.end() ? none : it->second;
}

}  // namespace

bool fits_text(std::string_view text) {
  // A character takes at least one byte, so a text of at most kMaxText bytes fits without
  // counting. For a longer one, the first kMaxText characters have to reach its end.
  return text.size() <= kMaxText || utf8_prefix(text, kMaxText) == text.size();
}

// Shape and fit are reported apart. hero_data.0.level finds its rule but has keys_fit false, which
// lets slot() refuse the write; a path of no known shape has a null rule, and there slot() throws.
Match match(std::span<const std::string_view> path) {
  Match m;
  if (path.empty()) return m;
  for (const Compiled* cp : rules_under(path.front())) {
    const Compiled& c = *cp;
    if (c.segs.size() != path.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < path.size(); ++i) same = wildcard(c.segs[i]) || c.segs[i] == path[i];
    if (!same) continue;
    m.rule = c.rule;
    m.keys_fit = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
      m.keys_fit = m.keys_fit && key_fits(c.segs[i], path[i]);
      // Marks the segments whose keys are not fixed names: hero_data.3.color.r sets bit 1, so
      // keyed is 2.
      if (wildcard(c.segs[i])) m.keyed |= std::uint32_t(1) << i;
    }
    return m;
  }
  return m;
}

bool key_fits(std::string_view pattern, std::string_view key) {
  if (pattern == "*") return !key.empty() && fits_text(key);
  if (pattern != "#") return pattern == key;
  // A leading zero is refused so that a hero has one spelling: 07 cannot stand beside 7. Two
  // digits at most also keep n below 100.
  if (key.empty() || key.size() > 2 || key[0] == '0') return false;
  int n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kHeroCount;
}

bool fits(const Rule& r, const json& v) {
  // Null passes here before the kind is looked at, so a caller has to test for it before
  // converting the value.
  if (r.nullable && v.is_null()) return true;
  switch (r.kind) {
    case Kind::Table: return v.is_object();
    case Kind::Flag: return v.is_boolean();
    case Kind::Number: {
      if (!v.is_number()) return false;
      const double d = v.get<double>();
      // Both bounds belong to the range: a stars value of 0, 3 or 3.0 fits, 2.5 does not.
      return std::isfinite(d) && d >= r.lo && d <= r.hi && (!r.whole || d == std::floor(d));
    }
    case Kind::Text: return v.is_string() && fits_text(v.get_ref<const std::string&>());
    case Kind::TextList:
      if (!v.is_array() || v.size() > r.max_items) return false;
      // One bad name makes the whole list unfit, whereas set_texts() leaves out just that name.
      for (const auto& t : v)
        if (!t.is_string() || !key_fits("*", t.get_ref<const std::string&>())) return false;
      return true;
  }
  return false;
}

OwnKeys::OwnKeys(std::vector<std::string> levels) : levels_(std::move(levels)) {
  // The cut comes before the sort, so the levels given first are the ones kept. Sorting then
  // serves binary_search, and unique() needs it as well because it only removes equal neighbours.
  if (levels_.size() > kMaxEntries) levels_.resize(kMaxEntries);
  std::sort(levels_.begin(), levels_.end());
  levels_.erase(std::unique(levels_.begin(), levels_.end()), levels_.end());
}

bool OwnKeys::is_level(std::string_view key) const {
  // std::less<> compares the stored strings with the view directly, without building a string for
  // the key.
  return std::binary_search(levels_.begin(), levels_.end(), key, std::less<>());
}

std::size_t OwnKeys::levels_in(const json& table) const {
  if (!table.is_object()) return 0;
  std::size_t n = 0;
  // contains() adds 1 or 0, and since levels_ has no duplicates no entry is counted twice.
  for (const auto& l : levels_) n += table.contains(l);
  return n;
}

// The temporary lasts until the inner call returns, which covers the Checker's reference to it.
// With no levels of its own, each level name counts toward the table's limit.
std::vector<std::string> check(json& stored) { return check(stored, OwnKeys()); }

std::vector<Problem> find_problems(json& stored, const OwnKeys& own) {
  Checker c(own);
  std::vector<std::string> at;
  // Anything but an object is left as it is, with no problem noted.
  if (stored.is_object()) c.walk(stored, at);
  return std::move(c.problems);
}

std::vector<std::string> check(json& stored, const OwnKeys& own) {
  std::vector<std::string> lines;
  for (Problem& p : find_problems(stored, own)) lines.push_back(std::move(p.line));
  return lines;
}

// A path is returned as separate keys rather than dotted text, so a key that itself contains a dot
// stays whole.
std::vector<std::vector<std::string>> unknown_keys(const json& record) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> at;
  if (record.is_object()) find_unknown(record, at, out);
  return out;
}

std::string dotted(const std::vector<std::string>& keys) {
  std::string s;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) s += '.';
    s += shown_key(keys[i]);
  }
  return s;
}

std::string shown_key(std::string_view key) {
  return shown_text(key, {kMaxText, kMaxText});
}

}  // namespace wb::save_schema
