// Cost of drawing real frames of the game with the headless (software)
// renderer: Level 1 at several points of a run and at its flag, Level 2, and
// the Main Menu, each against the 33.3 ms a frame has at 30 frames a second.
// BM_Level1Copies draws frame 600 of Level 1 with 1, 2, 4 and 8 copies of the
// course laid end to end: what is on screen is the same, so the cost should
// barely move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "layout/runtime.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 30.0;

struct Session {
  std::unique_ptr<wb::Engine> engine;
  std::unique_ptr<wb::Game> game;
};

Session make_session() {
  Session s;
  wb::EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  s.engine = std::make_unique<wb::Engine>(eo);
  s.engine->system.quiet = true;
  wb::GameOptions go;
  go.load_save = false;
  s.game = std::make_unique<wb::Game>(*s.engine, go);
  return s;
}

// A copy of a leaf object (no children), `dx` further along its layer.
void copy_leaf(wb::Stage& st, const wb::DisplayRef& parent, const wb::DisplayObject& o, double dx) {
  wb::DisplayRef c;
  switch (o.kind) {
    case wb::Kind::Image:
      c = o.sheet ? st.new_sheet_image(parent, o.sheet, o.frame, o.width, o.height)
                  : st.new_image(parent, o.image, o.width, o.height);
      break;
    case wb::Kind::Rect:
      c = st.new_rounded_rect(parent, 0, 0, o.width, o.height, o.cornerRadius);
      break;
    case wb::Kind::Ellipse:
      c = st.new_ellipse(parent, 0, 0, o.width, o.height);
      break;
    case wb::Kind::Polygon:
      c = st.new_polygon(parent, o.points);
      c->points = o.points;
      break;
    default:
      return;
  }
  c->x = o.x + dx;
  c->y = o.y;
  c->anchorX = o.anchorX, c->anchorY = o.anchorY;
  c->xScale = o.xScale, c->yScale = o.yScale;
  c->rotation = o.rotation;
  c->alpha = o.alpha;
  c->isVisible = o.isVisible;
  c->fill = o.fill;
  c->tint = o.tint;
  c->strokeWidth = o.strokeWidth;
  c->stroke = o.stroke;
}

// Lays `copies - 1` more copies of every layer's leaves of the level after it.
void multiply_level(Session& s, int copies) {
  if (copies <= 1 || !s.game->myLevel) return;
  const double span = s.game->Level_width > 0 ? s.game->Level_width : 30000;
  for (const auto& [name, layer] : s.game->myLevel->layers) {
    if (!layer || !layer->view) continue;
    const std::vector<wb::DisplayRef> kids = layer->view->children();
    for (int k = 1; k < copies; ++k)
      for (const auto& ch : kids)
        if (ch && ch->children().empty()) copy_leaf(s.engine->stage, layer->view, *ch, span * k);
  }
}

// Plays `layout` (autopilot, kept alive) up to frame `at` (0: the frame the
// flag is reached) and leaves the game standing there.
bool play_to(Session& s, const std::string& layout, std::uint64_t at, int copies, std::string* why) {
  wb::PlayOptions o;
  o.layout = layout;
  o.autopilot = true;
  o.never_die = true;
  bool multiplied = false;
  const auto out = wb::play_level(*s.game, o, [&](std::uint64_t f) {
    if (!multiplied) {
      multiply_level(s, copies);
      multiplied = true;
    }
    if (at > 0 && f >= at) return false;
    if (at == 0 && s.game->Avatar && s.game->avatar_state() == "victory") return false;
    return true;
  }, why);
  return !out.is_null();
}

void report(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["ms_per_frame"] = median;
  state.counters["budget_ms"] = kFrameBudgetMs;
  state.counters["x_real_time"] = kFrameBudgetMs / median;
}

void draw_frames(benchmark::State& state, wb::Engine& e) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    e.render();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, ms);
}

void BM_DrawLevel(benchmark::State& state, const char* layout, std::uint64_t frame) {
  Session s = make_session();
  std::string why;
  if (!play_to(s, layout, frame, 1, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  draw_frames(state, *s.engine);
}
BENCHMARK_CAPTURE(BM_DrawLevel, Level1_frame1, "Level1", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawLevel, Level1_frame300, "Level1", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawLevel, Level1_frame600, "Level1", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawLevel, Level1_frame900, "Level1", 900)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawLevel, Level1_flag, "Level1", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawLevel, Level2_frame600, "Level2", 600)->Unit(benchmark::kMillisecond);

void BM_Level1Copies(benchmark::State& state) {
  Session s = make_session();
  std::string why;
  if (!play_to(s, "Level1", 600, static_cast<int>(state.range(0)), &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  draw_frames(state, *s.engine);
}
BENCHMARK(BM_Level1Copies)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_DrawMainMenu(benchmark::State& state) {
  Session s = make_session();
  wb::ScreensFlow flow(*s.game);
  flow.start();
  // Past the logo and loading screens and into the title's menu.
  for (int i = 0; i < 600 && flow.screen() != "menu"; ++i) s.engine->run_frames(1);
  s.engine->run_frames(60);
  draw_frames(state, *s.engine);
}
BENCHMARK(BM_DrawMainMenu)->Unit(benchmark::kMillisecond);

}  // namespace
