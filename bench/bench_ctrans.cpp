// Cost of one frame step with many live entries, and of creating and
// cancelling entries in bulk.
#include <benchmark/benchmark.h>

#include "services/ctrans.h"

using namespace wb;

static void BM_CtransStep(benchmark::State& state) {
  double clock = 0;
  // The lambda reads `clock` by reference, so the loop sets the time itself; `clock` is declared
  // first to outlive `ct`.
  Ctrans ct([&] { return clock; });
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto r = std::make_shared<Record>();
    r->fields.set("x", 0.0);
    r->fields.set("alpha", 1.0);
    ct.to(r, {.to = {{"x", 100}, {"alpha", 0}}, .time = 1000, .loops = -1});
  }
  for (auto _ : state) {
    // One 30 fps frame, about 33.3 ms, so a 1000 ms pass takes 30 iterations.
    clock += 1000.0 / 30;
    ct.onEnterFrame(clock);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CtransStep)->Arg(10)->Arg(100)->Arg(1000);

static void BM_CtransCreateAndCancelGroup(benchmark::State& state) {
  double clock = 0;
  Ctrans ct([&] { return clock; });
  const int n = static_cast<int>(state.range(0));
  auto target = std::make_shared<Record>();
  for (auto _ : state) {
    // Odd `i` joins "boss", even "boss_fire": 5 each for n = 10. The clock stays at 0, so no 500
    // ms delay runs out.
    for (int i = 0; i < n; ++i)
      ct.to(target, {.delay = 500, .group = (i % 2) ? "boss" : "boss_fire"});
    ct.cancelGroup("boss");
    // Clears what the group cancel left, so entries don't pile up across iterations.
    ct.cancelAll();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CtransCreateAndCancelGroup)->Arg(10)->Arg(100)->Arg(1000);
