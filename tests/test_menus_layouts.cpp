// The shipped front-screen layouts: the HUD the level set-up loads by name,
// the title scene, the lose screen, the start-up screens and the main menu's
// page grid, each checked against what its controllers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/engine.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "gameplay/hud.h"
#include "layout/runtime.h"

namespace wb {
namespace {

EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// Without a physics world the options carry a null pointer. A failed load is reported with EXPECT,
// as ASSERT cannot be used in a function that returns a value, so a caller may get a null layout
// back.
std::shared_ptr<Layout> load(Engine& e, const std::string& name, PhysicsWorld* world = nullptr) {
  LoadOptions o;
  o.physics = world;
  auto r = load_layout(e, name, o);
  EXPECT_TRUE(r) << r.error;
  return r.layout;
}

// Where an object's anchor shows on the screen.
Point on_screen(const DisplayRef& v) {
  // An object's x and y are relative to its parent, so the parent's conversion brings in any shift
  // of the groups above it, such as a moved camera. An object without a parent is already in
  // screen coordinates.
  auto p = v->parent();
  return p ? p->local_to_content(v->x, v->y) : Point{v->x, v->y};
}

std::vector<std::string> names(const std::vector<ObjectRef>& objs) {
  std::vector<std::string> out;
  for (const auto& o : objs) out.push_back(o->view->name);
  return out;
}

// ---- HUD ----

class ShippedHud : public ::testing::Test {
 protected:
  // Sets just what the HUD update reads from a running level. The width of 8000 is what the camera
  // position is measured against for the marker on the map.
  ShippedHud() : engine(shipped()), game(engine) {
    engine.system.quiet = true;
    game.session->hudLevel = load(engine, "HUD");
    game.session->myLevel = load(engine, "LoseScreen");  // any layout: only its camera is read
    game.session->Level_width = 8000;
    game.globals.Frametime = 1 / 30.0;
  }
  DisplayRef obj(const std::string& n) const {
    auto o = game.session->hudLevel->find_layer_object("Hud", n);
    return o ? o->view : nullptr;
  }
  Engine engine;
  Game game;
};

TEST_F(ShippedHud, HoldsFourteenObjectsAndTheUpdateFindsAndWritesItsThirteen) {
  const Layer* hud = game.session->hudLevel->find_layer("Hud");
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->objects.size(), 14u);
  EXPECT_EQ(game.session->hudLevel->layers.size(), 1u);
  EXPECT_EQ(obj("text_boss_time")->alpha, 0);
  EXPECT_EQ(obj("score")->text, "000000");

  // The start-up looks up its objects by name and hides the enemy marks and hearts. The layout
  // counts them from 1 and the arrays from 0, so enemy[0] has to be "enemy1".
  game.session->parts.hud = hud_game_init(*game.session);
  EXPECT_TRUE(engine.system.log_lines().empty());  // nothing missing
  const Hud& h = *level_hud(*game.session);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(h.enemy[i], obj("enemy" + std::to_string(i + 1)));
    EXPECT_EQ(h.health[i], obj("health" + std::to_string(i + 1)));
    EXPECT_FALSE(h.enemy[i]->isVisible);
    EXPECT_FALSE(h.health[i]->isVisible);
  }
  EXPECT_EQ(h.map, obj("map"));
  EXPECT_EQ(h.map_player, obj("map_player"));

