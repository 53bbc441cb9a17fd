/*
 * Runs the game's main menu as one large map layout holding five pages, with a camera that jumps
 * or glides to the page wanted. open() loads the layout, binds each named button to an action and
 * adds the parts drawn in code. After that, presses go through the action table or the buttons'
 * own release handlers. Actions change the save record, store it, then refill the captions and
 * redraw the hero, so the pages show what the record holds. hero_, world_ and chosen_level_ carry
 * the player's choices between pages, and close() undoes all that open() set up.
 */
#include "screens/main_menu.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/engine.h"
#include "flow/save.h"
#include "gameplay/heroes.h"
#include "screens/achievements_view.h"
#include "screens/color_picker.h"
#include "screens/dialog.h"
#include "screens/frontend.h"
#include "screens/keyboard.h"
#include "screens/main_menu_rules.h"
#include "services/cursor.h"
#include "services/helpers.h"
#include "services/interstitial_ads.h"
#include "services/level_catalogue.h"

namespace wb {

namespace mr = menu_rules;

// Moves the menu's camera to an absolute place, so a tween can glide it.
class MenuCamera : public Tweenable {
 public:
  // Holds the layout weakly, so a glide still under way does not keep a closed menu's layout
  // alive. Each access locks it again and copes with its being gone.
  explicit MenuCamera(std::weak_ptr<Layout> l) : level(std::move(l)) {}
  std::weak_ptr<Layout> level;
  double get_number(std::string_view key) const override {
    auto l = level.lock();
    if (!l) return 0;
    return key == "y" ? l->cameraPos.y : l->cameraPos.x;
  }
  // move_layout takes a distance, so the absolute target is turned into one: with the camera at x
  // 300, setting x to 960 moves it by 660. A key other than "y" counts as x. A layout that is gone
  // or removed is left alone.
  void set_number(std::string_view key, double v) override {
    auto l = level.lock();
    if (!l || l->is_removed()) return;
    if (key == "y")
      l->move_layout(0, v - l->cameraPos.y);
    else
      l->move_layout(v - l->cameraPos.x, 0);
  }
  bool is_removed() const override {
    auto l = level.lock();
    return !l || l->is_removed();
  }
};

namespace {

constexpr const char* kFont = "Freaky Paper Cutouts";
const Color kInk{0, 0, 0, 1};
const Color kPinkHi{1, 192 / 255.0, 1, 1};
const Color kPinkSh{128 / 255.0, 0, 128 / 255.0, 1};

// The colour row of the customize page, in bytes as the hero records write them.
constexpr int kChipBytes[MainMenu::kColourChips][3] = {
    {255, 255, 255}, {255, 80, 80},  {255, 160, 40},  {255, 230, 60}, {150, 230, 70},  {40, 190, 90},
    {40, 210, 210},  {70, 140, 255}, {150, 90, 240},  {240, 90, 220}, {255, 170, 200}, {120, 120, 130}};

// A number that differs for each local calendar day and grows with time. tm_yday is at most 365,
// so a factor of 400 keeps years apart: tm_year 123 with day 364 gives 49564, and the next day,
// tm_year 124 with day 0, gives 49600. The numbers skip at New Year, so they serve to compare
// days, not to count them.
long local_day() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return long(tm.tm_year) * 400 + tm.tm_yday;
}

// Builds a button without a layout record: a gradient face, the same gradient turned round for the
// pressed look, and an embossed caption. The insertion order matters, as the caption must lie over
// both faces.
std::shared_ptr<Button> make_drawn_button(Stage& st, const DisplayRef& parent, double x, double y, double w, double h,
                                          Color fill, Color fill2, const std::string& caption, double size) {
  auto b = st.new_button(parent);
  // Walks a copy of the child list, because removing a child changes the list being walked.
  for (const auto& c : std::vector<DisplayRef>(b->children())) c->remove();
  b->x = x;
  b->y = y;
  b->width = w;
  b->height = h;
  auto look = [&](Color a, Color z) {
    auto d = st.new_rounded_rect(nullptr, 0, 0, w, h, 14);
    d->x = d->y = 0;
    d->cornerRadius = 14;
    d->fill.type = Paint::Type::Gradient;
    d->fill.color = a;
    d->fill.color2 = z;
    d->fill.direction = 2;
    d->strokeWidth = 3;
    d->stroke = {0, 0, 0, 1};
    return d;
  };
  b->normal = look(fill, fill2);
  b->insert(b->normal);
  b->pressed = look(fill2, fill);
  b->pressed->isVisible = false;
  b->insert(b->pressed);
  b->label = st.new_text(nullptr, caption, 0, -6, kFont, size);
  b->label->fill.color = kInk;
  b->label->embossed = true;
  b->label->embossHighlight = kPinkHi;
  b->label->embossShadow = kPinkSh;
  b->insert(b->label);
  return b;
}

}  // namespace

