// Level 1 played headless from its start to the flag, the hero kept alive.
//
// BM_Level1StartToFlag: the autopilot flies it, so a frame costs its planning
// as well as the game (flow, hero, NPCs, physics, HUD, background).
//
// BM_Level1Simulation: the game's frames alone. A first run, outside the
// clock, records the frames the autopilot tapped at; the timed runs replay
// those taps, and must end exactly as the autopilot's run did. This is the
// figure the game logic's own cost shows in.
//
// With WB_BASELINE_BENCH naming the bench_level1 of another build (an older
// commit), that build's simulation is timed in the same run, its rounds
// taking turns with ours, and the figure and the ratio are printed beside
// ours, so the machine's noise falls on both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_clock.h"
#include "app/play.h"
#include "bench/bench_game.h"
#include "engine/engine.h"
#include "flow/game.h"

namespace {

struct Run {
  nlohmann::ordered_json out;
  double seconds = 0;  // the frames only: loading stays outside the clock
  std::vector<std::uint64_t> taps;
};

Run play(const std::vector<std::uint64_t>* taps) {
  wb::BenchGame bench;
  wb::Engine& engine = bench.engine;
  wb::Game& game = bench.game;
  wb::PlayOptions o;
  o.layout = "Level1";
  o.never_die = true;
  if (taps) o.taps = *taps;
  else o.autopilot = true;
  Run r;
  std::uint64_t frame = 0;
  engine.stage.add_touch_observer([&](wb::Event& e) {
    if (e.phase == "began") r.taps.push_back(frame + 1);
    return false;
  });
  std::chrono::steady_clock::time_point t0;
  r.out = wb::play_level(game, o, [&](std::uint64_t f) {
    if (f == 0) t0 = std::chrono::steady_clock::now();
    frame = f;
    return true;
  }, nullptr);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

bool won(const Run& r) { return !r.out.is_null() && r.out["result"] == "win"; }

void report(benchmark::State& state, std::uint64_t frames, double seconds) {
  if (frames == 0 || seconds <= 0) return;
  state.counters["frames_per_run"] = double(frames) / double(state.iterations());
  state.counters["ms_per_frame"] = 1000 * seconds / double(frames);
  state.counters["x_real_time"] = (double(frames) / 30.0) / seconds;
}

void BM_Level1StartToFlag(benchmark::State& state) {
  std::uint64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Run r = play(nullptr);
    if (!won(r)) {
      state.SkipWithError(("the run did not reach the flag: " + r.out.dump()).c_str());
      return;
    }
    seconds += r.seconds;
    frames += r.out["frames"].get<std::uint64_t>();
  }
  report(state, frames, seconds);
}
BENCHMARK(BM_Level1StartToFlag)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline build's ms per frame of one round, or a negative number when
// it could not be had.
double baseline_round(const std::string& bench) {
  const std::string cmd = "WB_BASELINE_BENCH= WB_LEVEL1_ROUNDS=1 '" + bench +
                          "' --benchmark_filter=BM_Level1Simulation --benchmark_format=json 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return -1;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("benchmarks")) return -1;
  for (const auto& b : doc["benchmarks"])
    if (b.value("name", "").rfind("BM_Level1Simulation", 0) == 0 && b.contains("ms_per_frame"))
      return b["ms_per_frame"].get<double>();
  return -1;
}

using wb::bench::median;

void BM_Level1Simulation(benchmark::State& state) {
  const Run rec = play(nullptr);
  if (!won(rec)) {
    state.SkipWithError(("the autopilot's run did not reach the flag: " + rec.out.dump()).c_str());
    return;
  }
  const char* env = std::getenv("WB_BASELINE_BENCH");
  const std::string baseline = env ? env : "";
  std::uint64_t frames = 0;
  double seconds = 0;
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const Run r = play(&rec.taps);
    if (r.out != rec.out) {
      state.SkipWithError(("the replay ended otherwise than the autopilot's run: " + r.out.dump() + " against " +
                           rec.out.dump()).c_str());
      return;
    }
    const auto n = r.out["frames"].get<std::uint64_t>();
    seconds += r.seconds;
    frames += n;
    ours.push_back(1000 * r.seconds / double(n));
    if (!baseline.empty()) {
      state.PauseTiming();
      if (const double ms = baseline_round(baseline); ms > 0) theirs.push_back(ms);
      state.ResumeTiming();
    }
  }
  report(state, frames, seconds);
  state.counters["ours_median_ms"] = median(ours);
  if (!theirs.empty()) {
    state.counters["baseline_median_ms"] = median(theirs);
    state.counters["speedup"] = median(theirs) / median(ours);
  } else if (!baseline.empty()) {
    state.SkipWithError(("the baseline " + baseline + " gave no figure").c_str());
  }
}
// Rounds of the replay (WB_LEVEL1_ROUNDS, 5 by default); a baseline round is one.
int rounds() {
  const char* e = std::getenv("WB_LEVEL1_ROUNDS");
  const int n = e ? std::atoi(e) : 5;
  return n > 0 ? n : 5;
}
BENCHMARK(BM_Level1Simulation)->Unit(benchmark::kMillisecond)->Iterations(rounds());

}  // namespace
