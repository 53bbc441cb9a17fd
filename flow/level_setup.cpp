// Setting up a playable level and leaving it again.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/shown_text.h"
#include "flow/game.h"
#include "flow/checkpoint.h"
#include "flow/darkness.h"
#include "flow/npc.h"
#include "flow/start_prompt.h"
#include "flow/tweak.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace wb {

namespace {

// Where an object's anchor point lies in another group's frame.
Point place_in(const DisplayObject& obj, const DisplayObject& group) {
  auto parent = obj.parent();
  const Point c = parent ? parent->local_to_content(obj.x, obj.y) : Point{obj.x, obj.y};
  return group.content_to_local(c.x, c.y);
}

std::shared_ptr<Layout> load_named(Game& g, const std::string& name, bool apply_gravity, bool bodies,
                                   std::string* error, ModuleFolder folder = ModuleFolder::Levels,
                                   std::shared_ptr<const layout::LayoutFile> file = nullptr) {
  LoadOptions o;
  o.folder = folder;
  o.file = std::move(file);
  o.physics = bodies ? &g.physics : nullptr;
  o.apply_gravity = apply_gravity;
  auto r = load_layout(g.engine, name, o);
  if (!r) {
    if (error) *error = r.error;
    return nullptr;
  }
  r.layout->init();
  return r.layout;
}

// The early layouts give their ceilings and floors the hazards' category,
// which the hero's invincible form passes: a hero that took over from a
// fallen one, or was hit, next to the ceiling flew out over the level and
// over its finish. A bound the hero meets, it meets in every form, as in the
// later levels, whose bounds carry the sensors' category.
void bounds_meet_every_hero_form(PhysicsWorld& physics, const Layout& level) {
  for (const auto& layer : level.draw_order)
    for (const auto& o : layer->objects) {
      if (!o || !o->view) continue;
      const ObjectClass c = object_class(*o->view);
      if (c != ObjectClass::Ceiling && c != ObjectClass::Floor) continue;
      for (const FixtureShape& f : physics.fixtures(*o->view))
        if (f.copy == 0 && (f.mask & category_hero) && !(f.category & mask::hero_invincible))
          physics.set_fixture_filter(o->view, f.element, f.category | mask::hero_invincible, f.mask);
    }
}

// Why some of the level's coins cannot be taken, or "": each coin of its
// own or of a ring needs its body, which a full world (a companion level
// took its room) may have refused. The reader bounds one layout so that this
// never happens; a level and its companion together are seen only here.
std::string coins_without_body(const PlaySession& s, const PhysicsWorld& physics) {
  std::vector<const DisplayObject*> ring_coins;
  for (const auto& ring : s.coin_rings)
    for (const auto& c : ring.coins)
      if (c) ring_coins.push_back(c.get());
  std::sort(ring_coins.begin(), ring_coins.end());
  int missing = 0;
  std::string named;
  auto count = [&](const DisplayObject& coin) {
    if (physics.has_body(coin)) return;
    if (++missing <= 3) named += (missing > 1 ? ", " : "") + quoted_text(coin.name);
  };
  for (const auto* level : {&s.myLevel, &s.reverseLevel}) {
    if (!*level) continue;
    for (const auto& layer : (*level)->draw_order)
      for (const auto& o : layer->objects) {
        if (!o || !o->view || object_class(*o->view) != ObjectClass::Coin) continue;
        const bool ring = std::binary_search(ring_coins.begin(), ring_coins.end(), o->view.get());
        if (ring || (o->record && o->record->physics.isEnabled)) count(*o->view);
      }
  }
  if (missing == 0) return "";
  return std::to_string(missing) + (missing == 1 ? " coin has" : " coins have") +
         " no body, the physics world full (" + named + (missing > 3 ? ", ..." : "") + ")";
}

}  // namespace

