// The level catalogue: which layout each level number plays, the world it
// belongs to, the story scene it opens with, its boss versus card and the
// achievements a clean win of it unlocks. It is data (levels/catalogue.jsonl,
// one row per level; docs/level-catalogue.md), so the flow, the menus and the
// victory never name a particular level, and a new level is a layout file
// and one row.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wb {

class System;

struct LevelEntry {
  int level = 0;           // from 1, the rows in order
  std::string layout;      // "Level7": also the level's key in the save record
  int world = 0;           // from 1; a world's levels are consecutive rows
  std::string cutscene;    // the story scene played before the level's first run, "" for none
  std::string vs_card;     // the boss versus card shown before every run, "" for none
  std::vector<std::string> perfect;  // achievement keys a win without damage unlocks
};

class LevelCatalogue {
 public:
  // Reads the rows of `text`; `where` names the file in error messages
  // ("levels/catalogue.jsonl:12: ..."). Nothing on an error.
  static std::optional<LevelCatalogue> parse(const std::string& text, const std::string& where,
                                             std::string* error = nullptr);
  // The data folder's levels/catalogue.jsonl. A folder without one has no
  // levels (a test's own data); a broken one is an error.
  static std::optional<LevelCatalogue> load(const System& system, std::string* error = nullptr);

  const std::vector<LevelEntry>& entries() const { return entries_; }
  int count() const { return int(entries_.size()); }
  const LevelEntry* find(int level) const;
  const LevelEntry* find_layout(const std::string& layout) const;
  // The level number of a layout, 0 when no row plays it.
  int level_of(const std::string& layout) const;
  // The layout of a level, "" outside the catalogue.
  std::string layout_of(int level) const;

  int worlds() const { return worlds_; }
  int world_of(int level) const;            // 0 outside the catalogue
  int first_level(int world) const;         // 0 for a world without levels
  int levels_in_world(int world) const;
  int first() const { return entries_.empty() ? 0 : 1; }
  int last() const { return count(); }

 private:
  std::vector<LevelEntry> entries_;
  int worlds_ = 0;
};

}  // namespace wb
