// The desktop stand-ins for the game service and the ad service never claim
// a success that did not happen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/game_service.h"

namespace wb {
namespace {

TEST(GameServiceStandIn, EveryAnswerIsAnHonestFailure) {
  std::vector<ServiceEvent> heard;
  GameService gs;
  // Before init there is no handler: calls are recorded, nothing breaks.
  gs.login();
  gs.unlock("early");
  gs.init("google", [&](const ServiceEvent& e) { heard.push_back(e); });

  struct Step {
    const char* what;
    std::function<void()> call;
    std::string type;
  };
  const Step steps[] = {
      {"login", [&] { gs.login(); }, "login"},
      {"unlock", [&] { gs.unlock("hero3"); }, "unlock"},
      {"unlock again", [&] { gs.unlock("hero3"); }, "unlock"},
      {"show", [&] { gs.show_achievements(); }, "showAchievements"},
  };
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, "init");
  for (const auto& s : steps) {
    auto n = heard.size();
    s.call();
    ASSERT_EQ(heard.size(), n + 1) << s.what;
    EXPECT_EQ(heard.back().type, s.type) << s.what;
  }
  for (const auto& e : heard) {
    EXPECT_TRUE(e.isError) << e.type;
    EXPECT_NE(e.errorCode, 0) << e.type;
    EXPECT_EQ(e.provider, "google");
  }
  EXPECT_FALSE(gs.logged_in());
  // The local record keeps each unlock once, in order.
  EXPECT_EQ(gs.unlocked(), (std::vector<std::string>{"early", "hero3"}));
  EXPECT_EQ(gs.events().size(), 2u + heard.size());
}

TEST(GameServiceStandIn, AchievementsViewListsLocalUnlocks) {
  EngineOptions o;
  o.headless = true;
  Engine engine(o);
  engine.system.quiet = true;
  GameService gs(&engine);
  gs.init("gamecenter", nullptr);
  auto lines = gs.show_achievements();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "none yet");
  gs.unlock("level1_1");
  gs.unlock("shield");
  std::size_t before = engine.stage.root()->children().size();
  lines = gs.show_achievements();  // a second view replaces the first
  EXPECT_EQ(engine.stage.root()->children().size(), before);
  EXPECT_EQ(lines, (std::vector<std::string>{"Achievements (this device)", "level1_1", "shield"}));
  gs.hide_achievements();
  EXPECT_EQ(engine.stage.root()->children().size(), before - 1);
}

// The game's own unlocks (its save's) lead the view; what the service was
// asked for follows only where they lack it, and no line comes twice.
TEST(GameServiceStandIn, AchievementsViewPutsTheGamesUnlocksFirst) {
  GameService gs;
  gs.unlock("shield");
  gs.unlock("hero3");
  EXPECT_EQ(gs.show_achievements({"hero3", "combo4", "hero3"}),
            (std::vector<std::string>{"Achievements (this device)", "hero3", "combo4", "shield"}));
  GameService fresh;
  EXPECT_EQ(fresh.show_achievements({}), (std::vector<std::string>{"Achievements (this device)", "none yet"}));
}

TEST(AdsStandIn, NoAdIsShownAndNoSuccessReported) {
  std::vector<AdEvent> heard;
  Ads ads;
  ads.show("interstitial");  // before init: recorded, nobody to tell
  ads.init("admob", "unit-123", [&](const AdEvent& e) { heard.push_back(e); });
  ads.set_provider("admob");
  ads.show("interstitial", 10);
  ads.show("interstitial");
  ASSERT_EQ(heard.size(), 3u);  // init + two requests
  for (const auto& e : heard) {
    EXPECT_TRUE(e.isError);
    EXPECT_NE(e.phase, "shown");
    EXPECT_FALSE(e.response.empty());
  }
  EXPECT_EQ(ads.ads_shown(), 0);
  ASSERT_EQ(ads.requests().size(), 3u);
  EXPECT_EQ(ads.requests()[1].provider, "admob");
  EXPECT_EQ(ads.requests()[1].unit_id, "unit-123");
  EXPECT_EQ(ads.requests()[1].type, "interstitial");
  EXPECT_DOUBLE_EQ(ads.requests()[1].timeout, 10);
  EXPECT_EQ(ads.requests()[0].unit_id, "");
}

}  // namespace
}  // namespace wb
