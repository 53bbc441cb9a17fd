// Which modules the game plugs into the flow's slots: the game's constructor,
// kept here so the flow below never names the modules above it. Tests may
// replace any slot afterwards.
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/ai.h"
#include "gameplay/avatar.h"
#include "gameplay/effects.h"
#include "gameplay/heroes.h"
#include "gameplay/hud.h"

namespace wb {

namespace {

void npc_install(Game& game) {
  auto& h = game.hooks;
  Game* g = &game;
  h.npc_add = [g](const ObjectRef& o) { npc_add(*g, o); };
  h.npc_finalize = [g] { npc_finalize(*g); };
  h.npc_do_frame = [g](double dt) { npc_do_frame(*g, dt); };
  h.npc_deinit = [g] { npc_deinit(*g); };
  register_behaviours(npc_runtime(game).ai);
  h.npc_attach_sprite = [g](const DisplayRef& v) { npc_attach_sprite(*g, v); };
}

void install_default_modules(Game& game) {
  game.Sprite_info = make_sprite_info();
  game.options.hero_count = int(Hero_defaults().size());
  npc_install(game);
  effects_install(game);
  hud_install(game);
  avatar_install(game);
}

}  // namespace

Game::Game(Engine& e, GameOptions o) : Game(e, std::move(o), NoModules{}) { install_default_modules(*this); }

}  // namespace wb
