// A boss arena played through the game flow with the real hero: the hero
// flies to the boss trigger, the fight runs on real frames, and the test
// reads the boss's fields and the pausable transitions that belong to it.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/avatar.h"
#include "layout/level_contract.h"
#include "test_avatar_fixture.h"

namespace wb::test {

class BossFight : public HeroPlay {
 protected:
  // Starts the arena and flies the hero into the boss trigger; the boss has
  // run its start step when this returns.
  void enter(const std::string& layout, const std::string& boss_name, const std::string& first_step) {
    start(1, {}, layout);
    game.globals.Never_die = true;
    tap();
    boss = object(boss_name);
    ASSERT_TRUE(boss);
    ASSERT_TRUE(run_until([&] { return boss->fields.string("ai") == first_step; }, 600))
        << "the boss trigger was not met";
    frames(1);  // the start step runs on the next frame
  }
  // Keeps the hero flying about the middle of the screen.
  void fly(int n) { fly_at(320, n); }
  static int frames_for(double ms) { return static_cast<int>(ms / (1000.0 / 30.0)) + 1; }

  std::string ai() const { return boss->fields.string("ai"); }
  Layer* flag_layer() const { return game.session->myLevel->find_layer(layer_name::Flag); }

  // Live pausable entries of the fight: of its groups, or on the boss.
  int live_entries(const DisplayRef& also = nullptr) const {
    int n = 0;
    for (const auto& e : game.ctrans.transtable()) {
      if (e->completed) continue;
      const bool grouped = e->group && (*e->group == "boss" || *e->group == "boss_fire");
      if (grouped || e->target == boss || (also && e->target == also)) ++n;
    }
    return n;
  }
  // Calls a handler the boss keeps for the contact rules (stomp_cb,
  // on_laser_killed, on_knockback) as they would.
  void call_handler(const DisplayRef& v, AvatarObjectFn ContactHandlers::*slot, const DisplayRef& arg) {
    const ContactHandlers* h = contact_handlers(*v);
    ASSERT_TRUE(h && h->*slot);
    (h->*slot)(arg);
  }

  DisplayRef boss;
};

}  // namespace wb::test
