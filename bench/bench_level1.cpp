// Level 1 played headless from its start to the flag by the autopilot, the
// hero kept alive: the cost of a whole run of the real level (flow, hero,
// NPCs, physics, HUD, background) per frame, and how many times faster than
// real time (30 frames a second) the run goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"

namespace {

void BM_Level1StartToFlag(benchmark::State& state) {
  std::uint64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    wb::EngineOptions eo;
    eo.headless = true;
    eo.data_dir = WB_SOURCE_DIR;
    wb::Engine engine(eo);
    engine.system.quiet = true;
    wb::GameOptions go;
    go.load_save = false;
    wb::Game game(engine, go);
    wb::PlayOptions o;
    o.layout = "Level1";
    o.autopilot = true;
    o.never_die = true;
    // Only the frames count: loading the level stays outside the clock.
    std::chrono::steady_clock::time_point t0;
    const auto out = wb::play_level(game, o, [&](std::uint64_t f) {
      if (f == 0) t0 = std::chrono::steady_clock::now();
      return true;
    }, nullptr);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.is_null() || out["result"] != "win") {
      state.SkipWithError(("the run did not reach the flag: " + out.dump()).c_str());
      break;
    }
    frames += out["frames"].get<std::uint64_t>();
    benchmark::DoNotOptimize(out);
  }
  if (frames == 0 || seconds <= 0) return;
  state.counters["frames_per_run"] = double(frames) / double(state.iterations());
  state.counters["ms_per_frame"] = 1000 * seconds / double(frames);
  state.counters["x_real_time"] = (double(frames) / 30.0) / seconds;
}
BENCHMARK(BM_Level1StartToFlag)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
