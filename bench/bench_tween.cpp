// Cost of a frame's tween and timer pass with many live entries.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/tween.h"

namespace {

// Any key but "x" reads and writes alpha, so the two keys tweened below reach separate fields.
struct Target : wb::Tweenable {
  double x = 0, alpha = 1;
  double get_number(std::string_view k) const override { return k == "x" ? x : alpha; }
  void set_number(std::string_view k, double v) override { (k == "x" ? x : alpha) = v; }
};

void BM_TweenUpdate(benchmark::State& state) {
  wb::TweenManager tm;
  std::vector<std::shared_ptr<Target>> targets;
  for (int i = 0; i < state.range(0); ++i) {
    targets.push_back(std::make_shared<Target>());
    wb::TweenParams p;
    p.to = {{"x", 100}, {"alpha", 0}};
    p.time = 1000;
    p.iterations = 0;
    p.transition = wb::easing::out_bounce;
    tm.to(targets.back(), p);
  }
  double now = 0;
  for (auto _ : state) {
    // The clock is simulated: each pass moves it on 33.3, so a tween of 1000 spans about 30
    // updates.
    tm.update(now += 33.3);
    benchmark::DoNotOptimize(targets.front()->x);
  }
  // Counts one item per tween per update, so the rates for 10, 100 and 1000 compare directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdate)->Arg(10)->Arg(100)->Arg(1000);

// Short tweens that finish and are replaced from their own completion.
void BM_TweenChurn(benchmark::State& state) {
  wb::TweenManager tm;
  auto target = std::make_shared<Target>();
  std::function<void()> again;
  // The lambda holds a reference to `again` itself, so that variable must outlive every update
  // that can complete a tween.
  again = [&] {
    wb::TweenParams p;
    p.to = {{"x", 1}};
    // Shorter than the 33.3 step, so a tween does not outlast one step.
    p.time = 30;
    p.onComplete = again;
    tm.to(target, p);
  };
  for (int i = 0; i < state.range(0); ++i) again();
  double now = 0;
  for (auto _ : state) tm.update(now += 33.3);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenChurn)->Arg(100);

void BM_TimersUpdate(benchmark::State& state) {
  wb::Timers timers;
  int calls = 0;
  // Delays lie one apart, 100 to 1099 for 1000 timers, so one step spans about 33 of them.
  for (int i = 0; i < state.range(0); ++i) timers.after(100 + i, [&] { ++calls; }, 0);
  double now = 0;
  for (auto _ : state) timers.update(now += 33.3);
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimersUpdate)->Arg(100)->Arg(1000);

}  // namespace
