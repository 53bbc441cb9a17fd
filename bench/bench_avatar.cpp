// Cost of the hero's frame: avatar_do_frame alone, and a whole frame of play
// (flow step, hero, NPCs, physics step) with three followers in the line and
// riding emitters, on the synthetic test level.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "gameplay/avatar.h"

namespace fs = std::filesystem;

namespace {

std::string data_dir() {
  static const std::string dir = [] {
    fs::path d = fs::temp_directory_path() / ("wb_bench_avatar_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    const fs::path src(WB_SOURCE_DIR);
    fs::create_directory_symlink(src / "tests" / "data" / "levels", d / "levels");
    for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx"})
      if (fs::exists(src / sub)) fs::create_directory_symlink(src / sub, d / sub);
    static fs::path made = d;
    std::atexit([] {
      std::error_code e;
      fs::remove_all(made, e);
    });
    return d.string();
  }();
  return dir;
}

struct Play {
  wb::Engine engine;
  wb::Game game;
  std::uint64_t frame = 0;

  Play() : engine(options()), game(engine, game_options()) {
    engine.system.quiet = true;
    game.startup();
    game.globals.Never_die = true;
    wb::LevelRequest r;
    r.layout = "Hero Test";
    r.hero_index = 7;  // rides with its own emitters
    if (!game.setup_level(r)) std::abort();
    if (auto t = game.session->myLevel->find_object("Flag Trigger")) t->view->x = 1e9;  // no finish
    tap();
    // Three followers: the caged hero and two more.
    const auto kids = game.session->Avatar_group->children();  // freeing moves the cage's bars in
    for (const auto& c : kids)
      if (c->name == "rescue 1") wb::avatar_add_follower(*game.session, c);
    for (int i = 0; i < 2; ++i) {
      auto g = engine.stage.new_group(game.session->Avatar_group);
      g->x = game.session->Avatar->x - 100;
      g->y = 300;
      wb::avatar_create_from_data(*game.session, *wb::hero_record(3 + i), g, false, false);
      wb::avatar_add_follower(*game.session, g);
    }
    for (int i = 0; i < 60; ++i) step();
  }
  static wb::EngineOptions options() {
    wb::EngineOptions o;
    o.headless = true;
    o.data_dir = data_dir();
    return o;
  }
  static wb::GameOptions game_options() {
    wb::GameOptions g;
    g.hud_layout = "Flow HUD";
    g.load_save = false;
    return g;
  }
  void tap() {
    engine.touch("began", 480, 320);
    engine.touch("ended", 480, 320);
  }
  // One frame of play, flapping to stay in the middle of the screen.
  void step() {
    if (game.session->Avatar && game.session->Avatar->y > 320 && game.physics.linear_velocity(*game.session->Avatar).y > 0) tap();
    engine.run_frames(1);
    ++frame;
  }
};

void BM_AvatarDoFrame(benchmark::State& state) {
  Play p;
  for (auto _ : state) {
    wb::avatar_do_frame(*p.game.session, 1.0 / 30);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AvatarDoFrame);

void BM_PlayFrameWithFollowersAndEmitters(benchmark::State& state) {
  Play p;
  for (auto _ : state) p.step();
  state.counters["followers"] = double(p.game.session->Followers.size());
}
BENCHMARK(BM_PlayFrameWithFollowersAndEmitters);

}  // namespace
