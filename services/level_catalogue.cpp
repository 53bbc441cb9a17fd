/*
 * Turns text with one JSON object per line into a list of levels and answers lookups on it. parse
 * takes a row only when its number is the next one, its world equals the previous row's or is one
 * past it, and its layout is new; a single bad row rejects the whole text. The lookups rely on
 * that order, and give null, 0 or an empty string when nothing matches.
 */
#include "services/level_catalogue.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/system.h"

namespace wb {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxBytes = 1 << 20;
constexpr int kMaxRows = 1000;
constexpr std::size_t kMaxName = 128;

bool fail(std::string* error, const std::string& where, int line, const std::string& what) {
  if (error) *error = where + ":" + std::to_string(line) + ": " + what;
  return false;
}

// A whole number in [lo, hi] (JSON 3 and 3.0 both count), else nullopt.
std::optional<int> whole(const json& v, int lo, int hi) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The range is tested on the double, before the cast, because converting a double that int
  // cannot hold is undefined.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return int(d);
}

bool name_field(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return !out.empty() && out.size() <= kMaxName && is_plain_name(out);
}

}  // namespace

std::optional<LevelCatalogue> LevelCatalogue::parse(const std::string& text, const std::string& where,
                                                    std::string* error) {
  if (text.size() > kMaxBytes) {
    if (error) *error = where + ": larger than 1 MB";
    return std::nullopt;
  }
  LevelCatalogue cat;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const auto start = line.find_first_not_of(" \t\r");
    // Skipped lines have already been counted, so line_no in a message matches the line in the
    // text. A line holding only a carriage return is blank too.
    if (start == std::string::npos || line[start] == '#') continue;
    if (cat.count() >= kMaxRows) {
      fail(error, where, line_no, "more than 1000 levels");
      return std::nullopt;
    }
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // test catches.
    json row = json::parse(line, nullptr, false);
    if (row.is_discarded() || !row.is_object()) {
      fail(error, where, line_no, "not a JSON object on one line");
      return std::nullopt;
    }
    LevelEntry e;
    // After six accepted rows the next one has to say level 7.
    const int expected = cat.count() + 1;
    for (const auto& [key, v] : row.items()) {
      bool ok = true;
      if (key == "level") {
        auto n = whole(v, 1, kMaxRows);
        ok = n.has_value();
        if (n) e.level = *n;
      } else if (key == "layout") {
        ok = name_field(v, e.layout);
      } else if (key == "world") {
        auto n = whole(v, 1, kMaxRows);
        ok = n.has_value();
        if (n) e.world = *n;
      } else if (key == "cutscene") {
        ok = name_field(v, e.cutscene);
      } else if (key == "vs_card") {
        ok = name_field(v, e.vs_card);
      } else if (key == "perfect") {
        ok = v.is_array() && v.size() <= 16;
        // An empty list passes; the first bad element clears ok and ends the loop.
        for (std::size_t i = 0; ok && i < v.size(); ++i) {
          std::string k;
          ok = v[i].is_string() && !(k = v[i].get<std::string>()).empty() && k.size() <= kMaxName;
          if (ok) e.perfect.push_back(k);
        }
      } else {
        fail(error, where, line_no, "unknown field \"" + key + "\"");
        return std::nullopt;
      }
      if (!ok) {
        fail(error, where, line_no, "bad \"" + key + "\"");
        return std::nullopt;
      }
    }
    // Presence is tested on the row itself because an absent field keeps its default: on the first
    // row a world of 0 would equal prev_world and pass.
    for (const char* key : {"level", "layout", "world"})
      if (!row.contains(key)) {
        fail(error, where, line_no, std::string("missing \"") + key + "\"");
        return std::nullopt;
      }
    if (e.level != expected) {
      fail(error, where, line_no, "level " + std::to_string(e.level) + " where level " + std::to_string(expected) +
                                      " comes next");
      return std::nullopt;
    }
    // Worlds follow one another: the menus page through them in order.
    const int prev_world = cat.entries_.empty() ? 0 : cat.entries_.back().world;
    // The first row is compared with 0, and whole() has already refused 0, so it has to be world
    // 1. Worlds 1, 1, 2 pass; 1, 3 fails at the second row.
    if (e.world != prev_world && e.world != prev_world + 1) {
      fail(error, where, line_no, "world " + std::to_string(e.world) + " after world " + std::to_string(prev_world));
      return std::nullopt;
    }
    if (cat.find_layout(e.layout)) {
      fail(error, where, line_no, "layout \"" + e.layout + "\" is already a level");
      return std::nullopt;
    }
    // Worlds neither skip nor go back, so the latest row's world is also the number of worlds so
    // far.
    cat.worlds_ = e.world;
    cat.entries_.push_back(std::move(e));
  }
  return cat;
}

std::optional<LevelCatalogue> LevelCatalogue::load(const System& system, std::string* error) {
  const std::string where = "levels/catalogue.jsonl";
  auto path = system.resource_path("levels", "catalogue.jsonl");
  auto text = path ? system.read_file(*path) : std::nullopt;
  // A path that is found but yields no text ends here as well, and error is left untouched.
  if (!text) return LevelCatalogue{};
  return parse(*text, where, error);
}

const LevelEntry* LevelCatalogue::find(int level) const {
  // Level n sits at index n - 1 because parse took the numbers without gaps. The pointer reaches
  // into entries_, so it must not outlive the catalogue.
  return level >= 1 && level <= count() ? &entries_[level - 1] : nullptr;
}

const LevelEntry* LevelCatalogue::find_layout(const std::string& layout) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const LevelEntry& e) { return e.layout == layout; });
  return it == entries_.end() ? nullptr : &*it;
}

int LevelCatalogue::level_of(const std::string& layout) const {
  const LevelEntry* e = find_layout(layout);
  return e ? e->level : 0;
}

std::string LevelCatalogue::layout_of(int level) const {
  const LevelEntry* e = find(level);
  return e ? e->layout : "";
}

int LevelCatalogue::world_of(int level) const {
  const LevelEntry* e = find(level);
  return e ? e->world : 0;
}

int LevelCatalogue::first_level(int world) const {
  // Levels rise along the list, so the first match is the world's lowest.
  for (const auto& e : entries_)
    if (e.world == world) return e.level;
  return 0;
}

int LevelCatalogue::levels_in_world(int world) const {
  return int(std::count_if(entries_.begin(), entries_.end(), [&](const LevelEntry& e) { return e.world == world; }));
}

}  // namespace wb
