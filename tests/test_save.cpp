#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "flow/save.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wb_save_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  wb::Save make() {
    return wb::Save(dir.string(), [this](const std::string& l) { log.push_back(l); });
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
  std::vector<std::string> log;
};

TEST_F(SaveTest, RoundTripKeepsEveryField) {
  auto s = make();
  EXPECT_EQ(s.load(), "fresh");
  s.savedata["coins"]["earned"] = 1400;
  s.savedata["powerups"]["magnet"] = 3;
  s.savedata["achievements"]["completed"]["level1-1"] = true;
  s.savedata["last_gift_weekday"] = 4;
  ASSERT_TRUE(s.save());

  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata, s.savedata);
  EXPECT_DOUBLE_EQ(t.get_coins(), 1400);
}

TEST_F(SaveTest, PartialFileIsMergedOverTheDefaults) {
  write("savedata.json", R"({"coins":{"earned":50},"options":{"music":false},"stats":{"head_bumps":"bad"},
                           "hero_data":{"3":{"unlocked":true}}})");
  auto s = make();
  EXPECT_EQ(s.load(), "loaded");
  EXPECT_EQ(s.savedata["coins"]["earned"], 50);
  EXPECT_EQ(s.savedata["coins"]["spent"], 0);
  EXPECT_EQ(s.savedata["options"]["music"], false);
  EXPECT_EQ(s.savedata["options"]["sound"], true);
  // A damaged counter keeps the default so readers always find a number.
  EXPECT_EQ(s.savedata["stats"]["head_bumps"], 0);
  EXPECT_TRUE(s.savedata["stats"].contains("perfect_flags"));
  EXPECT_EQ(s.savedata["hero_data"]["3"]["unlocked"], true);
  for (const char* k : {"options", "stats", "achievements", "coins", "powerups", "gifts", "last_gift_weekday",
                        "next_interstatal_ad_counter", "ads_disabled", "hero_data", "levels"})
    EXPECT_TRUE(s.savedata.contains(k)) << k;
}

TEST_F(SaveTest, CorruptFileIsKeptAsideAndTheBackupUsed) {
  auto s = make();
  s.savedata["coins"]["earned"] = 10;
  ASSERT_TRUE(s.save());
  s.savedata["coins"]["earned"] = 20;
  ASSERT_TRUE(s.save());  // the file with 10 is now the backup
  write("savedata.json", "{ not json");

  auto t = make();
  EXPECT_EQ(t.load(), "backup");
  EXPECT_EQ(t.savedata["coins"]["earned"], 10);
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
      ++aside;
      EXPECT_EQ(read(e.path()), "{ not json");
    }
  EXPECT_EQ(aside, 1);
  EXPECT_FALSE(log.empty());
}

TEST_F(SaveTest, CorruptFileWithoutBackupStartsFresh) {
  write("savedata.json", "[1,2,3]");
  auto s = make();
  EXPECT_EQ(s.load(), "fresh (corrupt file kept aside)");
  EXPECT_EQ(s.savedata, wb::Save::default_record());
}

TEST_F(SaveTest, InterruptedWriteLosesNothing) {
  auto s = make();
  s.savedata["coins"]["earned"] = 77;
  ASSERT_TRUE(s.save());
  // A crash after writing the temporary file but before the rename.
  write("savedata.json.tmp", R"({"coins":{"earned":1})");
  auto t = make();
  EXPECT_EQ(t.load(), "loaded");
  EXPECT_EQ(t.savedata["coins"]["earned"], 77);
}

TEST_F(SaveTest, FailedWriteIsReported) {
  fs::path blocked = dir / "file";
  write("file", "x");
  wb::Save s((blocked / "sub").string(), [this](const std::string& l) { log.push_back(l); });
  EXPECT_FALSE(s.save());
  EXPECT_FALSE(s.last_error().empty());
  ASSERT_FALSE(log.empty());
}

TEST(SaveDir, OptionThenEnvironment) {
  EXPECT_EQ(wb::default_save_dir("/x/y"), "/x/y");
  ::setenv("WINGBEAT_SAVE_DIR", "/from/env", 1);
  EXPECT_EQ(wb::default_save_dir(""), "/from/env");
  ::unsetenv("WINGBEAT_SAVE_DIR");
  EXPECT_NE(wb::default_save_dir("").find("wingbeat"), std::string::npos);
}

}  // namespace
