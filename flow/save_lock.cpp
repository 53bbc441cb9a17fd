#include "flow/save_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/shown_text.h"

namespace wb {

FolderLock::FolderLock(FolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
  if (this != &o) {
    release();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of its opening
  fd_ = -1;
}

FolderLock::Took FolderLock::take(const std::string& path, std::string& why) {
  release();
  const auto failed = [&](const char* what, int err) {
    why = std::string(what) + " " + shown_text(path, kPathCut) + " (" + std::strerror(err) + ")";
    return Took::Failed;
  };
  // Never through a link, never a pipe or device lying at the name.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  const int made = errno;
  // A lock file another user made may be ours to read only; a read lock
  // does for flock here.
  if (fd < 0 && made == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    const int err = errno;
    // None there and none may be made: the reason is the folder's refusal.
    failed("cannot make", err == ENOENT ? made : err);
    return err == ENOENT || err == ENOTDIR ? Took::NoFolder : Took::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = shown_text(path, kPathCut) + " is not a regular file";
    return Took::Failed;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Took::Busy : failed("cannot lock", err);
  }
  fd_ = fd;
  return Took::Held;
}

bool FolderLock::holds(const std::string& path) const {
  if (fd_ < 0) return false;
  struct stat held {}, now {};
  return ::fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
         held.st_ino == now.st_ino;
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