  struct Case {
    double camera_x, score, coins, boss_hp, hp;
    double marker_x, rotation;
    const char *score_text, *coin_text;
    int marks, hearts;
  };
  // The marker runs from 256 to 656 over the level: camera 4000 of 8000 gives 256 + 400 / 2 = 456,
  // and it turns 0.375 for each unit, which makes 1500. A camera at -50 is held at the start.
  // Score 999.7 loses its fraction, and 7 hit points still show four hearts.
  const std::vector<Case> cases{
      {0, 150000, 17, 0, 2, 256, 0, "150,000", "17", 0, 2},
      {4000, 999.7, 0, 0, 7, 456, 1500, "999", "0", 0, 4},
      {8000, 62000, 120, 0, 0, 656, 3000, "62,000", "120", 0, 0},
      {-50, 1500, 3, 0, 1, 256, 0, "1,500", "3", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.camera_x);
    game.session->myLevel->cameraPos.x = c.camera_x;
    game.session->Score = c.score;
    game.session->Coins_collected = c.coins;
    game.session->Boss_enemy_hp = c.boss_hp;
    // A bare group with an "hp" field is all the avatar the HUD needs. Each row gets a new one, so
    // the update has to read the session's current avatar every time.
    game.session->Avatar = engine.stage.new_group();
    game.session->Avatar->fields.set("hp", c.hp);
    game.systems.hud->frame(0);
    EXPECT_NEAR(obj("map_player")->x, c.marker_x, 1e-9);
    EXPECT_EQ(obj("map_player")->y, 40);
    EXPECT_NEAR(obj("map_player")->rotation, c.rotation, 1e-9);
    EXPECT_EQ(obj("score")->text, c.score_text);
    EXPECT_EQ(obj("coins")->text, c.coin_text);
    int hearts = 0;
    for (int i = 1; i <= 4; ++i) hearts += obj("health" + std::to_string(i))->isVisible;
    EXPECT_EQ(hearts, c.hearts);
  }
  // A boss fight: marks from the top of the column, the timer where the bar was.
  game.session->Boss_enemy_hp = 3;
  // Three hit points light marks 1 to 3 and leave the fourth hidden. Since y grows downwards, the
  // smaller y of the first mark means it is the higher one.
  game.systems.hud->frame(0);
  EXPECT_TRUE(obj("enemy3")->isVisible);
  EXPECT_FALSE(obj("enemy4")->isVisible);
  EXPECT_LT(obj("enemy1")->y, obj("enemy3")->y);
  EXPECT_EQ(obj("text_boss_time")->text, "00:00:03");
  EXPECT_NEAR(obj("text_boss_time")->x - obj("map")->x, 18, 1e-9);
}

// ---- Title ----

