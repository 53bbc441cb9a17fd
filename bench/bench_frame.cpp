// Cost of drawing one headless frame of a busy scene: images, plain and
// rounded rects, ellipses and texts, many of them rotated or scaled.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace fs = std::filesystem;

namespace {

// A data folder with one 64x64 image, made once per process.
std::string data_dir() {
  static const std::string dir = [] {
    // The process id keeps benchmark processes running at the same time from sharing a folder,
    // which the first to exit would delete under the other.
    fs::path d = fs::temp_directory_path() / ("wb_bench_frame_" + std::to_string(::getpid()));
    fs::create_directories(d / "images");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond its 4 * 64 bytes
        // of pixels.
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
        p[0] = static_cast<Uint8>(x * 4), p[1] = static_cast<Uint8>(y * 4), p[2] = 128;
        // The test is strict: at x = 32, y = 3 gives 841 and is opaque, while y = 2 gives exactly
        // 900 and is transparent.
        p[3] = ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900) ? 255 : 0;  // a disc
      }
    IMG_SavePNG(s, (d / "images" / "ball.png").c_str());
    SDL_FreeSurface(s);
    // atexit takes a plain function pointer, so its lambda can't capture d and reads this static
    // instead. Being constructed before the handler is registered, it is destroyed only after the
    // handler has run.
    static fs::path made = d;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(made, ec);
    });
    return d.string();
  }();
  return dir;
}

void build_scene(wb::Engine& e, int n) {
  wb::Stage& st = e.stage;
  st.background = {0.4, 0.7, 0.9, 1};
  auto layer = st.new_group(st.root());
  for (int i = 0; i < n; ++i) {
    // Positions wrap inside 960 by 640 and are the same every run: i = 26 gives x = 962 % 960 = 2
    // and y = 1378 % 640 = 98.
    const double x = (i * 37) % 960, y = (i * 53) % 640;
    wb::DisplayRef o;
    switch (i % 5) {
      case 0:
        o = st.new_image(layer, "ball.png", 48, 48);
        break;
      case 1:
        o = st.new_rect(layer, 0, 0, 60, 30);
        o->fill.color = {0.9, 0.3, 0.2, 0.8};
        break;
      case 2:
        o = st.new_rounded_rect(layer, 0, 0, 80, 40, 10);
        o->fill.type = wb::Paint::Type::Gradient;
        o->fill.color2 = {0, 0, 0.5, 1};
        o->fill.direction = 2;
        o->strokeWidth = 2;
        break;
      case 3:
        o = st.new_ellipse(layer, 0, 0, 40, 30);
        o->fill.color = {0.2, 0.8, 0.3, 1};
        break;
      default:
        o = st.new_text(layer, "Score " + std::to_string(i), 0, 0, "Freaky Paper Cutouts", 20);
        break;
    }
    o->x = x;
    o->y = y;
    o->rotation = (i * 29) % 360;
    // Since 7 and 5 share no factor, the mirrored, stretched objects fall on all five kinds in
    // turn: i = 0, 7, 14, 21, 28 hit cases 0, 2, 4, 1, 3.
    if (i % 7 == 0) o->xScale = -1.5;
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  wb::EngineOptions opts;
  opts.data_dir = data_dir();
  wb::Engine engine(opts);
  build_scene(engine, static_cast<int>(state.range(0)));
  engine.render();  // textures and texts are made once, outside the timing
  for (auto _ : state) engine.render();
  // Items are scene objects, so the reported rate is objects per second and can be compared
  // between the two sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeadlessFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// A score that changes every frame renders a new text texture each time.
void BM_HeadlessFrameChangingText(benchmark::State& state) {
  wb::EngineOptions opts;
  opts.data_dir = data_dir();
  wb::Engine engine(opts);
  build_scene(engine, 300);
  auto score = engine.stage.new_text(engine.stage.root(), "0", 480, 40, "Freaky Paper Cutouts", 40);
  engine.render();
  int n = 0;
  for (auto _ : state) {
    // The increment comes first, so the first timed text is "10", not the "0" already rendered,
    // and consecutive frames always differ.
    score->text = std::to_string(++n * 10);
    engine.render();
  }
}
BENCHMARK(BM_HeadlessFrameChangingText)->Unit(benchmark::kMillisecond);

}  // namespace
