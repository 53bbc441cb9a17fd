// Cost of a dark level's shade over a whole 960 by 640 view, the light
// moving down the screen a fraction of a pixel a frame as a hero's does:
// drawn in the processor's widest lanes (ours) and in the plain ones every
// processor has (plain), in alternating batches of one run so load on the
// machine falls on both alike; ratio = ours / plain.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "engine/raster/light_shade.h"
#include "engine/raster/lanes.h"

namespace {

void BM_ShadeOverView(benchmark::State& state) {
  constexpr int kW = 960, kH = 640, kBatch = 5;
  std::mt19937 rng(3);
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kW) * kH);
  for (std::uint32_t& p : under) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  std::vector<std::uint32_t> px = under;
  const wb::PixelTarget to{px.data(), kW, 0, 0, kW, kH};
  // The game's light: lit within 150 pixels, dark from 340 on.
  wb::LightShade s{288.0001, 300.0, 150, 340, 0xD100000Au};
  std::vector<double> ours, plain;
  auto time = [&](wb::ShadeLanes lanes, std::vector<double>& ms) {
    for (int i = 0; i < kBatch; ++i) {
      px = under;
      s.y += 0.37;
      if (s.y > 600) s.y = 40;
      const double t0 = wb::bench::cpu_ms();
      wb::draw_shade(to, s, lanes);
      ms.push_back(wb::bench::cpu_ms() - t0);
    }
  };
  for (auto _ : state) {
    time(wb::ShadeLanes::Widest, ours);
    time(wb::ShadeLanes::Plain, plain);
  }
  const double a = wb::bench::median(ours), b = wb::bench::median(plain);
  state.counters["ms_ours"] = a;
  state.counters["ms_plain"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["wide_lanes"] = wb::has_wide_lanes() ? 1 : 0;
}
BENCHMARK(BM_ShadeOverView)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
