#include "flow/save_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/shown_text.h"

namespace wb {

FolderLock::FolderLock(FolderLock&& o) noexcept { *this = std::move(o); }

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
  if (this != &o) {
    release();
    folder_fd_ = std::exchange(o.folder_fd_, -1);
    file_fd_ = std::exchange(o.file_fd_, -1);
    skipped_ = o.skipped_;
    skipped_dev_ = o.skipped_dev_;
    skipped_ino_ = o.skipped_ino_;
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  // A lock goes with the last descriptor of its opening.
  if (folder_fd_ >= 0) ::close(folder_fd_);
  if (file_fd_ >= 0) ::close(file_fd_);
  folder_fd_ = file_fd_ = -1;
  skipped_ = false;
}

namespace {

std::string kind_of(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISLNK(m)) return "a symbolic link";
  if (S_ISFIFO(m)) return "a FIFO";
  return "not a regular file";
}

// An exclusive lock on the open file `fd`, not waiting: 0, or the errno.
int lock_now(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

struct FileLock {
  int fd = -1;        // held
  bool busy = false;  // another holder has it
  std::string why;    // neither: why not
};

// The lock file `path`, made if none lies there, locked: only a regular
// file, never through a link, never a FIFO or device opened.
FileLock lock_file(const std::string& path) {
  FileLock out;
  const auto none = [&](std::string why) {
    out.why = shown_text(path, kPathCut) + " " + std::move(why);
    return out;
  };
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return none("is " + kind_of(st.st_mode));
  // Should something else take the name meanwhile, these flags neither follow
  // it nor wait on it.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // A lock file another user made may be ours to read only; a read lock
  // does for flock here.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) return none(std::string("cannot be opened (") + std::strerror(errno) + ")");
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return none("is not a regular file");
  }
  if (const int err = lock_now(fd); err != 0) {
    ::close(fd);
    out.busy = err == EWOULDBLOCK;
    return none(std::string("cannot be locked (") + std::strerror(err) + ")");
  }
  out.fd = fd;
  return out;
}

bool same_file(int fd, const struct stat& now) {
  struct stat held {};
  return ::fstat(fd, &held) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

}  // namespace

FolderLock::Took FolderLock::take(const std::string& dir, const std::string& name, std::string& why) {
  release();
  const std::string shown_dir = shown_text(dir, kPathCut);
  // The folder itself first: whatever lies at the lock file's name, this holds.
  std::string folder_why;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    const int err = errno;
    folder_why = "cannot open the folder " + shown_dir + " (" + std::strerror(err) + ")";
    if (err == ENOENT || err == ENOTDIR) {
      why = folder_why;
      return Took::NoFolder;
    }
  } else if (const int err = lock_now(dfd); err != 0) {
    ::close(dfd);
    if (err == EWOULDBLOCK) return Took::Busy;
    dfd = -1;
    folder_why = "cannot lock the folder " + shown_dir + " (" + std::strerror(err) + ")";
  }
  // Then the lock file, which a game before this one locks alone.
  FileLock file = lock_file(dir + "/" + name);
  if (file.busy || (dfd < 0 && file.fd < 0)) {
    if (dfd >= 0) ::close(dfd);
    if (file.busy) return Took::Busy;
    why = folder_why + "; " + file.why;
    return Took::Failed;
  }
  folder_fd_ = dfd;
  file_fd_ = file.fd;
  // A lock file this user may not open is no sign of another game later.
  struct stat st {};
  skipped_ = file.fd < 0 && ::lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  skipped_dev_ = st.st_dev;
  skipped_ino_ = st.st_ino;
  return Took::Held;
}

bool FolderLock::holds(const std::string& dir, const std::string& name) const {
  if (folder_fd_ < 0 && file_fd_ < 0) return false;
  struct stat now {};
  if (folder_fd_ >= 0 && (::stat(dir.c_str(), &now) != 0 || !same_file(folder_fd_, now))) return false;
  const std::string path = dir + "/" + name;
  const bool file_there = ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode);
  if (file_fd_ >= 0) return file_there && same_file(file_fd_, now);
  // Held by the folder's lock alone: a lock file come since may be a game
  // before this one's, which may have saved by it, so the folder must be
  // taken again and the save file looked at.
  return !file_there || (skipped_ && now.st_dev == skipped_dev_ && now.st_ino == skipped_ino_);
}

namespace {

bool temp_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

int FolderLock::remove_temp_files(const std::string& dir, std::string_view prefix) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!temp_name(e->d_name, prefix)) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // Should a link take the name meanwhile, this removes the link, never what it leads to.
    if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);  // closes dfd
  return removed;
}

}  // namespace wb