// Map position of each page's corner. Pages lie 960 apart in a row, except Customize, which sits
// 640 below Hero, so the glide between those two is purely vertical. Coordinates used for drawn
// parts further down are map positions and include these offsets.
Point page_corner(MenuPage page) {
  switch (page) {
    case MenuPage::Title: return {0, 0};
    case MenuPage::Hero: return {960, 0};
    case MenuPage::Customize: return {960, 640};
    case MenuPage::World: return {1920, 0};
    case MenuPage::Level: return {2880, 0};
  }
  return {0, 0};
}

const char* page_name(MenuPage page) {
  switch (page) {
    case MenuPage::Title: return "title";
    case MenuPage::Hero: return "hero";
    case MenuPage::Customize: return "customize";
    case MenuPage::World: return "world";
    case MenuPage::Level: return "level";
  }
  return "";
}

MainMenu::MainMenu(Engine& engine, Save& save, const LevelCatalogue& catalogue, FrontEnd& frontend,
                   MainMenuHooks hooks)
    : engine_(engine),
      save_(save),
      catalogue_(catalogue),
      frontend_(frontend),
      hooks_(std::move(hooks)),
      coins_held_(engine.system) {}

MainMenu::~MainMenu() { close(); }

// level_ can still be held after the layout itself was removed elsewhere, and that counts as
// closed. close() tests only the pointer, so it still clears up in that case.
bool MainMenu::is_open() const { return level_ && !level_->is_removed(); }

// On an open menu this skips the loading and binding and only moves to the given world and page
// with fresh contents. False means the layout could not be loaded.
bool MainMenu::open(MenuPage first, int world) {
  if (!is_open()) {
    auto r = load_layout(engine_, "Main Menu");
    if (!r) {
      engine_.system.log(LogArea::Flow, LogLevel::Warn, "menu: " + r.error);
      return false;
    }
    level_ = r.layout;
    level_->init();
    frontend_.menuLevel = level_;
    camera_ = std::make_shared<MenuCamera>(level_);
    // Captions take the colour their records give (the runtime draws them white).
    for (const auto& layer : level_->draw_order)
      for (const auto& o : layer->objects)
        if (o->button_label && o->record && o->record->btnProps) {
          const auto& c = o->record->btnProps->textColor;
          o->button_label->fill.color = {c.r, c.g, c.b, c.a};
        }
    // The pages lie over the running title demo, whose backgrounds may be
    // as dark as the dark texts: those take a light outline, as the display
    // font's lettering has elsewhere, so they read over any of them.
    for (const auto& layer : level_->draw_order)
      for (const auto& o : layer->objects) {
        DisplayObject& v = *o->view;
        const Color& c = v.fill.color;
        // Keeps only dark text without an outline of its own. The weighted sum is the perceived
        // brightness: black gives 0 and gets the outline, while a mid grey of 0.5 in each channel
        // gives 0.5, over the 0.45 limit, and is skipped.
        if (v.kind != Kind::Text || v.strokeWidth > 0 || 0.3 * c.r + 0.59 * c.g + 0.11 * c.b > 0.45) continue;
        v.strokeWidth = 2;
        v.stroke = {1, 1, 1, 0.9};
      }
    hero_ = mr::chosen_hero(save_.record());
    bind_all();
    build_colour_row();
    auto& cursor = *frontend_.cursor;
    cursor.push_level(level_);
    cursor.add_objects(level_.get(), level_->objects_with_class("button"));
    // These are not in the "button" class: the hero discs have a class of their own, and the chips
    // were drawn by build_colour_row, so that call has to come before this.
    std::vector<Focusable> extra;
    for (const auto& h : level_->objects_with_class("hero_button")) extra.emplace_back(h);
    for (const auto& c : chips_) extra.emplace_back(DisplayRef(c));
    cursor.add_objects(level_.get(), extra);
  }
  // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in order
  // even for an empty catalogue. With three worlds, 0 becomes 1 and 5 becomes 3.
  world_ = std::clamp(world, 1, std::max(1, catalogue_.worlds()));
  refresh();
  // The tiles must exist before show_page, which for the level page picks its focus from
  // level_buttons_.
  build_level_choice();
  show_page(first, false);
  return true;
}

