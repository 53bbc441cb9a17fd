// The worst a layout may hold, played: Level 2 with bodies stacked over one
// another up to the bounds a layout and the physics world keep, beside
// Level 2 as shipped, in the same run, round for round.
//
//   shipped: levels/Level2.json as it is.
//   bounds:  its repeated bounds layer (ceiling, floor and two blocks, each
//            tiled) copied over itself until the layout's 1024 body shapes
//            are reached; the tile copies take the world to its 1536 shapes,
//            and the copies past that are not made. Every copy moves against
//            the level's frame each step, so Box2D pairs each with all.
//   dynamic: 127 dynamic bodies at one place that all collide with one
//            another, beside the hero: the layout's most.
//
// Each plays the game's own frames (flow, hero, physics, NPCs, HUD; no
// drawing) with the same taps, the hero kept alive, and prints its frames a
// second; the game needs 30.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_clock.h"
#include "app/play.h"
#include "bench/bench_game.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "layout/layout_file.h"

namespace {

using J = nlohmann::ordered_json;
constexpr std::uint64_t kFrames = 450;

J level2() {
  std::ifstream in(std::string(WB_SOURCE_DIR) + "/levels/Level2.json", std::ios::binary);
  return J::parse(in);
}

J& layer(J& doc, const char* name) {
  for (J& l : doc["layers"])
    if (l["name"] == name) return l;
  throw std::runtime_error(std::string("Level2 has no layer ") + name);
}

int body_shapes(const J& doc) {
  int n = 0;
  for (const J& l : doc["layers"])
    for (const J& o : l["objects"])
      if (o["physics"]["isEnabled"].get<bool>()) n += int(o["physics"]["shapes"].size());
  return n;
}

std::shared_ptr<const wb::layout::LayoutFile> read(const J& doc) {
  auto r = wb::layout::read_layout_text(doc.dump(), "levels/Level2.json");
  if (!r) throw std::runtime_error(r.error);
  return r.file;
}

std::shared_ptr<const wb::layout::LayoutFile> stacked_bounds() {
  J doc = level2();
  J& objs = layer(doc, "Boundries")["objects"];
  const J originals = objs;
  for (int k = 0; body_shapes(doc) + 4 <= wb::layout::kMaxBodyShapes; ++k)
    for (J o : originals) {
      o["name"] = o["name"].get<std::string>() + "_" + std::to_string(k);
      objs.push_back(o);
    }
  return read(doc);
}

std::shared_ptr<const wb::layout::LayoutFile> stacked_dynamic() {
  J doc = level2();
  J& objs = layer(doc, "Player")["objects"];
  J block;
  for (const J& o : objs)
    if (o["name"] == "rescue") block = o;
  block["physics"]["bodyType"] = "dynamic";
  block["physics"]["gravityScale"] = 0;
  for (J& s : block["physics"]["shapes"]) s["maskBits"] = 0xFFFF;
  for (int k = 0; k < wb::layout::kMaxDynamicBodies - 1; ++k) {
    J o = block;
    o["name"] = "block_" + std::to_string(k);
    objs.push_back(o);
  }
  return read(doc);
}

// Seconds of the frames alone (set-up outside the clock).
double play(const std::shared_ptr<const wb::layout::LayoutFile>& file, int* bodies = nullptr, int* shapes = nullptr) {
  wb::BenchGame bench;
  wb::Game& game = bench.game;
  wb::PlayOptions o;
  o.layout = "Level2";
  o.file = file;
  o.never_die = true;
  o.frames = kFrames;
  for (std::uint64_t f = 1; f < kFrames; f += 9) o.taps.push_back(f);
  std::chrono::steady_clock::time_point t0;
  const auto out = wb::play_level(game, o, [&](std::uint64_t f) {
    if (f == 0) t0 = std::chrono::steady_clock::now();
    if (f == 1 && bodies) *bodies = int(game.physics.body_count());
    if (f == 1 && shapes) *shapes = int(game.physics.shape_count());
    return true;
  }, nullptr);
  if (out.is_null()) throw std::runtime_error("Level2 did not set up");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

using wb::bench::median;

void BM_StackedRatio(benchmark::State& state) {
  std::shared_ptr<const wb::layout::LayoutFile> shipped, bounds, dynamic;
  try {
    shipped = read(level2());
    bounds = stacked_bounds();
    dynamic = stacked_dynamic();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<double> s, b, d;
  int shipped_bodies = 0, bound_bodies = 0, dynamic_bodies = 0;
  int shipped_shapes = 0, bound_shapes = 0, dynamic_shapes = 0;
  for (auto _ : state) {
    s.push_back(play(shipped, &shipped_bodies, &shipped_shapes));
    b.push_back(play(bounds, &bound_bodies, &bound_shapes));
    d.push_back(play(dynamic, &dynamic_bodies, &dynamic_shapes));
  }
  auto fps = [](double seconds) { return double(kFrames) / seconds; };
  state.counters["shipped_fps"] = fps(median(s));
  state.counters["bounds_fps"] = fps(median(b));
  state.counters["dynamic_fps"] = fps(median(d));
  state.counters["bounds_slowdown"] = median(b) / median(s);
  state.counters["dynamic_slowdown"] = median(d) / median(s);
  std::printf("Level 2, %llu frames, frames a second (30 needed):\n"
              "  shipped            %4d bodies  %4d shapes  %8.0f\n"
              "  bounds stacked     %4d bodies  %4d shapes  %8.0f  (%.1fx the time of a frame)\n"
              "  dynamic stacked    %4d bodies  %4d shapes  %8.0f  (%.1fx)\n",
              static_cast<unsigned long long>(kFrames), shipped_bodies, shipped_shapes, fps(median(s)), bound_bodies,
              bound_shapes, fps(median(b)), median(b) / median(s), dynamic_bodies, dynamic_shapes, fps(median(d)),
              median(d) / median(s));
}
BENCHMARK(BM_StackedRatio)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
