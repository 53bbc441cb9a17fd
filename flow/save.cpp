#include "flow/save.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace wb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kFileName = "savedata.json";
constexpr const char* kBackupName = "savedata.json.bak";
}  // namespace

Save::Save(std::string dir, std::function<void(const std::string&)> log)
    : savedata(default_record()), dir_(std::move(dir)), log_(std::move(log)) {}

json Save::default_record() {
  json powerups = json::object();
  for (const char* kind : {"size", "shield", "magnet", "control"}) powerups[kind] = 0;
  return json{
      {"version", 1},
      {"options", {{"sound", true}, {"music", true}, {"lite_graphics", false}}},
      {"stats",
       {{"laser_kills", 0},
        {"supersize_obsticles_destroyed", 0},
        {"cages_broken", 0},
        {"head_bumps", 0},
        {"perfect_flags", 0}}},
      {"achievements", {{"completed", json::object()}}},
      // The balance is what was earned less what heroes cost.
      {"coins", {{"earned", 0}, {"spent", 0}}},
      {"powerups", powerups},
      {"gifts", json::array()},
      {"last_gift_weekday", nullptr},
      {"next_interstatal_ad_counter", 5},
      {"ads_disabled", false},
      {"hero_data", json::object()},
      {"levels", json::object()},
  };
}

void Save::merge_over(json& base, const json& stored) {
  if (!base.is_object() || !stored.is_object()) return;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    auto slot = base.find(it.key());
    if (slot == base.end()) {
      base[it.key()] = *it;  // fields of newer versions or the flow's own tables
      continue;
    }
    if (slot->is_object() && it->is_object()) {
      // Tables keyed by the game (achievements sent, heroes, levels) take every stored key.
      merge_over(*slot, *it);
    } else if (slot->is_null() || it->is_null()) {
      // An optional value ("nothing" or a number) may be either.
      *slot = *it;
    } else if ((slot->is_number() && it->is_number()) || slot->type() == it->type()) {
      *slot = *it;
    }
    // Anything else is a damaged field: the default stands.
  }
}

std::string Save::file_path() const { return (fs::path(dir_) / kFileName).string(); }
std::string Save::backup_path() const { return (fs::path(dir_) / kBackupName).string(); }

void Save::say(const std::string& line) {
  if (log_) log_(line);
}

bool Save::read_json(const std::string& path, json& out, std::string& why) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    out = json::parse(ss.str());
  } catch (const json::exception& e) {
    why = std::string("is not valid JSON (") + e.what() + ")";
    return false;
  }
  if (!out.is_object()) {
    why = "does not hold a save record";
    return false;
  }
  return true;
}

std::string Save::load() {
  savedata = default_record();
  if (dir_.empty()) return "fresh";
  std::error_code ec;
  const std::string main = file_path(), backup = backup_path();
  bool kept_aside = false;
  if (fs::exists(main, ec)) {
    json stored;
    std::string why;
    if (read_json(main, stored, why)) {
      merge_over(savedata, stored);
      return "loaded";
    }
    // Keep the damaged file for inspection under a name nothing writes to.
    std::string aside = main + ".corrupt-" + std::to_string(std::time(nullptr));
    for (int n = 1; fs::exists(aside, ec); ++n) aside = main + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    fs::rename(main, aside, ec);
    say("save: " + main + " " + why + "; kept aside as " + aside);
    kept_aside = true;
  }
  if (fs::exists(backup, ec)) {
    json stored;
    std::string why;
    if (read_json(backup, stored, why)) {
      merge_over(savedata, stored);
      say("save: started from the backup " + backup);
      return "backup";
    }
    say("save: backup " + backup + " " + why + "; starting fresh");
  }
  return kept_aside ? "fresh (corrupt file kept aside)" : "fresh";
}

bool Save::save() {
  last_error_.clear();
  if (dir_.empty()) return true;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  const std::string main = file_path(), backup = backup_path();
  const std::string tmp = main + ".tmp";
  const std::string text = savedata.dump(2);
  bool ok = false;
  if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    last_error_ = "cannot write " + tmp;
    say("save: failed: " + last_error_);
    return false;
  }
  // The previous good file becomes the backup before the new one takes its place.
  if (fs::exists(main, ec)) {
    fs::remove(backup, ec);
    if (::link(main.c_str(), backup.c_str()) != 0) fs::copy_file(main, backup, fs::copy_options::overwrite_existing, ec);
  }
  fs::rename(tmp, main, ec);
  if (ec) {
    last_error_ = "cannot replace " + main + ": " + ec.message();
    say("save: failed: " + last_error_);
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

double Save::get_coins() const {
  const auto& c = savedata["coins"];
  return c.value("earned", 0.0) - c.value("spent", 0.0);
}

std::string default_save_dir(const std::string& from_option) {
  if (!from_option.empty()) return from_option;
  if (const char* env = std::getenv("WINGBEAT_SAVE_DIR"); env && *env) return env;
  // The same folder SDL's preferences path gives on this platform.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "wingbeat").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "wingbeat").string();
  return "save";
}

}  // namespace wb
