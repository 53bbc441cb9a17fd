#include "app/screens_flow.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/stars.h"
#include "gameplay/avatar.h"
#include "gameplay/heroes.h"
#include "layout/coins_held.h"
#include "screens/about_screen.h"
#include "screens/daily_gift_screen.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/keyboard.h"
#include "screens/intro_demo.h"
#include "screens/logo_loading.h"
#include "screens/main_menu_rules.h"
#include "screens/modal.h"
#include "screens/scene_runner.h"
#include "services/cursor.h"

namespace wb {

namespace mr = menu_rules;

namespace {

// The hero controller making each hero from its record with the player's
// changes laid over.
class PlayersHeroes final : public HeroSystemWrapper {
 public:
  PlayersHeroes(Game& game, std::shared_ptr<HeroSystem> inner) : HeroSystemWrapper(std::move(inner)), game_(game) {}
  DisplayRef avatar_create_from_data(const AvatarRequest& r) override {
    if (!r.group) return r.group;
    const int n = hero_record(r.hero_index) ? r.hero_index : 1;
    if (r.circle) r.group->fields.set("circle", r.circle);
    return wb::avatar_create_from_data(*game_.session, mr::hero_with_custom(game_.save.record(), n), r.group, r.cage,
                                       r.show_name);
  }

 private:
  Game& game_;
};

// The cursor, with `pressing` true while it handles a key press.
class KeyNoting final : public CursorSystem {
 public:
  KeyNoting(std::shared_ptr<CursorSystem> inner, bool& pressing) : inner_(std::move(inner)), pressing_(pressing) {}
  void init() override { inner_->init(); }
  void key_pressed(const std::string& key) override {
    const bool outer = pressing_;
    pressing_ = true;
    inner_->key_pressed(key);
    pressing_ = outer;
  }
  void do_frame(double dt) override { inner_->do_frame(dt); }
  const std::shared_ptr<CursorSystem>& inner() const { return inner_; }

