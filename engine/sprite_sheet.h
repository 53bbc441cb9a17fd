// Image sheets cut into named frames, the sheet data modules the game asks
// for frames by name, and sprites that play numbered frame sequences.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"

namespace wb {

class Engine;

// Frame rectangles of one sheet image, in pixels of that image.
struct SheetFrameTable {
  std::vector<FrameRect> frames;
  int sheetContentWidth = 0, sheetContentHeight = 0;
};

// An ImageSheet for `resolved_path` cut by `table`.
std::shared_ptr<ImageSheet> make_image_sheet(const std::string& resolved_path, const SheetFrameTable& table);

// A sheet and the names of its frames. Frame numbers count from 1.
class SheetData {
 public:
  SheetData() = default;
  SheetData(std::string resolved_path, SheetFrameTable table, std::vector<std::string> names);

  // {"file":..., "sheetContentWidth":W, "sheetContentHeight":H,
  //  "frames":[{"name":..,"x":..,"y":..,"width":..,"height":..}, ...]}.
  // Throws nlohmann::json::exception on malformed data.
  static SheetData from_json(const nlohmann::json& j, const std::string& images_dir);

  // The image sheet (shared: every image made from it points at the same one).
  std::shared_ptr<ImageSheet> getSheet() const { return sheet_; }
  // 1-based number of a named frame; 0 when the table has no such name.
  int getFrameIndex(const std::string& name) const;
  const SheetFrameTable& table() const { return table_; }
  const std::vector<std::string>& names() const { return names_; }
  int frame_count() const { return static_cast<int>(table_.frames.size()); }

 private:
  SheetFrameTable table_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
  std::shared_ptr<ImageSheet> sheet_ = std::make_shared<ImageSheet>();
};

// The hero sheet "spr_hero.png" (coins, retro gold, cage parts ...). Its frame
// table is written next to the image as images/spr_hero.json; when that file
// is missing or unreadable one log line says so and a small built-in table
// keeps the named frames usable.
SheetData load_hero_sheet(Engine& engine);
// The lightning ring "lightning_vfx.png", 18 frames (images/lightning_vfx.json,
// with a built-in 6 x 3 grid as fallback).
SheetData load_lightning_sheet(Engine& engine);
// The monster sheet "funny_monsters.png": nine monsters in one row.
SheetData load_monster_sheet(Engine& engine);

// Loads images/<module>.json; falls back to `fallback` (logging one line) when
// the file is missing or malformed.
SheetData load_sheet_module(Engine& engine, const std::string& module, const SheetData& fallback);

// One animation of a sheet: `count` frames from `start` (1-based) over `time`
// ms for the whole run; loopCount 0 repeats forever, n plays n times and stops
// on the last frame.
struct SequenceRecord {
  std::string name = "default";
  int start = 1;
  int count = 1;
  double time = 0;  // <= 0: one frame per 1/30 s
  int loopCount = 0;
};

// An image that shows one frame of a sheet at a time and steps through a
// sequence by elapsed time: a sequence faster than the game's frame rate
// skips frames instead of slowing down.
class SequenceSprite : public DisplayObject {
 public:
  SequenceSprite(std::shared_ptr<ImageSheet> sheet, std::vector<SequenceRecord> sequences);

  // Selects a sequence by name and rewinds it (does not start it). Unknown
  // names are ignored and answer false.
  bool set_sequence(const std::string& name);
  void play();
  void pause();
  bool is_playing() const { return playing_; }
  const std::string& sequence() const { return current_.name; }
  // Position in the sequence, 1-based; the sheet frame shown is `frame`.
  int frame_index() const { return index_ + 1; }
  // Jumps to a 1-based position of the current sequence.
  void set_frame_index(int i);
  // How many times the current sequence has run through since it started.
  int loops_done() const { return loops_done_; }

  void tick(double dt_seconds) override;

 private:
  std::vector<SequenceRecord> sequences_;
  SequenceRecord current_;
  double elapsed_ms_ = 0;  // since the sequence (re)started
  int index_ = 0;
  int loops_done_ = 0;
  bool playing_ = false;
  void show_index();
  double frame_ms() const;
};

// Makes a sequence sprite sized to its first frame, inserted into `parent`
// (when given) and ticking with the engine's stage.
std::shared_ptr<SequenceSprite> new_sequence_sprite(Engine& engine, const DisplayRef& parent,
                                                    std::shared_ptr<ImageSheet> sheet,
                                                    std::vector<SequenceRecord> sequences);

}  // namespace wb
