// A save folder of one test's own, and Saves on it as the game makes them,
// each keeping its own log (more than one may share the folder).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flow/save.h"
#include "shipped_data.h"
#include "tests/scratch_dir.h"

namespace wb::test {

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_scratch_path("wb_save_folder");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A Save as the game makes it: on `dir`, knowing the shipped levels, its
  // lines going to `log`.
  std::unique_ptr<Save> make(std::vector<std::string>& log) const {
    auto s = std::make_unique<Save>(dir.string(), [&log](const std::string& l) { log.push_back(l); });
    s->set_levels(shipped_levels());
    return s;
  }
  // The levels the game plays, as it gives them to its Save.
  static std::vector<std::string> shipped_levels() {
    std::vector<std::string> levels;
    for (const LevelEntry& e : shipped_catalogue().entries()) levels.push_back(e.layout);
    return levels;
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string read(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool said(const std::vector<std::string>& log, const std::string& part) {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The record the folder holds now, as a game starting on it reads it.
  nlohmann::json stored() const {
    std::vector<std::string> log;
    auto s = make(log);
    s->load();
    return s->savedata;
  }

  std::filesystem::path dir;
};

}  // namespace wb::test