// Does nothing when no layout is held, so the destructor may call it after an explicit close.
void MainMenu::close() {
  if (!level_) return;
  frontend_.cursor->pop_level(level_.get());
  // The glide's completion handler captures this menu, so it must not be left running.
  if (glide_) engine_.tweens.cancel(glide_);
  glide_ = 0;
  for (auto& v : run_time_)
    if (v) v->remove();
  run_time_.clear();
  level_buttons_.clear();
  chips_.clear();
  actions_.clear();
  hero_view_ = story_ = level_marks_ = picker_ = nullptr;
  // The listener sits on the engine's runtime and not on the layout, so removing the layout would
  // leave it behind, still pointing at this menu.
  if (picker_listener_) engine_.runtime.remove(picker_listener_);
  picker_listener_ = 0;
  level_->remove();
  // Cleared only while it still names this layout, so a different one set there meanwhile stays.
  if (frontend_.menuLevel == level_) frontend_.menuLevel.reset();
  level_.reset();
  camera_.reset();
  chosen_level_ = 0;
}

// ---- binding ----

void MainMenu::bind(const std::string& name, std::function<void()> fn) {
  auto o = level_->find_object(name);
  if (!o) {
    engine_.system.log(LogArea::Flow, LogLevel::Warn, "menu: no object " + name);
    return;
  }
  actions_[name] = fn;
  o->on_button_release = [fn](Event& e) {
    // The handler reports every phase as handled but acts on "ended" alone, so a cancelled touch
    // does nothing.
    if (e.phase == "ended") fn();
    return true;
  };
}

// The same double binding for views made in code, which have no layout object to look up. The
// table entry is made even when the view is null or not a button; the kind check is what makes the
// cast valid.
void MainMenu::bind_view(const DisplayRef& v, const std::string& name, std::function<void()> fn) {
  actions_[name] = fn;
  if (v && v->kind == Kind::Button) {
    static_cast<Button*>(v.get())->onRelease = [fn](Event& e) {
      if (e.phase == "ended") fn();
      return true;
    };
  }
}

// True says that the name was bound, not that the action achieved anything: pressing a locked
// level also returns true.
bool MainMenu::press(const std::string& name) {
  auto it = actions_.find(name);
  if (it == actions_.end()) return false;
  auto fn = it->second;  // the action may rebuild the table
  fn();
  return true;
}

// Null while the menu has no layout and for unknown names; view() passes that on, which is why
// callers test the result before using it.
ObjectRef MainMenu::object(const std::string& name) const { return level_ ? level_->find_object(name) : nullptr; }

DisplayRef MainMenu::view(const std::string& name) const {
  auto o = object(name);
  return o ? o->view : nullptr;
}

// The actions read hero_ when pressed, not when bound, so one binding serves whichever hero is
// shown. Loop numbers are captured by value, as the loops are long over by then.
void MainMenu::bind_all() {
  // Title page.
  bind("btn_p1_next", [this] { show_page(MenuPage::Hero); });
  bind("btn_achievements", [this] { frontend_.achievements->show(); });
  bind("btn_settings", [this] {
    if (hooks_.open_settings) hooks_.open_settings();
  });
  bind("btn_facebook", [this] { say("Share", "Tell your friends about Wingbeat!  Sharing opens on phones and tablets."); });
  // Hero page.
  bind("btn_p2_back", [this] { back_from(MenuPage::Hero); });
  // A locked hero can be looked at but not customized or played: both this button and the way on
  // to the worlds turn into the offer to buy.
  bind("btn_customize", [this] {
    if (!mr::hero_unlocked(save_.record(), hero_)) {
      offer_hero();
      return;
    }
    show_page(MenuPage::Customize);
  });
  bind("btn_p2_next", [this] {
    if (!mr::hero_unlocked(save_.record(), hero_)) {
      offer_hero();
      return;
    }
    show_page(MenuPage::World);
  });
  bind("btn_level_up", [this] {
    auto r = mr::level_up(save_.record(), hero_);
    after_purchase(int(r), "level");
  });
  bind("btn_ad", [this] { free_coins(); });
  for (int n = 1; n <= kHeroCount; ++n)
    bind("btn_hero" + std::to_string(n), [this, n] {
      // The first press on a locked hero shows it, which makes it hero_; pressing it again then
      // meets this test and offers the purchase.
      if (n == hero_ && !mr::hero_unlocked(save_.record(), n)) {
        offer_hero();  // a second press on a locked hero
        return;
      }
      select_hero(n);
    });
  // Customize page.
  bind("btn_customize_adjective", [this] { edit_word("adjective", "Adjective"); });
  bind("btn_customize_noun", [this] { edit_word("noun", "Noun"); });
  bind("btn_customize_verbs", [this] { edit_word("verb", "Verbs"); });
  bind("btn_rainbow_unlock", [this] {
    auto r = mr::unlock_rainbow(save_.record(), hero_);
    after_purchase(int(r), "rainbow");
  });
  bind("btn_rainbow_enable", [this] {
    SaveRecord sd = save_.record();
    mr::set_rainbow(sd, hero_, !mr::rainbow_enabled(sd, hero_));
    save();
    refresh();
  });
  bind("btn_customize_defaults", [this] {
    mr::restore_defaults(save_.record(), hero_);
    save();
    refresh();
  });
  // No change waits for this button: words, colours, the rainbow and the defaults are saved as
  // they are made, so leaving through back_from keeps them too.
  bind("btn_customize_accept", [this] {
    save();
    show_page(MenuPage::Hero);
  });
  // World page.
  bind("btn_p3_back", [this] { back_from(MenuPage::World); });
  for (int w = 1; w <= catalogue_.worlds(); ++w)
    bind("btn_world_" + std::to_string(w), [this, w] {
      if (!mr::world_unlocked(catalogue_, save_.record(), w)) {
        say("World " + std::to_string(w), "Win the last level of world " + std::to_string(w - 1) +
                                               " to open this world.");
        return;
      }
      select_world(w);
      show_page(MenuPage::Level);
    });
  bind("btn_world4", [this] { say("Coming soon!", "A fourth world is on its way.  Keep flapping!"); });
  // Level page.
  bind("btn_p4_back", [this] { back_from(MenuPage::Level); });
  bind("btn_level_cancel", [this] { drop_level_choice(); });
  bind("btn_level_start", [this] { start_chosen_level(); });
}

