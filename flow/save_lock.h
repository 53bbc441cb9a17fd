// The save folder held by one game, so two games on one folder never both
// write it. The hold is an exclusive lock (flock) on the folder itself, which
// nothing lying at a name inside it can turn off, and beside it one on the
// lock file in it that games before this one lock alone, so they and this
// game exclude each other too. A lock belongs to the opened file, not to the
// process: two holders in one process exclude each other as two processes
// do, and a kill lets it go with the process. The empty lock file stays in
// the folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace wb {

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& o) noexcept;
  FolderLock& operator=(FolderLock&& o) noexcept;
  ~FolderLock();

  enum class Took {
    Held,
    Busy,      // another holder has it
    NoFolder,  // the folder is not there (yet)
    Failed,    // the system gives no lock here, on the folder or its lock file (`why`)
  };
  // Takes the folder `dir` when no one holds it: its own lock, and the lock
  // file `name` in it (made if need be) where a regular file lies or can be
  // made at that name. Whatever else lies there (a folder, a link, a FIFO, a
  // file this user may not open) is never opened and leaves the folder's
  // lock to hold alone; where the system gives no lock on the folder, the
  // lock file alone holds it, as it did for games before this one.
  Took take(const std::string& dir, const std::string& name, std::string& why);
  // True while this holds the folder that `dir` names now and the lock file
  // that lies at `name` now: not one removed or moved away since it was
  // taken, nor, where it held the folder's lock alone, a lock file come
  // since (a game before this one may have saved by it).
  bool holds(const std::string& dir, const std::string& name) const;
  // Whether the lock file is held too: without it, a game of an earlier
  // version may save in the folder while this holds it.
  bool holds_file() const { return file_fd_ >= 0; }
  void release();

  // Removes the regular files of `dir` named `prefix` and six letters or
  // digits, as a fresh temp file is, and returns how many went. Never a
  // link, a folder or any other name. Only a holder makes such files, so a
  // holder finds only those of a game stopped in the middle of a save.
  static int remove_temp_files(const std::string& dir, std::string_view prefix);

 private:
  int folder_fd_ = -1;
  int file_fd_ = -1;
  // The regular file at the lock file's name that this user may not open, when taken.
  bool skipped_ = false;
  dev_t skipped_dev_ = 0;
  ino_t skipped_ino_ = 0;
};

}  // namespace wb