TEST(ShippedTitle, LayersClassesAndBodiesAreTheDemoContract) {
  Engine engine(shipped());
  PhysicsWorld world(engine);
  auto t = load(engine, "Title", &world);
  ASSERT_TRUE(t);
  struct Case {
    const char *layer, *cls;
    std::size_t count;
  };
  // The counts hang together: 5 binders with 4 parts each account for the 20 NPC objects on their
  // layer. The rows with 0 make sure that no such object has strayed onto a layer where it is not
  // expected.
  const std::vector<Case> cases{{"Sky", "Coin", 1},  {"NPCs", "NPC", 20},       {"NPCs", "binder", 5},
                                {"Gustlings", "NPC", 7}, {"Main Menu", "NPC", 0}, {"Gustlings", "binder", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(t->layer_objects_with_class(c.layer, c.cls).size(), c.count) << c.layer << " " << c.cls;
  EXPECT_TRUE(t->find_layer("Main Menu")->objects.empty());
  EXPECT_TRUE(t->parallaxInfinite);

  // Every part of a gate keeps its offset from the gate's binder.
  for (const auto& b : t->layer_objects_with_class("NPCs", "binder")) {
    EXPECT_FALSE(b->view->isVisible);
    EXPECT_EQ(b->view->fields.string("ai"), "hover");
    EXPECT_GT(b->view->x, 960 + 64) << "gates start out of sight";
    int parts = 0;
    // A part belongs to a gate when its x lies within 1 of the binder's, so gates standing closer
    // together than that would be counted into each other.
    for (const auto& p : t->layer_objects_with_class("NPCs", "NPC"))
      if (std::abs(p->view->x - b->view->x) <= 1) ++parts;
    EXPECT_EQ(parts, 4);
  }
  // Only the birds have bodies, and their mask leaves each other out.
  for (const auto& layer : t->draw_order)
    for (const auto& o : layer->objects)
      EXPECT_EQ(o->view->body != nullptr, layer->name == "Gustlings") << o->view->name;
  for (const auto& b : t->layer_objects_with_class("Gustlings", "NPC")) {
    // The field holds the text "true" and not a boolean, so code that reads it has to compare
    // strings.
    EXPECT_EQ(b->view->fields.string("flap_to_binder"), "true");
    EXPECT_LT(b->view->xScale, 0);  // mirrored: facing right
  }

  // The camera runs sideways without moving anything on the screen.
  std::vector<Point> before;
  for (const auto& layer : t->draw_order)
    for (const auto& o : layer->objects) before.push_back(on_screen(o->view));
  // The bounds are lifted first, or the camera could be stopped short of 12345 and the test would
  // prove less than it seems to.
  t->set_camera_bounds(std::nullopt);
  t->move_layout(12345, 0);
  std::size_t i = 0;
  for (const auto& layer : t->draw_order)
    for (const auto& o : layer->objects) {
      // The positions were collected in this same draw order, so the running index pairs each
      // object with its own earlier place.
      EXPECT_NEAR(on_screen(o->view).x, before[i].x, 1e-9);
      ++i;
    }
}

// ---- LoseScreen, Logo Screen, Loading Screen ----

TEST(ShippedScreens, LoseScreenButtonsInARowAndCaptionsAbove) {
  Engine engine(shipped());
  auto l = load(engine, "LoseScreen");
  auto buttons = l->objects_with_class("button");
  // This is the order in the layout and not the one on the screen, where home stands leftmost and
  // the three buttons are 96 apart.
  EXPECT_EQ(names(buttons), (std::vector<std::string>{"btn_level_select", "btn_retry", "btn_home"}));
  struct Case {
    const char* name;
    double x;
  };
  for (const Case& c : std::vector<Case>{{"btn_home", 392}, {"btn_level_select", 488}, {"btn_retry", 584}}) {
    auto b = l->find_layer_object("Layer 1", c.name);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(b->view->x, c.x);
    EXPECT_EQ(b->view->y, 552);
    EXPECT_EQ(b->view->kind, Kind::Button);
  }
  const Layer* tut = l->find_layer("Tutorial");
  ASSERT_EQ(tut->objects.size(), 6u);
  for (const auto& o : tut->objects) {
    EXPECT_EQ(o->view->rotation, 60);
    // With no class the captions are not found by a lookup for "button", so the list above stays
    // at three. Their layer comes last in the draw order.
    EXPECT_EQ(o->view->cls, "");
  }
  EXPECT_EQ(l->draw_order.back()->name, "Tutorial");
}

TEST(ShippedScreens, StartUpScreensAreOneLayerOnBlack) {
  Engine engine(shipped());
  PhysicsWorld world(engine);
  struct Case {
    const char* name;
    std::size_t objects;
    double logo_w, logo_h;
  };
  for (const Case& c : std::vector<Case>{{"Logo Screen", 3, 624, 128}, {"Loading Screen", 2, 928, 224}}) {
    SCOPED_TRACE(c.name);
    // A physics world is passed on purpose: the check that no object has a body would mean nothing
    // if there were no world to make one in.
    auto l = load(engine, c.name, &world);
    ASSERT_EQ(l->draw_order.size(), 1u);
    EXPECT_EQ(l->draw_order[0]->name, "Layer 1");
    EXPECT_EQ(l->draw_order[0]->objects.size(), c.objects);
    int logos = 0;
    for (const auto& o : l->draw_order[0]->objects) {
      EXPECT_EQ(o->view->body, nullptr);
      if (o->view->kind == Kind::Image) {
        ++logos;
        EXPECT_EQ(o->view->width, c.logo_w);
        EXPECT_EQ(o->view->height, c.logo_h);
      }
    }
    EXPECT_EQ(logos, 1);
    // Both screens are built on the same engine, so the first is taken down before the second is
    // loaded.
    l->remove();
  }
  // The loading screen was built last: its black stays after it is gone.
  EXPECT_EQ(engine.stage.background, (Color{0, 0, 0, 1}));
}

// ---- Main Menu ----

class ShippedMenu : public ::testing::Test {
 protected:
  ShippedMenu() : engine(shipped()) { menu = load(engine, "Main Menu"); }
  DisplayRef obj(const std::string& n) const {
    auto o = menu->find_object(n);
    return o ? o->view : nullptr;
  }
  // The page (column, row) that holds an object's centre.
  std::pair<int, int> page_of(const std::string& n) const {
    // Dividing whole numbers gives the page: an object at 1000, 700 is on column 1, row 1. The
    // view is used unchecked, so a name must be known to exist before it is passed here.
    auto v = obj(n);
    return {int(v->x) / 960, int(v->y) / 640};
  }
  Engine engine;
  std::shared_ptr<Layout> menu;
};

TEST_F(ShippedMenu, TwentyFourCursorButtonsAndNoHeroButtonAmongThem) {
  auto buttons = menu->objects_with_class("button");
  EXPECT_EQ(buttons.size(), 24u);
  std::map<std::pair<int, int>, int> per_page;
  for (const auto& b : buttons) per_page[{int(b->view->x) / 960, int(b->view->y) / 640}]++;
  // The 24 buttons are spread as 4 on the title, 5 on the hero page, 7 on the customize page below
  // it, 5 on the world page and 3 on the level page. A button moved over a page edge changes two
  // of these numbers.
  EXPECT_EQ(per_page, (std::map<std::pair<int, int>, int>{{{0, 0}, 4}, {{1, 0}, 5}, {{1, 1}, 7}, {{2, 0}, 5}, {{3, 0}, 3}}));
  EXPECT_EQ(menu->objects_with_class("hero_button").size(), 20u);
  EXPECT_EQ(menu->objects_with_class("dark").size(), 20u);
  EXPECT_EQ(menu->objects_with_class("level").size(), 20u);
  EXPECT_EQ(menu->find_layer("map")->objects.size() + menu->find_layer("hero")->objects.size(), 126u);
}

TEST_F(ShippedMenu, NamedObjectsLieOnTheirPages) {
  struct Case {
    const char* name;
    int col, row;
  };
  const std::vector<Case> cases{{"img_title", 0, 0},          {"btn_p1_next", 0, 0},        {"btn_settings", 0, 0},
                                {"btn_p2_back", 1, 0},        {"text_coins", 1, 0},         {"btn_hero20", 1, 0},
                                {"selected_hero", 1, 0},      {"btn_customize", 1, 0},      {"btn_ad", 1, 0},
                                {"btn_customize_accept", 1, 1}, {"btn_rainbow_enable", 1, 1}, {"btn_world_1", 2, 0},
                                {"btn_world4", 2, 0},         {"text_w3_padlock", 2, 0},    {"text_world", 3, 0},
                                {"btn_level_start", 3, 0}};
  for (const auto& c : cases) {
    // A missing object has to stop the test here, because page_of on the next line would follow a
    // null pointer.
    ASSERT_TRUE(obj(c.name)) << c.name;
    EXPECT_EQ(page_of(c.name), std::make_pair(c.col, c.row)) << c.name;
  }
  EXPECT_FALSE(obj("btn_rainbow_enable")->isVisible);
  EXPECT_FALSE(obj("text_w2_padlock")->isVisible);
  // The two level buttons are hidden through alpha and not isVisible, so whatever shows them has
  // to raise alpha.
  EXPECT_EQ(obj("btn_level_start")->alpha, 0);
  EXPECT_EQ(obj("btn_level_cancel")->alpha, 0);
  EXPECT_EQ(obj("btn_world_1")->rotation, 10);
}

TEST_F(ShippedMenu, HeroButtonsShowTheirIconFrameAndNameTheirDarkFrame) {
  // Frames follow the text order of the frame files: 1, 10, 11 ... 19, 2, 20, 3 ... 9.
  const auto& a = menu->assets();
  // The 20 dark frames come first and the icons follow in the same order. Hero 2 stands twelfth in
  // that text order, after 1 and 10 to 19, so its icon is 20 + 12 = 32, while hero 10 stands
  // second and gets 22.
  EXPECT_EQ(a.find("icon2.png")->frame, 32);
  EXPECT_EQ(a.find("icon1.png")->frame, 21);
  EXPECT_EQ(a.find("icon10.png")->frame, 22);
  EXPECT_EQ(a.find("dark10.png")->frame, 2);
  EXPECT_EQ(a.find("dark9.png")->frame, 20);
  const auto& coin = a.sheet("coin_xml")->rects;
  EXPECT_EQ(coin[5].x, coin[1].x);
  EXPECT_EQ(coin[5].width, coin[1].width);
  for (int n = 1; n <= 20; ++n) {
    auto b = menu->find_object("btn_hero" + std::to_string(n));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->view->cls, "hero_button");
    // The index is stored as text in the layout. It names the hero's dark frame, and the icon
    // shown on the button lies 20 frames further on: 12 and 32 for hero 2.
    const int k = std::stoi(b->view->fields.string("dark_index"));
    EXPECT_EQ(a.find("dark" + std::to_string(n) + ".png")->frame, k);
    EXPECT_EQ(b->record->fillProps->fillFrame, k + 20);
  }
}

TEST_F(ShippedMenu, SelectedHeroStaysPutGoingDownToTheCustomizePage) {
  // Camera moves are relative and add up: right to the hero page, down to the customize page, then
  // right and up to the world page.
  menu->move_layout(960, 0);
  EXPECT_NEAR(on_screen(obj("selected_hero")).x, 784, 1e-9);
  EXPECT_NEAR(on_screen(obj("selected_hero")).y, 208, 1e-9);
  EXPECT_NEAR(on_screen(obj("btn_p2_back")).x, 64, 1e-9);
  menu->move_layout(0, 640);
  // The accept button scrolls up into view while the disc keeps its height of 208, so the disc
  // follows the camera's sideways moves and ignores the vertical ones.
  EXPECT_NEAR(on_screen(obj("selected_hero")).x, 784, 1e-9);
  EXPECT_NEAR(on_screen(obj("selected_hero")).y, 208, 1e-9);
  EXPECT_NEAR(on_screen(obj("btn_customize_accept")).y, 544, 1e-9);
  menu->move_layout(960, -640);  // the world page: the disc has gone with its column
  EXPECT_LT(on_screen(obj("selected_hero")).x, 0);
}

}  // namespace
}  // namespace wb
