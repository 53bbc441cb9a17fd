// The screens that end a level: the lose screen ("LoseScreen": back to the
// main menu, to the level choice, or the same level again) and the won-level
// result (stars, score, coins, and on to the next level), each over the
// level that has just ended, dimmed behind it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/tween.h"
#include "layout/runtime.h"

namespace wb {

class Engine;
class Cursor;
class Sounds;

struct EndScreenHooks {
  std::function<void()> main_menu, level_screen, retry, next;
  std::function<void()> continue_run;  // from the run's checkpoint
};

// The wait both panels keep after they show: keys and taps reach them only
// once it has passed, so a player still tapping the flap key from the crash
// or at the flag is not put straight back into play (or on to the next
// level) by the focused button.
class PanelSettle {
 public:
  static constexpr double kMs = 500;

  PanelSettle(Engine& engine, Cursor& cursor);
  ~PanelSettle();
  PanelSettle(const PanelSettle&) = delete;
  PanelSettle& operator=(const PanelSettle&) = delete;

  // Waits, then puts `level` (if any) on the focus cursor's stack and calls
  // `offer` to give it its buttons and focus. A screen opened over the panel
  // meanwhile (the last level's dialog) keeps the keys.
  void start(const std::shared_ptr<Layout>& level, std::function<void()> offer);
  // Stops waiting; the panel is going.
  void stop();
  bool waiting() const { return timer_ != 0; }

 private:
  Engine& engine_;
  Cursor& cursor_;
  TimerId timer_ = 0;

  void settle(const std::weak_ptr<Layout>& level, const std::weak_ptr<Layout>& below,
              const std::function<void()>& offer);
};

class LoseScreen {
 public:
  static constexpr double kFadeMs = 300;
  static constexpr double kShadeAlpha = 0.35;
  // Keys and taps wait this long after the panel shows, past its fade-in.
  static constexpr double kSettleMs = PanelSettle::kMs;
  static_assert(kSettleMs >= kFadeMs);

  // It shows on the engine's stage and gives its buttons to `cursor`.
  LoseScreen(Engine& engine, Cursor& cursor, EndScreenHooks hooks);
  ~LoseScreen();
  LoseScreen(const LoseScreen&) = delete;
  LoseScreen& operator=(const LoseScreen&) = delete;

  // Loads the layout over everything with the run's `score`; once it has
  // settled the focus cursor gets its buttons, Retry focused, and taps work.
  // With `can_continue` a "Continue" button over the row, focused instead.
  // False when the layout is missing.
  bool show(double score, bool can_continue = false);
  bool offers_continue() const { return continue_ != nullptr; }
  void close();
  bool is_open() const { return level_ != nullptr; }
  // Keys, taps and Back reach the buttons.
  bool settled() const { return level_ && !settle_.waiting(); }
  const std::shared_ptr<Layout>& level() const { return level_; }
  // Presses a button by name as a release would, settled or not (the
  // game's own press; a player's waits).
  bool press(const std::string& name);

 private:
  Engine& engine_;
  Cursor& cursor_;
  EndScreenHooks hooks_;
  std::shared_ptr<Layout> level_;
  DisplayRef shade_, heading_;
  std::shared_ptr<Button> continue_;
  PanelSettle settle_;

  // What the button of that name does; false for none.
  bool act(const std::string& name);
};

// The won-level result: the lose screen's three buttons with a "Next Level"
// button beside them, under a panel with the stars, the score and the coins.
// What a won level earned, as the result screen shows it.
struct WinResult {
  int level = 0;
  int stars = 0;
  double score = 0;
  double coins = 0;
  int followers = 0;      // rescued heroes in the line at the flag
  bool new_best = false;  // the score beat the level's best before it
  int next_level = 0;     // 0: that was the last level
};

class WinScreen {
 public:
  static constexpr double kFadeMs = 300;
  static constexpr double kCountMs = 1000;  // the score counts up this long
  static constexpr int kCountSteps = 30;
  // Keys and taps wait as long as on the lose screen.
  static constexpr double kSettleMs = PanelSettle::kMs;
  static_assert(kSettleMs >= kFadeMs);

  // Its stars ring with `sounds`' kaching as they pop in.
  WinScreen(Engine& engine, Cursor& cursor, Sounds& sounds, EndScreenHooks hooks);
  ~WinScreen();
  WinScreen(const WinScreen&) = delete;
  WinScreen& operator=(const WinScreen&) = delete;

  void show(const WinResult& r);
  void close();
  bool is_open() const { return group_ != nullptr; }
  // Keys, taps and Back reach the buttons.
  bool settled() const { return group_ && !settle_.waiting(); }
  const DisplayRef& group() const { return group_; }
  // Presses a button by name as a release would, settled or not (the
  // game's own press; a player's waits): "btn_next", "btn_retry",
  // "btn_level_select", "btn_home".
  bool press(const std::string& name);
  // The three stars, lit or dim.
  const std::vector<DisplayRef>& stars() const { return stars_; }
  // The score as it counts up, and "New best!" once it has (when it is one).
  const DisplayRef& score_text() const { return score_text_; }
  const DisplayRef& new_best() const { return new_best_; }

 private:
  Engine& engine_;
  Cursor& cursor_;
  Sounds& sounds_;
  EndScreenHooks hooks_;
  DisplayRef group_;
  // The lose screen's layout, lent for its three buttons and their captions.
  std::shared_ptr<Layout> level_;
  DisplayRef shade_;
  std::vector<DisplayRef> stars_;
  DisplayRef score_text_, new_best_;
  TimerId count_timer_ = 0;
  std::vector<std::pair<std::string, std::shared_ptr<Button>>> buttons_;
  PanelSettle settle_;

  // What the button of that name does; false for none.
  bool act(const std::string& name);
};

}  // namespace wb
