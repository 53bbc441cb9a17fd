// Coins taken by the thousand in one frame (a ring of 1000 at radius 1, a
// chest's burst): the floating score each coin shows, placed clear of those
// showing, and the burst's tweens cancelled coin by coin. Ours beside the
// way both once were, in the same run:
//
//   texts:  FloatingTexts::show for every coin, text and tweens made, beside
//           the placement alone as it once was, weighing every other text
//           still showing with a look at each moment of its flight in every
//           pass (about n^3; measured at 100 coins and scaled to 1000, as
//           1000 would take minutes).
//   tweens: cancel_target for each of 1000 burst coins (two tweens each)
//           beside a cancel that looks at every live tween for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_game.h"
#include "engine/tween.h"
#include "flow/floating_texts.h"

namespace {

using wb::bench::cpu_ms;
using wb::bench::median;

constexpr int kCoins = 1000, kOldCoins = 100;
constexpr double kTextMs = 1000, kTextSize = 28.8;  // a coin's: 3 % of the width, for 1000 ms

// The placement as it once was: every other still showing, every pass
// looking at each moment of each one's flight again.
double old_clear_shift(const wb::FloatPath& fresh, const std::vector<wb::FloatPath>& others) {
  double shift = 0;
  for (std::size_t pass = 0; pass <= others.size(); ++pass) {
    bool moved = false;
    for (const wb::FloatPath& o : others) {
      if (fresh.right <= o.left || o.right <= fresh.left) continue;
      double up = -std::numeric_limits<double>::infinity(), down = up;
      for (double s = 0; s <= std::max(fresh.ms, 0.0) && o.shows(s); s += 1000.0 / 60) {
        const double f = fresh.risen(s) - shift, r = o.risen(s);
        up = std::max(up, fresh.bottom - f - (o.top - r) + 2);
        down = std::max(down, o.bottom - r - (fresh.top - f) + 2);
      }
      if (up <= 0 || down <= 0) continue;
      shift += up <= down ? -up : down;
      moved = true;
    }
    if (!moved) break;
  }
  return shift;
}

// Ms of showing n coins' texts at one place, as taking them does.
double ours_texts(int n) {
  wb::BenchGame bench;
  wb::FloatingTexts texts(bench.game);
  const auto group = bench.engine.stage.new_group(bench.engine.stage.root());
  const double t0 = cpu_ms();
  for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(texts.show(group, "100", {480, 300}, kTextSize, kTextMs));
  return cpu_ms() - t0;
}

double old_texts(int n) {
  std::vector<wb::FloatPath> shown;
  const double t0 = cpu_ms();
  for (int i = 0; i < n; ++i) {
    wb::FloatPath p;
    p.left = 460, p.right = 500, p.top = 280, p.bottom = 316;
    p.rise = wb::FloatingTexts::kRiseUnits;
    p.ms = kTextMs;
    const double shift = old_clear_shift(p, shown);
    p.top += shift, p.bottom += shift;
    shown.push_back(p);
  }
  benchmark::DoNotOptimize(shown.back().top);
  return cpu_ms() - t0;
}

struct Coin : wb::Tweenable {
  double x = 0, alpha = 1;
  double get_number(std::string_view k) const override { return k == "x" ? x : alpha; }
  void set_number(std::string_view k, double v) override { (k == "x" ? x : alpha) = v; }
};

// Ms of cancelling each burst coin's two tweens, with all of them live;
// `scan` looks at every live tween for each coin as the cancel once did.
double cancel_burst(bool scan) {
  wb::TweenManager tm;
  std::vector<std::shared_ptr<Coin>> coins;
  std::vector<std::weak_ptr<Coin>> made_for;  // the tweens' targets, for the scan
  for (int i = 0; i < kCoins; ++i) {
    coins.push_back(std::make_shared<Coin>());
    for (const char* key : {"x", "alpha"}) {
      wb::TweenParams p;
      p.to = {{key, 100}};
      p.time = 500;
      tm.to(coins.back(), p);
      made_for.push_back(coins.back());
    }
  }
  std::vector<bool> dead(made_for.size());
  const double t0 = cpu_ms();
  for (const auto& c : coins) {
    if (scan) {
      for (std::size_t i = 0; i < made_for.size(); ++i) {
        const auto p = made_for[i].lock();
        if (!p || p.get() == c.get()) dead[i] = true;
      }
    } else {
      tm.cancel_target(c.get());
    }
  }
  benchmark::DoNotOptimize(dead);
  return cpu_ms() - t0;
}

void BM_CoinsRatio(benchmark::State& state) {
  std::vector<double> ours, ours_small, old_small, cancel, scan;
  for (auto _ : state) {
    ours.push_back(ours_texts(kCoins));
    ours_small.push_back(ours_texts(kOldCoins));
    old_small.push_back(old_texts(kOldCoins));
    cancel.push_back(cancel_burst(false));
    scan.push_back(cancel_burst(true));
  }
  const double scale = double(kCoins) / kOldCoins, old_scaled = median(old_small) * scale * scale * scale;
  state.counters["texts_ms"] = median(ours);
  state.counters["old_texts_ms_scaled"] = old_scaled;
  state.counters["cancel_ms"] = median(cancel);
  state.counters["scan_cancel_ms"] = median(scan);
  std::printf("%d coins taken in one frame, ms of CPU:\n"
              "  texts, ours                    %10.2f   (%d coins: %.2f)\n"
              "  texts, every other weighed     %10.0f   (%d coins: %.2f, times %.0f)\n"
              "  tweens cancelled, ours         %10.3f\n"
              "  tweens cancelled by a scan     %10.3f   (%.0fx ours)\n",
              kCoins, median(ours), kOldCoins, median(ours_small), old_scaled, kOldCoins, median(old_small),
              scale * scale * scale, median(cancel), median(scan), median(scan) / std::max(median(cancel), 1e-9));
}
BENCHMARK(BM_CoinsRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
