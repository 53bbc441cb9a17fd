// Achievements (keys, identifiers per device, the simulator's notice, the
// stats' thresholds in level play) and the pacing of interstitial ads
// through the save record's counter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/save.h"
#include "app/play.h"
#include "screens/frontend.h"
#include "services/achievements.h"
#include "services/interstitial_ads.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

DeviceFlags simulator() {
  DeviceFlags d;
  d.isSimulator = d.isAndroid = d.isGoogle = true;
  return d;
}
DeviceFlags android() {
  DeviceFlags d;
  d.isAndroid = d.isGoogle = true;
  return d;
}
DeviceFlags apple() {
  DeviceFlags d;
  d.isApple = true;
  return d;
}
DeviceFlags console() {
  DeviceFlags d;
  d.isAndroid = d.isOuya = true;
  return d;
}

class AchievementsTest : public ::testing::Test {
 protected:
  AchievementsTest() : engine(make_options()), savedata(Save::default_record()) { engine.system.quiet = true; }
  static EngineOptions make_options() {
    EngineOptions o;
    o.headless = true;
    o.data_dir = WB_SOURCE_DIR;
    return o;
  }
  Engine engine;
  nlohmann::json savedata;
};

TEST(AchievementKeys, SixtyThreeDistinctKeys) {
  const auto& keys = achievement_keys();
  EXPECT_EQ(keys.size(), 63u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 63u);
}

TEST_F(AchievementsTest, SimulatorShowsOneNoticePerKeyAndMarksItCompleted) {
  Achievements a(engine, savedata, simulator(), {});
  a.init();
  EXPECT_FALSE(a.service().started()) << "no service in the simulator";

  a.unlock("combo3");
  a.unlock("combo3");
  ASSERT_EQ(a.notices().size(), 1u);
  EXPECT_TRUE(savedata["achievements"]["completed"].value("combo3", false));
  EXPECT_TRUE(a.service().unlocked().empty());

  // The notice's key, and its life: 300 ms in, 3000 ms held, 300 ms out.
  auto notice = a.notices()[0];
  bool shows_key = false;
  for (const auto& c : notice->children()) shows_key = shows_key || c->text == "combo3";
  EXPECT_TRUE(shows_key);
  EXPECT_DOUBLE_EQ(notice->alpha, 0);
  engine.run_frames(15);
  EXPECT_DOUBLE_EQ(notice->alpha, 1);
  engine.run_frames(90);
  EXPECT_FALSE(notice->is_removed());
  engine.run_frames(12);
  EXPECT_TRUE(notice->is_removed());
  EXPECT_TRUE(a.notices().empty());

  // A key the save record already lists: nothing at all.
  savedata["achievements"]["completed"]["hero3"] = true;
  a.unlock("hero3");
  EXPECT_TRUE(a.notices().empty());
}

TEST_F(AchievementsTest, IdentifiersFollowTheDevice) {
  struct Case {
    DeviceFlags device;
    std::string key, sent;  // "" sends nothing
  };
  ServiceSettings settings;
  settings.achievement_ids = {{"level1-1", "ID-LEVEL-ONE"}, {"hero3", "ID-HERO-THREE"}};
  for (const Case& c : {Case{apple(), "level1-1", "level1_1"}, Case{apple(), "hero3", "hero3"},
                        Case{android(), "hero3", "ID-HERO-THREE"}, Case{android(), "level1-1", "ID-LEVEL-ONE"},
                        Case{android(), "combo5", ""}}) {
    nlohmann::json sd = Save::default_record();
    Achievements a(engine, sd, c.device, settings);
    a.unlock(c.key);
    if (c.sent.empty())
      EXPECT_TRUE(a.service().unlocked().empty()) << c.key;
    else
      EXPECT_EQ(a.service().unlocked(), std::vector<std::string>{c.sent}) << c.key;
    EXPECT_TRUE(a.notices().empty());
    // On devices the unlock waits for the service; the stand-in confirms nothing.
    EXPECT_FALSE(sd["achievements"]["completed"].contains(c.key));
  }
  for (const auto& line : engine.system.log_lines())
    EXPECT_EQ(line.find("ID-"), std::string::npos) << "identifiers stay out of the log: " << line;
}

TEST_F(AchievementsTest, StartsTheDevicesServiceAndReportsAFailedStart) {
  Achievements google(engine, savedata, android(), {});
  google.init();
  EXPECT_EQ(google.service().provider(), "google");
  Achievements gamecenter(engine, savedata, apple(), {});
  gamecenter.init();
  EXPECT_EQ(gamecenter.service().provider(), "gamecenter");
  // The stand-in's start fails, so no login is asked for.
  for (const auto& e : google.service().events()) EXPECT_NE(e.type, "login");
  const auto& log = engine.system.log_lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Error Code: " + std::to_string(GameService::kUnavailable)),
            log.end());
}

