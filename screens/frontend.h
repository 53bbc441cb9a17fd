// The game's focus cursor, achievements, ad pacing and modal screens, made
// together for one Game and kept in game.frontend.
#pragma once

#include <memory>

#include "services/achievements.h"
#include "services/cursor.h"
#include "services/device.h"
#include "services/interstitial_ads.h"

namespace wb {

class Game;
class Dialog;
class Keyboard;
class DailyGiftScreen;
class AboutScreen;
class IntroDemo;
class Layout;

struct FrontEnd {
  // The device is worked out once, from the engine's facts.
  explicit FrontEnd(Game& game);
  FrontEnd(Game& game, DeviceFlags device, ServiceSettings settings);
  ~FrontEnd();

  DeviceFlags device;
  std::shared_ptr<Cursor> cursor;
  std::unique_ptr<Achievements> achievements;
  std::unique_ptr<InterstitialAds> interstatal_ads;
  std::unique_ptr<Dialog> dialog;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<DailyGiftScreen> daily_gift_screen;
  std::unique_ptr<AboutScreen> about_screen;
  std::unique_ptr<IntroDemo> intro_demo;
  // The dialog listing the achievements while it is up (the menu closes it
  // when its page changes).
  std::weak_ptr<Layout> achievements_view;
};

// The game's front end, made on first use.
FrontEnd& frontend_of(Game& game);
// Puts the cursor, achievements and ads into the game's slots of the systems
// of every page. Idempotent.
void frontend_install(Game& game);

}  // namespace wb
