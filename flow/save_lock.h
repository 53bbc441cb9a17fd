// The save folder held by one game: an exclusive lock (flock) on a lock file
// in it, kept until its holder goes, so two games on one folder never both
// write it. The lock belongs to the opened file, not to the process: two
// holders in one process exclude each other as two processes do, and a kill
// lets it go with the process. The empty lock file stays in the folder.
#pragma once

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
    Busy,     // another holder has it
    NoFolder,  // the folder is not there (yet), or takes no new file
    Failed,   // the system gives no lock here (`why`)
  };
  // Takes the lock file `path` when no one holds it, making it if need be.
  Took take(const std::string& path, std::string& why);
  // True while this holds the lock file that `path` names now, not one
  // removed or moved away since it was taken.
  bool holds(const std::string& path) const;
  void release();

  // Removes the regular files of `dir` named `prefix` and six letters or
  // digits, as a fresh temp file is, and returns how many went. Never a
  // link, a folder or any other name. Only a holder makes such files, so a
  // holder finds only those of a game stopped in the middle of a save.
  static int remove_temp_files(const std::string& dir, std::string_view prefix);

 private:
  int fd_ = -1;
};

}  // namespace wb
