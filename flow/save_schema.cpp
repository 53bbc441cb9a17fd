/*
 * Checks a JSON save record in place against a fixed set of fields, erasing what has the wrong
 * type or range and noting one line for each erasure. check hands the record to a Checker, whose
 * record method walks the top-level fields; table, each and keyed go down into nested objects and
 * pass on the dotted path, while flag, number and text judge single values. Bad values go out
 * through refuse, bad keys are erased by each and keyed themselves. nesting_within stands apart:
 * it works on raw text, before there is a record.
 */
#include "flow/save_schema.h"

#include <cmath>
#include <cstdio>


namespace wb::save_schema {

using nlohmann::json;

namespace {

// Objects and lists are named by kind, so a message never carries their contents. Other values are
// dumped as JSON, and a long one is cut to 37 bytes plus three dots, 40 in all.
std::string shown(const json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "a list";
  if (v.is_null()) return "null";
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::string range_text(double lo, double hi) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g...%g", lo, hi);
  return buf;
}

bool text_fits(const std::string& s) { return !s.empty() && s.size() <= kMaxText; }

// The length and digit tests come first so that stoi can neither throw nor overflow. Turning the
// number back into text refuses a second spelling of the same hero: "07" gives 7, whose text "7"
// differs from the key.
bool hero_key(const std::string& key) {
  if (key.empty() || key.size() > 2) return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  const int n = std::stoi(key);
  return n >= 1 && n <= kHeroCount && std::to_string(n) == key;
}

// Walks one record, dropping what does not fit and noting why.
class Checker {
 public:
  std::vector<std::string> problems;

  void record(json& sd) {
    count(sd, "", "version");
    table(sd, "", "options", [&](json& o, const std::string& p) {
      for (const char* k : {"sound", "music", "lite_graphics"}) flag(o, p, k);
    });
    // The callback gets the table and the key rather than the value, because count may have to
    // erase the entry from its table.
    table(sd, "", "stats", [&](json& o, const std::string& p) { each(o, p, [&](json& t, auto& q, auto& k) { count(t, q, k); }); });
    table(sd, "", "achievements", [&](json& o, const std::string& p) {
      table(o, p, "completed", [&](json& c, const std::string& q) { each(c, q, [&](json& t, auto& r, auto& k) { flag(t, r, k); }); });
    });
    table(sd, "", "coins", [&](json& o, const std::string& p) {
      number(o, p, "earned", 0, kMaxCount, false);
      number(o, p, "spent", 0, kMaxCount, false);
    });
    table(sd, "", "powerups", [&](json& o, const std::string& p) { each(o, p, [&](json& t, auto& q, auto& k) { count(t, q, k); }); });
    gifts(sd);
    // A null is let through here; number would refuse and erase it.
    if (auto it = sd.find("last_gift_weekday"); it != sd.end() && !it->is_null()) number(sd, "", "last_gift_weekday", 0, 6, true);
    count(sd, "", "last_gift_day");
    count(sd, "", "gift_collected_day");
    // Counts down past zero while no ad can be shown.
    number(sd, "", "next_interstatal_ad_counter", -kMaxCount, kMaxCount, true);
    flag(sd, "", "ads_disabled");
    table(sd, "", "menu", [&](json& o, const std::string& p) { number(o, p, "hero", 0, kHeroCount, true); });
    table(sd, "", "scenes_seen", [&](json& o, const std::string& p) { each(o, p, [&](json& t, auto& q, auto& k) { flag(t, q, k); }); });
    table(sd, "", "hero_data", [&](json& o, const std::string& p) {
      keyed(o, p, hero_key, "a hero number 1..." + std::to_string(kHeroCount), [&](json& h, const std::string& q) { hero(h, q); });
    });
    table(sd, "", "levels", [&](json& o, const std::string& p) {
      keyed(o, p, text_fits, "a level name", [&](json& l, const std::string& q) { level(l, q); });
    });
  }

 private:
  static std::string path_of(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
  }

  // Callers build the message from the value before it goes away here. Their iterator is dead
  // after the erase, so they must end right after this call.
  void refuse(json& obj, const std::string& parent, const std::string& key, const std::string& why) {
    problems.push_back(path_of(parent, key) + " is " + why);
    obj.erase(key);
  }

  void flag(json& obj, const std::string& parent, const std::string& key) {
    auto it = obj.find(key);
    if (it != obj.end() && !it->is_boolean()) refuse(obj, parent, key, shown(*it) + ", not true or false");
  }