// ---- pages ----

bool MainMenu::back_from(MenuPage page) {
  switch (page) {
    case MenuPage::Title: return false;
    case MenuPage::Hero: show_page(MenuPage::Title); return true;
    case MenuPage::Customize:
    case MenuPage::World: show_page(MenuPage::Hero); return true;
    case MenuPage::Level:
      drop_level_choice();  // the level chosen there goes with the page
      show_page(MenuPage::World);
      return true;
  }
  return false;
}

// target_ changes at once, while page_ follows only when the camera arrives. Code that asks where
// the player is heading, such as the picker's listener, therefore uses target_. A new call in
// mid-glide cancels the old one and starts from wherever the camera is.
void MainMenu::show_page(MenuPage page, bool glide) {
  if (!is_open()) return;
  // The achievements list belongs to the page it was opened on.
  auto& f = frontend_;
  if (f.achievements_view->level()) f.dialog->close_dialog();
  const Point to = page_corner(page);
  if (glide_) engine_.tweens.cancel(glide_);
  glide_ = 0;
  target_ = page;
  if (!glide) {
    camera_->set_number("x", to.x);
    camera_->set_number("y", to.y);
    page_ = page;
  } else {
    TweenParams p;
    p.to["x"] = to.x;
    p.to["y"] = to.y;
    p.time = kGlideMs;
    p.transition = easing::in_out_quad;
    p.tag = "main_menu";
    // Clearing glide_ here keeps a later show_page or close from cancelling a tween that has
    // already finished.
    p.onComplete = [this, page] {
      page_ = page;
      glide_ = 0;
    };
    glide_ = engine_.tweens.to(camera_, p);
  }
  if (page == MenuPage::Hero || page == MenuPage::Customize) show_hero();
  focus_page(page);
}

void MainMenu::focus_page(MenuPage page) {
  auto& cursor = *frontend_.cursor;
  Focusable first;
  switch (page) {
    case MenuPage::Title: first = object("btn_p1_next"); break;
    case MenuPage::Hero: first = object("btn_p2_next"); break;
    case MenuPage::Customize: first = object("btn_customize_accept"); break;
    case MenuPage::World: first = object("btn_world_" + std::to_string(world_)); break;
    case MenuPage::Level: {
      // The newest open level, where the player most likely goes on.
      int best = 0;
      // Ends on the last unlocked tile, or stays at 0 if none is. If the world's first level is 11
      // and levels 11 to 13 are open, i = 2 is the last match and the third tile gets the focus.
      for (int i = 0; i < int(level_buttons_.size()); ++i)
        if (mr::level_unlocked(catalogue_, save_.record(), mr::first_level(catalogue_, world_) + i)) best = i;
      if (!level_buttons_.empty()) first = Focusable(DisplayRef(level_buttons_[best]));
      break;
    }
  }
  if (first) cursor.set_target(level_.get(), first);
}

// Refills the pages whose captions depend on the save. The level tiles are not among them: they
// are rebuilt only by open() and select_world().
void MainMenu::refresh() {
  if (!is_open()) return;
  fill_hero_page();
  fill_customize_page();
  fill_world_page();
}

void MainMenu::save() {
  save_.save();
}

// A message hook, when set, takes the place of the dialog; the log line is written either way.
void MainMenu::say(const std::string& title, const std::string& text) {
  engine_.system.log(LogArea::Flow, LogLevel::Info, "menu: " + title + ": " + text);
  if (hooks_.message) {
    hooks_.message(title, text);
    return;
  }
  DialogOptions d;
  d.title = title;
  d.msg = text;
  frontend_.dialog->show_dialog(d);
}

