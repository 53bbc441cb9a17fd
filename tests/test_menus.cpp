// The main menu: what each page's buttons do, buying and levelling heroes,
// the customisations laid over the hero records, which levels and worlds are
// open, and the stars a score earns.
#include <gtest/gtest.h>

#include <functional>
#include <any>
#include <array>
#include <limits>
#include <optional>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/stars.h"
#include "gameplay/avatar.h"
#include "gameplay/heroes.h"
#include "screens/frontend.h"
#include "screens/main_menu.h"
#include "screens/level_coin_counts.h"
#include "screens/main_menu_rules.h"
#include "shipped_data.h"

namespace wb {
namespace {

namespace mr = menu_rules;
// The one catalogue that the rule tests and the page tests share. It is const, so a test sets its
// scene only through the save record it fills in.
const LevelCatalogue& cat = shipped_catalogue();
using nlohmann::json;

// Headless, with the data read from WB_SOURCE_DIR, so an engine built with these options loads the
// real layouts and a changed layout file can make the tests below fail.
EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// ---- rules ----

TEST(MenuRules, LevelsAndWorldsOpenOneWinAtATime) {
  // The completed list is the input and the other four are expectations. They need not name every
  // level or world, only those at the edge of what the wins open.
  struct Case {
    std::vector<int> completed;
    std::vector<int> open, shut;
    std::vector<int> worlds_open, worlds_shut;
  };
  // Winning level n opens n + 1. In the fourth row level 10 alone opens 11 and with it world 2,
  // while 12 still waits for 11 and 21 for 20. Levels 0 and 31 lie outside the catalogue's 1 to 30
  // and stay shut.
  const std::vector<Case> cases{
      {{}, {1}, {2, 11, 0, 31}, {1}, {2, 3, 4}},
      {{1}, {1, 2}, {3}, {1}, {2}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10}, {11}, {1}, {2}},
      {{10}, {11}, {12, 21}, {1, 2}, {3}},        // a world's last level opens the next world
      {{29, 30}, {30}, {21, 31}, {1}, {3, 4}},     // a world opens only through its first level
  };
  for (const auto& c : cases) {
    // Every row starts from a fresh record, since wins left over from the row before would open
    // more levels than this one expects.
    json sd = Save::default_record();
    // Indexing a JSON object by a missing key creates the entry, so the record needs no entry for
    // a level before it is marked as won.
    for (int l : c.completed) sd["levels"][mr::level_name(cat, l)]["completed"] = true;
    for (int l : c.open) EXPECT_TRUE(mr::level_unlocked(cat, sd, l)) << "level " << l;
    for (int l : c.shut) EXPECT_FALSE(mr::level_unlocked(cat, sd, l)) << "level " << l;
    for (int w : c.worlds_open) EXPECT_TRUE(mr::world_unlocked(cat, sd, w)) << "world " << w;
    for (int w : c.worlds_shut) EXPECT_FALSE(mr::world_unlocked(cat, sd, w)) << "world " << w;
  }
  EXPECT_EQ(mr::world_of(cat, 1), 1);
  EXPECT_EQ(mr::world_of(cat, 10), 1);
  EXPECT_EQ(mr::world_of(cat, 11), 2);
  EXPECT_EQ(mr::world_of(cat, 30), 3);
  // A world holds ten levels, so 10 closes world 1 and 11 starts world 2. A level past the last
  // one belongs to no world, which is told by 0.
  EXPECT_EQ(mr::world_of(cat, 31), 0);
}

TEST(MenuRules, StarsAtJustUnderAndOverEachThreshold) {
  // The thresholds are inclusive and the score is compared unrounded: 8000 earns the first star,
  // 7999.99 none. A score over several thresholds earns the star of each, so 16000 gives two.
  StarThresholds t{{8000.0, 16000.0, 29000.0}};
  struct Case {
    double score;
    int stars;
  };
  const std::vector<Case> cases{{0, 0},         {7999.99, 0}, {8000, 1},  {8000.5, 1}, {15999, 1},
                                {16000, 2},     {16001, 2},   {28999, 2}, {29000, 3}, {29001, 3},
                                {1e9, 3},       {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(stars_for(c.score, t), c.stars) << c.score;
  // A level without a second threshold gives one star at most.
  StarThresholds partial{{100.0, std::nullopt, 50.0}};
  // A score of 1e6 passes both 100 and 50, but the count stops at the empty second slot, so the
  // third threshold cannot add a star.
  EXPECT_EQ(stars_for(1e6, partial), 1);
  EXPECT_EQ(stars_for(1e6, StarThresholds{}), 0);
}

TEST(MenuRules, WinRecordsBestCoinsAndOpensTheNextLevel) {
  json sd = Save::default_record();
  // The return value is the number of the level that comes next, 5 after 4. When there is none it
  // is 0, which is no level's number.
  EXPECT_EQ(mr::record_win(cat, sd, 4, 30, 40), 5);
  EXPECT_TRUE(mr::level_unlocked(cat, sd, 5));
  EXPECT_EQ(sd["levels"]["Level4"]["best_coins"], 30);
  mr::record_win(cat, sd, 4, 12, 40);  // a worse run keeps the best
  EXPECT_EQ(sd["levels"]["Level4"]["best_coins"], 30);
  sd["levels"]["Level4"]["stars"] = 2;
  sd["levels"]["Level7"]["stars"] = 3;
  // Level4's 2 stars and Level7's 3 make 5, padded to two digits, out of ten levels with three
  // stars each. World 2 keeps a sum of its own.
  EXPECT_EQ(mr::world_stars_text(cat, sd, 1), "05 / 30");
  EXPECT_EQ(mr::world_stars_text(cat, sd, 2), "00 / 30");
  EXPECT_EQ(mr::record_win(cat, sd, 30, 0, 0), 0);  // the last level opens nothing
}

// The coin share counts every coin the world's levels hold, won or not: one
// win of 58 of Level 1's 75 coins is a small share of the world, not 77 %.
TEST(MenuRules, WorldCoinShareIsOfEveryCoinTheWorldHolds) {
  // Level 1 holds 75, the other levels of world 1 100 each (975 in all),
  // world 2's levels 10 each, world 3's none at all.
  const auto held = [](int level) { return level == 1 ? 75 : level <= 10 ? 100 : level <= 20 ? 10 : 0; };
  // Writes the level's entry directly instead of going through record_win, and takes the coins as
  // raw JSON, so that a case can also store a negative number or a string.
  const auto won = [](json& sd, int level, json best) {
    json& rec = sd["levels"][mr::level_name(cat, level)];
    rec["completed"] = true;
    rec["best_coins"] = std::move(best);
  };
  struct Case {
    const char* what;
    std::function<void(json&)> save;
    int w1, w2, w3;
  };
  // Shares are whole percents rounded down: 58 of 975 is 5.9 and shows as 5, and 99 of 100 shows
  // as 99, so 100 means that no coin is missing. World 3 holds no coins at all and must give 0
  // without dividing by its empty total.
  const std::vector<Case> cases{
      {"nothing won", [](json&) {}, 0, 0, 0},
      {"Level 1 won with 58 coins", [&](json& sd) { won(sd, 1, 58); }, 5, 0, 0},
      {"every level won with every coin",
       [&](json& sd) {
         for (int l = 1; l <= 30; ++l) won(sd, l, held(l));
       },
       100, 100, 0},
      {"every level won, one coin missed",
       [&](json& sd) {
         for (int l = 1; l <= 30; ++l) won(sd, l, held(l));
         // Overwrites the full 10 coins the loop has just stored for level 15, so world 2 comes to
         // 99 of 100. The order matters, as the loop would otherwise put the tenth coin back.
         won(sd, 15, 9);
       },
       100, 99, 0},
      {"every level won with no coin", [&](json& sd) {
         for (int l = 1; l <= 30; ++l) won(sd, l, 0);
       },
       0, 0, 0},
      {"a save claiming more than a level holds is capped", [&](json& sd) { won(sd, 11, 5000); }, 0, 10, 0},
      {"nonsense counts nothing",
       [&](json& sd) {
         won(sd, 1, -40);
         won(sd, 2, "many");
         // Infinity counts as 0 and is not cut down to the level's 10 coins, unlike the finite
         // 5000 of the case before, which is capped at 10 and gives world 2 its 10 percent.
         won(sd, 11, std::numeric_limits<double>::infinity());
         // Here the level's whole entry is a string, so the share has to be worked out without
         // taking for granted that an entry is an object with fields.
         sd["levels"]["Level12"] = "broken";
       },
       0, 0, 0},
  };
  for (const auto& c : cases) {
    json sd = Save::default_record();
    c.save(sd);
    EXPECT_EQ(mr::world_coin_pct(cat, sd, 1, held), c.w1) << c.what;
    EXPECT_EQ(mr::world_coin_pct(cat, sd, 2, held), c.w2) << c.what;
    EXPECT_EQ(mr::world_coin_pct(cat, sd, 3, held), c.w3) << c.what;
  }
  json sd = Save::default_record();
  won(sd, 1, 75);
  // Level 1 is won with all its 75 coins at this point, so the 0 comes from the lack of a counting
  // function and not from an empty record.
  EXPECT_EQ(mr::world_coin_pct(cat, sd, 1, nullptr), 0) << "no counts: no share";
  EXPECT_EQ(mr::world_coin_pct(cat, sd, 4, held), 0) << "a world the catalogue lacks";
}

// The counts the world page reads from the layouts are the coins the built
// level holds: each coin with a body one, a chest its count, each coin of a
// ring (made as a coin of the level) one.
TEST(LevelCoins, ReadFromTheLayoutAsTheBuiltLevelHoldsThem) {
  Engine engine(shipped());
  engine.system.quiet = true;
  // Reads the layouts by itself, apart from the levels that the loop sets up, so the two counts
  // are reached by separate ways and can check each other.
  LevelCoinCounts counts(engine.system);
  bool chests = false, rings = false;
  for (const char* name : {"Level1", "Level2", "Level10", "Level12"}) {
    SCOPED_TRACE(name);
    Game game(engine);
    LevelRequest req;
    req.layout = name;
    req.level_index = cat.level_of(name);
    std::string why;
    ASSERT_TRUE(game.setup_level(req, &why)) << why;
    // Counted from the objects of the running level: a coin without a body is skipped, a coin with
    // a "coins" field adds that number, and one without the field adds 1. A chest of 5 beside two
    // plain coins would make 7.
    int built = 0;
    for (const auto& c : game.session->myLevel->objects_with_class("Coin")) {
      if (!game.physics.has_body(*c->view)) continue;
      const auto many = c->view->fields.number_opt("coins");
      built += many ? int(*many) : 1;
      chests |= many.has_value();
    }
    rings |= !game.session->coin_rings.empty();
    EXPECT_GT(built, 0);
    EXPECT_EQ(counts.of(name), built);
    // The engine outlives each round's Game, so the level is left before the next round sets up
    // another one on the same engine.
    game.leave_level();
  }
  // Guards the choice of levels. If none of the four held a chest or a ring, the counts could
  // agree without those two rules ever being put to use.
  EXPECT_TRUE(chests && rings) << "the levels chosen hold chests and rings";
  EXPECT_EQ(counts.of("Level1"), 75);
  EXPECT_EQ(counts.of("No Such Level"), 0);
  // Only a level's own name is counted; a path that ends in one gives 0, just as an unknown name
  // does.
  EXPECT_EQ(counts.of("../levels/Level1"), 0);
}

TEST(MenuRules, BuyingAHeroWithEnoughAndTooFewCoins) {
  json sd = Save::default_record();
  const int hero = 2;
  const int cost = hero_record(hero)->cost;
  ASSERT_FALSE(mr::hero_unlocked(sd, hero));
  // One coin short of the price. The refusal has to leave both the lock and the balance as they
  // were, which the next three checks confirm.
  sd["coins"]["earned"] = cost - 1;
  EXPECT_EQ(mr::buy_hero(sd, hero), mr::Purchase::TooFewCoins);
  EXPECT_FALSE(mr::hero_unlocked(sd, hero));
  EXPECT_EQ(mr::coin_balance(sd), cost - 1);

  // With the price plus 10 earned, the purchase leaves 10. The second attempt reports AlreadyOwned
  // and the balance stays at 10, so a hero is never paid for twice.
  sd["coins"]["earned"] = cost + 10;
  EXPECT_EQ(mr::buy_hero(sd, hero), mr::Purchase::Done);
  EXPECT_TRUE(mr::hero_unlocked(sd, hero));
  EXPECT_EQ(mr::coin_balance(sd), 10);
  EXPECT_EQ(mr::buy_hero(sd, hero), mr::Purchase::AlreadyOwned);
  EXPECT_EQ(mr::coin_balance(sd), 10);
  EXPECT_EQ(mr::buy_hero(sd, 17), mr::Purchase::AlreadyOwned);  // open from the start
  EXPECT_EQ(mr::buy_hero(sd, 21), mr::Purchase::NotAvailable);
}

TEST(MenuRules, LevelUpAndRainbowCostCoinsAndStopAtTheTop) {
  json sd = Save::default_record();
  sd["coins"]["earned"] = 10000;
  // The hero is still locked, so the 10000 coins make no difference: levelling needs ownership
  // first.
  EXPECT_EQ(mr::level_up(sd, 2), mr::Purchase::NotAvailable);  // not bought
  EXPECT_EQ(mr::hero_level(sd, 17), 1);
  // Each step costs 500 more than the one before: 500 to reach level 2, 1000 for level 3 and 1500
  // for level 4. That leaves 7000 of the 10000 coins, and the try after the loop takes nothing
  // more.
  for (int want = 2; want <= mr::kMaxHeroLevel; ++want) {
    EXPECT_EQ(mr::level_up(sd, 17), mr::Purchase::Done);
    EXPECT_EQ(mr::hero_level(sd, 17), want);
  }
  EXPECT_EQ(mr::level_up(sd, 17), mr::Purchase::AlreadyOwned);
  EXPECT_EQ(mr::coin_balance(sd), 10000 - 500 - 1000 - 1500);
  EXPECT_EQ(mr::hero_with_custom(sd, 17).level, 4);  // the hero flies with four hit points

  EXPECT_FALSE(mr::rainbow_unlocked(sd, 17));
  // Unlocking also switches the effect on, with no call to set_rainbow. Owning it and having it
  // enabled are separate states, so it can be turned off again afterwards.
  EXPECT_EQ(mr::unlock_rainbow(sd, 17), mr::Purchase::Done);
  EXPECT_TRUE(mr::rainbow_enabled(sd, 17));
  mr::set_rainbow(sd, 17, false);
  EXPECT_FALSE(mr::hero_with_custom(sd, 17).rainbow_effect);
  EXPECT_TRUE(mr::rainbow_unlocked(sd, 18));  // the bee has it from the start
  mr::set_rainbow(sd, 6, true);               // not bought: stays off
  EXPECT_FALSE(mr::rainbow_enabled(sd, 6));
}

TEST(MenuRules, CustomisationsLieOverTheDefaultsUntilDefaultsRestoresThem) {
  json sd = Save::default_record();
  const HeroRecord& def = *hero_record(6);
  mr::set_hero_word(sd, 6, "adjective", "Dozy");
  mr::set_hero_word(sd, 6, "verb", "zzz,snore");
  // The call is harmless and changes nothing: adjective, noun and verb are the words a player may
  // set, and the story is compared with the default further down.
  mr::set_hero_word(sd, 6, "story", "ignored");  // only the three words
  mr::set_hero_color(sd, 6, 0.5, 0.25, 0);
  HeroRecord h = mr::hero_with_custom(sd, 6);
  EXPECT_EQ(h.adjective, "Dozy");
  EXPECT_EQ(h.noun, def.noun);
  EXPECT_EQ(h.verb, "zzz,snore");
  EXPECT_EQ(h.color, (HeroColor{0.5, 0.25, 0}));
  EXPECT_EQ(h.story, def.story);
  // Through a save file and back.
  json stored = json::parse(sd.dump());
  // Loading lays the stored values over a fresh default record, so the customised word must
  // survive being written as text, parsed and merged.
  json fresh = Save::default_record();
  Save::merge_over(fresh, stored);
  EXPECT_EQ(mr::hero_with_custom(fresh, 6).adjective, "Dozy");
  // One call drops every customisation of this hero, the words and the colour alike, after which
  // the hero record shows through again.
  mr::restore_defaults(sd, 6);
  h = mr::hero_with_custom(sd, 6);
  EXPECT_EQ(h.adjective, def.adjective);
  EXPECT_EQ(h.verb, def.verb);
  EXPECT_EQ(h.color, def.color);
}

// ---- the menu's pages ----

class MenuPages : public ::testing::Test {
 public:
  // The hooks note down what the menu asks for instead of doing it, so a test can press a button
  // and then read started, settings_opened or messages. The page is opened with EXPECT because
  // googletest's ASSERT macros return from the function and cannot be used in a constructor.
  MenuPages() : engine(shipped()), game(engine) {
    engine.system.quiet = true;
    frontend = std::make_unique<FrontEnd>(game);
    frontend->install();
    MainMenuHooks h;
    h.start_level = [this](int l) { started = l; };
    h.open_settings = [this] { settings_opened = true; };
    h.message = [this](const std::string& t, const std::string&) { messages.push_back(t); };
    // The question is recorded with "ask " in front, which tells it from a plain message. The yes
    // callback runs only when a test has set answer_yes; otherwise the player has declined.
    h.ask = [this](const std::string& t, const std::string&, std::function<void()> yes) {
      messages.push_back("ask " + t);
      if (answer_yes) yes();
    };
    h.draw_hero = [this](const HeroRecord& rec, const DisplayRef& group) {
      return avatar_create_from_data(*game.session, rec, group, false, false);
    };
    menu = std::make_unique<MainMenu>(game.engine, game.save, game.catalogue, *frontend, h);
    EXPECT_TRUE(menu->open(MenuPage::Title));
  }
  // The order of these members matters: the game is built on the engine, and the menu holds on to
  // the game and the front end. Members are destroyed in reverse, so the menu goes first and the
  // engine last.
  Engine engine;
  Game game;
  std::unique_ptr<FrontEnd> frontend;
  std::unique_ptr<MainMenu> menu;
  int started = 0;
  bool settings_opened = false, answer_yes = false;
  std::vector<std::string> messages;
};

TEST_F(MenuPages, EachButtonLeadsWhereItsPageSays) {
  struct Case {
    MenuPage from;
    const char* button;
    MenuPage to;
    std::function<void(MenuPages&)> check;
  };
  const auto no_message = [](MenuPages& t) { EXPECT_TRUE(t.messages.empty()); };
  const std::vector<Case> cases{
      {MenuPage::Title, "btn_p1_next", MenuPage::Hero, no_message},
      {MenuPage::Title, "btn_settings", MenuPage::Title, [](MenuPages& t) { EXPECT_TRUE(t.settings_opened); }},
      {MenuPage::Title, "btn_facebook", MenuPage::Title, [](MenuPages& t) { EXPECT_EQ(t.messages.size(), 1u); }},
      {MenuPage::Hero, "btn_p2_back", MenuPage::Title, no_message},
      {MenuPage::Hero, "btn_p2_next", MenuPage::World, no_message},
      {MenuPage::Hero, "btn_customize", MenuPage::Customize, no_message},
      {MenuPage::Hero, "btn_hero6", MenuPage::Hero, [](MenuPages& t) { EXPECT_EQ(t.menu->hero(), 6); }},
      {MenuPage::Hero, "btn_hero2", MenuPage::Hero,
       [](MenuPages& t) {
         // Hero 2 is locked and can be looked at, but going on asks whether to buy it. With
         // answer_yes false the answer is no, so the target stays the hero page.
         EXPECT_EQ(t.menu->hero(), 2);  // shown, locked: its dark picture stays
         EXPECT_TRUE(t.menu->press("btn_p2_next"));
         EXPECT_EQ(t.menu->target_page(), MenuPage::Hero);
         EXPECT_EQ(t.messages, (std::vector<std::string>{"ask Irritating Fairy"}));
       }},
      {MenuPage::Customize, "btn_customize_accept", MenuPage::Hero, no_message},
      {MenuPage::Customize, "btn_rainbow_unlock", MenuPage::Customize,
       [](MenuPages& t) { EXPECT_EQ(t.messages, (std::vector<std::string>{"Not enough coins"})); }},
      {MenuPage::World, "btn_p3_back", MenuPage::Hero, no_message},
      {MenuPage::World, "btn_world_1", MenuPage::Level,
       [](MenuPages& t) {
         EXPECT_EQ(t.menu->view("text_world")->text, "World 1");
         EXPECT_EQ(t.menu->level_buttons().size(), 10u);
       }},
      {MenuPage::World, "btn_world_2", MenuPage::World, [](MenuPages& t) { EXPECT_EQ(t.messages.size(), 1u); }},
      {MenuPage::World, "btn_world4", MenuPage::World,
       [](MenuPages& t) { EXPECT_EQ(t.messages, (std::vector<std::string>{"Coming soon!"})); }},
      {MenuPage::Level, "btn_p4_back", MenuPage::World, no_message},
      {MenuPage::Level, "level_1", MenuPage::Level,
       [](MenuPages& t) {
         // Choosing an open level only marks it and brings up the start button. The level is
         // started by the second press, through the start_level hook.
         EXPECT_EQ(t.menu->chosen_level(), 1);
         EXPECT_EQ(t.menu->view("btn_level_start")->alpha, 1);
         EXPECT_TRUE(t.menu->press("btn_level_start"));
         EXPECT_EQ(t.started, 1);
       }},
      {MenuPage::Level, "level_2", MenuPage::Level,
       [](MenuPages& t) {
         // Level 2 is shut until level 1 is won, so the press gives a message and chooses nothing.
         // The start button then still accepts the press but has no level to start.
         EXPECT_EQ(t.menu->chosen_level(), 0);  // shut
         EXPECT_EQ(t.messages.size(), 1u);
         EXPECT_TRUE(t.menu->press("btn_level_start"));
         EXPECT_EQ(t.started, 0);
       }},
      {MenuPage::Level, "btn_level_cancel", MenuPage::Level,
       [](MenuPages& t) { EXPECT_EQ(t.menu->view("btn_level_start")->alpha, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    messages.clear();
    settings_opened = false;
    started = 0;
    // All rows share one menu, so whatever an earlier row left is reset here: the messages, the
    // hero (17 is open from the start), the chosen level and the page, which is shown at once
    // without a glide.
    menu->select_hero(17);
    menu->drop_level_choice();
    menu->show_page(c.from, false);
    ASSERT_TRUE(menu->press(c.button));
    // The target page changes with the press, while page() follows once the camera has arrived.
    // That is why the frames are run between the two checks.
    EXPECT_EQ(menu->target_page(), c.to);
    engine.run_frames(20);  // the camera glides there
    EXPECT_EQ(menu->page(), c.to);
    const Point corner = page_corner(c.to);
    EXPECT_NEAR(frontend->menuLevel->cameraPos.x, corner.x, 1e-6);
    EXPECT_NEAR(frontend->menuLevel->cameraPos.y, corner.y, 1e-6);
    if (c.check) c.check(*this);
  }
  // Every authored button of the layout has an action.
  for (const auto& b : frontend->menuLevel->objects_with_class("button"))
    EXPECT_TRUE(b->on_button_release) << b->view->name;
}

// Back steps a page back as the page's back arrow does, the level page's
// dropping the level chosen on it; the customize page, which has none, goes
// back to the hero page, and the title has no page before it.
TEST_F(MenuPages, BackStepsBackAsEachPagesBackArrowDoes) {
  struct Case {
    MenuPage from;
    const char* arrow;  // none on the title and the customize page
    MenuPage to;
  };
  const Case cases[] = {{MenuPage::Title, nullptr, MenuPage::Title},
                        {MenuPage::Hero, "btn_p2_back", MenuPage::Title},
                        {MenuPage::Customize, nullptr, MenuPage::Hero},
                        {MenuPage::World, "btn_p3_back", MenuPage::Hero},
                        {MenuPage::Level, "btn_p4_back", MenuPage::World}};
  for (const Case& c : cases)
    for (const bool by_arrow : {false, true}) {
      if (by_arrow && !c.arrow) continue;
      SCOPED_TRACE(std::string(page_name(c.from)) + (by_arrow ? ", its back arrow" : ", Back"));
      // A level is chosen first whatever page the case is about. Moving on to another page keeps
      // the choice, so the last check can tell that only stepping back from the level page clears
      // it.
      menu->show_page(MenuPage::Level, false);
      menu->choose_level(1);
      ASSERT_EQ(menu->chosen_level(), 1);
      menu->show_page(c.from, false);
      // Both ways back report whether there was a page to go to, so the title alone gives false.
      EXPECT_EQ(by_arrow ? menu->press(c.arrow) : menu->back(), c.from != MenuPage::Title);
      EXPECT_EQ(menu->target_page(), c.to);
      EXPECT_EQ(menu->chosen_level(), c.from == MenuPage::Level ? 0 : 1);
    }
}

TEST_F(MenuPages, HeroPageShowsWhatThePlayerOwns) {
  game.save.savedata["coins"]["earned"] = 1234;
  // The coins were written straight into the save, which the page does not watch, so the texts
  // have to be refreshed by hand.
  menu->refresh();
  EXPECT_EQ(menu->view("text_coins")->text, "1234");
  EXPECT_EQ(menu->view("text_adjective")->text, "Wingdash");
  int dark_shown = 0;
  for (const auto& d : frontend->menuLevel->objects_with_class("dark")) dark_shown += d->view->isVisible;
  EXPECT_EQ(dark_shown, 17);  // all but the three open heroes

  // Buying through the page: the question, then the coins go and the icon lights.
  const int cost = hero_record(8)->cost;
  game.save.savedata["coins"]["earned"] = cost;
  // The first press on a locked hero only shows it. The yes is switched on after that press, so
  // the purchase can come from the second one alone. The coins equal the price exactly, which is
  // enough and leaves 0.
  menu->press("btn_hero8");
  answer_yes = true;
  menu->press("btn_hero8");  // a second press offers it
  EXPECT_EQ(messages.back(), "ask Vampire Bat");
  EXPECT_TRUE(mr::hero_unlocked(game.save.savedata, 8));
  EXPECT_EQ(menu->view("text_coins")->text, "0");
  EXPECT_EQ(mr::chosen_hero(game.save.savedata), 8);
  dark_shown = 0;
  for (const auto& d : frontend->menuLevel->objects_with_class("dark")) dark_shown += d->view->isVisible;
  EXPECT_EQ(dark_shown, 16);
}

// The counter writes the balance digit by digit from 0 to a billion, also
// when free coins carry it over a power of ten.
TEST_F(MenuPages, CoinCounterWritesTheBalanceInFull) {
  // The balance is earned less spent, so 100250 and 250 show as 100000. The amounts are doubles,
  // and the usual six-digit floating-point format would turn 1000000 into 1e+06, which the counter
  // must not do.
  const struct {
    double earned, spent;
    const char* want;
  } cases[] = {
      {0, 0, "0"},
      {7, 0, "7"},
      {99999, 0, "99999"},
      {100000, 0, "100000"},
      {100250, 250, "100000"},
      {1000000, 0, "1000000"},
      {123456789, 0, "123456789"},
      {1e9, 250, "999999750"},
      {1e9, 0, "1000000000"},
  };
  for (const auto& c : cases) {
    game.save.savedata["coins"] = {{"earned", c.earned}, {"spent", c.spent}};
    menu->refresh();
    EXPECT_EQ(menu->view("text_coins")->text, c.want) << c.earned << " - " << c.spent;
  }
  // The free 250 coins lift 99750 to 100000. The text is read straight after the press with no
  // refresh here, so paying out has to update the counter itself.
  game.save.savedata["coins"] = {{"earned", 99750}, {"spent", 0}};
  game.save.savedata["free_coins_day"] = nullptr;
  ASSERT_TRUE(menu->press("btn_ad"));
  EXPECT_EQ(menu->view("text_coins")->text, "100000");
}

// "250 Free" pays once a calendar day, whatever the record held where that
// day is kept (the record is set here past the reader, as a hand could).
TEST_F(MenuPages, FreeCoinsComeOnceADayWhateverTheStoredDay) {
  // None of these values is today's date, so each has to count as not yet paid. They cover wrong
  // types as well as numbers that are no valid day: negative, fractional, or far too large for an
  // integer.
  for (const json& day : {json("yesterday"), json(nullptr), json(true), json::array({1}), json(1e300), json(-5),
                          json(1.5), json::object()}) {
    SCOPED_TRACE(day.dump());
    game.save.savedata["coins"] = {{"earned", 0}, {"spent", 0}};
    game.save.savedata["free_coins_day"] = day;
    messages.clear();
    ASSERT_TRUE(menu->press("btn_ad"));
    EXPECT_EQ(mr::coin_balance(game.save.record()), mr::kFreeCoins);
    EXPECT_TRUE(messages.empty());
    // The first press must have replaced the odd value with a proper day, or this one would pay
    // again. It leaves the balance alone and says so in a message.
    ASSERT_TRUE(menu->press("btn_ad"));  // the same day again
    EXPECT_EQ(mr::coin_balance(game.save.record()), mr::kFreeCoins);
    EXPECT_EQ(messages, std::vector<std::string>{"Free coins"});
  }
}

TEST_F(MenuPages, WorldCountersAndPadlocksFollowTheSave) {
  auto& sd = game.save.savedata;
  LevelCoinCounts held(engine.system);
  int world1 = 0;
  for (int l = 1; l <= 10; ++l) world1 += held.of(mr::level_name(cat, l));
  menu->refresh();
  EXPECT_EQ(menu->view("text_w1_coin_pct")->text, "0%");
  mr::record_win(cat, sd, 1, 58, 75);
  menu->refresh();
  // Integer division rounds down just as the page does: 58 coins times 100, divided by all the
  // coins of world 1.
  EXPECT_EQ(menu->view("text_w1_coin_pct")->text, std::to_string(5800 / world1) + "%");
  // Winning level 1 again with all its coins raises its best from 58, and the win of level 10
  // opens world 2. World 3 stays shut because level 20 has not been won.
  for (int l = 1; l <= 10; ++l) mr::record_win(cat, sd, l, held.of(mr::level_name(cat, l)), 0);
  mr::record_win(cat, sd, 11, 1, 0);
  sd["levels"]["Level3"]["stars"] = 3;
  menu->refresh();
  EXPECT_EQ(menu->view("text_w1_coin_pct")->text, "100%");
  EXPECT_EQ(menu->view("text_w2_coin_pct")->text, "0%") << "one coin of a whole world";
  EXPECT_EQ(menu->view("text_w1_stars")->text, "03 / 30");
  EXPECT_FALSE(menu->view("text_w2_padlock")->isVisible);
  EXPECT_TRUE(menu->view("text_w3_padlock")->isVisible);
  menu->show_page(MenuPage::World, false);
  ASSERT_TRUE(menu->press("btn_world_2"));
  EXPECT_EQ(menu->world(), 2);
  EXPECT_EQ(menu->level_buttons().front()->label->text, "11");
}

TEST_F(MenuPages, ColourRowAndPickerRecolourTheShownHero) {
  menu->select_hero(6);
  menu->show_page(MenuPage::Customize, false);
  ASSERT_TRUE(menu->press("chip_2"));  // 255, 80, 80
  // Chip colours are divided by 256 and not 255, so a full channel is stored as 0.99609375 and
  // never reaches 1, and 80 becomes exactly 0.3125.
  EXPECT_EQ(mr::hero_with_custom(game.save.savedata, 6).color, (HeroColor{255 / 256.0, 80 / 256.0, 0.3125}));
  ASSERT_TRUE(menu->colour_picker());
  // Stands in for a touch on the picker: the event goes through the runtime, as the menu listens
  // there, and the "ended" phase stores the colour it carries.
  Event e;
  e.name = "colorPickerTouch";
  e.phase = "ended";
  e.fields.set("r", 0.2);
  e.fields.set("g", 0.4);
  e.fields.set("b", 0.6);
  e.fields.set("color", std::any(std::array<double, 3>{0.2, 0.4, 0.6}));
  engine.runtime.dispatch(e);
  EXPECT_EQ(mr::hero_with_custom(game.save.savedata, 6).color, (HeroColor{0.2, 0.4, 0.6}));
  ASSERT_TRUE(menu->press("btn_customize_defaults"));
  EXPECT_EQ(mr::hero_with_custom(game.save.savedata, 6).color, hero_record(6)->color);
}

TEST_F(MenuPages, CursorVisitsTheHeroGridAndLevelChoiceToo) {
  const auto& stack = frontend->cursor->stack();
  ASSERT_FALSE(stack.empty());
  // The title page is showing, yet the list already holds the buttons of the other pages, along
  // with the level buttons and colour chips. The check above comes first because back() on an
  // empty container is undefined.
  const auto& cands = stack.back().objects;
  auto has = [&](const DisplayRef& v) {
    return std::any_of(cands.begin(), cands.end(), [&](const Focusable& f) { return f.view() == v; });
  };
  EXPECT_TRUE(has(menu->view("btn_hero20")));
  EXPECT_TRUE(has(menu->view("btn_p2_next")));
  EXPECT_TRUE(has(menu->level_buttons().front()));
  EXPECT_TRUE(has(menu->colour_chips().back()));
}

}  // namespace
}  // namespace wb