  void number(json& obj, const std::string& parent, const std::string& key, double lo, double hi, bool whole) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    const std::string want = std::string(whole ? "not a whole number " : "not a number ") + range_text(lo, hi);
    if (!it->is_number()) return refuse(obj, parent, key, shown(*it) + ", " + want);
    const double v = it->get<double>();
    // Integers arrive as doubles too, so one test serves both, and the bounds themselves are
    // allowed. For stars, 2.5 fails because its floor is 2, while 3.0 passes as whole.
    if (!std::isfinite(v) || v < lo || v > hi || (whole && v != std::floor(v))) refuse(obj, parent, key, shown(*it) + ", " + want);
  }

  void count(json& obj, const std::string& parent, const std::string& key) { number(obj, parent, key, 0, kMaxCount, true); }

  void text(json& obj, const std::string& parent, const std::string& key) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxText)
      refuse(obj, parent, key, shown(*it) + ", not a text of at most " + std::to_string(kMaxText) + " characters");
  }

  template <class Fn>
  void table(json& obj, const std::string& parent, const std::string& key, Fn&& fn) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_object()) return refuse(obj, parent, key, shown(*it) + ", not a table");
    // fn works on the value inside obj, not on a copy, so erasures deeper down change the record
    // itself.
    fn(*it, path_of(parent, key));
  }

  // Every entry of a table the game keys freely (stats, achievements, scenes).
  template <class Fn>
  void each(json& obj, const std::string& path, Fn&& fn) {
    // The keys are copied first because fn may erase entries, which would invalidate an iterator
    // standing on them.
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    for (const auto& k : keys) {
      if (!text_fits(k)) {
        problems.push_back(k.empty() ? path + " has an empty key"
                                     : path_of(path, k.substr(0, kMaxText)) + "... is a key longer than " +
                                           std::to_string(kMaxText) + " characters");
        obj.erase(k);
        continue;
      }
      fn(obj, path, k);
    }
  }

  // A table of records under keys that must name something the game knows.
  template <class KeyOk, class Fn>
  void keyed(json& obj, const std::string& path, KeyOk&& key_ok, const std::string& key_want, Fn&& fn) {
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    for (const auto& k : keys) {
      const std::string shown_key = k.size() > kMaxText ? k.substr(0, kMaxText) + "..." : k;
      if (!key_ok(k)) {
        problems.push_back(path_of(path, shown_key) + " is not under " + key_want);
        obj.erase(k);
        continue;
      }
      // table also refuses an entry that is not an object, so fn sees only objects.
      table(obj, path, k, fn);
    }
  }

  void level(json& l, const std::string& p) {
    flag(l, p, "completed");
    flag(l, p, "unlocked");
    number(l, p, "best_score", 0, kMaxScore, false);
    number(l, p, "stars", 0, 3, true);
    number(l, p, "best_coins", 0, kMaxCount, false);
    number(l, p, "coins_total", 0, kMaxCount, true);
  }

  void hero(json& h, const std::string& p) {
    for (const char* k : {"purchased", "unlocked", "rainbow_effect_unlocked", "rainbow_effect"}) flag(h, p, k);
    number(h, p, "level", 1, kMaxHeroLevel, true);
    for (const char* k : {"adjective", "noun", "verb"}) text(h, p, k);
    table(h, p, "color", [&](json& c, const std::string& q) {
      for (const char* k : {"r", "g", "b"}) number(c, q, k, 0, 1, false);
    });
  }

  void gifts(json& sd) {
    auto it = sd.find("gifts");
    if (it == sd.end()) return;
    bool fits = it->is_array() && it->size() <= kMaxGifts;
    // One bad name discards the whole list, unlike the tables, which lose single entries. An empty
    // list passes.
    if (fits)
      for (const auto& g : *it) fits = fits && g.is_string() && text_fits(g.get_ref<const std::string&>());
    if (!fits) refuse(sd, "", "gifts", shown(*it) + ", not a list of at most " + std::to_string(kMaxGifts) + " gift names");
  }
};

}  // namespace

std::vector<std::string> check(json& stored) {
  Checker c;
  // A value that is not an object comes back untouched, with no problems listed.
  if (stored.is_object()) c.record(stored);
  return std::move(c.problems);
}

// Only depth is counted, not whether brackets match in kind. With a limit of 2, [[1]] passes and
// [[[ stops at the third bracket.
bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_string) {
      // Skipping the character after a backslash keeps an escaped quote from ending the string,
      // which would make brackets in the rest of it count as nesting.
      if (ch == '\\') ++i;
      else if (ch == '"') in_string = false;
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '{' || ch == '[') {
      if (++depth > limit) return false;
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return true;
}

}  // namespace wb::save_schema
