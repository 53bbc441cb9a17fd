/*
 * Turns frame tables, read from JSON or built in, into SheetData objects and plays runs of sheet
 * frames as sprites. The hero and lightning loaders build a fallback table and hand it to
 * load_sheet_module, which returns it unless the JSON file can be read and parsed; the monster
 * table is fixed. A SequenceSprite works out its position from total elapsed time, so elapsed_ms_,
 * index_ and loops_done_ must agree whenever one is changed. new_sequence_sprite registers the
 * sprite with the stage for ticking, but it stands still until play is called.
 */
#include "engine/sprite_sheet.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace wb {

std::shared_ptr<ImageSheet> make_image_sheet(const std::string& resolved_path, const SheetFrameTable& table) {
  auto s = std::make_shared<ImageSheet>();
  s->file = resolved_path;
  s->frames = table.frames;
  s->sheetContentWidth = table.sheetContentWidth;
  s->sheetContentHeight = table.sheetContentHeight;
  return s;
}

SheetData::SheetData(std::string resolved_path, SheetFrameTable table, std::vector<std::string> names)
    : table_(std::move(table)), names_(std::move(names)) {
  // Pads missing names with empty strings and drops surplus ones, so names_[i] belongs to
  // frames[i]. A frame without a name can be reached by number only.
  names_.resize(table_.frames.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // The first frame of a name wins, as a lookup table built front to back would.
    if (!names_[i].empty()) index_.emplace(names_[i], static_cast<int>(i) + 1);
  }
  // Reads the member table_, because the parameter was moved from in the initializer list.
  sheet_ = make_image_sheet(resolved_path, table_);
}

SheetData SheetData::from_json(const nlohmann::json& j, const std::string& images_dir) {
  SheetFrameTable t;
  // at() throws when a size, the frame list or a rectangle field is missing, while file and name
  // fall back to an empty string.
  t.sheetContentWidth = j.at("sheetContentWidth").get<int>();
  t.sheetContentHeight = j.at("sheetContentHeight").get<int>();
  std::vector<std::string> names;
  for (const auto& f : j.at("frames")) {
    FrameRect r;
    r.x = f.at("x").get<int>();
    r.y = f.at("y").get<int>();
    r.width = f.at("width").get<int>();
    r.height = f.at("height").get<int>();
    t.frames.push_back(r);
    names.push_back(f.value("name", std::string()));
  }
  std::string file = j.value("file", std::string());
  std::string path = images_dir.empty() ? file : images_dir + "/" + file;
  return SheetData(path, std::move(t), std::move(names));
}

int SheetData::getFrameIndex(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? 0 : it->second;
}

namespace {

std::string images_path(Engine& engine, const std::string& file) {
  // resource_path refuses a name that is not a plain file name but does not look at the disk, so a
  // missing image still gets a path here.
  if (auto p = engine.system.resource_path("images", file)) return *p;
  return file;
}

SheetData hero_fallback(Engine& engine) {
  SheetFrameTable t;
  t.sheetContentWidth = 256;
  t.sheetContentHeight = 256;
  t.frames = {{0, 0, 64, 64}, {64, 0, 64, 64}, {0, 64, 96, 24}, {128, 0, 12, 64}};
  return SheetData(images_path(engine, "spr_hero.png"), t, {"coin1", "atari_gold1", "cage_top", "cage_bar"});
}

SheetData lightning_fallback(Engine& engine) {
  SheetFrameTable t;
  t.sheetContentWidth = 6 * 128;
  t.sheetContentHeight = 3 * 128;
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) {
    // Column is i % 6 and row is i / 6: i = 8 gives column 2, row 1, so lightning9 sits at (256,
    // 128).
    t.frames.push_back({(i % 6) * 128, (i / 6) * 128, 128, 128});
    names.push_back("lightning" + std::to_string(i + 1));
  }
  return SheetData(images_path(engine, "lightning_vfx.png"), t, names);
}

}  // namespace

SheetData load_sheet_module(Engine& engine, const std::string& module, const SheetData& fallback) {
  auto path = engine.system.resource_path("images", module + ".json");
  std::optional<std::string> text;
  if (path) text = engine.system.read_file(*path);
  if (!text) {
    engine.system.log(LogArea::Render, LogLevel::Warn, "sheet " + module + ": no frame table images/" + module + ".json, using built-in frames");
    return fallback;
  }
  // Parsing and table building share the try, so broken syntax and a missing key end alike, in one
  // warning and the fallback.
  try {
    auto j = nlohmann::json::parse(*text);
    return SheetData::from_json(j, engine.system.data_dir + "/images");
  } catch (const std::exception& e) {
    engine.system.log(LogArea::Render, LogLevel::Warn, "sheet " + module + ": bad frame table (" + e.what() + "), using built-in frames");
    return fallback;
  }
}

SheetData load_hero_sheet(Engine& engine) { return load_sheet_module(engine, "spr_hero", hero_fallback(engine)); }

