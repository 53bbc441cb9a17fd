// Folders the tests make under the system's temporary folder, named so that
// their clean-up removes all of them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace wb::test {

// The running test's name as one folder name: a parameterised test is
// "Name/3", whose slash would make a folder inside a folder, and removing
// the inner one leaves the outer behind at every run.
inline std::string test_folder_name() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// "<tag>_<process>_<test>" under the temporary folder.
inline std::filesystem::path test_scratch_path(const std::string& tag) {
  return std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()) + "_" + test_folder_name());
}

// A folder made empty for one process and removed with all it holds when the
// object goes; held in a function's static, when the process ends. (A forked
// child leaves by _exit or exec, so only the process that made it removes it.)
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace wb::test
