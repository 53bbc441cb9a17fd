// Cost of drawing real frames of the game with the headless (software)
// renderer: Level 1 at several points of a run and at its flag, Level 2, and
// the Main Menu. Each prints its median milliseconds per frame (this thread's
// CPU time, so a loaded machine's waits are not counted) beside the 33.3 ms a
// frame has at 30 frames a second, and how many times real time that is.
// BM_DrawEachFrame draws every frame of each level of the catalogue once,
// in play order, as the game does, against a goal of ten times real time
// (3.3 ms) a frame.
// BM_DrawWindow shows frame 600 of Level 1 in windows of several sizes drawn
// in software, as the window does and drawn straight at the window's scale.
// BM_Level1Copies draws frame 600 of Level 1 once as it is and once with 2, 4
// or 8 times its objects (copies laid end to end after the course), in
// alternating batches of one run: what is on screen is the same, so the
// ratio of the two should stay near 1. BM_Level1CopiesPlaying does so while
// the level plays on.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_game.h"
#include "engine/backend.h"
#include "engine/content_frame.h"
#include "engine/content_stretch.h"
#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "engine/window_picture.h"
#include "flow/game.h"
#include "services/level_catalogue.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "screens/daily_gift_screen.h"
#include "screens/frontend.h"
#include "layout/runtime.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 30.0;

using wb::bench::cpu_ms;

using wb::bench::median;

struct Session {
  std::unique_ptr<wb::Engine> engine;
  std::unique_ptr<wb::Game> game;
};

Session make_session() {
  Session s;
  wb::EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  eo.draws = true;  // a level's pictures are read as it is set up, as the window reads them
  s.engine = std::make_unique<wb::Engine>(eo);
  s.engine->system.quiet = true;
  wb::GameOptions go;
  go.load_save = false;
  s.game = std::make_unique<wb::Game>(*s.engine, go);
  return s;
}

// A copy of what `o` shows (and of its children), `dx` further along its
// parent. Returns how many objects it made.
int copy_shown(wb::Stage& st, const wb::DisplayRef& parent, const wb::DisplayObject& o, double dx) {
  wb::DisplayRef c;
  switch (o.kind) {
    case wb::Kind::Group:
      c = st.new_group(parent);
      c->set_anchor_children(o.anchorChildren());
      c->fields = o.fields;
      break;
    case wb::Kind::Image:
      c = o.sheet() ? st.new_sheet_image(parent, o.sheet(), o.frame(), o.width, o.height)
                  : st.new_image(parent, o.image, o.width, o.height);
      c->frameRefWidth = o.frameRefWidth, c->frameRefHeight = o.frameRefHeight;
      break;
    case wb::Kind::Rect:
      c = st.new_rounded_rect(parent, 0, 0, o.width, o.height, o.cornerRadius);
      break;
    case wb::Kind::Ellipse:
      c = st.new_ellipse(parent, 0, 0, o.width, o.height);
      break;
    case wb::Kind::Polygon:
      c = st.new_polygon(parent, o.points());
      c->set_points(o.points());
      break;
    case wb::Kind::Text:
      c = st.new_text(parent, o.text, 0, 0, o.font, o.fontSize, o.boxWidth);
      c->align = o.align;
      break;
    default:
      return 0;
  }
  c->x = o.x + dx;
  c->y = o.y;
  c->width = o.width, c->height = o.height;
  c->anchorX = o.anchorX, c->anchorY = o.anchorY;
  c->xScale = o.xScale, c->yScale = o.yScale;
  c->rotation = o.rotation;
  c->alpha = o.alpha;
  c->isVisible = o.isVisible;
  c->fill = o.fill;
  c->tint = o.tint;
  c->strokeWidth = o.strokeWidth;
  c->stroke = o.stroke;
  int made = 1;
  for (const auto& ch : std::vector<wb::DisplayRef>(o.children()))
    if (ch) made += copy_shown(st, c, *ch, 0);
  return made;
}

int count_shown(const wb::DisplayObject& o) {
  int n = o.kind == wb::Kind::Group ? 0 : 1;
  for (const auto& ch : o.children())
    if (ch) n += count_shown(*ch);
  return n;
}