TEST_F(AchievementsTest, SettingsComeFromTheSettingsFileOrEnvironment) {
  fs::path dir = fs::temp_directory_path() / ("wb_services_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "services.json";
  std::ofstream(file) << R"({"achievement_ids": {"laser50": "abc", "bad": 3}, "ad_unit_id": "unit-1"})";
  ::setenv("WINGBEAT_SERVICES_FILE", file.c_str(), 1);
  ServiceSettings s = load_service_settings(engine.system);
  EXPECT_EQ(s.achievement_ids, (std::map<std::string, std::string>{{"laser50", "abc"}}));
  EXPECT_EQ(s.ad_unit_id, "unit-1");
  ::setenv("WINGBEAT_AD_UNIT_ID", "unit-2", 1);
  EXPECT_EQ(load_service_settings(engine.system).ad_unit_id, "unit-2");
  ::unsetenv("WINGBEAT_AD_UNIT_ID");

  std::ofstream(file) << "[1, 2";
  std::string problem;
  EXPECT_TRUE(load_service_settings(engine.system, &problem).achievement_ids.empty());
  EXPECT_FALSE(problem.empty());
  ::unsetenv("WINGBEAT_SERVICES_FILE");
  fs::remove_all(dir);

  // No settings file shipped: empty settings, no complaint.
  problem.clear();
  EXPECT_TRUE(load_service_settings(engine.system, &problem).ad_unit_id.empty());
  EXPECT_TRUE(problem.empty());
}

// A settings file the game cannot use is left out with a line that says
// why, and the game runs on as without it: one past the cap however good its
// JSON (a sparse one of 1.5 GB costs no memory and no read), a FIFO (never
// opened, so start-up never waits on it), a folder. One of the cap's size
// exactly is read.
TEST_F(AchievementsTest, ASettingsFileTooLargeOrNotAFileIsLeftOutWithAReason) {
  const fs::path dir = fs::temp_directory_path() / ("wb_services_big_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "services.json";
  // A good settings object padded with blanks to `bytes` in all.
  const auto padded = [&](std::size_t bytes) {
    const std::string head = R"({"ad_unit_id": "unit-1")";
    std::ofstream(file, std::ios::binary) << head << std::string(bytes - head.size() - 1, ' ') << "}";
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* why;  // "" when it is read
  };
  const Case cases[] = {
      {"at the cap", [&] { padded(kMaxServicesFileBytes); }, ""},
      {"a byte past it", [&] { padded(kMaxServicesFileBytes + 1); }, "is larger than 1 MB"},
      {"1.5 GB, sparse",
       [&] {
         padded(1000);
         fs::resize_file(file, std::uintmax_t(1536) * 1024 * 1024);
       },
       "is larger than 1 MB"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is not a regular file"},
      {"a folder", [&] { fs::create_directory(file); }, "is not a regular file"},
  };
  ::setenv("WINGBEAT_SERVICES_FILE", file.c_str(), 1);
  ::setenv("WINGBEAT_AD_UNIT_ID", "unit-2", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    c.make();
    std::string problem;
    const ServiceSettings s = load_service_settings(engine.system, &problem);
    EXPECT_EQ(s.ad_unit_id, "unit-2") << "the variable still gives the ad unit";
    if (*c.why) {
      EXPECT_EQ(problem, "the services settings file " + file.string() + " " + c.why + "; the game runs without it");
    } else {
      EXPECT_EQ(problem, "");
    }
  }
  ::unsetenv("WINGBEAT_AD_UNIT_ID");
  fs::remove_all(file);
  padded(kMaxServicesFileBytes);
  EXPECT_EQ(load_service_settings(engine.system).ad_unit_id, "unit-1");
  ::unsetenv("WINGBEAT_SERVICES_FILE");
  fs::remove_all(dir);
}

// Counts one short of their thresholds, then Level1 won by the autopilot
// (seed 1: three caged heroes freed, a few stomps from above, no laser):
// each count that comes to its threshold unlocks its key in the same save,
// in the runner's level play as in the game's own, whose front end holds
// the achievements; a count left short gives nothing.
TEST(AchievementThresholds, AStatThatComesToItsThresholdUnlocksItsKey) {
  struct Threshold {
    const char* stat;
    const char* key;
    bool reached;
  };
  const Threshold thresholds[] = {
      {"cages_broken", "cage50", true}, {"head_bumps", "head_bumps", true}, {"laser_kills", "laser50", false}};
  const double before[] = {49, 99, 49};
  auto preset = [&](SaveRecord rec) {
    for (std::size_t i = 0; i < std::size(thresholds); ++i) rec.set_number({"stats", thresholds[i].stat}, before[i]);
  };
  auto check = [&](SaveView rec) {
    for (std::size_t i = 0; i < std::size(thresholds); ++i) {
      const Threshold& t = thresholds[i];
      SCOPED_TRACE(t.stat);
      const double n = rec.number({"stats", t.stat}).value_or(0);
      EXPECT_EQ(n > before[i], t.reached) << n;
      EXPECT_EQ(rec.flag({"achievements", "completed", t.key}).value_or(false), t.reached);
    }
  };
  const fs::path dir = test::test_scratch_path("wb_thresholds");
  struct Gone {
    fs::path dir;
    ~Gone() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } gone{dir};

  {
    SCOPED_TRACE("the runner");
    const fs::path save = dir / "runner";
    fs::create_directories(save);
    nlohmann::json record = Save::default_record();
    preset(record);
    std::ofstream(save / "savedata.json") << record.dump();
    const std::string cmd = std::string("'") + WB_PLAY_BIN + "' --data '" + WB_SOURCE_DIR +
                            "' --layout Level1 --autopilot --seed 1 --save-dir '" + save.string() +
                            "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Save again(save.string());
    again.load();
    check(again.savedata);
  }
  {
    SCOPED_TRACE("the game");
    EngineOptions eo;
    eo.headless = true;
    eo.data_dir = WB_SOURCE_DIR;
    eo.seed = 1;
    Engine engine(eo);
    engine.system.quiet = true;
    GameOptions go;
    go.load_save = false;
    Game game(engine, go);
    FrontEnd frontend(game);
    frontend.install();
    preset(game.save.record());
    PlayOptions o;
    o.layout = "Level1";
    o.autopilot = true;
    std::string error;
    const auto out = play_level(game, o, nullptr, &error);
    ASSERT_FALSE(out.is_null()) << error;
    game.leave_level();
    check(game.save.savedata);
  }
}

TEST(InterstitialAdsTest, CounterPacesTheAdsOnDevicesOnly) {
  struct Case {
    const char* what;
    DeviceFlags device;
    bool disabled;
    int calls;
    int requests;      // ads asked for
    int counter_after;
  };
  for (const Case& c : {Case{"device: the third call asks, a failed ad keeps the count", android(), false, 4, 2, -1},
                        Case{"simulator never asks", simulator(), false, 4, 0, -1},
                        Case{"switched off", android(), true, 4, 0, 3},
                        Case{"television console", console(), false, 4, 0, 3}}) {
    nlohmann::json sd = Save::default_record();
    sd["ads_disabled"] = c.disabled;
    InterstitialAds ads(sd, c.device, "unit", 3);
    ads.init();
    sd["next_interstatal_ad_counter"] = 3;  // as after a shown ad
    int completed = 0;
    for (int i = 0; i < c.calls; ++i) {
      int before = completed;
      ads.maybe_play_ad([&] { ++completed; });
      EXPECT_EQ(completed, before + 1) << c.what << ": complete_cb runs once, before the call returns";
      if (i == 1) {
        EXPECT_TRUE(ads.service().requests().empty()) << c.what << ": nothing before the third";
      }
    }
    EXPECT_EQ(int(ads.service().requests().size()), c.requests) << c.what;
    EXPECT_EQ(ads.counter(), c.counter_after) << c.what;
    EXPECT_EQ(ads.service().ads_shown(), 0);
    for (const auto& r : ads.service().requests()) {
      EXPECT_EQ(r.provider, "admob");
      EXPECT_EQ(r.type, "interstitial");
      EXPECT_EQ(r.timeout, 10);
      EXPECT_EQ(r.unit_id, "unit");
    }
  }

  // Only an event without error starts the count again.
  nlohmann::json sd = Save::default_record();
  InterstitialAds ads(sd, android(), "unit", 7);
  sd["next_interstatal_ad_counter"] = -2;
  AdEvent failed;
  ads.listener(failed);
  EXPECT_EQ(ads.counter(), -2);
  AdEvent shown;
  shown.isError = false;
  ads.listener(shown);
  EXPECT_EQ(ads.counter(), 7);
}

}  // namespace
}  // namespace wb
