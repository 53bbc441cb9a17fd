/*
 * Checks detect_device and app_config against fixed expectations. The table test compares whole
 * DeviceFlags values, so a flag that is set but not expected fails as surely as a missing one. The
 * other device tests vary the environment, the screen size, or the System passed in place of the
 * separate arguments. The settings test pins the values that app_config returns.
 */
#include <gtest/gtest.h>

#include "engine/system.h"
#include "services/config.h"
#include "services/device.h"

using namespace wb;

namespace {

struct ModelCase {
  const char* model;
  DeviceFlags want;  // environment "device", portrait 640 by 960
};

// Starts from a default DeviceFlags and sets just the named members through member pointers, so a
// table row lists what is true and leaves the rest at the default.
DeviceFlags flags(std::initializer_list<bool DeviceFlags::*> set) {
  DeviceFlags f;
  for (auto m : set) f.*m = true;
  return f;
}

TEST(Device, ModelNameRules) {
  using F = DeviceFlags;
  const ModelCase cases[] = {
      {"iPad", flags({&F::isApple, &F::is_iPad})},
      {"iPad Air", flags({&F::isApple, &F::is_iPad})},
      {"iPhone", flags({&F::isApple})},
      {"iPod touch", flags({&F::isApple})},
      {"KFTT", flags({&F::isAndroid, &F::isKindleFire})},
      {"Kindle Fire", flags({&F::isAndroid, &F::isKindleFire})},
      {"WFJWI", flags({&F::isAndroid, &F::isKindleFire})},
      {"Kindle Fire HD", flags({&F::isAndroid, &F::isGoogle})},  // exact names only
      {"BNRV200", flags({&F::isAndroid, &F::isNook})},
      {"Nook HD", flags({&F::isAndroid, &F::isNook})},
      {"OUYA Console", flags({&F::isAndroid, &F::isGoogle, &F::isOuya})},
      {"OUYA", flags({&F::isAndroid, &F::isGoogle})},
      {"Nexus 7", flags({&F::isAndroid, &F::isGoogle})},
      {"ipad", flags({&F::isAndroid, &F::isGoogle})},  // case matters
      {"", flags({&F::isAndroid, &F::isGoogle})},
  };
  // The model is printed in quotes on failure, so the row with the empty name can still be told
  // apart.
  for (const auto& c : cases)
    EXPECT_EQ(detect_device(c.model, "device", 640, 960), c.want) << '"' << c.model << '"';
}

TEST(Device, TallScreensAndSimulator) {
  EXPECT_FALSE(detect_device("iPhone", "device", 640, 960).isTall);  // exactly 3:2
  // 1136 / 640 is 1.775, above the 1.5 of 960 / 640.
  EXPECT_TRUE(detect_device("iPhone", "device", 640, 1136).isTall);
  // A screen of no size must not come out as tall, though it has no ratio to compare.
  EXPECT_FALSE(detect_device("iPhone", "device", 0, 0).isTall);

  DeviceFlags sim = detect_device("iPad", "simulator", 768, 1024);
  EXPECT_TRUE(sim.isSimulator);
  EXPECT_TRUE(sim.isApple);
  EXPECT_TRUE(sim.is_iPad);
  EXPECT_FALSE(detect_device("iPad", "device", 768, 1024).isSimulator);
}

TEST(Device, DesktopIsTheSimulatorAndLogsTheModel) {
  System sys;
  sys.quiet = true;
  DeviceFlags d = detect_device(sys);
  EXPECT_TRUE(d.isSimulator);
  EXPECT_TRUE(d.isAndroid);  // the desktop's model name is no Apple one
  EXPECT_FALSE(d.isApple);
  ASSERT_FALSE(sys.log_lines().empty());
  // The model has to be the last line logged, so nothing may be logged after it during detection.
  EXPECT_EQ(sys.log_lines().back(), "model = " + sys.model);

  System apple;
  apple.quiet = true;
  apple.model = "iPhone";
  // The result is dropped on purpose: with an Apple model the point is that no line is logged.
  detect_device(apple);
  EXPECT_TRUE(apple.log_lines().empty());
}

TEST(Config, ApplicationSettings) {
  const AppConfig c = app_config();
  EXPECT_EQ(c.content.width, 640);
  EXPECT_EQ(c.content.height, 960);
  EXPECT_EQ(c.content.scale, "zoomStretch");
  EXPECT_EQ(c.content.fps, 30);
  EXPECT_EQ(c.layout_settings.imagesSubFolder, "images");
  EXPECT_EQ(c.layout_settings.levelsSubFolder, "levels");
  EXPECT_EQ(c.layout_settings.viewGroup, nullptr);
  // Everything is placed in the landscape area.
  EXPECT_EQ(c.content_width(), 960);
  // The configured size is portrait, 640 by 960; these two methods give it turned, 960 wide and
  // 640 high.
  EXPECT_EQ(c.content_height(), 640);
}

}  // namespace