bool Game::setup_level(const LevelRequest& req, std::string* error) {
  if (level_running_ || session->myLevel) leave_level();
  paused_ = false;
  physics.set_paused(false);

  // 1. A clean slate for the run: a session of its own.
  session.reset();
  session = std::make_unique<PlaySession>(*this);
  session->Level_index = req.level_index;
  if (systems.hero) session->parts.hero = systems.hero->avatar_game_init();
  if (systems.effects) session->parts.effects = systems.effects->effects_game_init();

  // 2. The level, its background behind it, the HUD over it.
  std::string why;
  session->myLevel = load_named(*this, req.layout, true, true, &why, req.folder, req.file);
  if (!session->myLevel) {
    log("level: " + why);
    if (error) *error = why;
    return false;
  }
  level_name_ = req.layout;
  level_folder_ = req.folder;
  const LevelProps props = read_level_props(*session->myLevel);

  const std::string bg = props.background;
  if (!bg.empty()) {
    const bool lite = save.record().flag({"options", "lite_graphics"}).value_or(false);
    if (lite) session->bgLevel = load_named(*this, bg + " Lite", false, false, nullptr);
    if (!session->bgLevel) session->bgLevel = load_named(*this, bg, false, false, &why);
    if (session->bgLevel) {
      // Behind the level, whatever else the stage holds.
      const auto& kids = engine.stage.root()->children();
      auto at = std::find(kids.begin(), kids.end(), session->myLevel->view);
      if (at != kids.end()) engine.stage.root()->insert_at(std::size_t(at - kids.begin()), session->bgLevel->view);
    } else {
      log("background: " + why);
    }
  }
  if (!props.reverse_level.empty()) {
    // The companion plays along with the level, just behind it.
    session->reverseLevel = load_named(*this, props.reverse_level, false, true, &why);
    if (session->reverseLevel) {
      const auto& kids = engine.stage.root()->children();
      auto at = std::find(kids.begin(), kids.end(), session->myLevel->view);
      if (at != kids.end()) engine.stage.root()->insert_at(std::size_t(at - kids.begin()), session->reverseLevel->view);
    } else {
      log("reverse level: " + why);
    }
  }
  // A dark level: the view in shade over the level and under the HUD, lit about the hero.
  if (props.darkness) darkness_show(*this, session->myLevel->view);
  session->hudLevel = load_named(*this, options.hud_layout, false, false, &why);
  if (!session->hudLevel) log("hud: " + why);

  // Layouts each set the world's gravity when built, so the one built last
  // decides: the background, built after the level, else the level itself;
  // upside down in a reversed level. The underwater level sets a tenth of the
  // usual pull, under which one flap climbs higher than the screen and no tap
  // sequence clears its second gate; its background's pull holds instead.
  // The HUD and a companion level leave the gravity as it is.
  const auto& pull = (session->bgLevel && session->bgLevel->file ? session->bgLevel->file : session->myLevel->file)->engine.gravity;
  session->level_gravity = {pull.x, pull.y};
  if (props.gravity_reverse) session->level_gravity.y = -session->level_gravity.y;
  physics.set_gravity(session->level_gravity.x, session->level_gravity.y);
  Layer* player = session->myLevel->find_layer(layer_name::Player);
  physics.set_reference(player ? player->view : session->myLevel->view);

  if (session->bgLevel) {
    const std::string music = session->bgLevel->properties.string("music");
    session->bgLevel->fields.set("cur_music", music);
    if (!music.empty()) sounds.play_music(music, true, true);
  }

  // The finish: the right edge of the flag trigger, else the canvas's end.
  session->Level_width = session->myLevel->canvasWidth;
  session->Level_finish = nullptr;
  if (auto flag = session->myLevel->find_object("Flag Trigger"); flag && flag->view) {
    const auto& v = *flag->view;
    session->Level_width = v.x + (1 - v.anchorX) * v.content_width();
    session->Level_finish = flag->view;
  }
  for (const auto* level : {&session->myLevel, &session->reverseLevel})
    if (*level) bounds_meet_every_hero_form(physics, **level);

  // 3. The level's speed is a number before the first speed trigger.
  session->myLevel->fields.set("level_speed", props.default_level_speed.value_or(options.default_level_speed));

  // 4. Where the hero flies on the screen.
  globals.Avatar_globals->restrict_x_pct = props.restrict_x_pct.value_or(tweak.avatar.restrict_x_pct);

  // 5. The player's hero in a new group of the Player layer.
  session->Avatar_group = engine.stage.new_group(player ? player->view : session->myLevel->view);
  make_player_hero(req);

  // 6. Caged heroes.
  build_caged_heroes(req.hero_index);

  // 7. The NPC runtime takes every NPC and binder of every layer, and the
  // pong balls, so that it sets each going (its initial_dx, initial_dy) as
  // the camera brings it near, after the paddles of its court have started.
  if (NpcSystem* npcs = systems.npc.get()) {
    for (const auto* level : {&session->myLevel, &session->reverseLevel}) {
      if (!*level) continue;
      for (const auto& layer : (*level)->draw_order) {
        const auto objs = layer->objects;  // registration may replace placeholders
        for (const auto& o : objs)
          if (o && o->view) {
            const ObjectClass c = object_class(*o->view);
            if (c == ObjectClass::NPC || c == ObjectClass::Binder || c == ObjectClass::Ball) npcs->npc_add(o);
          }
      }
    }
    npcs->npc_finalize();
    // Chests and power-ups are dressed the same way, though nothing drives them.
    for (const auto* level : {&session->myLevel, &session->reverseLevel}) {
      if (!*level) continue;
      for (const auto& layer : (*level)->draw_order)
        for (const auto& o : layer->objects)
          if (o && o->view && (object_class(*o->view) == ObjectClass::Coin || object_class(*o->view) == ObjectClass::Powerup))
            npcs->npc_attach_sprite(o->view);
    }
  }

  // 8. Coin rings.
  session->start_ms = globals.Frametime_total_ms;
  build_coin_rings();

  // 9. HUD, dust field, the power-ups for the first tap, the followers' slots.
  // Each keeps its own part of the level in the session (the hero's run and
  // the running effects, made before the heroes, are kept unless a start
  // makes another).
  const auto order = systems.play_order();
  const auto parts = Systems::play_parts(session->parts);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i])
      if (auto part = order[i]->start()) *parts[i] = std::move(part);
  session->Pending_powerups = req.powerups;
  fill_followers();
  globals.Game_page = Page::Game;

  // 10. Laser levels fire all the way.
  if (props.laser) session->Laser_active = true;

  if (req.checkpoint) continue_from_checkpoint(*this, *req.checkpoint);

  // The level waits for the first tap, and says so.
  if (waiting_for_first_tap()) start_prompt_show(*this);

  // Where the run draws, its pictures, and those its effects may show, are
  // read now, as it is built, not as each first shows; a run that draws
  // nothing (a test, a bot, a sweep) reads none.
  if (engine.draws())
    engine.prepare_drawing(systems.effects ? systems.effects->pictures() : std::vector<std::string>{});
  level_running_ = true;
  say_more();
  if (std::string why = coins_without_body(*session, physics); !why.empty()) {
    log("level: " + why);
    if (error) *error = why;
    end_session(false);
    return false;
  }
  return true;
}

