// One frame of each boss fight at its busiest: the dragon with one rider
// left firing its fastest bursts, the chicken's first phase (five rings,
// 141 bricks, the hero's lasers) and its third (five sub-bosses in rings of
// their own, all firing), and the serpent dashing with its eight segments,
// their emitters and a drifting power-up. Flow, hero, NPCs, physics and
// drawing-free frames, as the game runs them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "gameplay/avatar.h"
#include "gameplay/boss_chicken.h"

namespace fs = std::filesystem;

namespace {

// The boss arenas live with the tests; the art with the game.
std::string data_dir() {
  static const std::string dir = [] {
    fs::path d = fs::temp_directory_path() / ("wb_bench_bosses_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    fs::create_directory_symlink(fs::path(WB_SOURCE_DIR) / "tests" / "data" / "levels", d / "levels");
    for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx"})
      if (fs::exists(fs::path(WB_SOURCE_DIR) / sub)) fs::create_directory_symlink(fs::path(WB_SOURCE_DIR) / sub, d / sub);
    static fs::path made = d;
    std::atexit([] {
      std::error_code e2;
      fs::remove_all(made, e2);
    });
    return d.string();
  }();
  return dir;
}

struct Arena {
  std::unique_ptr<wb::Engine> engine;
  std::unique_ptr<wb::Game> game;
  wb::DisplayRef boss;

  explicit Arena(const std::string& layout, const std::string& boss_name) {
    wb::EngineOptions eo;
    eo.headless = true;
    eo.data_dir = data_dir();
    engine = std::make_unique<wb::Engine>(eo);
    engine->system.quiet = true;
    wb::GameOptions go;
    go.load_save = false;
    go.hud_layout = "Flow HUD";
    game = std::make_unique<wb::Game>(*engine, go);
    game->startup();
    wb::LevelRequest r;
    r.layout = layout;
    r.level_index = 1;
    if (!game->setup_level(r)) return;
    game->globals.Never_die = true;
    tap();
    boss = game->session->myLevel->find_object(boss_name)->view;
    fly_until([&] { return game->session->Boss_enemy_hp > 0; }, 900);
  }
  void tap() {
    engine->touch("began", 480, 320);
    engine->touch("ended", 480, 320);
  }
  void fly(int n) {
    for (int i = 0; i < n; ++i) {
      if (game->session->Avatar && game->session->Avatar->y > 320 && game->physics.linear_velocity(*game->session->Avatar).y > -50) tap();
      engine->run_frames(1);
    }
  }
  bool fly_until(const std::function<bool()>& pred, int max) {
    for (int i = 0; i < max && !pred(); ++i) fly(1);
    return pred();
  }
  bool ready() const { return boss && game->session->Boss_enemy_hp > 0; }
};

void run(benchmark::State& state, Arena& a) {
  if (!a.ready()) {
    state.SkipWithError("the fight did not start");
    return;
  }
  for (auto _ : state) a.fly(1);
  state.counters["npc_bullets"] = double(wb::npc_runtime(*a.game).bullets.size());
}

void BM_DragonLastRiderFiring(benchmark::State& state) {
  Arena a("Boss1 Arena", "boss1");
  if (a.ready()) {
    a.fly(105);  // flown in
    for (int i = 0; i < 3; ++i) {
      if (const auto* h = wb::contact_handlers(*a.boss); h && h->stomp_cb) h->stomp_cb(a.boss);
      a.fly(40);
    }
    a.fly_until([&] { return a.boss->fields.has("fire_mode"); }, 600);
  }
  run(state, a);
}
BENCHMARK(BM_DragonLastRiderFiring)->Unit(benchmark::kMicrosecond);

void BM_ChickenPhase(benchmark::State& state) {
  Arena a("Boss2 Arena", "boss2");
  if (a.ready()) {
    for (int phase = 1; phase < state.range(0); ++phase) {
      a.fly_until([&] { return a.boss->fields.string("ai") == "boss2_normal"; }, 300);
      wb::boss2_end_phase(*a.game->session, a.boss);
    }
    a.fly_until([&] { return a.boss->fields.string("ai") == "boss2_normal"; }, 300);
    a.fly(90);  // volleys and lasers in the air
  }
  run(state, a);
}
BENCHMARK(BM_ChickenPhase)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_SerpentDashing(benchmark::State& state) {
  Arena a("Boss3 Arena", "boss3");
  if (a.ready()) {
    a.fly_until([&] { return a.boss->fields.string("pattern_state") == "onscreen"; }, 300);
    a.boss->fields.set("next_powerup_time", 0.0);
    a.fly(15);
  }
  run(state, a);
}
BENCHMARK(BM_SerpentDashing)->Unit(benchmark::kMicrosecond);

}  // namespace
