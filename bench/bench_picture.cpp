// Cost of the turned, scaled, tinted and faded pictures of a boss fight's
// smoke trail: 700 soft round particles of 64 by 64 texels shown 20 to 45
// pixels across, each turned its own way, in a dusky colour fading out,
// over a 960 by 640 frame, drawn in the processor's widest lanes (ours)
// and a pixel at a time (plain, the reference), in alternating batches of
// one run so load on the machine falls on both alike; ratio = ours / plain.
// Also the time per pixel covered (ns_per_pixel), beside a plain blended
// copy of as many pixels (copy_ns_per_pixel).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "engine/raster/picture_copy.h"
#include "engine/raster/pixel_blend.h"
#include "engine/raster/lanes.h"

namespace {

constexpr int kW = 960, kH = 640, kParticles = 700, kTexels = 64;

std::shared_ptr<const wb::PmPicture> soft_dot() {
  std::vector<std::uint32_t> argb(kTexels * kTexels);
  for (int y = 0; y < kTexels; ++y)
    for (int x = 0; x < kTexels; ++x) {
      const double d = std::hypot(x + 0.5 - kTexels / 2.0, y + 0.5 - kTexels / 2.0) / (kTexels / 2.0);
      const auto a = static_cast<std::uint32_t>(std::lround(255 * std::clamp(1 - d, 0.0, 1.0)));
      argb[static_cast<std::size_t>(y * kTexels + x)] = a << 24 | 0xFFFFFFu;
    }
  return wb::PmPicture::from_argb(argb.data(), kTexels, kTexels, kTexels);
}

struct Particle {
  wb::PlacedQuad at;
  std::uint32_t mod;
};

std::vector<Particle> trail(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Particle> out;
  for (int i = 0; i < kParticles; ++i) {
    const double size = 20 + 25 * u(rng), turn = u(rng) * 6.283185307179586;
    const double x = 100 + 700 * u(rng), y = 100 + 400 * u(rng);
    const double c = std::cos(turn) * size / 2, s = std::sin(turn) * size / 2;
    auto corner = [&](double dx, double dy) { return wb::Point{x + dx * c - dy * s, y + dx * s + dy * c}; };
    const auto alpha = static_cast<std::uint32_t>(140 * u(rng));
    out.push_back({wb::place_quad({corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)}), alpha << 24 | 0x59406Au});
  }
  return out;
}

void BM_SmokeTrail(benchmark::State& state) {
  constexpr int kBatch = 3;
  std::mt19937 rng(7);
  const auto pic = soft_dot();
  const std::vector<Particle> parts = trail(rng);
  std::vector<std::uint32_t> under(static_cast<std::size_t>(kW) * kH);
  for (std::uint32_t& p : under) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  std::vector<std::uint32_t> px = under;
  const wb::PixelTarget to{px.data(), kW, 0, 0, kW, kH};
  double covered = 0;
  for (const Particle& p : parts) covered += static_cast<double>(p.at.w - 2) * (p.at.h - 2);
  std::vector<double> ours, plain, copy;
  auto time = [&](wb::PictureLanes lanes, std::vector<double>& ms) {
    for (int i = 0; i < kBatch; ++i) {
      px = under;
      const double t0 = wb::bench::cpu_ms();
      for (const Particle& p : parts) wb::draw_picture(to, *pic, p.at, p.mod, lanes);
      ms.push_back(wb::bench::cpu_ms() - t0);
    }
  };
  // As many pixels blended as they are, a row of each particle's box at a time.
  std::vector<std::uint32_t> row(kTexels, 0x80402010u);
  auto time_copy = [&] {
    for (int i = 0; i < kBatch; ++i) {
      px = under;
      const double t0 = wb::bench::cpu_ms();
      for (const Particle& p : parts)
        for (int y = 1; y + 1 < p.at.h; ++y)
          wb::over_each(px.data() + static_cast<std::ptrdiff_t>(p.at.y + y) * kW + p.at.x + 1, row.data(),
                        std::min(p.at.w - 2, kTexels));
      copy.push_back(wb::bench::cpu_ms() - t0);
    }
  };
  for (auto _ : state) {
    time(wb::PictureLanes::Widest, ours);
    time(wb::PictureLanes::Plain, plain);
    time_copy();
  }
  const double a = wb::bench::median(ours), b = wb::bench::median(plain), c = wb::bench::median(copy);
  state.counters["ms_ours"] = a;
  state.counters["ms_plain"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["ns_per_pixel"] = a * 1e6 / covered;
  state.counters["copy_ns_per_pixel"] = c * 1e6 / covered;
  state.counters["wide_lanes"] = wb::has_wide_lanes() ? 1 : 0;
}
BENCHMARK(BM_SmokeTrail)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