// Lays `copies - 1` more copies of everything each layer shows after the
// course, one course length apart. Returns the objects the level shows then.
int multiply_level(Session& s, int copies) {
  if (!s.game->session->myLevel) return 0;
  const double span = s.game->session->Level_width > 0 ? s.game->session->Level_width : 30000;
  int shown = 0;
  for (const auto& [name, layer] : s.game->session->myLevel->layers) {
    if (!layer || !layer->view) continue;
    const std::vector<wb::DisplayRef> kids = layer->view->children();
    for (const auto& ch : kids)
      if (ch) shown += count_shown(*ch);
    for (int k = 1; k < copies; ++k)
      for (const auto& ch : kids)
        if (ch) shown += copy_shown(s.engine->stage, layer->view, *ch, span * k);
  }
  return shown;
}

// Plays `layout` (autopilot, kept alive) up to frame `at` (0: the frame the
// flag is reached) and leaves the game standing there.
bool play_to(Session& s, const std::string& layout, std::uint64_t at, int copies, int* shown, std::string* why) {
  wb::PlayOptions o;
  o.layout = layout;
  o.autopilot = true;
  o.never_die = true;
  bool multiplied = false;
  const auto out = wb::play_level(*s.game, o, [&](std::uint64_t f) {
    if (!multiplied) {
      const int n = multiply_level(s, copies);
      if (shown) *shown = n;
      multiplied = true;
    }
    if (at > 0 && f >= at) return false;
    if (at == 0 && s.game->session->Avatar && s.game->avatar_state() == wb::HeroState::Victory) return false;
    return true;
  }, why);
  return !out.is_null();
}

double draw_once(wb::Engine& e) {
  const double t0 = cpu_ms();
  e.render();
  return cpu_ms() - t0;
}

void draw_frames(benchmark::State& state, wb::Engine& e) {
  for (int i = 0; i < 5; ++i) e.render();  // pictures made once are made
  std::vector<double> ms;
  for (auto _ : state) ms.push_back(draw_once(e));
  const double m = median(ms);
  state.counters["ms_per_frame"] = m;
  state.counters["budget_ms"] = kFrameBudgetMs;
  state.counters["x_real_time"] = m > 0 ? kFrameBudgetMs / m : 0;
}

