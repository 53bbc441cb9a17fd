// The daily gift: five presents for the five days of a streak of visits.
// Today's present can be collected once a showing; it draws that day's gift
// at random, grants it into the save record and saves.
//
// The streak goes by weekday alone (`last_gift_weekday`): a showing on the
// weekday after the stored one continues it, however many weeks lie between;
// any other showing starts it over, and so does the collect of day five.
// When the game flow shows it is the calendar day's business (`due`, kept in
// `last_gift_day` and `gift_collected_day`): once a day.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "layout/runtime.h"
#include "screens/daily_gift_rules.h"
#include "services/ctrans.h"

namespace wb {

class Engine;
class Cursor;
class Save;
struct GameArt;
struct FlowGlobals;

class DailyGiftScreen {
 public:
  static constexpr double kShadeAlpha = 0.3;
  static constexpr double kShadeMs = 200;
  static constexpr double kFadeInMs = 400;
  static constexpr double kFadeOutMs = 250;
  static constexpr double kRevealMs = 1000;
  static constexpr double kPulseMs = 900;
  static constexpr double kPulseScale = 1.4;
  static constexpr int kDays = daily_gift::kDays;

  // A coin gift shows at once on the counter of `menu_level`, the main
  // menu's layout while it is up. The streak and the gifts are kept in
  // `save`, a power-up gift is one of `globals.powerup_types`, and the
  // opened present sparkles with the game's art.
  DailyGiftScreen(Engine& engine, Cursor& cursor, Ctrans& ctrans, Save& save, GameArt& art,
                  const FlowGlobals& globals, const std::shared_ptr<Layout>& menu_level);
  ~DailyGiftScreen();
  DailyGiftScreen(const DailyGiftScreen&) = delete;
  DailyGiftScreen& operator=(const DailyGiftScreen&) = delete;

  // Checks the streak and opens the screen; nothing when one is open or the
  // layout is missing.
  void show();
  // The open screen, including during its fade-out.
  std::shared_ptr<Layout> get_dialog_level() const { return level_; }
  // What the close icon does.
  void close_dialog();
  // What "Collect" does (also a touch that ends on today's present).
  void collect();

  // The local calendar day, as days since 1970-01-01: the system's, unless
  // pinned here for this screen alone.
  std::optional<long> today_override;
  long today() const;
  static int weekday_of(long day);  // 0 Sunday .. 6 Saturday
  // Not yet shown today: the game flow opens it over the main menu then.
  // A second showing on one day would start the streak over, so the flow
  // shows it only when this holds.
  bool due() const;

  // The day being offered on the open screen (1..5), 0 while it is closed.
  int offered_day() const { return offered_; }
  const DisplayRef& shade() const { return shade_; }
  static const std::vector<std::string>& cheers();
  // The gift kinds a day draws from.
  static std::vector<std::string> kinds_of_day(int day);

 private:
  Engine& engine_;
  Cursor& cursor_;
  Ctrans& ctrans_;
  Save& save_;
  GameArt& art_;
  const FlowGlobals& globals_;
  const std::shared_ptr<Layout>& menu_level_;
  std::shared_ptr<Layout> level_;
  DisplayRef shade_;
  CtransRef pulse_, reveal_;
  bool collect_started_ = false;
  bool closing_ = false;
  int offered_ = 0;

  void reveal_complete_button();
  void forget();
};

}  // namespace wb
