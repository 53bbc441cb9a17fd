// How long the largest screen layout ("Main Menu", the biggest of the
// screens, menus and backgrounds) takes to read and to build with its bodies,
// beside a bare nlohmann parse of the same bytes; BM_Ratio_Load prints both
// from one run and their ratio. BM_Ratio_SetUp/<level> sets each level of
// the catalogue up in a run that draws nothing beside one that draws, which
// reads the level's pictures as it is set up.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/play.h"
#include "bench/bench_clock.h"
#include "bench/bench_game.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/resources_sdl.h"
#include "flow/game.h"
#include "services/level_catalogue.h"
#include "layout/layout_file.h"
#include "layout/runtime.h"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// The largest layout the game loads at start-up, the same one every run.
std::string largest_layout() { return "Main Menu"; }

void BM_ReadLargestLayout(benchmark::State& state) {
  std::string name = largest_layout();
  std::ifstream in(fs::path(WB_SOURCE_DIR) / "levels" / (name + ".json"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  for (auto _ : state) {
    auto r = wb::layout::read_layout_text(text, name);
    if (!r) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.file);
  }
  state.SetLabel(name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLargestLayout)->Unit(benchmark::kMillisecond);

// Reading, parsing, building and bodies: what load_layout costs the game.
void BM_LoadLargestLayout(benchmark::State& state) {
  std::string name = largest_layout();
  wb::EngineOptions o;
  o.data_dir = WB_SOURCE_DIR;
  wb::Engine engine(o);
  engine.system.quiet = true;
  wb::PhysicsWorld world(engine);
  wb::LoadOptions opts;
  opts.physics = &world;
  for (auto _ : state) {
    auto r = wb::load_layout(engine, name, opts);
    if (!r) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    state.PauseTiming();
    r.layout->remove();
    world.step();
    state.ResumeTiming();
  }
  state.SetLabel(name);
}
BENCHMARK(BM_LoadLargestLayout)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same bytes parsed by nlohmann alone, into its plain and its
// order-keeping document: what reading the file costs before our checks.
template <class Doc>
void BM_BareParseLargestLayout(benchmark::State& state) {
  std::string name = largest_layout();
  std::ifstream in(fs::path(WB_SOURCE_DIR) / "levels" / (name + ".json"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  for (auto _ : state) {
    auto doc = Doc::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetLabel(name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_TEMPLATE(BM_BareParseLargestLayout, nlohmann::json)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BareParseLargestLayout, nlohmann::ordered_json)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// This thread's CPU time in milliseconds: a loaded machine's waits are not ours.
using wb::bench::cpu_ms;

// load_layout (the file read, checked and built with its bodies), the reader
// alone, and nlohmann's plain parse of the same bytes, taken in turn so load
// on the machine falls on all alike.
void BM_Ratio_Load(benchmark::State& state) {
  std::string name = largest_layout();
  std::ifstream in(fs::path(WB_SOURCE_DIR) / "levels" / (name + ".json"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  wb::EngineOptions o;
  o.data_dir = WB_SOURCE_DIR;
  wb::Engine engine(o);
  engine.system.quiet = true;
  wb::PhysicsWorld world(engine);
  wb::LoadOptions opts;
  opts.physics = &world;
  double load = 0, read = 0, bare = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    double t0 = cpu_ms();
    auto r = wb::load_layout(engine, name, opts);
    double t1 = cpu_ms();
    if (!r) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    r.layout->remove();
    world.step();
    double t2 = cpu_ms();
    auto file = wb::layout::read_layout_text(text, name);
    double t3 = cpu_ms();
    auto doc = nlohmann::json::parse(text);
    double t4 = cpu_ms();
    benchmark::DoNotOptimize(file);
    benchmark::DoNotOptimize(doc);
    load += t1 - t0;
    read += t3 - t2;
    bare += t4 - t3;
    ++n;
  }
  if (n == 0) return;
  state.counters["load_ms"] = load / static_cast<double>(n);
  state.counters["read_ms"] = read / static_cast<double>(n);
  state.counters["bare_ms"] = bare / static_cast<double>(n);
  state.counters["ratio"] = bare > 0 ? load / bare : 0;
  state.counters["read_ratio"] = bare > 0 ? read / bare : 0;
  state.SetLabel(name);
}
BENCHMARK(BM_Ratio_Load)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A level's set-up (Game::setup_level, this thread's CPU time) in a fresh
// engine that draws nothing, as the tests, the bots and the sweeps run,
// beside the same in one that draws, which reads every picture the level
// and its effects may show as it is set up, as the window does; taken in
// turn so load on the machine falls on both alike. ratio = undrawn / drawn;
// pictures: the files the drawing set-up read (the other reads none).
void BM_Ratio_SetUp(benchmark::State& state, std::string layout) {
  double undrawn = 0, drawn = 0;
  std::size_t pictures = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    for (const bool draws : {false, true}) {
      wb::EngineOptions eo = wb::bench_engine_options();
      eo.draws = draws;
      wb::Engine engine(eo);
      engine.system.quiet = true;
      wb::Game game(engine, wb::bench_game_options());
      game.startup();
      wb::LevelRequest req;
      req.layout = layout;
      req.level_index = wb::level_index_of(layout);
      std::string why;
      const double t0 = cpu_ms();
      const bool ok = game.setup_level(req, &why);
      (draws ? drawn : undrawn) += cpu_ms() - t0;
      if (!ok) {
        state.SkipWithError(why.c_str());
        return;
      }
      if (const auto* res = dynamic_cast<const wb::SdlResources*>(&engine.backend->resources()); res && draws)
        pictures = res->files_read();
      game.leave_level();
    }
    ++n;
  }
  if (n == 0) return;
  state.counters["undrawn_ms"] = undrawn / static_cast<double>(n);
  state.counters["drawn_ms"] = drawn / static_cast<double>(n);
  state.counters["ratio"] = drawn > 0 ? undrawn / drawn : 0;
  state.counters["pictures"] = static_cast<double>(pictures);
}

// One case per level of the catalogue, in play order.
const bool kEveryLevel = [] {
  for (const std::string& layout : wb::catalogue_layouts())
    benchmark::RegisterBenchmark(("BM_Ratio_SetUp/" + layout).c_str(), BM_Ratio_SetUp, layout)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
