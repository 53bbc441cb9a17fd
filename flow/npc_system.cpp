/*
 * Forwards the frame's NPC calls to the free functions of flow/npc.h, adding the game they need.
 */
#include "flow/npc_system.h"

#include "flow/game.h"
#include "flow/npc.h"

namespace wb {

namespace {

class NpcRuntimeSystem final : public NpcSystem {
 public:
  explicit NpcRuntimeSystem(Game& game) : game_(game) {}
  // Without wb:: the name would find this member, which hides the free function.
  void npc_add(const ObjectRef& obj) override { wb::npc_add(game_, obj); }
  void npc_finalize() override { wb::npc_finalize(game_); }
  void npc_attach_sprite(const DisplayRef& view) override { wb::npc_attach_sprite(game_, view); }
  void npc_do_frame(double dt) override { wb::npc_do_frame(game_, dt); }
  void npc_deinit() override { wb::npc_deinit(game_); }

 private:
  // Not owned: the game must outlive this system.
  Game& game_;
};

}  // namespace

std::shared_ptr<NpcSystem> make_npc_system(Game& game) { return std::make_shared<NpcRuntimeSystem>(game); }

}  // namespace wb
