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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/capped_file.h"
#include "engine/lines_per_kind.h"
#include "engine/shown_text.h"
#include "flow/save_parse.h"
#include "services/save_schema.h"

namespace wb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kFileName = "savedata.json";
constexpr const char* kBackupName = "savedata.json.bak";
constexpr const char* kLockName = "savedata.json.lock";
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
}  // namespace

Save::Save(std::string dir, std::function<void(const std::string&)> log)
    : savedata(default_record()), dir_(std::move(dir)), log_(std::move(log)) {
  terms_.refused = log_;
}

void Save::set_levels(std::vector<std::string> names) { terms_.own = save_schema::OwnKeys(std::move(names)); }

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

std::string Save::shown(const std::string& path) const {
  if (dir_.empty() || path.compare(0, dir_.size(), dir_) != 0) return shown_text(path, kPathCut);
  return shown_text(dir_, kPathCut) + shown_text(std::string_view(path).substr(dir_.size()), kPathCut);
}

void Save::say(const std::string& line) {
  if (log_) log_(line);
}

Save::Found Save::read_text(const std::string& path, std::string& text, std::string& why) const {
  switch (read_capped_file(path, kMaxFileBytes, text, why)) {
    case FileRead::Read: return Found::Read;
    case FileRead::Unreadable: return Found::Unreadable;
    case FileRead::Refused: return Found::Refused;
    case FileRead::Absent: break;
  }
  why = "is no longer there";  // removed since the folder was looked at
  return Found::Refused;
}

Save::Found Save::read_json(const std::string& path, json& out, std::vector<save_schema::Problem>& dropped,
                            std::string& why, std::string* bytes) const {
  std::string text;
  const Found found = read_text(path, text, why);
  if (found != Found::Read) return found;
  ParsedSave parsed = parse_save_text(text);
  if (bytes) *bytes = std::move(text);
  if (!parsed.ok) {
    why = parsed.why;
    return Found::Refused;
  }
  out = std::move(parsed.record);
  dropped = std::move(parsed.dropped);
  return Found::Read;
}

Save::Seen Save::look(const std::string& path) const {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {Seen::Kind::Absent, ""};
  Seen seen;
  std::string why;
  seen.kind = read_text(path, seen.text, why) == Found::Read ? Seen::Kind::Text : Seen::Kind::Other;
  if (seen.kind == Seen::Kind::Other) seen.text = why;
  return seen;
}

Save::Claim Save::claim(bool at_load, std::string& why) {
  const std::string stale =
      shown(file_path()) + " holds what another game saved since this run read it; this run saves nothing over it";
  // What this run has seen of the file must still be there (or nothing at
  // all), or another game's progress would be written over.
  const auto overtaken = [&] {
    if (at_load || seen_.kind == Seen::Kind::Unknown) return false;
    const Seen now = look(file_path());
    if (now.kind == Seen::Kind::Absent || now == seen_) return false;
    lock_.release();
    stale_ = true;
    why = stale;
    say("save: " + why);
    return true;
  };
  if (lock_.holds(dir_, kLockName)) {
    // Held by the folder's lock alone: a game of an earlier version, which
    // finds no lock file it can lock, saves here all the same.
    if (!lock_.holds_file() && overtaken()) return Claim::Theirs;
    return Claim::Mine;
  }
  lock_.release();  // the folder or lock file held was removed or moved away since
  if (stale_) {
    why = stale;
    return Claim::Theirs;
  }
  std::string err;
  bool unlocked = false;
  switch (lock_.take(dir_, kLockName, err)) {
    case FolderLock::Took::Held: break;
    case FolderLock::Took::Busy:
      why = shown(dir_) + " is in use by another game; this run saves nothing there";
      if (!said_busy_) say("save: " + why);
      said_busy_ = true;
      return Claim::Theirs;
    case FolderLock::Took::NoFolder:
      // Nothing to read yet; the first save makes the folder and takes it.
      why = err;
      return at_load ? Claim::Mine : Claim::Failed;
    case FolderLock::Took::Failed:
      // Where the system gives no lock, the game saves as it would alone,
      // but never over what another game saved since this run read the file.
      if (!said_unlocked_)
        say("save: " + err + "; this run saves without a lock, and saves nothing more in " + shown(dir_) +
            " once another game has saved there");
      said_unlocked_ = true;
      unlocked = true;
      break;
  }
  // Taken late, or not at all.
  if (overtaken()) return Claim::Theirs;
  // Without a lock a temp file found may be another game's, mid-save.
  if (unlocked) return Claim::Mine;
  if (said_busy_) say("save: " + shown(dir_) + " is free again: this run saves there from now on");
  said_busy_ = false;
  // Only a holder makes temp files, so any found now are a stopped game's.
  if (const int n = FolderLock::remove_temp_files(dir_, std::string(kFileName) + ".tmp-"); n > 0)
    say("save: removed " + std::to_string(n) + " temp file" + (n == 1 ? "" : "s") + " that a save cut short left in " +
        shown(dir_));
  return Claim::Mine;
}

