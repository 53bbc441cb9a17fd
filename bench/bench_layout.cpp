// How long the largest screen layout ("Main Menu", the biggest of the
// screens, menus and backgrounds) takes to read and to build with its bodies,
// beside a bare nlohmann parse of the same bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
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
