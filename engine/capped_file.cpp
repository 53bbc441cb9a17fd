/*
 * Reads a file into memory once its kind and size have passed by name. Both are tested again on
 * the opened file, since the name may come to mean something else in between. Every outcome but
 * Read leaves `text` empty, and `why` is written for all of those but Absent.
 */
#include "engine/capped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wb {

namespace {

std::string size_text(std::size_t bytes) {
  // Whole megabytes read short: 2097152 gives "2 MB", 1500000 gives "1500000 bytes".
  constexpr std::size_t kMB = 1024 * 1024;
  return bytes >= kMB && bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

FileRead read_capped_file(const std::string& path, std::size_t max_bytes, std::string& text, std::string& why) {
  text.clear();
  const auto unreadable = [&why](int err) {
    why = std::string("cannot be read (") + std::strerror(err) + ")";
    return FileRead::Unreadable;
  };
  const auto refused = [&why](std::string reason) {
    why = std::move(reason);
    return FileRead::Refused;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) return unreadable(errno);
    // stat follows links and lstat does not: when both find nothing the name is free, but a name
    // only lstat finds is a dangling link.
    if (errno == ENOENT && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return FileRead::Absent;
    return refused("is a link that leads nowhere");
  }
  if (!S_ISREG(st.st_mode)) return refused("is not a regular file");
  const std::string too_large = "is larger than " + size_text(max_bytes);
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return refused(too_large);
  // Not blocking: a pipe put at the name since the look above opens at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return unreadable(errno);
  FileRead found = FileRead::Read;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) found = refused("is not a regular file");
  char buf[65536];
  while (found == FileRead::Read) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      found = unreadable(errno);
    } else if (n == 0) {
      break;
    } else if (text.size() + std::size_t(n) > max_bytes) {
      found = refused(too_large);  // it grew since
    } else {
      text.append(buf, std::size_t(n));
    }
  }
  ::close(fd);
  // An error or overrun midway may have left part of the file in `text`.
  if (found != FileRead::Read) text.clear();
  return found;
}

}  // namespace wb
