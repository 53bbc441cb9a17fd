// Cost of one npc_do_frame over a level's worth of registered objects: gates
// of a binder and three bound pieces, flapping and rotating enemies, a few
// shooters, spread along the level the way the layouts place them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/heroes.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"

namespace {

using namespace wb;

struct Level {
  Engine engine;
  Game game;
  DisplayRef layer;

  static EngineOptions opts() {
    EngineOptions o;
    o.headless = true;
    o.data_dir = WB_SOURCE_DIR;
    return o;
  }

  // `objects` views in gates of four (binder + three pieces) with every
  // fourth gate replaced by enemies; `span` units of level length.
  Level(int objects, double span) : engine(opts()), game(engine) {
    engine.system.quiet = true;
    game.art.Sprite_info = make_sprite_info();
    layer = engine.stage.new_group(engine.stage.root());
    game.physics.set_reference(layer);
    // Stand-ins of the cheap behaviours the levels name most.
    auto& ai = npc_runtime(game).ai;
    ai.add("hover", [](PlaySession& s, const DisplayRef& v) {
      v->y = v->fields.number("start_y") + std::sin(s.globals.Frametime_total_ms * 0.006) * 12.8;
    });
    ai.add("rotate", [](PlaySession& s, const DisplayRef& v) {
      v->rotation = s.globals.Frametime_total_ms / 1000 * v->fields.number("rotate_speed") + v->fields.number("rotate_base");
    });
    const int groups = objects / 4;
    for (int i = 0; i < groups; ++i) {
      const double x = 600 + span * i / groups;
      if (i % 4 == 3) {
        for (int k = 0; k < 4; ++k) {
          auto e = add(class_name::NPC, x + k * 40, 150 + 100 * k);
          e->fields.set("ai", std::string(k % 2 ? "rotate" : "hover"));
          e->fields.set("rotate_speed", std::string("90"));
          e->fields.set("speed_x", std::string("-120"));
          if (k == 0) {
            e->fields.set("fire_mode", std::string("left"));
            e->fields.set("bullet_type", std::string("fireball"));
            e->fields.set("refire_delay", std::string("1500"));
          }
          npc_add(game, e);
        }
        continue;
      }
      auto b = add(class_name::binder, x, 320);
      b->fields.set("ai", std::string("hover"));
      for (double dy : {-260.0, 260.0, -120.0}) {
        auto p = add(class_name::NPC, x, 320 + dy);
        p->fields.set("ai", std::string("bind"));
        npc_add(game, p);  // before its binder, as the title does
      }
      npc_add(game, b);
    }
    npc_finalize(game);
  }

  DisplayRef add(const char* cls, double x, double y) {
    auto v = engine.stage.new_rect(layer, x, y, 64, 200);
    set_object_class(*v, cls);
    return v;
  }

  void frame() {
    game.globals.Frametime = 1.0 / 30;
    game.globals.Frametime_total_ms += 1000.0 / 30;
    layer->x -= 300.0 / 30;  // the camera moves on at level speed
    if (layer->x < -20000) layer->x = 0;
    npc_do_frame(game, 1.0 / 30);
  }
};

void BM_NpcDoFrame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 16000);
  for (auto _ : state) level.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NpcDoFrame)->Arg(100)->Arg(300)->Arg(800);

// Every object active at once (the title demo, or a dense stretch).
void BM_NpcDoFrameAllActive(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 16000);
  level.game.globals.Intro_is_playing = true;
  for (auto _ : state) level.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NpcDoFrameAllActive)->Arg(300);

// Pairing every bound object with its binder, once per level set-up.
void BM_NpcFinalize(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 16000);
  for (auto _ : state) npc_finalize(level.game);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NpcFinalize)->Arg(300)->Arg(800);

}  // namespace