SheetData load_lightning_sheet(Engine& engine) {
  return load_sheet_module(engine, "lightning_vfx", lightning_fallback(engine));
}

SheetData load_monster_sheet(Engine& engine) {
  // Numbered in alphabetical order of the names, packed left to right in one row.
  SheetFrameTable t;
  t.sheetContentWidth = 919;
  t.sheetContentHeight = 95;
  // Rectangles pair with the names below by position, so both lists must change together:
  // monster_cyan is frame 2 although it sits leftmost, at x 2.
  t.frames = {{690, 2, 116, 73}, {2, 2, 81, 91},  {425, 2, 118, 76}, {343, 2, 80, 82}, {808, 2, 109, 73},
              {85, 2, 86, 88},   {545, 2, 143, 73}, {173, 2, 95, 85}, {270, 2, 71, 83}};
  return SheetData(images_path(engine, "funny_monsters.png"), t,
                   {"monster_blue", "monster_cyan", "monster_green", "monster_green2", "monster_pink",
                    "monster_purple", "monster_red", "monster_teal", "monster_yellow"});
}

// ---- sequence sprites ----

SequenceSprite::SequenceSprite(std::shared_ptr<ImageSheet> s, std::vector<SequenceRecord> sequences)
    : DisplayObject(Kind::Image), sequences_(std::move(sequences)) {
  set_sheet(std::move(s));
  if (sheet()) image = sheet()->file;
  if (sequences_.empty()) {
    SequenceRecord all;
    all.count = sheet() ? std::max<int>(1, static_cast<int>(sheet()->frames.size())) : 1;
    sequences_.push_back(all);
  }
  current_ = sequences_.front();
  show_index();
  // frame() counts from 1 and the vector from 0. A start outside the sheet skips the sizing
  // instead of reading past the table.
  if (sheet() && frame() >= 1 && frame() <= static_cast<int>(sheet()->frames.size())) {
    width = frameRefWidth = sheet()->frames[frame() - 1].width;
    height = frameRefHeight = sheet()->frames[frame() - 1].height;
  }
}

bool SequenceSprite::set_sequence(const std::string& name) {
  for (const auto& s : sequences_) {
    if (s.name == name) {
      // play passes current_.name itself as `name`, so `name` must not be relied on once current_
      // is overwritten. playing_ is left alone: a sprite already playing carries on in the new
      // sequence.
      current_ = s;
      elapsed_ms_ = 0;
      index_ = 0;
      loops_done_ = 0;
      show_index();
      return true;
    }
  }
  return false;
}

void SequenceSprite::play() {
  // Replaying a finished run starts it over.
  if (current_.loopCount > 0 && loops_done_ >= current_.loopCount) set_sequence(current_.name);
  playing_ = true;
}

void SequenceSprite::pause() { playing_ = false; }

void SequenceSprite::set_frame_index(int i) {
  int count = std::max(1, current_.count);
  index_ = std::clamp(i - 1, 0, count - 1);
  // Moves the clock to match, or the next tick would jump back. With 4 frames in 400 ms and one
  // loop done, position 3 gives (1 * 4 + 2) * 100 = 600 ms.
  elapsed_ms_ = (loops_done_ * count + index_) * frame_ms();
  show_index();
}

double SequenceSprite::frame_ms() const {
  int count = std::max(1, current_.count);
  return current_.time > 0 ? current_.time / count : 1000.0 / 30.0;
}

// start counts from 1 and index_ from 0, so start 5 with index_ 2 shows sheet frame 7.
void SequenceSprite::show_index() { set_frame(current_.start + index_); }

void SequenceSprite::tick(double dt) {
  if (!playing_ || is_removed()) return;
  elapsed_ms_ += dt * 1000.0;
  int count = std::max(1, current_.count);
  // A tiny epsilon keeps exact multiples (3 frames of 33.3 ms) from landing short.
  long steps = static_cast<long>(std::floor(elapsed_ms_ / frame_ms() + 1e-9));
  // Two loops of 4 frames end at step 8; without this case step 8 would wrap to the first frame
  // instead of holding the last.
  if (current_.loopCount > 0 && steps >= static_cast<long>(current_.loopCount) * count) {
    index_ = count - 1;
    loops_done_ = current_.loopCount;
    playing_ = false;
  } else {
    // Step 6 of a 4-frame run is index 2 with one loop done.
    index_ = static_cast<int>(steps % count);
    loops_done_ = static_cast<int>(steps / count);
  }
  show_index();
}

std::shared_ptr<SequenceSprite> new_sequence_sprite(Engine& engine, const DisplayRef& parent,
                                                    std::shared_ptr<ImageSheet> sheet,
                                                    std::vector<SequenceRecord> sequences) {
  auto s = std::make_shared<SequenceSprite>(std::move(sheet), std::move(sequences));
  s->anchorX = engine.stage.default_anchor_x;
  s->anchorY = engine.stage.default_anchor_y;
  if (parent) parent->insert(s);
  engine.stage.add_ticker(s);
  return s;
}

}  // namespace wb
