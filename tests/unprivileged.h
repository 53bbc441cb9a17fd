// Runs a test's body as a user without privileges. Root reads, writes and
// renames whatever a file's or folder's permissions say, so a test of how
// the game meets those permissions means nothing as root: there the body
// runs in a forked child that has given root up for the user "nobody"
// (the folder it works in handed to that user first), and the child's
// failures fail the test. As anyone else it runs here.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace wb::test {

// What the child's exit says when it could not give root up.
constexpr int kNoUnprivilegedUser = 77;

// Runs `body`; returns "" once it ran (its failures recorded), else why it
// could not run without privileges, for the test to skip. `keep`, when
// given, stays root's as root: a file of another user.
inline std::string run_unprivileged(const std::filesystem::path& dir, const std::function<void()>& body,
                                    const std::filesystem::path& keep = {}) {
  if (::geteuid() != 0) {
    body();
    return "";
  }
  const passwd* pw = ::getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return "running as root, and there is no user \"nobody\" to run as";
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->path() != keep && ::lchown(it->path().c_str(), uid, gid) != 0)
      return "running as root, and " + it->path().string() + " cannot be handed over";
  if (ec || ::chown(dir.c_str(), uid, gid) != 0) return "running as root, and " + dir.string() + " cannot be handed over";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "running as root, and no process can be forked to run as \"nobody\"";
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
      ::_exit(kNoUnprivilegedUser);
    body();
    std::fflush(nullptr);
    // No exit handlers: the parent's clean-up is the parent's.
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    ADD_FAILURE() << "the child run as \"nobody\" cannot be waited for (" << std::strerror(errno) << ")";
    return "";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoUnprivilegedUser)
    return "running as root, and the system will not let a process become \"nobody\"";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the body, run as \"nobody\", failed (its failures are above)";
  return "";
}

}  // namespace wb::test