// ---- hero page ----

void MainMenu::select_hero(int hero) {
  if (!hero_record(hero)) return;
  hero_ = hero;
  mr::choose_hero(save_.record(), hero);  // only an unlocked hero is kept
  refresh();
  show_hero();
}

void MainMenu::fill_hero_page() {
  const SaveView sd = save_.record();
  const HeroRecord h = mr::hero_with_custom(sd, hero_);
  const bool owned = mr::hero_unlocked(sd, hero_);
  if (auto v = view("text_adjective")) v->text = h.adjective;
  if (auto v = view("text_noun")) v->text = h.noun;
  if (auto v = view("text_coins")) v->text = format_number(std::floor(mr::coin_balance(sd)));
  const int level = mr::hero_level(sd, hero_);
  const int cost = mr::level_up_cost(level);
  if (auto v = view("text_level")) v->text = owned ? "Level " + std::to_string(level) : "Locked";
  // level_up_cost of 0 marks the top level. For a hero not yet owned, the same button and cost
  // text show the purchase and its price instead.
  if (auto v = view("text_level_up")) v->text = owned ? (cost ? "Level Up" : "Top Level") : "Unlock";
  if (auto v = view("text_level_cost")) v->text = std::to_string(owned ? cost : h.cost);
  for (auto* s : {"text_adjective", "text_noun", "text_level", "text_level_up", "text_level_cost", "text_coins"})
    if (auto v = view(s)) engine_.stage.measure_text(*v);
  // Dark pictures over the heroes still to buy; badges show each hero's level.
  for (const auto& d : level_->objects_with_class("dark")) {
    const auto* rec = d->record;
    if (!rec) continue;
    const std::string& a = rec->assetName;  // "dark12.png"
    // Skips the four letters of "dark" and lets atoi stop at the dot, which leaves 12 in that
    // example. The number is the hero's, so the pictures' file names must keep this form.
    const int n = std::atoi(a.c_str() + 4);
    d->view->isVisible = !mr::hero_unlocked(sd, n);
  }
  const auto badges = level_->objects_with_class("level");
  for (int n = 1; n <= kHeroCount; ++n) {
    auto b = view("btn_hero" + std::to_string(n));
    if (!b) continue;
    // Badges carry no hero number and are matched by place: a button at (100, 200) owns the badge
    // within 1 unit of (130, 232). Moving either in the layout without the other breaks the
    // pairing.
    for (const auto& badge : badges)
      if (std::abs(badge->view->x - (b->x + 30)) < 1 && std::abs(badge->view->y - (b->y + 32)) < 1)
        badge->view->text = std::to_string(mr::hero_level(sd, n));
    b->strokeWidth = n == hero_ ? 4 : 2;
  }
  // The story in the dark box, with the hero's own name in it.
  if (auto box = view("rect_description")) {
    std::string story = hero_story(h, h.adjective, h.noun);
    if (!owned) story = "Unlock for " + std::to_string(h.cost) + " coins: press the hero again.  " + story;
    // Made on the first fill and then reused with new text. close() removes it through run_time_
    // and nulls the pointer, so the next open makes a new one.
    if (!story_) {
      story_ = engine_.stage.new_text(box->parent(), story, box->x, box->y, kFont, 17, box->width - 28);
      story_->fill.color = {1, 1, 1, 1};
      run_time_.push_back(story_);
    } else {
      story_->text = story;
      engine_.stage.measure_text(*story_);
    }
  }
}

// Redraws the large hero from the saved record, custom words and colours included, so it has to be
// called after each change to those. The layout's plain disc only marks the place and stays
// visible when no drawing hook is set.
void MainMenu::show_hero() {
  if (!is_open()) return;
  auto disc = view("selected_hero");
  if (!disc) return;
  if (hero_view_) hero_view_->remove();
  hero_view_ = nullptr;
  if (!hooks_.draw_hero) {
    disc->isVisible = true;
    return;
  }
  auto group = engine_.stage.new_group(disc->parent());
  group->x = disc->x;
  group->y = disc->y;
  const HeroRecord rec = mr::hero_with_custom(save_.record(), hero_);
  hero_view_ = hooks_.draw_hero(rec, group);
  // The hook may draw into the group and return nothing; the group then stands for the hero, so
  // scaling, dimming and later removal still work.
  if (!hero_view_) hero_view_ = group;
  hero_view_->xScale = hero_view_->yScale = 1.6;
  if (!mr::hero_unlocked(save_.record(), hero_)) hero_view_->alpha = 0.45;
  disc->isVisible = false;
  run_time_.push_back(hero_view_);
}