std::string Save::aside_name(const std::string& path, const char* tag) const {
  std::error_code ec;
  const std::string stem = path + tag + std::to_string(std::time(nullptr));
  std::string name = stem;
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n) name = stem + "-" + std::to_string(n);
  return name;
}

bool Save::take(const std::string& path, json& stored, std::vector<save_schema::Problem> problems) {
  for (auto& p : save_schema::find_problems(stored, terms_.own)) problems.push_back(std::move(p));
  if (problems.empty()) return true;
  // A file can hold any number of bad values: the log says a few of each kind.
  LinesPerKind lines;
  for (const auto& p : problems)
    if (lines.take(p.kind)) say("save: " + shown(path) + ": " + p.line);
  for (const auto& more : lines.more()) say("save: " + shown(path) + ": " + more);
  // The game that plays on this folder keeps the copy when it reads the file.
  if (reader_only_) return false;
  // The file as it was stays beside the save, under a name nothing writes to,
  // so the dropped values can still be recovered by hand.
  const std::string copy = aside_name(path, ".invalid-");
  std::error_code ec;
  fs::copy_file(path, copy, fs::copy_options::none, ec);
  if (ec)
    say("save: " + shown(path) + " could not be copied aside as " + shown(copy) + " (" + ec.message() + ")");
  else
    say("save: " + shown(path) + " as it was is kept as " + shown(copy));
  return false;
}

void Save::hold(const std::string& path, const std::string& why) {
  held_ = shown(path) + " " + why;
  say("save: " + held_ + "; it is left in place, and this run saves nothing over it");
}

std::string Save::load() {
  savedata = default_record();
  held_.clear();
  if (dir_.empty()) return "fresh";
  std::string not_held;
  // Another game's folder is only read here, as is any folder a reader only reads.
  const bool own = !reader_only_ && claim(true, not_held) == Claim::Mine;
  std::error_code ec;
  const std::string main = file_path(), backup = backup_path();
  std::string trouble;
  seen_ = {Seen::Kind::Absent, ""};
  if (fs::exists(fs::symlink_status(main, ec))) {
    json stored;
    std::vector<save_schema::Problem> dropped;
    std::string why, bytes;
    const Found found = read_json(main, stored, dropped, why, &bytes);
    seen_ = bytes.empty() && found != Found::Read ? look(main) : Seen{Seen::Kind::Text, std::move(bytes)};
    if (found == Found::Read) {
      const bool clean = take(main, stored, std::move(dropped));
      merge_over(savedata, stored);
      return clean ? "loaded" : "loaded (damaged fields reset)";
    }
    if (found == Found::Unreadable) {
      // Nothing says it is damaged: it stays as it is, and this run must not
      // write over it either.
      hold(main, why);
      trouble = " (unreadable file left in place)";
    } else if (!own) {
      say("save: " + shown(main) + " " + why + "; left where it is, in a folder " +
          (reader_only_ ? "this run only reads" : "another game holds"));
      trouble = " (corrupt file left in place)";
    } else {
      // Keep the damaged file for inspection under a name nothing writes to.
      const std::string aside = aside_name(main, ".corrupt-");
      fs::rename(main, aside, ec);
      if (ec) {
        say("save: " + shown(main) + " " + why + "; could not be kept aside as " + shown(aside) + " (" + ec.message() +
            "), left where it is");
        trouble = " (corrupt file left in place)";
      } else {
        say("save: " + shown(main) + " " + why + "; kept aside as " + shown(aside));
        trouble = " (corrupt file kept aside)";
        seen_ = {Seen::Kind::Absent, ""};
      }
    }
  }
  if (fs::exists(fs::symlink_status(backup, ec))) {
    json stored;
    std::vector<save_schema::Problem> dropped;
    std::string why;
    if (read_json(backup, stored, dropped, why) == Found::Read) {
      take(backup, stored, std::move(dropped));
      merge_over(savedata, stored);
      say("save: started from the backup " + shown(backup));
      return "backup";
    }
    say("save: backup " + shown(backup) + " " + why + "; starting fresh");
  }
  return "fresh" + trouble;
}

std::string Save::load_from(const std::string& dir) {
  Save other(dir, log_);
  other.terms_.own = terms_.own;
  other.reader_only_ = true;
  const std::string how = other.load();
  savedata = std::move(other.savedata);
  return how;
}

