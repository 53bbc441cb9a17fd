#include "flow/save.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "flow/save_parse.h"
#include "services/save_schema.h"

namespace wb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kFileName = "savedata.json";
constexpr const char* kBackupName = "savedata.json.bak";
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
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
    } else if (slot->is_null()) {
      // An optional value ("nothing" by default) takes what the schema let through.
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

bool Save::read_json(const std::string& path, json& out, std::vector<std::string>& dropped, std::string& why) const {
  // Only a regular file of a sane size is read: a pipe would block start-up
  // and a device could be read until memory runs out.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = "cannot be read";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be read";
    return false;
  }
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);  // the name may have changed since
  if (!ok) why = "is not a regular file";
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot be read";
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + std::size_t(n) > kMaxFileBytes) {
      why = "is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB";
      ok = false;
    } else {
      text.append(buf, std::size_t(n));
    }
  }
  ::close(fd);
  if (!ok) return false;
  ParsedSave parsed = parse_save_text(text);
  if (!parsed.ok) {
    why = parsed.why;
    return false;
  }
  out = std::move(parsed.record);
  dropped = std::move(parsed.dropped);
  return true;
}

std::string Save::aside_name(const std::string& path, const char* tag) const {
  std::error_code ec;
  const std::string stem = path + tag + std::to_string(std::time(nullptr));
  std::string name = stem;
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n) name = stem + "-" + std::to_string(n);
  return name;
}

bool Save::take(const std::string& path, json& stored, std::vector<std::string> problems) {
  for (auto& p : save_schema::check(stored)) problems.push_back(std::move(p));
  if (problems.empty()) return true;
  for (const auto& p : problems) say("save: " + path + ": " + p);
  // The file as it was stays beside the save, under a name nothing writes to,
  // so the dropped values can still be recovered by hand.
  const std::string copy = aside_name(path, ".invalid-");
  std::error_code ec;
  fs::copy_file(path, copy, fs::copy_options::none, ec);
  if (ec)
    say("save: " + path + " could not be copied aside as " + copy + " (" + ec.message() + ")");
  else
    say("save: " + path + " as it was is kept as " + copy);
  return false;
}

std::string Save::load() {
  savedata = default_record();
  if (dir_.empty()) return "fresh";
  std::error_code ec;
  const std::string main = file_path(), backup = backup_path();
  std::string trouble;
  if (fs::exists(fs::symlink_status(main, ec))) {
    json stored;
    std::vector<std::string> dropped;
    std::string why;
    if (read_json(main, stored, dropped, why)) {
      const bool clean = take(main, stored, std::move(dropped));
      merge_over(savedata, stored);
      return clean ? "loaded" : "loaded (damaged fields reset)";
    }
    // Keep the damaged file for inspection under a name nothing writes to.
    const std::string aside = aside_name(main, ".corrupt-");
    fs::rename(main, aside, ec);
    if (ec) {
      say("save: " + main + " " + why + "; could not be kept aside as " + aside + " (" + ec.message() +
          "), left where it is");
      trouble = " (corrupt file left in place)";
    } else {
      say("save: " + main + " " + why + "; kept aside as " + aside);
      trouble = " (corrupt file kept aside)";
    }
  }
  if (fs::exists(fs::symlink_status(backup, ec))) {
    json stored;
    std::vector<std::string> dropped;
    std::string why;
    if (read_json(backup, stored, dropped, why)) {
      take(backup, stored, std::move(dropped));
      merge_over(savedata, stored);
      say("save: started from the backup " + backup);
      return "backup";
    }
    say("save: backup " + backup + " " + why + "; starting fresh");
  }
  return "fresh" + trouble;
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
  const SaveView r = record();
  return r.number({"coins", "earned"}).value_or(0) - r.number({"coins", "spent"}).value_or(0);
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