// Asks before buying, through the ask hook if set and otherwise through a yes/no dialog. It
// returns at once for a hero already owned, so callers need not check.
void MainMenu::offer_hero() {
  const HeroRecord* h = hero_record(hero_);
  if (!h || mr::hero_unlocked(save_.record(), hero_)) return;
  const std::string name = h->adjective + " " + h->noun;
  const std::string q = "Unlock the " + name + " for " + std::to_string(h->cost) + " coins?";
  if (hooks_.ask) {
    hooks_.ask(name, q, [this] { buy_shown_hero(); });
    return;
  }
  DialogOptions d;
  d.title = name;
  d.msg = q;
  d.yesno = true;
  d.on_yes = [this] { buy_shown_hero(); };
  frontend_.dialog->show_dialog(d);
}

bool MainMenu::buy_shown_hero() {
  auto r = mr::buy_hero(save_.record(), hero_);
  after_purchase(int(r), "hero");
  if (r == mr::Purchase::Done) {
    // Choosing comes after the purchase because choose_hero keeps only an unlocked hero. The
    // second save stores that choice, and show_hero draws the hero again without the dimming.
    mr::choose_hero(save_.record(), hero_);
    save();
    show_hero();
  }
  return r == mr::Purchase::Done;
}

// Common end of every purchase; result is a Purchase cast to int. NotAvailable leads to the offer
// to buy the hero, except when the hero itself was being bought, which would only ask the same
// question again. For an owned hero offer_hero returns silently.
void MainMenu::after_purchase(int result, const std::string& what) {
  const auto r = mr::Purchase(result);
  if (r == mr::Purchase::Done) {
    save();
  } else if (r == mr::Purchase::TooFewCoins) {
    say("Not enough coins", "Collect more coins in the levels, or take the free coins.");
  } else if (r == mr::Purchase::NotAvailable && what != "hero") {
    offer_hero();
  }
  refresh();
  if (what != "hero") show_hero();
}

void MainMenu::free_coins() {
  // The day is fixed before the ad starts, so a reward granted after midnight still counts for the
  // day it was asked for.
  const long today = local_day();
  if (mr::free_coins_taken(save_.record(), today)) {
    say("Free coins", "Come back tomorrow for more free coins.");
    return;
  }
  auto grant = [this, today] {
    mr::take_free_coins(save_.record(), today);
    save();
    refresh();
  };
  // The reward waits for the ad (or for its failure, on the desktop).
  frontend_.interstatal_ads->maybe_play_ad(grant);
}

// ---- customize page ----

void MainMenu::edit_word(const std::string& field, const std::string& label) {
  const HeroRecord h = mr::hero_with_custom(save_.record(), hero_);
  const std::string value = field == "adjective" ? h.adjective : field == "noun" ? h.noun : h.verb;
  KeyboardOptions k;
  k.label = label;
  k.value = value;
  // Copied so that the text goes to the hero whose word was opened, even if another is shown by
  // the time it is accepted.
  const int hero = hero_;
  k.on_accept = [this, hero, field](const std::string& text) {
    // The keyboard can outlast the menu's layout, and a late answer is then dropped.
    if (!is_open()) return;
    mr::set_hero_word(save_.record(), hero, field, text);
    save();
    refresh();
  };
  frontend_.keyboard->show(k);
}

void MainMenu::build_colour_row() {
  auto map = level_->find_layer("map");
  if (!map) return;
  auto& st = engine_.stage;
  auto label = st.new_text(map->view, "Colour", 1070, 990, kFont, 30);
  label->fill.color = kInk;
  label->embossed = true;
  label->embossHighlight = kPinkHi;
  label->embossShadow = kPinkSh;
  run_time_.push_back(label);
  // Chips are 38 wide and 46 apart, which leaves gaps of 8: the first is at x 1176, the second at
  // 1222. These are map positions, so y 990 is 350 below the Customize page's corner at 640.
  for (int i = 0; i < kColourChips; ++i) {
    const auto& c = kChipBytes[i];
    const Color col{c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1};
    auto b = make_drawn_button(st, map->view, 1176 + 46 * i, 990, 38, 38, col, col, "", 10);
    b->normal->cornerRadius = b->pressed->cornerRadius = 8;
    b->pressed->stroke = {1, 1, 1, 1};
    b->name = "chip_" + std::to_string(i + 1);
    run_time_.push_back(b);
    chips_.push_back(b);
    bind_view(b, b->name, [this, c] {
      mr::set_hero_color(save_.record(), hero_, c[0] / 256.0, c[1] / 256.0, c[2] / 256.0);
      save();
      show_hero();
    });
  }
  // Every colour, for a finger or the mouse: a touch that ends on a chip picks it.
  picker_ = color_picker::create(engine_, map->view, 1110, 1100, 12, 234.0, 176.0);
  run_time_.push_back(picker_);
  picker_listener_ = engine_.runtime.add(color_picker::kEvent, [this](Event& e) {
    // The listener hears the picker's events whatever page is shown, so it acts only on a finished
    // touch while Customize is the page shown or being glided to.
    if (e.phase != "ended" || !is_open() || target_ != MenuPage::Customize) return false;
    const auto c = color_picker::event_color(e);
    mr::set_hero_color(save_.record(), hero_, c[0], c[1], c[2]);
    save();
    show_hero();
    return true;
  });
}