 private:
  std::shared_ptr<CursorSystem> inner_;
  bool& pressing_;
};

}  // namespace

const char* to_string(Screen s) {
  switch (s) {
    case Screen::None: return "";
    case Screen::Logo: return "logo";
    case Screen::Menu: return "menu";
    case Screen::Story: return "story";
    case Screen::Game: return "game";
    case Screen::Paused: return "paused";
    case Screen::Lost: return "lost";
    case Screen::Won: return "won";
  }
  return "?";
}

Screen screen_of(Page page, bool paused) {
  switch (page) {
    case Page::Start: return Screen::None;
    case Page::Title: return Screen::Logo;
    case Page::Menu: return Screen::Menu;
    case Page::Scene: return Screen::Story;
    case Page::Game: return paused ? Screen::Paused : Screen::Game;
    case Page::LevelLost: return Screen::Lost;
    case Page::LevelWon: return Screen::Won;
  }
  return Screen::None;
}

ScreensFlow::ScreensFlow(Game& game)
    : game_(game), frontend_(std::make_unique<FrontEnd>(game)) {
  frontend_->install();
  story_ = std::make_unique<Story>(game_, *frontend_->cursor);
  MainMenuHooks mh;
  mh.start_level = [this](int level) { start_level(level); };
  mh.open_settings = [this] { settings_->show(); };
  if (game_.systems.hero)
    mh.draw_hero = [this](const HeroRecord& rec, const DisplayRef& group) {
      return avatar_create_from_data(*game_.session, rec, group, false, false);
    };
  menu_ = std::make_unique<MainMenu>(game_.engine, game_.save, game_.catalogue, *frontend_, mh);
  EndScreenHooks eh;
  eh.main_menu = [this] { to_main_menu(); };
  eh.level_screen = [this] { to_level_screen(); };
  eh.retry = [this] { retry(); };
  eh.next = [this] { next_level(); };
  eh.continue_run = [this] { continue_level(); };
  lose_ = std::make_unique<LoseScreen>(game_.engine, *frontend_->cursor, eh);
  win_ = std::make_unique<WinScreen>(game_.engine, *frontend_->cursor, game_.sounds, eh);
  PauseHooks ph;
  ph.resume = [this] { resume_game(); };
  ph.retry = [this] { retry(); };
  ph.menu = [this] { to_level_screen(); };
  pause_ = std::make_unique<PauseScreen>(game_.engine, *frontend_->cursor, ph);
  startup_ = std::make_unique<LogoLoading>(game_.engine);
  settings_ = std::make_unique<SettingsScreen>(game_.engine, game_.save, game_.sounds, *frontend_);

  // The end of a level: the flow's own bookkeeping first, then the screens.
  game_.add_listener(level_ends_);
  // Heroes are made from their records with the player's changes laid over.
  if (game_.systems.hero) game_.systems.hero = std::make_shared<PlayersHeroes>(game_, game_.systems.hero);
  // The cursor acts on a key before this flow hears it: note that a key is
  // being pressed, so a level it starts knows the press was a key.
  if (game_.systems.cursor) game_.systems.cursor = std::make_shared<KeyNoting>(game_.systems.cursor, in_key_press_);
  key_listener_ = game_.engine.runtime.add("key", [this](Event& e) {
    on_key(e);
    return false;
  });
  // A level left in play when the window loses focus waits under the panel.
  system_listener_ = game_.engine.runtime.add("system", [this](Event& e) {
    if (e.type == "applicationSuspend") pause_game();
    return false;
  });
}

ScreensFlow::~ScreensFlow() {
  game_.remove_listener(level_ends_);
  // The cursor's wrapper notes presses here; the front end then takes its
  // own systems out of the game's slots as it goes.
  if (auto* noting = dynamic_cast<KeyNoting*>(game_.systems.cursor.get())) game_.systems.cursor = noting->inner();
  game_.engine.runtime.remove(key_listener_);
  game_.engine.runtime.remove(system_listener_);
  if (quit_timer_) game_.engine.timers.cancel(quit_timer_);
  if (quit_notice_) quit_notice_->remove();
}

Screen ScreensFlow::screen() const { return screen_of(game_.globals.Game_page, game_.paused()); }

void ScreensFlow::start() {
  game_.startup();
  game_.globals.Game_page = Page::Title;
  startup_->start(
      [this] {
        show_menu(MenuPage::Title);
        offer_daily_gift();
      },
      [this] { menu_->prepare(); });
}

// ---- title and menu ----

void ScreensFlow::intro_start() {
  auto& f = *frontend_;
  if (f.intro_demo && !f.intro_demo->running()) f.intro_demo->start();
}

void ScreensFlow::intro_stop() {
  auto& f = *frontend_;
  if (f.intro_demo && f.intro_demo->running()) f.intro_demo->stop();
}

void ScreensFlow::leave_everything() {
  pause_->close();
  if (pause_button_) pause_button_->remove();
  pause_button_ = nullptr;
  lose_->close();
  win_->close();
  settings_->close();
  frontend_->daily_gift_screen->close_dialog();
  if (game_.level_running() || game_.session->myLevel) {
    if (game_.globals.Intro_is_playing)
      intro_stop();
    else
      game_.leave_level();
  }
  flap_down_ = false;
}

void ScreensFlow::show_menu(MenuPage page, int world) {
  leave_everything();
  game_.globals.Game_page = Page::Menu;
  intro_start();
  if (!menu_->open(page, world)) return;
  // The menu over the title scene, whatever was built after it.
  if (auto v = frontend_->menuLevel ? frontend_->menuLevel->view : nullptr) v->to_front();
  if (page == MenuPage::Level) menu_->select_world(world);
}

// The first menu of a day brings the day's gift over it, unless another
// screen already lies over the menu.
void ScreensFlow::offer_daily_gift() {
  auto& f = *frontend_;
  if (screen() != Screen::Menu || !f.menuLevel || settings_->is_open() || quit_notice_ || f.modal_open()) return;
  if (f.daily_gift_screen->due()) f.daily_gift_screen->show();
}

void ScreensFlow::to_main_menu() {
  show_menu(MenuPage::Title);
  offer_daily_gift();
}

void ScreensFlow::to_level_screen() {
  show_menu(MenuPage::Level, std::max(1, mr::world_of(game_.catalogue, level_)));
  offer_daily_gift();
}

// ---- levels ----

bool ScreensFlow::enter_level(int level, const std::optional<Checkpoint>& checkpoint) {
  const int hero = mr::chosen_hero(game_.save.record());
  menu_->close();
  leave_everything();
  intro_stop();
  LevelRequest req;
  req.layout = mr::level_name(game_.catalogue, level);
  req.level_index = level;
  req.hero_index = hero;
  req.checkpoint = checkpoint;
  std::string why;
  if (!game_.setup_level(req, &why)) {
    game_.log("screens: " + req.layout + ": " + why);
    show_menu(MenuPage::Level, std::max(1, mr::world_of(game_.catalogue, level)));
    DialogOptions d;
    d.title = "Level " + std::to_string(level);
    d.msg = "This level is still being built.  Try another one!";
    frontend_->dialog->show_dialog(d);
    return false;
  }
  level_ = level;
  // The best before this run, for the result's "New best!".
  best_before_ = mr::level_best_score(game_.catalogue, game_.save.record(), level_);
  // Only a key's press is swallowed: a level that follows a story scene run
  // to its end, or a touch, takes the very next key as a flap.
  swallow_key_ = in_key_press_;
  // Counted as the world page counts it.
  coins_total_ = game_.session->myLevel && game_.session->myLevel->file ? coins_held(*game_.session->myLevel->file) : 0;
  // The pause button, in the HUD's top corner, out of the level's way.
  auto& st = game_.engine.stage;
  pause_button_ = make_pause_button(st, game_.session->hudLevel ? game_.session->hudLevel->view : st.root(), st.content_width - 44, 42,
                                    [this] { pause_game(); });
  return true;
}

void ScreensFlow::start_level(int level) {
  menu_->close();
  leave_everything();
  intro_stop();
  game_.globals.Game_page = Page::Scene;
  // With no scene or card to show (or none that loads) this enters at once.
  story_->play_then(level, mr::chosen_hero(game_.save.record()), [this, level] { enter_level(level); });
}

void ScreensFlow::retry() {
  if (!level_) return;
  // A retry never plays the world's scene: one not marked seen could not
  // play or was stepped around, so the level is entered at once. A boss's
  // card shows again, as it does before every start of that level.
  const std::string scene = story_scene_before_level(game_.catalogue, level_);
  if (scene.empty() || story_scene_seen(game_.save, scene))
    start_level(level_);
  else
    enter_level(level_);
}

void ScreensFlow::continue_level() {
  // A copy: setting the level up again clears the run's own.
  const auto cp = game_.session->save_point.last();
  if (!level_ || !cp) return;
  enter_level(level_, cp);
}

void ScreensFlow::next_level() {
  const int next = last_win_.next_level;
  if (next && mr::level_unlocked(game_.catalogue, game_.save.record(), next))
    start_level(next);
  else
    to_level_screen();
}

void ScreensFlow::pause_game() {
  if (screen() != Screen::Game || !game_.level_running() || game_.result() != LevelResult::None) return;
  game_.pause();
  flap_down_ = false;
  pause_->show();
}

void ScreensFlow::resume_game() {
  if (screen() != Screen::Paused) return;
  pause_->close();
  // A key that pressed Resume is no flap.
  swallow_key_ = in_key_press_;
  game_.resume();
}

// Only a level the flow entered (it holds the pause button) gets its result
// shown, once, and only the result the level had first.
void ScreensFlow::on_die() {
  if (screen() != Screen::Lost || !pause_button_ || lose_->is_open()) return;
  if (pause_button_) pause_button_->isVisible = false;
  lose_->show(game_.session->Score, game_.session->save_point.last().has_value());
}

WinResult ScreensFlow::on_win_result() {
  WinResult r;
  r.level = level_;
  r.score = game_.session->Score;
  r.coins = game_.session->Coins_collected;
  r.followers = int(game_.session->Followers.size());
  r.new_best = std::floor(game_.session->Score) > best_before_;
  // The flow's own result has already recorded these stars.
  r.stars = stars_earned(game_.session->myLevel.get(), game_.session->Score);
  r.next_level = mr::record_win(game_.catalogue, game_.save.record(), level_, game_.session->Coins_collected, coins_total_);
  game_.save.save();
  return r;
}

void ScreensFlow::on_win() {
  if (screen() != Screen::Won || !pause_button_ || win_->is_open()) return;
  if (pause_button_) pause_button_->isVisible = false;
  last_win_ = on_win_result();
  win_->show(last_win_);
  // The last level has no next one to offer: say so over its result.
  if (last_win_.level == game_.catalogue.last()) {
    DialogOptions d;
    d.level = "Last Level Dialog";
    d.title = "Wingbeat";
    d.msg = "Thanks for playing!  More levels are on their way.";
    frontend_->dialog->show_dialog(d);
  }
}

// ---- keys ----

void ScreensFlow::flap(const std::string& phase) {
  if (!game_.systems.hero || game_.paused()) return;
  Event e;
  e.name = "touch";
  e.phase = phase;
  e.x = e.xStart = game_.engine.stage.content_width / 2;
  e.y = e.yStart = game_.engine.stage.content_height / 2;
  e.time = game_.engine.clock.now_ms();
  game_.systems.hero->avatar_on_touch(e);
}

void ScreensFlow::on_key(Event& e) {
  const bool down = e.phase == "down";
  if (e.keyName == "back") {
    if (down) back_key();
    return;
  }
  if (swallow_key_) {
    if (!down) swallow_key_ = false;
    return;
  }
  if (screen() != Screen::Game) return;
  if (e.keyName == "space" || e.keyName == "buttonA" || e.keyName == "up") {
    if (down && !flap_down_) {
      flap_down_ = true;
      flap("began");
    } else if (!down && flap_down_) {
      flap_down_ = false;
      flap("ended");
    }
  }
}

void ScreensFlow::back_key() {
  // The screen on top takes Back as its close button would take a press:
  // the settings, a message or question (its dismiss, or "no"), the daily
  // gift, the about screen. The keyboard owns the keys while it shows.
  if (settings_->is_open()) {
    settings_->close();
    return;
  }
  if (frontend_->dialog->back()) return;
  if (auto& gift = *frontend_->daily_gift_screen; gift.get_dialog_level()) {
    gift.close_dialog();
    return;
  }
  if (frontend_->about_screen->back()) return;
  switch (screen()) {
    case Screen::Game: pause_game(); return;
    case Screen::Paused: resume_game(); return;
    // The panels that end a level take Back, as their buttons, once they
    // have settled: Escape pressed to pause just as the hero crashes must
    // not leave the lose screen unseen. A panel that could not be shown
    // has no buttons to wait for.
    case Screen::Lost:
      if (!lose_->is_open() || lose_->settled()) to_level_screen();
      return;
    case Screen::Won:
      if (!win_->is_open() || win_->settled()) to_level_screen();
      return;
    // A scene that may be cut short is, as its Skip button does; a versus
    // card has no button and plays out.
    case Screen::Story:
      if (auto& scenes = story_->scenes; scenes.running() && scenes.overlay().shown()) scenes.skip();
      return;
    case Screen::Menu: break;
    case Screen::None:
    case Screen::Logo: return;
  }
  // A menu page steps back as its back arrow does.
  if (menu_->back()) return;
  // The quit notice only over the title itself, not while a screen that
  // lay over it still slides away.
  if (frontend_->modal_open()) return;
  if (quit_notice_) {
    game_.engine.request_quit();
    return;
  }
  LoadOptions o;
  o.apply_gravity = false;
  auto r = load_layout(game_.engine, "Game Quit Confirm", o);
  if (!r) {
    game_.engine.request_quit();
    return;
  }
  quit_notice_ = r.layout;
  quit_notice_->init();
  for (const auto& layer : quit_notice_->draw_order)
    for (const auto& obj : layer->objects) obj->view->fields.set("isHitTestable", false);
  quit_timer_ = game_.engine.timers.after(kQuitNoticeMs, [this] {
    quit_timer_ = 0;
    if (quit_notice_) quit_notice_->remove();
    quit_notice_.reset();
  });
}

// ---- one screen on its own ----

namespace {
// The victory's ride down the flag and its wait before the result take a few
// seconds; a result that has not come in twenty has failed.
constexpr int kWonWaitFrames = 600;
}  // namespace

const std::vector<std::string>& screen_names() {
  static const std::vector<std::string> names{
      "Main Menu", "Title", "Settings", "About", "Achievements", "Daily Gift", "Keyboard",
      "Quit Confirm", "Message", "Question", "Feedback", "Last Level", "Freebee", "HUD", "Pause",
      "LoseScreen", "Continue", "Won", "Logo Screen", "Loading Screen"};
  return names;
}

bool show_screen(ScreensFlow& flow, Game& game, const std::string& name, int page, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // What a screen shows is made up (a win of 16,000 points, a level lost):
  // it must never reach a save on disk.
  if (!game.options.save_dir.empty()) return fail("a screen is shown on a save record kept in memory only");
  if (std::find(screen_names().begin(), screen_names().end(), name) == screen_names().end())
    return fail("no screen \"" + name + "\"");
  game.startup();
  if (name == "Main Menu") {
    static constexpr MenuPage kPages[] = {MenuPage::Title, MenuPage::Hero, MenuPage::World, MenuPage::Level,
                                          MenuPage::Customize};
    if (page < 1 || page > 5) return fail("--page must be 1 to 5 (title, hero, world, level, customize)");
    flow.show_menu(kPages[page - 1], 1);
    if (!flow.frontend().menuLevel) return fail("the main menu cannot be loaded");
    if (page == 4) flow.menu().choose_level(game.catalogue.first());
    return true;
  }
  if (name == "Title") {
    auto& f = flow.frontend();
    if (!f.intro_demo) return fail("no intro demo");
    f.intro_demo->start();
    return game.session->myLevel != nullptr || fail("the title cannot be loaded");
  }
  if (name == "HUD" || name == "LoseScreen" || name == "Continue" || name == "Pause" || name == "Won") {
    if (!flow.enter_level(game.catalogue.first())) return fail("the first level cannot be set up");
    // A little play first, so the level has moved on under the overlay (the
    // HUD alone shows the level waiting for its first tap).
    auto& st = game.engine.stage;
    for (int f = 0; f < 45; ++f) {
      if (name != "HUD" && f % 9 == 0) {
        game.engine.touch("began", st.content_width / 2, st.content_height / 2);
        game.engine.touch("ended", st.content_width / 2, st.content_height / 2);
      }
      game.engine.run_frames(1);
    }
    if (name == "Pause") {
      flow.pause_game();
      if (!flow.pause_panel().is_open()) return fail("the pause panel cannot be loaded");
    }
    if (name == "Won") {
      // Two of Level1's three stars' worth, then the hero's victory as the
      // flag's trigger starts it: it rides the flag down, alive, and the
      // result comes when the victory calls it (the flag's bonus added).
      game.session->Score = 16000;
      game.session->Coins_collected = 23;
      avatar_victory(*game.session);
      for (int f = 0; f < kWonWaitFrames && !flow.win().is_open(); ++f) game.engine.run_frames(1);
      if (!flow.win().is_open()) return fail("the result cannot be shown");
    }
    if (name == "Continue")
      if (auto sp = game.session->myLevel->find_object("save1")) game.session->save_point.save(sp->view);
    if (name == "LoseScreen" || name == "Continue") {
      game.game_die();
      if (!flow.lose().is_open()) return fail("the lose screen cannot be loaded");
    }
    return true;
  }
  if (name == "Logo Screen" || name == "Loading Screen") {
    auto l = LogoLoading::load_screen(game.engine, name);
    if (!l) return fail("the layout cannot be loaded");
    // The stage keeps its display objects; the record itself may go.
    return true;
  }
  // The modal screens, each over the title page as the menu opens them.
  static const char* const kDialogs[][3] = {
      // name, layout, "q" for a question
      {"Message", "DialogScreen", ""},
      {"Question", "DialogScreen", "q"},
      {"Feedback", "Dialog Feedback Screen", "q"},
      {"Last Level", "Last Level Dialog", ""},
      {"Freebee", "Freebee Screen", ""},
  };
  const bool modal = name == "Settings" || name == "Achievements" || name == "About" || name == "Daily Gift" ||
                     name == "Keyboard" || name == "Quit Confirm" ||
                     std::any_of(std::begin(kDialogs), std::end(kDialogs), [&](auto& d) { return name == d[0]; });
  if (modal) {
    flow.show_menu(name == "Keyboard" ? MenuPage::Customize : MenuPage::Title, 1);
    if (!flow.frontend().menuLevel) return fail("the main menu cannot be loaded");
    auto& f = flow.frontend();
    if (name == "Settings") {
      flow.settings().show();
      return flow.settings().is_open() || fail("the settings cannot be shown");
    }
    if (name == "Achievements") f.achievements->show();
    if (name == "About" && !f.about_screen->show()) return fail("the about screen cannot be loaded");
    if (name == "Daily Gift") {
      f.daily_gift_screen->show();
      if (!f.daily_gift_screen->get_dialog_level()) return fail("the daily gift cannot be loaded");
    }
    if (name == "Keyboard") {
      KeyboardOptions k;
      k.label = "Noun";
      k.value = "Eagle";
      f.keyboard->show(k);
      if (!f.keyboard->is_open()) return fail("the keyboard cannot be loaded");
    }
    if (name == "Quit Confirm") flow.back_key();
    for (const auto& d : kDialogs) {
      if (name != d[0]) continue;
      DialogOptions o;
      o.level = d[1];
      o.yesno = d[2][0] == 'q';
      o.title = name == "Question" ? "Quit?" : "Wingbeat";
      o.msg = name == "Freebee" ? "Pick one power-up for free!" : "Thanks for playing!  More levels are on their way.";
      if (!f.dialog->show_dialog(o)) return fail("the dialog cannot be loaded");
    }
    return true;
  }
  return fail("no screen \"" + name + "\"");
}

// ---- settings ----

namespace {

constexpr const char* kFont = "Freaky Paper Cutouts";

struct Option {
  const char* name;
  const char* key;
  const char* caption;
};
constexpr Option kOptions[] = {{"btn_sound", "sound", "Sound"},
                               {"btn_music", "music", "Music"},
                               {"btn_lite_graphics", "lite_graphics", "Lite Graphics"}};

}  // namespace

SettingsScreen::SettingsScreen(Engine& engine, Save& save, Sounds& sounds, FrontEnd& frontend)
    : engine_(engine), save_(save), sounds_(sounds), frontend_(frontend) {}

SettingsScreen::~SettingsScreen() { close(); }

void SettingsScreen::show() {
  close();
  LoadOptions o;
  o.apply_gravity = false;
  auto r = load_layout(engine_, "DialogScreen", o);
  if (!r) {
    engine_.system.log(LogArea::Flow, LogLevel::Warn, "settings: " + r.error);
    return;
  }
  shade_ = make_modal_shade(engine_, nullptr, 0.3);
  level_ = r.layout;
  level_->init();
  level_->view->to_front();
  for (auto* n : {"btn_yes", "btn_no"})
    if (auto b = level_->find_object(n)) b->view->isVisible = false;
  if (auto t = level_->find_object("text_title")) {
    t->view->text = "Settings";
    engine_.stage.measure_text(*t->view);
  }
  if (auto d = level_->find_object("btn_dismiss"))
    d->on_button_release = [this](Event& e) {
      if (e.phase == "ended") close();
      return true;
    };
  build();
}

void SettingsScreen::build() {
  auto& st = engine_.stage;
  group_ = st.new_group(level_->view);
  buttons_.clear();
  // Four rows between the title and the dialog frame's check button, a
  // little slimmer than a full button so that none overlaps another.
  constexpr double kRowH = 50, kRowStep = 56;
  auto make = [&](const std::string& name, double x, double y, double w, const std::string& caption, bool green) {
    auto b = st.new_button(group_);
    for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
    b->x = x, b->y = y, b->width = w, b->height = kRowH;
    b->normal = st.new_image(nullptr, green ? "BtnGreen.png" : "BtnOrange.png", w, kRowH);
    b->normal->x = b->normal->y = 0;
    b->insert(b->normal);
    b->pressed = st.new_image(nullptr, "BtnGrey.png", w, kRowH);
    b->pressed->x = b->pressed->y = 0;
    b->pressed->isVisible = false;
    b->insert(b->pressed);
    b->label = st.new_text(nullptr, caption, 0, 0, kFont, 26);
    b->label->fill.color = {0, 0, 0, 1};
    b->insert(b->label);
    b->name = name;
    buttons_.emplace_back(name, b);
    return b;
  };
  double y = 218;
  for (const auto& op : kOptions) {
    const bool on = save_.record().flag({"options", op.key}).value_or(false);
    auto b = make(op.name, 480, y, 300, std::string(op.caption) + (on ? ": On" : ": Off"), on);
    const std::string key = op.key;
    b->onRelease = [this, key](Event& e) {
      if (e.phase == "ended") toggle(key);
      return true;
    };
    y += kRowStep;
  }
  auto about = make("btn_about", 480, y, 220, "About", true);
  about->onRelease = [this](Event& e) {
    if (e.phase != "ended") return true;
    if (frontend_.about_screen) {
      close();
      frontend_.about_screen->show();
    }
    return true;
  };
  auto& cursor = *frontend_.cursor;
  cursor.push_level(level_);
  std::vector<Focusable> f;
  for (auto& [n, b] : buttons_) f.emplace_back(DisplayRef(b));
  if (auto d = level_->find_object("btn_dismiss")) f.emplace_back(d);
  cursor.add_objects(level_.get(), f);
  cursor.set_target(level_.get(), Focusable(DisplayRef(buttons_.front().second)));
}

void SettingsScreen::toggle(const std::string& option) {
  const bool on = !save_.record().flag({"options", option}).value_or(false);
  save_.record().set_flag({"options", option}, on);
  if (option == "music") {
    if (!on) sounds_.stop_music();
  }
  save_.save();
  // Rebuilt so the captions and colours say the new state.
  std::string focused;
  if (group_) group_->remove();
  frontend_.cursor->pop_level(level_.get());
  build();
  for (auto& [n, b] : buttons_)
    if (n == "btn_" + option) frontend_.cursor->set_target(level_.get(), Focusable(DisplayRef(b)));
}

void SettingsScreen::close() {
  close_modal_panel(*frontend_.cursor, level_, shade_, group_, buttons_);
}

bool SettingsScreen::press(const std::string& name) {
  if (release_named_button(buttons_, name)) return true;
  if (name == "btn_close") {
    close();
    return true;
  }
  return false;
}

}  // namespace wb