bool Save::fail(const std::string& why, const std::string& same_as) {
  last_error_ = why;
  // A game saves often: a folder that keeps refusing says why once, not at
  // every checkpoint. After a save that worked, or failing another way, a
  // failure is news again.
  std::string kind = same_as.empty() ? why : same_as;
  if (kind != said_failure_) say("save: failed: " + why);
  said_failure_ = std::move(kind);
  return false;
}

bool Save::fit_text(std::string& text) {
  // Invalid UTF-8 in a text is written as U+FFFD: the file is always JSON.
  const auto dump = [this] { return savedata.dump(-1, ' ', false, json::error_handler_t::replace); };
  text = dump();
  if (text.size() <= kMaxFileBytes) return true;
  // What the game does not know goes first, the largest first, until the
  // file fits; the known fields never do (the schema bounds them well under).
  struct Part {
    std::vector<std::string> keys;
    std::size_t bytes;
  };
  std::vector<Part> parts;
  for (auto& keys : save_schema::unknown_keys(savedata)) {
    json::json_pointer at;
    for (const auto& k : keys) at /= k;
    const std::size_t bytes = json(keys.back()).dump().size() + 2 + savedata[at].dump().size();
    parts.push_back({std::move(keys), bytes});
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.bytes > b.bytes; });
  std::size_t left = text.size();
  for (const Part& p : parts) {
    json::json_pointer parent;
    for (std::size_t i = 0; i + 1 < p.keys.size(); ++i) parent /= p.keys[i];
    savedata[parent].erase(p.keys.back());
    say("save: left out " + save_schema::dotted(p.keys) + " (" + std::to_string(p.bytes) +
        " bytes), which the game does not know: with it the save would pass 1 MB");
    left -= std::min(left, p.bytes);
    if (left <= kMaxFileBytes) {
      text = dump();
      left = text.size();
      if (left <= kMaxFileBytes) return true;
    }
  }
  text = dump();
  return text.size() <= kMaxFileBytes;
}

bool Save::keep_backup(const std::string& main, const std::string& backup) {
  struct stat st {};
  if (::lstat(main.c_str(), &st) != 0) return true;  // nothing saved yet
  json probe;
  std::vector<save_schema::Problem> dropped;
  std::string why;
  const Found found = read_json(main, probe, dropped, why);
  if (found == Found::Unreadable) {
    hold(main, why);
    return false;
  }
  if (found == Found::Refused) {
    // A file the reader refuses never becomes the backup; it is kept aside
    // under a name nothing writes to, and the backup stays as it was.
    const std::string aside = aside_name(main, ".corrupt-");
    if (::rename(main.c_str(), aside.c_str()) == 0)
      say("save: " + shown(main) + " " + why + "; kept aside as " + shown(aside) + ", and the backup is left as it was");
    return true;
  }
  // The previous good file becomes the backup before the new one takes its place.
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT) return true;
  if (::link(main.c_str(), backup.c_str()) != 0) {
    std::error_code ec;
    fs::copy_file(main, backup, fs::copy_options::overwrite_existing, ec);
  }
  return true;
}

bool Save::save() {
  last_error_.clear();
  if (dir_.empty()) return true;
  if (!held_.empty()) {
    last_error_ = held_ + "; this run saves nothing over it";  // said once, when it was found
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir_, ec);
  std::string why_not;
  switch (claim(false, why_not)) {
    case Claim::Mine: break;
    case Claim::Theirs: last_error_ = why_not; return false;  // said once, when it was found
    case Claim::Failed: return fail(why_not);
  }
  const std::string main = file_path(), backup = backup_path();
  std::string text;
  if (!fit_text(text))
    return fail("the record would pass 1 MB even without the keys the game does not know; " + shown(main) + " is left as it was");
  // A fresh file of our own beside the save, made new (never through a link,
  // never a pipe or device that happens to lie at some name), then renamed over.
  std::string tmp = main + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot make a file in " + shown(dir_) + " (" + std::strerror(errno) + ")");
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += std::size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    // The temp file's name is new at every try; the reason is what repeats.
    return fail("cannot write " + shown(tmp) + " (" + std::strerror(err) + ")",
                std::string("cannot write (") + std::strerror(err) + ")");
  }
  if (!keep_backup(main, backup)) {
    ::unlink(tmp.c_str());
    last_error_ = held_ + "; this run saves nothing over it";
    return false;
  }
  if (::rename(tmp.c_str(), main.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail("cannot replace " + shown(main) + " (" + why + ")");
  }
  seen_ = {Seen::Kind::Text, std::move(text)};
  said_failure_.clear();
  // The rename itself reaches the disk with the folder.
  if (const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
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