void MainMenu::fill_customize_page() {
  const SaveView sd = save_.record();
  const HeroRecord h = mr::hero_with_custom(sd, hero_);
  auto caption = [&](const char* name, const std::string& word) {
    auto o = object(name);
    if (o && o->button_label) {
      // A cleared word would leave an empty button, so the caption falls back to a prompt; the
      // saved word itself is not changed.
      o->button_label->text = word.empty() ? "Customize" : word;
      engine_.stage.measure_text(*o->button_label);
    }
  };
  caption("btn_customize_adjective", h.adjective);
  caption("btn_customize_noun", h.noun);
  caption("btn_customize_verbs", h.verb);
  const bool unlocked = mr::rainbow_unlocked(sd, hero_);
  // The unlock button with its price and coin, and the on/off button, take turns: exactly one of
  // the two sets is visible, by whether this hero's rainbow has been bought.
  for (auto* n : {"btn_rainbow_unlock", "text_rainbow_cost", "img_rainbow_coin"})
    if (auto v = view(n)) v->isVisible = !unlocked;
  if (auto v = view("btn_rainbow_enable")) {
    v->isVisible = unlocked;
    v->alpha = mr::rainbow_enabled(sd, hero_) ? 1 : 0.35;  // dim: the trail is off
  }
  if (auto v = view("text_rainbow_cost")) v->text = std::to_string(mr::kRainbowCost);
}

// ---- world and level pages ----

void MainMenu::fill_world_page() {
  const SaveView sd = save_.record();
  const auto& cat = catalogue_;
  for (int w = 1; w <= cat.worlds(); ++w) {
    const std::string n = std::to_string(w);
    // world_coin_pct asks by level number, while coins_held_ is asked by name, so this translates
    // between them.
    const auto held = [&](int level) { return coins_held_.of(mr::level_name(cat, level)); };
    if (auto v = view("text_w" + n + "_coin_pct")) v->text = std::to_string(mr::world_coin_pct(cat, sd, w, held)) + "%";
    if (auto v = view("text_w" + n + "_stars")) v->text = mr::world_stars_text(cat, sd, w);
    if (auto v = view("text_w" + n + "_padlock")) v->isVisible = !mr::world_unlocked(cat, sd, w);
  }
}

void MainMenu::prepare() {
  for (const auto& e : catalogue_.entries()) coins_held_.of(e.layout);
}

void MainMenu::select_world(int world) {
  world_ = std::clamp(world, 1, std::max(1, catalogue_.worlds()));
  // The choice goes before the new tiles come, or the start button could still start a level of
  // the world just left.
  drop_level_choice();
  build_level_choice();
  // The focused tile went with the old ones: on the level page the focus
  // goes to the new tiles, as on the way in from the world page.
  if (target_ == MenuPage::Level) focus_page(MenuPage::Level);
}

