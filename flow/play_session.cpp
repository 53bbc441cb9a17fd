/*
 * Builds, tears down and lists what one played level owns. The constructor binds references to the
 * game's services and makes the level's own parts; the destructor takes the hero, prompts and
 * layouts off the stage and cancels pending calls. objects_made has to be asked before that, while
 * the session still holds its objects.
 */
#include "flow/play_session.h"

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"

namespace wb {

PlaySession::PlaySession(Game& game)
    : engine(game.engine),
      physics(game.physics),
      ctrans(game.ctrans),
      tweak(game.tweak),
      sounds(game.sounds),
      art(game.art),
      globals(game.globals),
      systems(game.systems),
      save(game.save),
      catalogue(game.catalogue),
      flow(game),
      score(game),
      save_point(game),
      trail(game),
      npc(std::make_shared<NpcRuntime>(game.npc_behaviours())),
      calls(game.engine),
      game_(game) {}

PlaySession::~PlaySession() {
  if (Avatar_group) Avatar_group->remove();
  Avatar_group = nullptr;
  Avatar = nullptr;
  Followers.clear();
  // Cancelled before the layouts are taken down below, so no call of this session is still pending
  // when they go.
  calls.cancel_all();
  for (auto* p : {&start_prompt, &start_prompt_fading}) {
    if (*p) (*p)->remove();
    *p = nullptr;
  }
  darkness_shade.reset();
  coin_rings.clear();
  for (auto* l : {&myLevel, &reverseLevel, &bgLevel, &hudLevel}) {
    if (*l) (*l)->remove();
    l->reset();
  }
}

PlaySession& current_session(Game& game) { return *game.session; }

// The pointers are weak, so the list keeps nothing alive and shows afterwards which objects are
// still there.
std::vector<std::weak_ptr<DisplayObject>> PlaySession::objects_made() const {
  std::vector<std::weak_ptr<DisplayObject>> made;
  for (const auto* l : {&myLevel, &reverseLevel, &bgLevel, &hudLevel})
    if (*l) collect_tree((*l)->view, made);
  collect_tree(Avatar_group, made);
  for (const auto& f : Followers) collect_tree(f, made);
  for (const auto& v : {Avatar, Boss_npc, start_prompt, start_prompt_fading, darkness_shade}) collect_tree(v, made);
  for (const auto& e : npc->views) {
    collect_tree(e.view, made);
    collect_tree(e.sprite, made);
  }
  for (const auto& b : npc->bullets) collect_tree(b.view, made);
  return made;
}

}  // namespace wb
