// Whatever lies at the lock file's name that is not a regular file is never
// opened: not a FIFO (opening one can wake or stall whoever else holds it),
// not a device, and nothing reached through a link. The system itself tells
// what was opened (inotify), so a check that lets such a thing be opened and
// then refuses it still fails here.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/save_lock.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLock = "savedata.json.lock";

// The names in `dir` and in its folder `other` (as "other/NAME") opened
// while they are watched.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) return;
    top_ = ::inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
    other_ = ::inotify_add_watch(fd_, (dir / "other").c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool up() const { return fd_ >= 0 && top_ >= 0 && other_ >= 0; }
  std::vector<std::string> opened() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) names.push_back((e->wd == other_ ? "other/" : "") + std::string(e->name));
        p += sizeof(inotify_event) + e->len;
      }
    return names;
  }

 private:
  int fd_;
  int top_ = -1, other_ = -1;
};

struct AtTheName {
  const char* name;
  char kind;  // 'f' a regular file, 'p' a FIFO, 'd' a folder, 's' a socket, 'c' a character device,
              // 'D' 'P' 'F' a link to a folder, a FIFO, a file, 'n' a link to nothing
};

TEST(SaveLock, NothingAtTheLockFilesNameButARegularFileIsEverOpened) {
  const fs::path dir = test::test_scratch_path("wb_save_lock_opens");
  const AtTheName cases[] = {{"a FIFO", 'p'},
                             {"a folder", 'd'},
                             {"a socket", 's'},
                             {"a character device", 'c'},
                             {"a link to a folder", 'D'},
                             {"a link to a FIFO", 'P'},
                             {"a link to a file", 'F'},
                             {"a link to nothing", 'n'},
                             // Shows the watch sees the lock file opened where it may be.
                             {"a regular file", 'f'}};
  std::string skipped;
  for (const AtTheName& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "other");
    const fs::path lock = dir / kLock;
    ASSERT_EQ(::mkfifo((dir / "other" / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "other" / "file") << "";
    int sock = -1;
    switch (c.kind) {
      case 'f': std::ofstream(lock) << ""; break;
      case 'p': ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); break;
      case 'd': fs::create_directory(lock); break;
      case 's': {
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(lock.string().size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, lock.c_str());
        ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
        break;
      }
      case 'c':
        // The same device as /dev/null; only a privileged user may make one.
        if (::mknod(lock.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
          skipped += std::string(skipped.empty() ? "" : "; ") + "no character device can be made here (" +
                     std::strerror(errno) + ")";
          continue;
        }
        break;
      case 'D': fs::create_directory_symlink(dir / "other", lock); break;
      case 'P': fs::create_symlink(dir / "other" / "fifo", lock); break;
      case 'F': fs::create_symlink(dir / "other" / "file", lock); break;
      case 'n': fs::create_symlink(dir / "nowhere", lock); break;
    }
    std::vector<std::string> opened;
    FolderLock::Took took;
    {
      const OpenWatch watch(dir);
      ASSERT_TRUE(watch.up()) << std::strerror(errno);
      FolderLock held;
      std::string why;
      took = held.take(dir.string(), kLock, why);
      opened = watch.opened();
    }
    if (sock >= 0) ::close(sock);
    // The folder's own lock holds it whatever lies there.
    EXPECT_EQ(took, FolderLock::Took::Held);
    const bool lock_opened = std::find(opened.begin(), opened.end(), kLock) != opened.end();
    EXPECT_EQ(lock_opened, c.kind == 'f');
    // Nothing a link leads to is opened either.
    for (const char* behind : {"other/fifo", "other/file"})
      EXPECT_EQ(std::find(opened.begin(), opened.end(), behind), opened.end()) << behind;
  }
  fs::remove_all(dir);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace wb
