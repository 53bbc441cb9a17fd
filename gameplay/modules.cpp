// Which modules' systems the game puts into the flow's slots: the game's
// constructor, kept here so the flow below never names the modules above it.
// Tests may put a fake into any slot afterwards. The one gameplay file that
// includes flow/game.h: the rest reach the level through its session
// (flow/play_session.h) and the game's services through the session's
// references to them.
#include "flow/game.h"
#include "flow/npc.h"
#include "flow/npc_system.h"
#include "gameplay/ai.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "gameplay/heroes.h"
#include "gameplay/hud.h"

namespace wb {

namespace {

void npc_install(Game& game) {
  game.systems.npc = make_npc_system(game);
  register_behaviours(npc_runtime(game).ai);
}

void install_default_modules(Game& game) {
  game.art.Sprite_info = make_sprite_info();
  game.options.hero_count = int(Hero_defaults().size());
  npc_install(game);
  game.systems.effects = make_effects_system(game);
  game.systems.hud = make_hud_system(game);
  game.systems.hero = make_avatar_system(game);
}

}  // namespace

Game::Game(Engine& e, GameOptions o) : Game(e, std::move(o), NoModules{}) { install_default_modules(*this); }

}  // namespace wb
