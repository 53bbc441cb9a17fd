// The game's focus cursor, achievements, ad pacing and modal screens, made
// together once for one Game by the screens' side, which owns them for the
// program's life and hands them to the screens that use them.
#pragma once

#include <memory>

#include "services/achievements.h"
#include "services/cursor.h"
#include "services/device.h"
#include "services/interstitial_ads.h"

namespace wb {

class Game;
class CursorSystem;
class AchievementsSystem;
class AdsSystem;
class Dialog;
class AchievementsView;
class Keyboard;
class DailyGiftScreen;
class AboutScreen;
class IntroDemo;
class Layout;

struct FrontEnd {
  // The device is worked out once, from the engine's facts. The game
  // itself, not its services: install puts systems into the game's slots.
  explicit FrontEnd(Game& game);
  FrontEnd(Game& game, DeviceFlags device, ServiceSettings settings);
  // Takes what install put into the game's slots out again.
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Puts the cursor, achievements and ads into the game's slots of the
  // systems of every page. Idempotent.
  void install();

  // A dialog, the keyboard, the daily gift or the about screen is up
  // (closing included), so another must not open over it.
  bool modal_open() const;

  DeviceFlags device;
  // The main menu's layout while it is up (its controller sets it).
  std::shared_ptr<Layout> menuLevel;
  std::shared_ptr<Cursor> cursor;
  std::unique_ptr<Achievements> achievements;
  std::unique_ptr<InterstitialAds> interstatal_ads;
  std::unique_ptr<Dialog> dialog;
  // The achievements, listed in a dialog (the menu closes it when its page
  // changes).
  std::unique_ptr<AchievementsView> achievements_view;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<DailyGiftScreen> daily_gift_screen;
  std::unique_ptr<AboutScreen> about_screen;
  std::unique_ptr<IntroDemo> intro_demo;

 private:
  Game& game_;
  // What install put into the game's slots.
  std::shared_ptr<CursorSystem> cursor_system_;
  std::shared_ptr<AchievementsSystem> achievements_system_;
  std::shared_ptr<AdsSystem> ads_system_;
};

}  // namespace wb
