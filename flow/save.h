// The player's progress: the save record `savedata` and its storage.
// Stored as JSON; a stored file is merged over a complete default record so
// an old or partial file still loads. Writes never lose the last good file,
// and only the one game that holds the folder writes it (flow/save_lock.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/save_lock.h"
#include "services/save_record.h"
#include "services/save_schema.h"

namespace wb {

class Save {
 public:
  // `dir` is the folder the save file lives in ("" keeps everything in memory).
  // `log` receives the diagnostic lines (a recovered file, a failed write).
  explicit Save(std::string dir, std::function<void(const std::string&)> log = {});

  // Always complete: every sub-table and counter present. The game reads and
  // writes it only through record(); tests may set it up directly.
  nlohmann::json savedata;
  SaveRecord record() { return SaveRecord(savedata, &terms_); }
  SaveView record() const { return SaveView(savedata); }

  // The levels the game plays (the catalogue's layouts): in the levels table
  // they stand beside the most other keys it keeps, and always take a write.
  // Set before load().
  void set_levels(std::vector<std::string> names);

  static nlohmann::json default_record();

  // Loads from storage: the save file, else its backup, else a fresh record.
  // First it takes the folder, for as long as this Save lives, and removes
  // the temp files a save cut short left there. A folder another game holds
  // is read: nothing there is moved aside, removed or written over (a file
  // with damaged fields is still copied beside it once, for its values),
  // and this run saves nothing (said once) unless that game goes while the
  // save file is still as this run read it, or gone. An invalid file is
  // renamed aside (never overwritten) and the game starts from the backup or
  // fresh. Returns a short description of what happened:
  // "loaded", "loaded (damaged fields reset)", "fresh", "backup",
  // "fresh (corrupt file kept aside)", "fresh (corrupt file left in place)",
  // "fresh (unreadable file left in place)". A file that is not regular, over
  // 1 MB, nested too deep or not JSON counts as corrupt; one the system will
  // not let the game read (permissions) is not: it stays where it is, and
  // every save of this run fails rather than write over it.
  std::string load();
  // Loads the save of another folder into this record, as load() reads it,
  // while this one keeps its own folder: "" keeps the copy in memory. That
  // folder is only read, as a game that does not hold it reads it: nothing
  // there is taken, made, moved or removed, a damaged file is not copied
  // aside, and its files are never written by this save.
  std::string load_from(const std::string& dir);
  // Writes atomically: a fresh temp file in the same folder, flushed, the
  // previous file kept as the backup (only when the reader takes it), renamed
  // over. What it writes the reader takes back whole: compact, and under
  // 1 MB, for which keys the game does not know are left out, largest first,
  // each logged. False when it failed, with one log line unless the save
  // before failed the same way and none worked since; false (said once)
  // while another game holds the folder, or has saved in it since this run
  // read it. A folder not taken at load is taken here when it may be.
  bool save();
  double get_coins() const;

  std::string file_path() const;
  std::string backup_path() const;
  const std::string& last_error() const { return last_error_; }

  // Deep merge of `stored` over `base`: objects merge key by key, anything
  // else in `stored` replaces the default only when its type fits.
  static void merge_over(nlohmann::json& base, const nlohmann::json& stored);

 private:
  std::string dir_;
  std::function<void(const std::string&)> log_;
  std::string last_error_;
  RecordTerms terms_;
  void say(const std::string& line);
  // A path for messages: the folder, which someone named, as messages show
  // outside text (engine/shown_text.h), and the game's own file name after it whole.
  std::string shown(const std::string& path) const;
  enum class Found { Read, Refused, Unreadable };
  // The bytes of a regular file of at most 1 MB; Refused or Unreadable (the
  // system would not give its bytes) with the reason in `why` otherwise.
  Found read_text(const std::string& path, std::string& text, std::string& why) const;
  // A JSON object no deeper than the schema allows, read as read_text does;
  // `dropped` says which values were read otherwise than they stand or left
  // out. `text` receives the file's bytes.
  Found read_json(const std::string& path, nlohmann::json& out, std::vector<save_schema::Problem>& dropped,
                  std::string& why, std::string* text = nullptr) const;
  // Checks a stored record against the schema, dropping the fields that do not
  // fit; when any did (or `problems` already holds some), logs them (a few of
  // each kind, engine/lines_per_kind.h) and copies the file aside once
  // (unless this Save only reads). True when clean.
  bool take(const std::string& path, nlohmann::json& stored, std::vector<save_schema::Problem> problems);
  std::string aside_name(const std::string& path, const char* tag) const;
  // Logs `why` unless the failure before was the same (`same_as` names it
  // where `why` holds a name that changes from try to try) with no save
  // written since.
  bool fail(const std::string& why, const std::string& same_as = "");
  std::string said_failure_;  // the failure last logged, until a save is written
  // The record's text as it will be written, at most 1 MB; false when even
  // the known fields alone would not fit.
  bool fit_text(std::string& text);
  // Makes the save file the backup when the reader takes it; otherwise keeps
  // it aside and leaves the backup alone. False when it cannot be read at
  // all: then it must not be written over.
  bool keep_backup(const std::string& main, const std::string& backup);
  // What could not be read and so is not written over this run ("" when none).
  std::string held_;
  void hold(const std::string& path, const std::string& why);

  // The folder, held for this Save's life once taken.
  FolderLock lock_;
  // The save file as this Save last read or wrote it: a game that takes the
  // folder late, or saves where the system gives no lock, writes only over
  // what it has seen (or over nothing).
  struct Seen {
    enum class Kind { Unknown, Absent, Text, Other } kind = Kind::Unknown;
    std::string text;  // the bytes (Text), or why they could not be had (Other)
    bool operator==(const Seen&) const = default;
  };
  Seen seen_;
  Seen look(const std::string& path) const;
  bool reader_only_ = false;  // load_from's: the folder is read, never taken or written
  bool stale_ = false;     // another game saved since this run read the file: it saves nothing more
  bool said_busy_ = false;  // the log has said another game holds the folder
  bool said_unlocked_ = false;  // ... that the system gives no lock there
  enum class Claim { Mine, Theirs, Failed };
  // Takes the folder unless this Save holds it already; Theirs (said once)
  // while another game holds it or has saved over what this run read, Failed
  // (`why`) when there is no folder to save in. `at_load`: the file is read
  // next, so what it held before does not count.
  Claim claim(bool at_load, std::string& why);
};

// The save folder: --save-dir, else WINGBEAT_SAVE_DIR, else the platform's
// per-user preferences folder for the game.
std::string default_save_dir(const std::string& from_option);

}  // namespace wb
