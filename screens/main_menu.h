// The main menu's controller: loads "Main Menu" (the front end's menuLevel),
// binds every button by name, fills the pages from the save record and moves
// the camera from page to page.
//
// Pages and where they lead:
//   title     Play -> hero; Achievements; Settings; Share
//   hero      back -> title; hero icons pick (a locked hero: a second press
//             offers it for its price); Level Up; free coins; Customize ->
//             customize; Play -> world (a locked hero is offered first)
//   customize the hero's words through the on-screen keyboard, a colour row,
//             the rainbow trail (bought, then switched); Defaults; Accept -> hero
//   world     back -> hero; an open world -> level; a locked world or the
//             fourth says why
//   level     back -> world; a level button chooses, check starts it, close
//             drops the choice
// Hero grid buttons, the colour row and the level buttons join the focus
// cursor's candidates, so keys alone can use every page.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "layout/runtime.h"
#include "screens/level_coin_counts.h"

namespace wb {

class Engine;
class Save;
class LevelCatalogue;
struct FrontEnd;
struct HeroRecord;
class MenuCamera;

enum class MenuPage { Title, Hero, Customize, World, Level };

// The canvas point at the top left of a page.
Point page_corner(MenuPage page);
const char* page_name(MenuPage page);

struct MainMenuHooks {
  std::function<void(int level)> start_level;
  std::function<void()> open_settings;
  // A message to the player (title, text); the dialog controller by default.
  std::function<void(const std::string&, const std::string&)> message;
  // A yes/no question; `yes` runs on yes. Default: the dialog controller.
  std::function<void(const std::string&, const std::string&, std::function<void()>)> ask;
  // Draws a hero as its record makes it into `group` (the hero module's
  // drawing, without cage or name); returns the hero's group. Without it the
  // hero pages show the layout's placeholder disc.
  std::function<DisplayRef(const HeroRecord&, const DisplayRef& group)> draw_hero;
};

class MainMenu {
 public:
  static constexpr double kGlideMs = 450;
  static constexpr int kColourChips = 12;
  static constexpr int kLevelButtons = 10;  // two rows of five on the level page

  // It shows the save record's progress and writes the player's choices to
  // it, lists the catalogue's worlds and levels, and takes its dialogs,
  // keyboard, adverts and focus from `frontend`.
  MainMenu(Engine& engine, Save& save, const LevelCatalogue& catalogue, FrontEnd& frontend,
           MainMenuHooks hooks = {});
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // Loads the layout (when not loaded), shows `first` at once and gives the
  // layout to the focus cursor. `world` prepares the level page.
  bool open(MenuPage first = MenuPage::Title, int world = 1);
  // Removes the layout; the front end's menuLevel is cleared.
  void close();
  bool is_open() const;

  void show_page(MenuPage page, bool glide = true);
  // Goes a page back from the page the camera is heading to, as that page's
  // back arrow does (the customize page, which has none, back to the hero
  // page); false on the title, which has no page before it.
  bool back() { return back_from(target_); }
  MenuPage page() const { return page_; }
  // Where the camera is heading (the page once a glide has ended).
  MenuPage target_page() const { return target_; }

  // The hero on show on the hero and customize pages.
  int hero() const { return hero_; }
  void select_hero(int hero);
  // Offers the hero on show for its price when it is locked.
  void offer_hero();
  // Buys the hero on show; false (and a message) with too few coins.
  bool buy_shown_hero();

  int world() const { return world_; }
  void select_world(int world);
  int chosen_level() const { return chosen_level_; }
  void choose_level(int level);
  void drop_level_choice();
  void start_chosen_level();

  // Presses a bound object by name as a release on it would ("btn_world_2",
  // "btn_hero6", "level_3", "chip_4"); false when nothing of that name is bound.
  bool press(const std::string& name);

  ObjectRef object(const std::string& name) const;
  DisplayRef view(const std::string& name) const;
  // The run-time level buttons of the level page, level 1 of the world first.
  const std::vector<std::shared_ptr<Button>>& level_buttons() const { return level_buttons_; }
  const std::vector<std::shared_ptr<Button>>& colour_chips() const { return chips_; }
  // The full colour picker beside the row, for touches.
  DisplayRef colour_picker() const { return picker_; }
  DisplayRef story_text() const { return story_; }
  DisplayRef hero_view() const { return hero_view_; }

  // Rewrites every counter and text from the save record.
  void refresh();
  // Reads ahead what the world page counts (every level's coins, from its
  // layout), so the first opening does not wait for it.
  void prepare();

 private:
  Engine& engine_;
  Save& save_;
  const LevelCatalogue& catalogue_;
  FrontEnd& frontend_;
  MainMenuHooks hooks_;
  std::shared_ptr<Layout> level_;
  std::shared_ptr<MenuCamera> camera_;
  MenuPage page_ = MenuPage::Title, target_ = MenuPage::Title;
  int hero_ = 17, world_ = 1, chosen_level_ = 0;
  std::map<std::string, std::function<void()>> actions_;
  std::vector<std::shared_ptr<Button>> level_buttons_, chips_;
  std::vector<DisplayRef> run_time_;  // everything built at run time, removed with the layout
  DisplayRef story_, hero_view_, level_marks_, picker_;
  std::uint64_t glide_ = 0;
  ListenerId picker_listener_ = 0;
  LevelCoinCounts coins_held_;

  void bind(const std::string& name, std::function<void()> fn);
  void bind_view(const DisplayRef& v, const std::string& name, std::function<void()> fn);
  void bind_all();
  void build_colour_row();
  void build_level_choice();
  void fill_hero_page();
  void fill_customize_page();
  void fill_world_page();
  void show_hero();
  void edit_word(const std::string& field, const std::string& label);
  void free_coins();
  void after_purchase(int result, const std::string& what);
  void focus_page(MenuPage page);
  // Back from `page`, the one place that says which page lies before which.
  bool back_from(MenuPage page);
  void say(const std::string& title, const std::string& text);
  void save();
};

}  // namespace wb