void Game::make_player_hero(const LevelRequest& req) {
  // The start object only marks where the hero begins; its own dynamic body
  // would fall and meet hazards, so it goes.
  Point start{0, 0};
  bool have_start = false;
  for (const auto& o : session->myLevel->objects_with_class(class_name::Hero)) {
    if (o->view && o->view->name == "Hero") {
      start = place_in(*o->view, *session->Avatar_group);
      have_start = true;
      session->myLevel->delete_object(o);
      break;
    }
  }
  session->Avatar_group->fields.set("start_x", start.x);
  session->Avatar_group->fields.set("start_y", start.y);

  if (!systems.hero) return;
  auto group = engine.stage.new_group(session->Avatar_group);
  if (have_start) {
    group->x = start.x;
    group->y = start.y;
  }
  AvatarRequest r;
  r.hero_index = req.hero_index;
  r.group = group;
  r.cage = false;
  r.show_name = true;
  DisplayRef hero = systems.hero->avatar_create_from_data(r);
  if (!hero) hero = group;
  systems.hero->avatar_set_active(hero);
  if (!session->Avatar) {
    session->Avatar = hero;
    set_hero_state(*session->Avatar, HeroState::Ready);
  }
}

void Game::build_caged_heroes(int player_hero) {
  for (const auto& o : session->myLevel->objects_with_class(class_name::Hero)) {
    if (!o->view || o->view->name == "Hero") continue;
    const auto view = o->view;
    const Point at = place_in(*view, *session->Avatar_group);
    auto group = engine.stage.new_group(session->Avatar_group);
    group->x = at.x;
    group->y = at.y;
    group->name = view->name;
    set_object_class(*group, ObjectClass::Hero);
    group->fields = view->fields;

    int index = 0;
    if (auto id = prop_number(*view, "hero_id"); id && *id >= 1 && *id <= options.hero_count) index = int(*id);
    if (index == 0) {
      // Any hero but the one playing.
      index = engine.random.range(1, std::max(1, options.hero_count - 1));
      if (index >= player_hero) ++index;
      if (index > options.hero_count) index = 1;
    }
    group->fields.set("hero_index", double(index));

    if (systems.hero) {
      AvatarRequest r;
      r.hero_index = index;
      r.group = group;
      r.cage = true;
      r.show_name = true;
      r.circle = view;
      systems.hero->avatar_create_from_data(r);
    }
    // The placeholder ellipse and its body never stay.
    session->myLevel->delete_object(o);

    BodyDef def;
    def.type = BodyType::Kinematic;
    def.isSensor = true;
    FixtureDef f;
    f.shape = FixtureDef::Shape::Round;
    f.radius = 48;
    f.categoryBits = category_pickup;
    f.maskBits = category_hero;
    f.isSensor = true;
    def.fixtures.push_back(f);
    auto r = physics.add_body(group, def);
    for (const auto& e : r.errors)
      warn("caged heroes' bodies the physics world refused", "caged hero " + shown_text(group->name) + ": " + e);
  }
}

void Game::build_coin_rings() {
  // A ring coin looks and behaves like the level's own coins.
  ObjectRef coin_template;
  for (const auto& c : session->myLevel->objects_with_class(class_name::Coin)) {
    if (c->view && c->record && !prop_flag(*c->view, "coins") && physics.has_body(*c->view)) {
      coin_template = c;
      break;
    }
  }
  for (const auto& gen : session->myLevel->objects_with_class(class_name::CoinGenerator)) {
    if (!gen->view || !gen->layer) continue;
    const CoinGeneratorProps p = read_coin_generator(*gen->view);
    if (p.num_coins <= 0) continue;
    Layer& layer = *gen->layer;
    CoinRing ring;
    ring.cx = gen->view->x;
    ring.cy = gen->view->y;
    ring.radius = p.radius;
    ring.speed = p.speed;
    for (int i = 0; i < p.num_coins; ++i) {
      const std::string name = gen->view->name + " coin " + std::to_string(i + 1);
      // Evenly spread, the first one at the top.
      const double phase = -90 + 360.0 * i / p.num_coins;
      const double a = phase * M_PI / 180.0;
      const double x = ring.cx + p.radius * std::cos(a), y = ring.cy + p.radius * std::sin(a);
      ObjectRef coin;
      if (coin_template) {
        coin = session->myLevel->create_object(layer, *coin_template->record, name);
        coin->view->x = x;
        coin->view->y = y;
      } else {
        // No coin to copy in the level: the coin of the hero sheet, which
        // every level can draw, at a level coin's size.
        const SheetData& sheet = art.Sprite_factory.hero_sheet();
        auto img = engine.stage.new_sheet_image(layer.view, sheet.getSheet(), sheet.getFrameIndex("coin1"), 48, 48);
        img->x = x;
        img->y = y;
        set_object_class(*img, ObjectClass::Coin);
        BodyDef def;
        def.type = BodyType::Static;
        def.isSensor = true;
        FixtureDef f;
        f.shape = FixtureDef::Shape::Round;
        f.radius = 20;
        f.categoryBits = category_pickup;
        f.maskBits = mask::coin;
        f.isSensor = true;
        def.fixtures.push_back(f);
        physics.add_body(img, def);
        coin = std::make_shared<LayoutObject>();
        coin->view = img;
        coin->layer = &layer;
        coin->owner = session->myLevel.get();
        layer.objects.push_back(coin);
      }
      coin->view->name = name;
      ring.coins.push_back(coin->view);
      ring.phase.push_back(phase);
    }
    session->coin_rings.push_back(std::move(ring));
  }
}

void Game::leave_level() { end_session(true); }

void Game::end_session(bool write_save, bool call_modules) {
  if (!level_running_ && !session->myLevel) return;
  // A result called in a frame the level is left in is kept all the same;
  // no listener hears of a level that is going.
  for (const EndedCall& c : std::exchange(ended_, {}))
    if (c.first) record_result(c.how);
  say_more();
  const auto made = session->objects_made();
  level_running_ = false;
  if (call_modules) {
    // Whatever the pause held runs out as it would have without it.
    resume();
    for (FrameSystem* s : systems.leave_order())
      if (s) s->end();
  } else {
    session->npc->views.clear();
    session->npc->bullets.clear();
  }
  ctrans.cancelAll();
  session.reset();
  physics.set_reference(nullptr);
  if (globals.Game_page == Page::Game) globals.Game_page = Page::Menu;
  session = std::make_unique<PlaySession>(*this);
  for (const auto& w : made)
    if (auto v = w.lock()) {
      v->fields.clear();
      v->data.clear();
    }
  if (write_save) save.save();
}

}  // namespace wb
