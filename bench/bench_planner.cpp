// What the autopilot's planning costs beside the frame it plans for, on
// Level 1, the dragon's Level 12 and the chicken's Level 30, the hero kept
// alive.
//
// A first run, outside the clock, is the autopilot's own: it records the
// frames it tapped at and its final line. Each timed round replays those taps
// while a second autopilot, reading the same game before each frame as the
// runner's does, plans every frame beside it; its answers must be the taps it
// replays and the round must end as the recorded run did, so the figure is
// that of the very decisions the runner makes. The planner's calls are timed
// apart from the rest, both in this thread's CPU time (a loaded machine's
// waits are not counted): `planner_ms` is its time per frame run, `game_ms`
// the frame's own, `planner_p50_ms` the median of its single calls.
//
// With WB_BASELINE_BENCH naming the bench_planner of another build (an older
// commit), that build is timed in the same run, its rounds taking turns with
// ours, and its figures and the ratio are printed beside ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "app/play.h"
#include "bench/bench_clock.h"
#include "bench/bench_game.h"
#include "engine/engine.h"
#include "flow/game.h"

namespace {

using wb::bench::cpu_ms;

using wb::bench::median;

struct Round {
  nlohmann::ordered_json out;
  std::vector<std::uint64_t> taps;  // the frames a touch began in
  std::uint64_t frames = 0;
  double planner_ms = 0, game_ms = 0;  // per frame run
  double planner_p50_ms = 0;
  std::string fault;  // a replay that went otherwise than the recorded run
};

// One run of `layout`: the autopilot's own (rec null), or a replay of rec's
// taps with a second autopilot planning beside it.
Round play(const std::string& layout, const Round* rec) {
  wb::BenchGame bench;
  wb::Engine& engine = bench.engine;
  wb::Game& game = bench.game;
  wb::PlayOptions o;
  o.layout = layout;
  o.never_die = true;
  if (rec) o.taps = rec->taps;
  else o.autopilot = true;
  Round r;
  std::uint64_t frame = 0;
  engine.stage.add_touch_observer([&](wb::Event& e) {
    if (e.phase == "began") r.taps.push_back(frame + 1);
    return false;
  });
  const std::set<std::uint64_t> taps(o.taps.begin(), o.taps.end());
  wb::Autopilot pilot;
  std::vector<double> calls;
  double planner = 0, start = 0;
  r.out = wb::play_level(game, o, [&](std::uint64_t f) {
    if (f == 0) start = cpu_ms();
    frame = f;
    if (!rec) return true;
    // As the runner's loop does around each frame: the frame just run
    // counts, then the coming one is planned for unless the run is over.
    if (f > 0) pilot.frame_ran();
    if (game.result() != wb::LevelResult::None || f + 1 > wb::kPlayMaxFrames) return true;
    const bool tap = taps.count(f + 1) > 0;
    if (game.session->Avatar && !game.session->Avatar->is_removed()) {
      const double t0 = cpu_ms();
      const bool wants = pilot.wants_tap(game);
      const double t = cpu_ms() - t0;
      planner += t;
      calls.push_back(t);
      if (wants != tap && r.fault.empty())
        r.fault = "frame " + std::to_string(f + 1) + ": the planner " + (wants ? "tapped" : "did not tap") +
                  " where the recorded run " + (tap ? "did" : "did not");
    }
    if (tap) pilot.tapped();
    return true;
  }, nullptr);
  const double total = cpu_ms() - start;
  if (r.out.is_null()) {
    r.fault = "the level could not be set up";
    return r;
  }
  r.frames = r.out["frames"].get<std::uint64_t>();
  if (r.frames == 0) return r;
  r.planner_ms = planner / double(r.frames);
  r.game_ms = (total - planner) / double(r.frames);
  r.planner_p50_ms = median(calls);
  if (rec && r.fault.empty() && r.out != rec->out)
    r.fault = "the replay ended otherwise than the autopilot's run: " + r.out.dump() + " against " + rec->out.dump();
  return r;
}

// One round of the baseline build's benchmark of the same level, or an empty
// object when it could not be had.
nlohmann::json baseline_round(const std::string& bench, const std::string& name) {
  const std::string cmd = "WB_BASELINE_BENCH= WB_PLANNER_ROUNDS=1 '" + bench + "' '--benchmark_filter=^" + name +
                          "/' --benchmark_format=json 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return nlohmann::json::object();
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) text.append(buf, n);
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("benchmarks")) return nlohmann::json::object();
  for (const auto& b : doc["benchmarks"])
    if (b.value("name", "").rfind(name + "/", 0) == 0 && b.contains("planner_ms") && b.contains("game_ms")) return b;
  return nlohmann::json::object();
}

void BM_Planner(benchmark::State& state, const std::string& layout) {
  const Round rec = play(layout, nullptr);
  if (rec.out.is_null() || rec.out["result"] != "win") {
    state.SkipWithError(("the autopilot's run did not reach the flag: " + rec.out.dump()).c_str());
    return;
  }
  const char* env = std::getenv("WB_BASELINE_BENCH");
  const std::string baseline = env ? env : "";
  std::vector<double> planner, game, p50, base_planner, base_game;
  for (auto _ : state) {
    const Round r = play(layout, &rec);
    if (!r.fault.empty()) {
      state.SkipWithError(r.fault.c_str());
      return;
    }
    planner.push_back(r.planner_ms);
    game.push_back(r.game_ms);
    p50.push_back(r.planner_p50_ms);
    if (!baseline.empty()) {
      state.PauseTiming();
      const nlohmann::json b = baseline_round(baseline, "BM_Planner/" + layout);
      if (b.contains("planner_ms")) {
        base_planner.push_back(b["planner_ms"].get<double>());
        base_game.push_back(b["game_ms"].get<double>());
      }
      state.ResumeTiming();
    }
  }
  state.counters["frames"] = double(rec.out["frames"].get<std::uint64_t>());
  state.counters["planner_ms"] = median(planner);
  state.counters["game_ms"] = median(game);
  state.counters["planner_p50_ms"] = median(p50);
  state.counters["planner_share"] = median(planner) / (median(planner) + median(game));
  if (!base_planner.empty()) {
    state.counters["base_planner_ms"] = median(base_planner);
    state.counters["base_game_ms"] = median(base_game);
    state.counters["planner_speedup"] = median(base_planner) / median(planner);
  } else if (!baseline.empty()) {
    state.SkipWithError(("the baseline " + baseline + " gave no figure").c_str());
  }
}

// Rounds per level (WB_PLANNER_ROUNDS, 3 by default); a baseline round is one.
int rounds() {
  const char* e = std::getenv("WB_PLANNER_ROUNDS");
  const int n = e ? std::atoi(e) : 3;
  return n > 0 ? n : 3;
}

const int registered = [] {
  for (const char* layout : {"Level1", "Level12", "Level30"})
    benchmark::RegisterBenchmark(("BM_Planner/" + std::string(layout)).c_str(), BM_Planner, std::string(layout))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds());
  return 0;
}();

}  // namespace
