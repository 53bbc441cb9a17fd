// The game's screens and the moves between them:
//
//   logo -> loading -> title (the intro demo with the main menu over it)
//   menu -> a level (the demo stops; the world's scene the first time, a
//           boss's card; then the level, its background and the HUD)
//   a lost level -> the lose screen: Main Menu / Level Screen / Retry Level
//   a won level  -> the result: stars, score, coins; the next level opened
//                   and saved; Next Level / Main Menu / Level Screen / Retry
//
// The first main menu of a day opens the daily gift over it.
//
// The back key closes the screen on top (settings, a dialog, the daily
// gift, the about screen), skips a story scene as its Skip button does,
// steps back a page, on the title page with nothing over it asks for a
// second press to quit ("Game Quit Confirm"); during play it pauses (as do
// the HUD's pause button and the window losing focus), on the pause panel it
// resumes, and on the lose and won panels, once they have settled, it goes
// to the level choice. Space, the game pad's A and the up arrow flap the hero during play
// (the focus cursor has nothing on its stack then), so keys alone play.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/tween.h"
#include "flow/page.h"
#include "flow/play_listener.h"
#include "flow/services.h"
#include "layout/runtime.h"
#include "screens/lose_screen.h"
#include "screens/main_menu.h"
#include "screens/pause_screen.h"

namespace wb {

class Engine;
class Game;
class Save;
class LogoLoading;
class SettingsScreen;
struct FrontEnd;
struct Story;

// Which screen shows: the game's page (flow/page.h) as the screens see it,
// a level under the pause panel told apart from one in play.
enum class Screen {
  None,    // before start
  Logo,    // the logo and loading screens
  Menu,    // the title scene with the main menu over it
  Story,   // a scene or versus card before a level
  Game,    // a level is played
  Paused,  // a level under the pause panel
  Lost,    // the lose screen
  Won,     // the result of a won level
};
// "", "logo", "menu", "story", "game", "paused", "lost", "won".
const char* to_string(Screen s);
// The screen a page shows: the title page is the logo's (start-up is done,
// the title not shown yet), a scene page the story's, and the game page
// Screen::Paused while the game is paused.
Screen screen_of(Page page, bool paused);

class ScreensFlow {
 public:
  static constexpr double kQuitNoticeMs = 2000;

  explicit ScreensFlow(Game& game);
  ~ScreensFlow();
  ScreensFlow(const ScreensFlow&) = delete;
  ScreensFlow& operator=(const ScreensFlow&) = delete;

  // The cursor, achievements, adverts and modal screens, and the story
  // players: made with this flow and kept for the program's life.
  FrontEnd& frontend() { return *frontend_; }
  Story& story() { return *story_; }

  // Start-up: the game's services, then logo, loading and the title.
  void start();
  // The title scene with the main menu over it, at `page` (world for the level page).
  void show_menu(MenuPage page = MenuPage::Title, int world = 1);
  // Leaves whatever is shown and plays the level; false (back on the level
  // page, with a message) when it cannot be set up.
  bool enter_level(int level, const std::optional<Checkpoint>& checkpoint = std::nullopt);
  // After a death: the same level again from the run's checkpoint.
  void continue_level();
  // The player's way into a level: the story due before it (the world's
  // scene the first time, a boss's card), then enter_level.
  void start_level(int level);
  void retry();
  void next_level();
  void to_main_menu();
  void to_level_screen();
  void back_key();
  // Pauses a level in play under the pause panel; resumes it from the very frame.
  void pause_game();
  void resume_game();

  Screen screen() const;
  int level() const { return level_; }
  const WinResult& last_win() const { return last_win_; }

  MainMenu& menu() { return *menu_; }
  LoseScreen& lose() { return *lose_; }
  WinScreen& win() { return *win_; }
  PauseScreen& pause_panel() { return *pause_; }
  // The HUD's pause button while a level is played.
  const std::shared_ptr<Button>& pause_button() const { return pause_button_; }
  SettingsScreen& settings() { return *settings_; }
  bool quit_notice_shown() const { return quit_notice_ != nullptr; }

  // What a won level earns (also written to the save record).
  WinResult on_win_result();

 private:
  Game& game_;
  // Made first and gone last: every screen below uses them.
  std::unique_ptr<FrontEnd> frontend_;
  std::unique_ptr<Story> story_;
  std::unique_ptr<MainMenu> menu_;
  std::unique_ptr<LoseScreen> lose_;
  std::unique_ptr<WinScreen> win_;
  std::unique_ptr<PauseScreen> pause_;
  std::shared_ptr<Button> pause_button_;
  ListenerId system_listener_ = 0;
  std::unique_ptr<LogoLoading> startup_;
  std::unique_ptr<SettingsScreen> settings_;
  int level_ = 0;
  int coins_total_ = 0;
  double best_before_ = 0;
  WinResult last_win_;
  std::shared_ptr<Layout> quit_notice_;
  TimerId quit_timer_ = 0;
  ListenerId key_listener_ = 0;
  bool flap_down_ = false;
  bool swallow_key_ = false;  // the press that started the level is no flap
  bool in_key_press_ = false;  // the cursor is handling a key press
  // Hears how a level ends, after the flow's own bookkeeping.
  struct LevelEnds final : PlayListener {
    explicit LevelEnds(ScreensFlow& flow) : flow(flow) {}
    ScreensFlow& flow;
    void game_win() override { flow.on_win(); }
    void game_die() override { flow.on_die(); }
  } level_ends_{*this};

  void intro_start();
  void intro_stop();
  void offer_daily_gift();
  void leave_everything();
  void on_die();
  void on_win();
  void on_key(Event& e);
  void flap(const std::string& phase);
};

// The screens show_screen puts up, by name.
const std::vector<std::string>& screen_names();

// Puts one screen up with its controller, as a player would see it: "Main
// Menu" at `page` (1 title, 2 hero, 3 world, 4 level, 5 customize), "Title"
// (the intro demo alone), "HUD" (over Level1 waiting for its first tap),
// "Pause" (Level1 paused in play), "LoseScreen" (after a crash in Level1),
// "Continue" (the same after its save point stored a checkpoint), "Won"
// (Level1 won, its hero past the flag, with 16,000 points and the flag's
// bonus), "Logo Screen", "Loading Screen", and the modal screens over the
// title ("Settings", "Achievements" ...). What it shows is made up, so the
// game's record must be kept in memory only (GameOptions::save_dir empty):
// it may start as a copy of a save, which then stays as it was. False, with
// `error`, for a game with a save folder, any other name or a screen that
// cannot be built.
bool show_screen(ScreensFlow& flow, Game& game, const std::string& name, int page, std::string* error);

// The options screen: sound, music and lite graphics switches, the credits.
class SettingsScreen {
 public:
  // Its About button opens `frontend`'s about screen; its buttons take the focus cursor.
  // It keeps the switches in the save record; turning the music off stops it.
  SettingsScreen(Engine& engine, Save& save, Sounds& sounds, FrontEnd& frontend);
  ~SettingsScreen();
  void show();
  void close();
  bool is_open() const { return level_ != nullptr; }
  // "btn_sound", "btn_music", "btn_lite_graphics", "btn_about", "btn_close".
  bool press(const std::string& name);

 private:
  Engine& engine_;
  Save& save_;
  Sounds& sounds_;
  FrontEnd& frontend_;
  std::shared_ptr<Layout> level_;  // the dialog frame it borrows
  DisplayRef shade_, group_;
  NamedButtons buttons_;
  void build();
  void toggle(const std::string& option);
};

}  // namespace wb