void MainMenu::build_level_choice() {
  if (!is_open()) return;
  auto map = level_->find_layer("map");
  if (!map) return;
  for (auto& b : level_buttons_) {
    // Tile names are positions and are reused by the next world. Without the erase, a world with
    // fewer levels would leave actions behind for tiles that no longer exist.
    actions_.erase(b->name);
    b->remove();
  }
  level_buttons_.clear();
  if (level_marks_) level_marks_->remove();
  auto& st = engine_.stage;
  // Stars, scores and padlocks share one group, so a rebuild removes them in one step and they can
  // be raised above the tiles together.
  level_marks_ = st.new_group(map->view);
  run_time_.push_back(level_marks_);
  if (auto v = view("text_world")) {
    v->text = "World " + std::to_string(world_);
    st.measure_text(*v);
  }
  const SaveView sd = save_.record();
  const auto& cat = catalogue_;
  std::vector<Focusable> focus;
  // The page has room for two rows of five.
  const int count = std::min(cat.levels_in_world(world_), kLevelButtons);
  for (int i = 0; i < count; ++i) {
    const int level = mr::first_level(cat, world_) + i;
    const bool open = mr::level_unlocked(cat, sd, level);
    // Columns run from -2 to 2 around x 3360, which is 480 past the level page's corner at 2880.
    // So i = 0 gives (3088, 196), i = 4 gives (3632, 196), and i = 5 starts the second row at
    // (3088, 352).
    const double x = 3360 + (i % 5 - 2) * 136, y = i < 5 ? 196 : 352;
    const Color a = open ? Color{0.55, 1, 0.55, 1} : Color{0.75, 0.75, 0.75, 1};
    const Color z = open ? Color{0.1, 0.65, 0.3, 1} : Color{0.45, 0.45, 0.45, 1};
    auto b = make_drawn_button(st, map->view, x, y, 108, 108, a, z, std::to_string(level), 44);
    b->name = "level_" + std::to_string(i + 1);
    // The name holds the position in the world and this field the level's number; choose_level
    // finds the chosen tile by the field.
    b->fields.set("level", double(level));
    run_time_.push_back(b);
    level_buttons_.push_back(b);
    focus.emplace_back(DisplayRef(b));
    bind_view(b, b->name, [this, level] { choose_level(level); });
    // Stars won, and a padlock on what is still shut.
    const int stars = mr::level_stars(cat, sd, level);
    for (int s = 0; s < 3; ++s) {
      auto star = st.new_image(level_marks_, "star.png", 26, 25);
      star->x = x + (s - 1) * 28;
      star->y = y + 34;
      star->alpha = s < stars ? 1 : 0.3;
      // With two stars won, s = 0 and 1 stay bright, and s = 2 is both faded and darkened.
      if (s >= stars) star->tint = {0.3, 0.3, 0.3, 1};
    }
    if (const double best = mr::level_best_score(cat, sd, level); best > 0) {
      auto t = st.new_text(level_marks_, number_comma_format(best), x, y + 70, kFont, 20);
      t->fill.color = {1, 1, 1, 1};
      t->strokeWidth = 2;
      t->stroke = {0.1, 0.1, 0.15, 1};
      t->name = "best_" + std::to_string(level);
    }
    if (!open) {
      auto lock = st.new_image(level_marks_, "padlock.png", 26, 41);
      lock->x = x + 38;
      lock->y = y - 34;
    }
  }
  // The marks go over the buttons they sit on.
  level_marks_->to_front();
  frontend_.cursor->add_objects(level_.get(), focus);
}

// Only marks the level; playing it takes a further press on the start button, which gets the focus
// here. A level of another world is ignored, and a locked one gets a message and leaves any
// earlier choice standing.
void MainMenu::choose_level(int level) {
  if (mr::world_of(catalogue_, level) != world_) return;
  if (!mr::level_unlocked(catalogue_, save_.record(), level)) {
    say("Level " + std::to_string(level), "Win level " + std::to_string(level - 1) + " to open this level.");
    return;
  }
  chosen_level_ = level;
  // Goes over all tiles, not just the new one, so the tile chosen before loses its white outline.
  for (auto& b : level_buttons_) {
    const bool chosen = int(b->fields.number("level")) == level;
    b->normal->strokeWidth = chosen ? 7 : 3;
    b->normal->stroke = chosen ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
  }
  // The two icons are shown and hidden by alpha, and drop_level_choice sets it back to 0.
  for (auto* n : {"btn_level_start", "btn_level_cancel"})
    if (auto v = view(n)) v->alpha = 1;
  frontend_.cursor->set_target(level_.get(), object("btn_level_start"));
}

void MainMenu::drop_level_choice() {
  const int was = chosen_level_;
  chosen_level_ = 0;
  for (auto& b : level_buttons_) {
    b->normal->strokeWidth = 3;
    b->normal->stroke = {0, 0, 0, 1};
  }
  if (!is_open()) return;
  for (auto* n : {"btn_level_start", "btn_level_cancel"})
    if (auto v = view(n)) v->alpha = 0;
  // The focus was on the start or cancel icon, now unseen, so it returns to the tile that was
  // chosen. With nothing chosen, or on the way to another page, it is left where it is.
  if (was && target_ == MenuPage::Level) {
    const int i = was - mr::first_level(catalogue_, world_);
    // select_world has already changed world_ when it calls this, so the old level may lie outside
    // the current world. With a first level of 11, a dropped 13 gives index 2, but a dropped 4
    // gives -7 and is skipped.
    if (i >= 0 && i < int(level_buttons_.size()))
      frontend_.cursor->set_target(level_.get(), Focusable(DisplayRef(level_buttons_[i])));
  }
}

void MainMenu::start_chosen_level() {
  if (!chosen_level_) return;  // the check icon is unseen until a level is chosen
  // Copied before the hook runs, since closing the menu from inside it resets chosen_level_ to 0.
  const int level = chosen_level_;
  if (hooks_.start_level) hooks_.start_level(level);
}

}  // namespace wb