void BM_DrawLevel(benchmark::State& state, const char* layout, std::uint64_t frame) {
  Session s = make_session();
  std::string why;
  if (!play_to(s, layout, frame, 1, nullptr, &why)) {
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

// Every frame of a level drawn once, in play order, as the game draws it:
// the level flown by the autopilot, kept alive, to its flag, and the stage
// drawn once after each frame (and once as set up, before its first frame:
// frame 0). Only the draw is timed (this thread's CPU time); the autopilot
// plans outside the clock. Per level: the median, 95th and 99th percentile
// of frames 1 on, the worst of them and where it came, frame 0 alone, and
// how many frames 1 on are over the goal of ten times real time (3.3 ms).
// One case per level (`--benchmark_filter=EachFrame/Level24/`). With
// WB_DRAW_TIMES=DIR each case also writes DIR/<level>.txt, a line per frame
// drawn: its number and milliseconds. For a profiler, WB_DRAW_PROFILE=F-L
// draws frames F to L through a function of their own (count those alone
// with valgrind --tool=callgrind --toggle-collect='*draw_profiled*'), and
// WB_DRAW_LAST=N stops the level after frame N. WB_DRAW_HASHES=DIR writes
// DIR/<level>.hashes, each frame's number and a hash of its pixels (read
// from a screenshot, outside the clock), to tell that a faster way of
// drawing draws every frame as before.
constexpr double kGoalMs = kFrameBudgetMs / 10;

// Kept functions of their own, so a profiler can count the draws alone
// (valgrind --tool=callgrind --toggle-collect='*draw_frame_once*'), or
// those of the frames asked for.
__attribute__((noipa)) void draw_frame_once(wb::Engine& e) { e.render(); }
__attribute__((noipa)) void draw_profiled(wb::Engine& e) { e.render(); }

// A hash (FNV-1a) of the bytes of a screenshot of what the engine drew
// last, written to `png`; 0 when it cannot be written or read.
std::uint64_t file_hash(wb::Engine& e, const std::string& png) {
  if (!e.screenshot(png)) return 0;
  std::ifstream in(png, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  for (char c; in.get(c);) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// "F-L" as [F, L]; none (nothing, or not that form) as an empty range.
std::pair<std::uint64_t, std::uint64_t> frame_range(const char* text) {
  unsigned long long f = 1, l = 0;
  if (text) std::sscanf(text, "%llu-%llu", &f, &l);
  return {f, l};
}

// The q-th quantile (0 to 1) of `v` by nearest rank.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void BM_DrawEachFrame(benchmark::State& state, std::string layout) {
  std::vector<double> ms;  // ms[f]: frame f
  const auto [profile_from, profile_to] = frame_range(std::getenv("WB_DRAW_PROFILE"));
  const char* last_text = std::getenv("WB_DRAW_LAST");
  const std::uint64_t last = last_text ? std::strtoull(last_text, nullptr, 10) : wb::kPlayMaxFrames;
  const char* hash_dir = std::getenv("WB_DRAW_HASHES");
  std::ofstream hashes;
  if (hash_dir && *hash_dir) hashes.open(std::string(hash_dir) + "/" + layout + ".hashes");
  const std::string png = std::string(hash_dir ? hash_dir : "") + "/" + layout + ".png";
  for (auto _ : state) {
    ms.clear();
    Session s = make_session();
    wb::PlayOptions o;
    o.layout = layout;
    o.autopilot = true;
    o.never_die = true;
    std::string why;
    const auto out = wb::play_level(*s.game, o, [&](std::uint64_t f) {
      const double t0 = cpu_ms();
      if (f >= profile_from && f <= profile_to)
        draw_profiled(*s.engine);
      else
        draw_frame_once(*s.engine);
      ms.push_back(cpu_ms() - t0);
      if (hashes.is_open()) hashes << f << ' ' << std::hex << file_hash(*s.engine, png) << std::dec << '\n';
      return f < last;
    }, &why);
    if (out.is_null()) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  if (const char* dir = std::getenv("WB_DRAW_TIMES"); dir && *dir) {
    std::ofstream f(std::string(dir) + "/" + layout + ".txt");
    for (std::size_t i = 0; i < ms.size(); ++i) f << i << ' ' << ms[i] << '\n';
  }
  const std::vector<double> played(ms.begin() + std::min<std::size_t>(1, ms.size()), ms.end());
  const auto worst = std::max_element(played.begin(), played.end());
  state.counters["frames"] = static_cast<double>(played.size());
  state.counters["median_ms"] = quantile(played, 0.5);
  state.counters["p95_ms"] = quantile(played, 0.95);
  state.counters["p99_ms"] = quantile(played, 0.99);
  state.counters["worst_ms"] = worst == played.end() ? 0 : *worst;
  state.counters["worst_frame"] = worst == played.end() ? 0 : static_cast<double>(worst - played.begin() + 1);
  state.counters["frame0_ms"] = ms.empty() ? 0 : ms[0];
  state.counters["over_goal"] =
      static_cast<double>(std::count_if(played.begin(), played.end(), [](double m) { return m > kGoalMs; }));
  state.counters["goal_ms"] = kGoalMs;
}

// One case per level of the catalogue, in play order.
const bool kEveryLevel = [] {
  for (const std::string& layout : wb::catalogue_layouts())
    benchmark::RegisterBenchmark(("BM_DrawEachFrame/" + layout).c_str(), BM_DrawEachFrame, layout)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

// Frame 600 of Level 1 shown in a window of w by h pixels drawn in
// software: as the window shows it (ours: drawn at 960 by 640 as headless,
// then scaled once over the whole window) and drawn straight into the
// window stretched as a graphics device draws it, every fill and copy
// scaled on its own (each_scaled), in alternating batches of one run;
// ratio = ours / each_scaled.
void BM_DrawWindow(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Session s = make_session();
  std::string why;
  if (!play_to(s, "Level1", 600, 1, nullptr, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // The window's surface as SDL keeps it for a display of 24-bit colour.
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* ren = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
  if (!ren) {
    state.SkipWithError("no software renderer");
    return;
  }
  {
    wb::ContentFrame frame(WB_SOURCE_DIR, nullptr);
    wb::WindowPicture picture(ren, surf->format->format, 960, 640);
    wb::SdlResources res(ren, WB_SOURCE_DIR);
    wb::SdlRenderer straight(ren, res);
    const wb::Stage& stage = s.engine->stage;
    auto ours = [&] {
      const double t0 = cpu_ms();
      SDL_RenderSetScale(ren, 1, 1);
      frame.draw(stage);
      picture.show(*frame.surface());
      SDL_RenderPresent(ren);
      return cpu_ms() - t0;
    };
    auto each_scaled = [&] {
      const double t0 = cpu_ms();
      const SDL_FPoint scale = wb::stretch_over_output(ren, 960, 640);
      straight.pixel_scale = std::max(scale.x, scale.y);
      straight.draw(stage);
      SDL_RenderPresent(ren);
      return cpu_ms() - t0;
    };
    for (int i = 0; i < 5; ++i) ours(), each_scaled();  // pictures made once are made
    constexpr int kBatch = 5;
    std::vector<double> a, b;
    for (auto _ : state) {
      for (int i = 0; i < kBatch; ++i) a.push_back(ours());
      for (int i = 0; i < kBatch; ++i) b.push_back(each_scaled());
    }
    const double ma = median(a), mb = median(b);
    state.counters["ms_ours"] = ma;
    state.counters["ms_each_scaled"] = mb;
    state.counters["ratio"] = mb > 0 ? ma / mb : 0;
  }
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(surf);
}
BENCHMARK(BM_DrawWindow)
    ->Args({960, 640})
    ->Args({1280, 800})
    ->Args({1110, 740})
    ->Args({1200, 500})
    ->Args({1920, 1080})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// Median ms of a frame drawn with a renderer shortcut on and off, in
// alternating batches of one run, so load on the machine falls on both
// alike; the shortcut is left on.
struct OnAndOff {
  double on, off;
};
OnAndOff time_on_and_off(benchmark::State& state, wb::Engine& e, bool& shortcut) {
  constexpr int kBatch = 5;
  std::vector<double> on, off;
  for (auto _ : state) {
    shortcut = true;
    for (int i = 0; i < kBatch; ++i) on.push_back(draw_once(e));
    shortcut = false;
    for (int i = 0; i < kBatch; ++i) off.push_back(draw_once(e));
  }
  shortcut = true;
  return {median(on), median(off)};
}

// A frame drawn as it is (ours) and with every covered draw sent all the
// same (all_drawn), in alternating batches of one run; ratio = ours /
// all_drawn. Also the share of pixels of fills and copies left out.
void BM_LeaveOutCovered(benchmark::State& state, const char* layout, std::uint64_t frame) {
  Session s = make_session();
  std::string why;
  if (!play_to(s, layout, frame, 1, nullptr, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  wb::SdlRenderer* r = s.engine->backend->renderer();
  if (!r) {
    state.SkipWithError("nothing draws");
    return;
  }
  for (int i = 0; i < 5; ++i) s.engine->render();
  const double hidden = static_cast<double>(r->last_hidden_pixels());
  const double sent = static_cast<double>(r->last_sent_pixels());
  const OnAndOff t = time_on_and_off(state, *s.engine, r->leave_out_covered);
  state.counters["ms_ours"] = t.on;
  state.counters["ms_all_drawn"] = t.off;
  state.counters["ratio"] = t.off > 0 ? t.on / t.off : 0;
  state.counters["left_out"] = hidden + sent > 0 ? hidden / (hidden + sent) : 0;
}
BENCHMARK_CAPTURE(BM_LeaveOutCovered, Level1_frame600, "Level1", 600)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LeaveOutCovered, Level1_flag, "Level1", 0)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LeaveOutCovered, Level2_frame600, "Level2", 600)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_DrawMainMenu(benchmark::State& state) {
  Session s = make_session();
  wb::ScreensFlow flow(*s.game);
  flow.start();
  // Past the logo and loading screens and into the title's menu, the day's
  // gift that a new save meets there closed.
  for (int i = 0; i < 600 && flow.screen() != wb::Screen::Menu; ++i) s.engine->run_frames(1);
  flow.frontend().daily_gift_screen->close_dialog();
  s.engine->run_frames(60);
  draw_frames(state, *s.engine);
}
BENCHMARK(BM_DrawMainMenu)->Unit(benchmark::kMillisecond);

// Frame 600 of Level 1 as it is (ours_1x) and with `copies` times its objects
// (ours_Nx), drawn in alternating batches; ratio = Nx / 1x.
void BM_Level1Copies(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  Session one = make_session(), many = make_session();
  std::string why;
  int shown_one = 0, shown_many = 0;
  if (!play_to(one, "Level1", 600, 1, &shown_one, &why) || !play_to(many, "Level1", 600, copies, &shown_many, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) one.engine->render(), many.engine->render();
  constexpr int kBatch = 5;
  std::vector<double> a, b;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) a.push_back(draw_once(*one.engine));
    for (int i = 0; i < kBatch; ++i) b.push_back(draw_once(*many.engine));
  }
  const double ma = median(a), mb = median(b);
  state.counters["objects_1x"] = shown_one;
  state.counters["objects_Nx"] = shown_many;
  state.counters["ms_1x"] = ma;
  state.counters["ms_Nx"] = mb;
  state.counters["ratio"] = ma > 0 ? mb / ma : 0;
}
BENCHMARK(BM_Level1Copies)->Arg(2)->Arg(4)->Arg(8)->MinTime(3)->Unit(benchmark::kMillisecond);

// The same while the level plays: frames 451 to 600 of Level 1, each drawn
// after its step, so what moves (the course, the hero, enemies, coins) has
// its kept extents cleared and found again as in the game. Median ms per
// frame of each; ratio = Nx / 1x.
std::vector<double> draw_while_playing(int copies, int* shown, std::string* why) {
  Session s = make_session();
  wb::PlayOptions o;
  o.layout = "Level1";
  o.autopilot = true;
  o.never_die = true;
  bool multiplied = false;
  std::vector<double> ms;
  const auto out = wb::play_level(*s.game, o, [&](std::uint64_t f) {
    if (!multiplied) {
      *shown = multiply_level(s, copies);
      multiplied = true;
    }
    if (f > 450) ms.push_back(draw_once(*s.engine));
    return f < 600;
  }, why);
  if (out.is_null()) ms.clear();
  return ms;
}

void BM_Level1CopiesPlaying(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  std::vector<double> a, b;
  int shown_one = 0, shown_many = 0;
  std::string why;
  for (auto _ : state) {
    const std::vector<double> one = draw_while_playing(1, &shown_one, &why);
    const std::vector<double> many = draw_while_playing(copies, &shown_many, &why);
    if (one.empty() || many.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    a.insert(a.end(), one.begin(), one.end());
    b.insert(b.end(), many.begin(), many.end());
  }
  const double ma = median(a), mb = median(b);
  state.counters["objects_1x"] = shown_one;
  state.counters["objects_Nx"] = shown_many;
  state.counters["ms_1x"] = ma;
  state.counters["ms_Nx"] = mb;
  state.counters["ratio"] = ma > 0 ? mb / ma : 0;
}
BENCHMARK(BM_Level1CopiesPlaying)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond);

// Frame 600 of Level 1 with 8 times its objects drawn as it is (ours) and
// looking inside every group however far off screen (all_walked), in
// alternating batches; ratio = ours / all_walked.
void BM_PassByKeptExtents(benchmark::State& state) {
  Session s = make_session();
  std::string why;
  int shown = 0;
  if (!play_to(s, "Level1", 600, 8, &shown, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  wb::SdlRenderer* r = s.engine->backend->renderer();
  if (!r) {
    state.SkipWithError("nothing draws");
    return;
  }
  for (int i = 0; i < 5; ++i) s.engine->render();
  const double passed = static_cast<double>(r->last_passed_by());
  const OnAndOff t = time_on_and_off(state, *s.engine, r->pass_by_kept_extents);
  state.counters["objects"] = shown;
  state.counters["passed_by"] = passed;
  state.counters["ms_ours"] = t.on;
  state.counters["ms_all_walked"] = t.off;
  state.counters["ratio"] = t.off > 0 ? t.on / t.off : 0;
}
BENCHMARK(BM_PassByKeptExtents)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace
