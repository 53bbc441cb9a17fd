#include "flow/game.h"
#include "flow/level_record.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/shown_text.h"
#include "flow/darkness.h"
#include "flow/npc.h"
#include "flow/start_prompt.h"
#include "flow/stars.h"
#include "flow/tweak.h"

namespace wb {

namespace {

// A broken catalogue is logged and plays no levels: the menus and the runner
// still come up and say why.
LevelCatalogue load_catalogue(Engine& e) {
  std::string why;
  auto cat = LevelCatalogue::load(e.system, &why);
  if (cat) return std::move(*cat);
  e.system.log(LogArea::Flow, LogLevel::Error, why);
  return {};
}

}  // namespace

Game::Game(Engine& e, GameOptions o, NoModules)
    : engine(e),
      options(std::move(o)),
      physics(e),
      ctrans(e),
      save(options.save_dir, [this](const std::string& line) { log(LogArea::Save, LogLevel::Warn, line); }),
      tweak_storage_(std::make_unique<Tweak>()),
      tweak(*tweak_storage_),
      catalogue(load_catalogue(e)),
      sounds(*this),
      art(e) {
  std::vector<std::string> levels;
  for (const LevelEntry& l : catalogue.entries()) levels.push_back(l.layout);
  save.set_levels(std::move(levels));
  globals.Avatar_globals->restrict_x_pct = tweak.avatar.restrict_x_pct;
  npc_behaviours_.add("bind", ai_bind_kept());

  // Added first, so Frametime is fresh for every later frame listener.
  frame_listener_ = engine.runtime.add("enterFrame", [this](Event&) {
    on_frame();
    return false;
  });
  key_listener_ = engine.runtime.add("key", [this](Event& ev) {
    const bool down = ev.phase == "down";
    if (ev.keyName == "up") globals.Keys_down.up = down;
    if (ev.keyName == "down") globals.Keys_down.down = down;
    // The cursor sees presses only: a key held or let go is not a second press.
    if (down && systems.cursor) systems.cursor->key_pressed(ev.keyName);
    return false;
  });
  touch_listener_ = engine.stage.global_touch.add("touch", [this](Event& ev) {
    if (globals.Game_page != Page::Game || paused_ || !systems.hero) return false;
    return systems.hero->avatar_on_touch(ev);
  });
  // After the world's step, so the dark level's light is where the hero has just moved to.
  std::weak_ptr<int> alive = alive_;
  engine.step_hooks.push_back([alive, this](double) {
    if (alive.expired()) return;
    darkness_frame(*this);
    // The frame's last step: a result called in it is told now.
    in_step_ = false;
    if (!ended_.empty()) tell_ended();
  });
}

Game::~Game() {
  // A game dropped mid-level frees the level first, while everything it
  // uses is still here.
  end_session(false, false);
  engine.runtime.remove(frame_listener_);
  engine.runtime.remove(key_listener_);
  engine.stage.global_touch.remove(touch_listener_);
}

void Game::log(const std::string& line) { engine.system.log(LogArea::Flow, LogLevel::Warn, line); }
void Game::log(LogArea area, LogLevel level, const std::string& line) { engine.system.log(area, level, line); }

void Game::warn(std::string_view kind, const std::string& line) {
  if (warned_.take(kind)) log(line);
}

void Game::say_more() {
  for (const auto& more : warned_.more()) log("level " + shown_text(level_name_) + ": " + more);
  for (const auto& more : art.Sprite_factory.more_warnings()) log("sprite: " + more);
}

template <class Fn>
void Game::tell_listeners(Fn fn) {
  // A copy: a listener may add or remove listeners as it hears.
  const auto listeners = listeners_;
  for (PlayListener* l : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) fn(*l);
}

void Game::add_listener(PlayListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}

void Game::remove_listener(PlayListener& l) { std::erase(listeners_, &l); }

void Game::game_start() {
  globals.Game_page = Page::Game;
  session->run_started = true;
  tell_listeners([](PlayListener& l) { l.game_start(); });
}

void Game::game_win() { level_ended(LevelResult::Win); }

void Game::game_die() { level_ended(LevelResult::Die); }

// The first result holds from the call on. What takes the score (the save's
// record, the result screen a listener shows) waits for the end of the frame
// the call came in: a rescued hero's bonus comes due in the very frame of the
// win and lands after it, and it must reach what the player is shown and what
// the save keeps alike.
void Game::level_ended(LevelResult how) {
  const bool first = session->result == LevelResult::None;
  if (first) {
    session->result = how;
    globals.Game_page = how == LevelResult::Win ? Page::LevelWon : Page::LevelLost;
  }
  ended_.push_back({how, first});
  if (!in_step_) tell_ended();
}

void Game::tell_ended() {
  const auto ended = std::exchange(ended_, {});
  for (const EndedCall& c : ended) {
    if (c.first) record_result(c.how);
    if (c.how == LevelResult::Win)
      tell_listeners([](PlayListener& l) { l.game_win(); });
    else
      tell_listeners([](PlayListener& l) { l.game_die(); });
  }
}

void Game::game_on_boss_victory() {
  // Back to the level's own music once the fight is won.
  if (session->bgLevel) {
    const std::string music = session->bgLevel->properties.string("music");
    if (!music.empty()) sounds.play_music(music, true, true);
  }
  tell_listeners([](PlayListener& l) { l.game_on_boss_victory(); });
}

void Game::insert_under_hud(const DisplayRef& obj) {
  const DisplayRef& root = engine.stage.root();
  if (session->hudLevel && session->hudLevel->view) {
    // Looked for from the top, where it lies: burst coins by the thousand pile up under it.
    const auto& kids = root->children();
    if (auto at = std::find(kids.rbegin(), kids.rend(), session->hudLevel->view); at != kids.rend()) {
      root->insert_at(std::size_t(kids.rend() - at - 1), obj);
      return;
    }
  }
  root->insert(obj);
}

void Game::removeRect(const DisplayRef& obj) {
  if (obj) obj->remove();
}

void Game::delayed_delete(const DisplayRef& obj) {
  if (!obj) return;
  physics.remove_body(obj);
  obj->remove();
  tell_listeners([&obj](PlayListener& l) { l.delayed_delete(obj); });
}

void Game::record_result(LevelResult how) {
  LevelEnd end;
  end.won = how == LevelResult::Win;
  if (level_folder_ == ModuleFolder::Levels) end.level = level_name_;
  end.score = session->Score;
  end.coins = session->Coins_collected;
  if (end.won) end.stars = stars_earned(session->myLevel.get(), session->Score);
  record_level_end(save.record(), end);
}

void Game::startup() {
  if (started_) return;
  started_ = true;
  if (options.load_save && !options.save_dir.empty()) {
    // A clean start is news only to those who ask; a recovered one is a warning.
    const std::string how = save.load();
    log(LogArea::Save, how == "loaded" || how == "fresh" ? LogLevel::Info : LogLevel::Warn, "save: " + how);
  }
  for (FrameSystem* s : systems.page_order())
    if (s) s->start();
  globals.Game_page = Page::Title;
}

HeroState Game::avatar_state() const { return session->Avatar ? hero_state(*session->Avatar) : HeroState::None; }

void Game::freeze_views(bool frozen) {
  for (const auto* l : {&session->myLevel, &session->bgLevel, &session->reverseLevel, &session->hudLevel})
    if (*l && (*l)->view) (*l)->view->frozen = frozen;
}

void Game::pause() {
  if (paused_) return;
  paused_ = true;
  ctrans.pauseAll();
  physics.set_paused(true);
  held_tweens_ = engine.tweens.hold_running();
  held_timers_ = engine.timers.hold_running();
  freeze_views(true);
  sounds.duck_music(true);
}

void Game::resume() {
  if (!paused_) return;
  paused_ = false;
  ctrans.resumeAll();
  physics.set_paused(false);
  engine.tweens.release(held_tweens_);
  engine.timers.release(held_timers_);
  held_tweens_.clear();
  held_timers_.clear();
  freeze_views(false);
  sounds.duck_music(false);
}

// ---- frames ----

void Game::on_frame() {
  // The first listener of the frame: a result called from here on waits for the frame's end.
  in_step_ = true;
  globals.Frametime = engine.clock.frame_seconds();
  // The game's own clock stands still through a pause.
  if (!paused_) globals.Frametime_total_ms += globals.Frametime * 1000;
  if (level_running_ && !paused_ && !globals.Intro_is_playing) play_step();
  // The cursor works on every page (menus, dialogs, the about screen).
  for (FrameSystem* s : systems.page_order())
    if (s) s->frame(globals.Frametime);
}

Point Game::camera_move() const {
  if (!session->myLevel) return {0, 0};
  double dx = 0, dy = 0;
  if (avatar_state() == HeroState::Victory) {
    // The victory sequence tweens where the camera goes.
    dx = session->myLevel->number_opt("victory_x").value_or(session->myLevel->cameraPos.x) - session->myLevel->cameraPos.x;
    dy = session->myLevel->number_opt("victory_y").value_or(session->myLevel->cameraPos.y) - session->myLevel->cameraPos.y;
  } else if (!waiting_for_first_tap()) {
    // Nothing of the course comes nearer before the run has begun.
    dx = session->myLevel->fields.number("level_speed") * globals.Frametime;
  }
  return {dx, dy};
}

void Game::move_cameras() {
  if (!session->myLevel) return;
  const Point d = camera_move();
  session->myLevel->move_layout(d.x, d.y);
  if (session->bgLevel) session->bgLevel->move_layout(d.x, d.y);
  if (session->reverseLevel) session->reverseLevel->move_layout(d.x, d.y);
}

void Game::fill_followers() {
  const std::size_t n = session->Followers.size();
  session->Follower_y.resize(n);
  session->Follower_rotation.resize(n);
  if (n == 0) return;
  const double hx = session->Avatar ? double(session->Avatar->x) : 0.0, hy = session->Avatar ? double(session->Avatar->y) : 0.0;
  // Followers fly the hero's own path, spaced behind it.
  const double first = tweak.avatar.follower_first_gap, gap = tweak.avatar.follower_gap;
  double prev_y = hy;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = hx - first - gap * double(i);
    const double y = session->trail.get_y(x).value_or(prev_y);
    session->Follower_y[i] = y;
    session->Follower_rotation[i] = session->trail.get_angle(x).value_or(0);
    prev_y = y;
  }
}

void Game::update_coin_rings() {
  const double t = (globals.Frametime_total_ms - session->start_ms) / 1000.0;
  for (auto& ring : session->coin_rings) {
    const double turn = ring.speed * 30.0 * t;
    for (std::size_t i = 0; i < ring.coins.size(); ++i) {
      auto& c = ring.coins[i];
      if (!c || c->is_removed()) continue;
      const double a = (ring.phase[i] + turn) * M_PI / 180.0;
      c->x = ring.cx + ring.radius * std::cos(a);
      c->y = ring.cy + ring.radius * std::sin(a);
    }
  }
}

void Game::play_step() {
  move_cameras();
  update_coin_rings();
  fill_followers();
  for (FrameSystem* s : systems.play_order())
    if (s) s->frame(globals.Frametime);
  start_prompt_frame(*this);
}

}  // namespace wb
