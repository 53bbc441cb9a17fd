/*
 * Reads and writes save fields by path, with the schema consulted before the JSON is touched. A
 * read finds the value and tests it against its rule; a write fits the value to the rule, then
 * asks slot() for its place, which makes missing tables on the way. A path the schema lacks
 * throws, while a key the save cannot hold makes slot() refuse, and the write is dropped.
 */
#include "services/save_record.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/utf8.h"

namespace wb {

using nlohmann::json;
namespace ss = save_schema;

namespace {

// A path for messages, each key cut to the longest the save keeps.
std::string shown(SaveView::Path path) {
  std::string s;
  for (std::string_view k : path) (s += s.empty() ? "" : ".") += ss::shown_key(k);
  return s;
}

// The first `n` characters of `v`.
std::string cut_text(const std::string& v, std::size_t n) { return v.substr(0, utf8_prefix(v, n)); }

}  // namespace

// A wrong kind counts as a caller's mistake just like an unknown path: flag() on a number field
// throws instead of giving nothing.
const ss::Rule& SaveView::rule(Path path, ss::Kind kind) {
  const ss::Rule* r = ss::rule_for(path);
  if (!r || r->kind != kind) throw std::logic_error("the save has no field of that kind at " + shown(path));
  return *r;
}

const json* SaveView::find(Path path) const {
  const json* at = rec_;
  for (std::string_view k : path) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(k);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at;
}

// The result is null in every case, so slot() can return it directly; the reason is only passed on
// when the terms carry a callback.
json* SaveRecord::refuse(Path path, const std::string& why) const {
  if (terms_ && terms_->refused) terms_->refused("save: " + shown(path) + " is not written: " + why);
  return nullptr;
}

json* SaveRecord::slot(Path path) {
  // The whole path is judged before the walk, so a key that does not fit leaves no half-made
  // tables behind.
  const ss::Match m = ss::match({path.begin(), path.size()});
  if (!m.rule) throw std::logic_error("the save has no field at " + shown(path));
  if (!m.keys_fit)
    return refuse(path, "a key of it does not fit its table (a name of 1..." + std::to_string(ss::kMaxText) +
                            " characters, a hero number 1..." + std::to_string(kHeroCount) + ")");
  json* at = mut_;
  std::size_t i = 0;
  for (std::string_view k : path) {
    if (!at->is_object()) *at = json::object();  // the schema says a table stands here
    auto it = at->find(k);
    if (it == at->end()) {
      // Bit i of keyed is set when segment i matched a wildcard; for levels.Level7.stars that is
      // bit 1 alone.
      if (m.keyed >> i & 1) {
        // The levels the game plays always have room; other keys only while
        // the table holds fewer than its most beside them.
        const bool levels = i == 1 && *path.begin() == "levels" && terms_;
        if (!(levels && terms_->own.is_level(k))) {
          // A levels table with 40 entries, 30 of them the game's own, counts as 10 here.
          const std::size_t others = at->size() - (levels ? terms_->own.levels_in(*at) : 0);
          if (others >= ss::kMaxEntries)
            return refuse(path, "its table holds " + std::to_string(ss::kMaxEntries) + " entries, the most it keeps");
        }
      }
      // This inserts a null. The next turn of the loop makes it a table, or, at the last key, the
      // caller stores its value there.
      at = &(*at)[std::string(k)];
    } else {
      at = &*it;
    }
    ++i;
  }
  return at;
}

std::optional<bool> SaveView::flag(Path path) const {
  const ss::Rule& r = rule(path, ss::Kind::Flag);
  const json* v = find(path);
  if (!v || !ss::fits(r, *v)) return std::nullopt;
  return v->get<bool>();
}

std::optional<double> SaveView::number(Path path) const {
  const ss::Rule& r = rule(path, ss::Kind::Number);
  const json* v = find(path);
  // fits() accepts null for a nullable field, and get<double>() would throw on it, so null is
  // turned away separately.
  if (!v || v->is_null() || !ss::fits(r, *v)) return std::nullopt;
  return v->get<double>();
}

std::optional<std::string> SaveView::text(Path path) const {
  const ss::Rule& r = rule(path, ss::Kind::Text);
  const json* v = find(path);
  if (!v || !ss::fits(r, *v)) return std::nullopt;
  return v->get<std::string>();
}

std::vector<std::string> SaveView::texts(Path path) const {
  const ss::Rule& r = rule(path, ss::Kind::TextList);
  const json* v = find(path);
  if (!v || !ss::fits(r, *v)) return {};
  return v->get<std::vector<std::string>>();
}

bool SaveView::is_set(Path path) const {
  rule(path, ss::Kind::Flag);
  const json* v = find(path);
  // Even a stored 0 or empty text counts as set.
  return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>());
}

void SaveRecord::set_flag(Path path, bool v) {
  rule(path, ss::Kind::Flag);
  if (json* s = slot(path)) *s = v;
}

void SaveRecord::set_number(Path path, double v) {
  const ss::Rule& r = rule(path, ss::Kind::Number);
  // NaN has to leave here, because fmax would quietly turn it into the lower bound.
  if (std::isnan(v)) return;
  // For a whole field of 0 to 3, 7.9 is clamped to 3 and 2.9 is rounded down to 2; an infinity
  // lands on a bound.
  v = std::fmin(std::fmax(v, r.lo), r.hi);
  if (r.whole) v = std::floor(v);
  json* s = slot(path);
  if (!s) return;
  // Whole values are written as whole numbers ("3", not "3.0").
  if (v == std::floor(v) && std::fabs(v) < 9e15) *s = static_cast<std::int64_t>(v);
  else *s = v;
}

void SaveRecord::add(Path path, double delta) { set_number(path, number(path).value_or(0) + delta); }

void SaveRecord::set_text(Path path, const std::string& v) {
  rule(path, ss::Kind::Text);
  if (json* s = slot(path)) *s = cut_text(v, ss::kMaxText);
}

void SaveRecord::set_texts(Path path, const std::vector<std::string>& v) {
  const ss::Rule& r = rule(path, ss::Kind::TextList);
  json list = json::array();
  for (const auto& t : v)
    if (list.size() < r.max_items && ss::key_fits("*", t)) list.push_back(t);
  if (json* s = slot(path)) *s = std::move(list);
}

void SaveRecord::set_null(Path path) {
  const ss::Rule* r = ss::rule_for(path);
  if (!r || !r->nullable) throw std::logic_error("the save has no field that may be nothing at " + shown(path));
  if (json* s = slot(path)) *s = nullptr;
}

void SaveRecord::erase(Path path) {
  if (!ss::rule_for(path)) throw std::logic_error("the save has no field at " + shown(path));
  if (path.size() == 0) return;
  json* parent = mut_;
  // Stops at the table holding the last key and, unlike slot(), makes nothing, so erasing an
  // absent field leaves the record unchanged.
  for (auto it = path.begin(); it + 1 != path.end(); ++it) {
    if (!parent->is_object()) return;
    auto f = parent->find(*it);
    if (f == parent->end()) return;
    parent = &*f;
  }
  if (parent->is_object()) parent->erase(std::string(*(path.end() - 1)));
}

}  // namespace wb
