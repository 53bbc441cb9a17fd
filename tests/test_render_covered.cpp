// Software drawing leaves out what later opaque draws cover. The screen
// must not show it: each frame here is drawn with the shortcut and without
// it, and the two must match pixel for pixel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/backend.h"
#include "engine/display.h"
#include "engine/draw_queue.h"
#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "flow/game.h"
#include "tests/drawn_pixels.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"
#include "tests/software_target.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

struct Compared {
  std::size_t differ = 0, first = 0;
  std::uint64_t hidden = 0;  // pixels the shortcut left out
};

// Draws the stage as it stands twice, without and with leaving out covered
// draws.
Compared draw_both_ways(Engine& e, const fs::path& dir) {
  Compared out;
  SdlRenderer* r = e.backend->renderer();
  if (!r) return out;
  r->leave_out_covered = false;
  e.render();
  const auto all = frame_pixels(e, dir / "all.png");
  r->leave_out_covered = true;
  e.render();
  out.hidden = r->last_hidden_pixels();
  const auto ours = frame_pixels(e, dir / "ours.png");
  EXPECT_EQ(all.size(), static_cast<std::size_t>(960 * 640 * 4));
  EXPECT_EQ(ours.size(), all.size());
  const PixelDiff d = compare_pixels(all, ours);
  out.differ = d.differ;
  out.first = d.first;
  return out;
}

class RenderCovered : public DrawnFramesTest {
 protected:
  // An engine drawing headless from this test's folder (made at the first
  // ask, once the test has written its pictures there), quiet, over a dark
  // blue background.
  Engine& quiet_engine() {
    if (!engine_) {
      EngineOptions eo;
      eo.headless = true;
      eo.data_dir = dir_.string();
      engine_ = std::make_unique<Engine>(eo);
      engine_->system.quiet = true;
      engine_->stage.background = {0.1, 0.2, 0.3, 1};
    }
    return *engine_;
  }
  void TearDown() override {
    engine_.reset();
    DrawnFramesTest::TearDown();
  }

 private:
  std::unique_ptr<Engine> engine_;
};

// Levels whose backdrops stack layer over layer, at points of a real run.
TEST_F(RenderCovered, PlayedFramesLookTheSame) {
  struct Case {
    const char* layout;
    std::uint64_t frame;
  };
  for (const Case& c : {Case{"Level1", 300}, Case{"Level1", 600}, Case{"Level2", 600}, Case{"Level2", 1000}}) {
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    const PlayOptions o = autopilot_kept_alive(c.layout);
    std::string why;
    Compared got;
    const auto out = play_level(game, o, [&](std::uint64_t f) {
      if (f < c.frame) return true;
      got = draw_both_ways(engine, dir_);
      return false;
    }, &why);
    ASSERT_FALSE(out.is_null()) << why;
    EXPECT_EQ(got.differ, 0u) << c.layout << " frame " << c.frame << ": first at " << got.first % 960 << ","
                              << got.first / 960;
    EXPECT_GT(got.hidden, 100000u) << c.layout << " frame " << c.frame << ": the backdrop's layers hide each other";
  }
}

// A picture of w by h pixels whose colour and alpha come from `px(x, y)`.
void write_png(const fs::path& path, int w, int h, const std::function<SDL_Color(int, int)>& px) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const SDL_Color c = px(x, y);
      Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0);
  SDL_FreeSurface(s);
}

// Every kind of draw under, across and over opaque pictures and fills:
// wholly hidden, partly hidden, hidden by a see-through picture (which
// hides nothing), inside a clip, turned, scaled, textual and vector drawn.
TEST_F(RenderCovered, SceneOfHiddenAndPartlyHiddenDrawsLooksTheSame) {
  fs::create_directories(dir_ / "images");
  // Opaque, with a soft-edged hole in the middle.
  write_png(dir_ / "images" / "wall.png", 200, 160, [](int x, int y) {
    const int dx = x - 100, dy = y - 80, d2 = dx * dx + dy * dy;
    const Uint8 a = d2 < 900 ? 0 : d2 < 1600 ? static_cast<Uint8>((d2 - 900) * 255 / 700) : 255;
    return SDL_Color{static_cast<Uint8>(x), static_cast<Uint8>(y), 120, a};
  });
  // Half see-through all over.
  write_png(dir_ / "images" / "glass.png", 90, 70,
            [](int x, int y) { return SDL_Color{30, static_cast<Uint8>(2 * x), static_cast<Uint8>(3 * y), 128}; });
  Engine& engine = quiet_engine();
  Stage& st = engine.stage;
  const DisplayRef root = st.root();
  const std::string wall = (dir_ / "images" / "wall.png").string(), glass = (dir_ / "images" / "glass.png").string();
  auto picture = [&](const DisplayRef& parent, const std::string& path, double x, double y, double w, double h) {
    auto i = st.new_image(parent, path, w, h);
    i->anchorX = i->anchorY = 0;
    i->x = x, i->y = y;
    return i;
  };
  // Underneath: a gradient sky, shapes, a text, a turned and a scaled picture.
  auto sky = st.new_rect(root, 480, 320, 960, 640);
  sky->fill.type = Paint::Type::Gradient;
  sky->fill.color = {0.9, 0.6, 0.2, 1};
  sky->fill.color2 = {0.2, 0.3, 0.9, 1};
  auto disc = st.new_ellipse(root, 150, 150, 120, 90);
  disc->fill.color = {1, 0, 0, 1};
  disc->strokeWidth = 3;
  disc->stroke = {0, 0, 0, 0.6};
  auto caption = st.new_text(root, "hidden", 300, 120, "Freaky Paper Cutouts", 40);
  caption->fill.color = {1, 1, 1, 1};
  auto turned = picture(root, wall, 500, 60, 100, 80);
  turned->rotation = 30;
  picture(root, glass, 640, 40, 180, 140);  // scaled
  // A clipping group whose pictures reach out of its clip.
  auto clipped = st.new_group(root);
  clipped->fields.set("clipX", 40.0), clipped->fields.set("clipY", 330.0);
  clipped->fields.set("clipW", 300.0), clipped->fields.set("clipH", 200.0);
  picture(clipped, wall, 0, 300, 200, 160);
  picture(clipped, glass, 180, 420, 90, 70);
  // The covers: opaque pictures side by side over most of the screen, a
  // see-through one over them, and an opaque fill.
  for (int k = 0; k < 4; ++k) picture(root, wall, 20 + 230.0 * k, 30 + 37.0 * k, 200, 160);
  picture(root, wall, 90, 10, 400, 320);  // scaled up over the first ones
  picture(root, glass, 130, 90, 90, 70);
  auto slab = st.new_rect(root, 480, 560, 900, 120);
  slab->fill.color = {0.3, 0.8, 0.3, 1};
  // Over everything: a part-covering shape and picture.
  auto blob = st.new_polygon(root, {{0, 0}, {140, 20}, {90, 120}, {-20, 70}});
  blob->x = 700, blob->y = 480, blob->rotation = 12;
  blob->fill.color = {0.9, 0.9, 0.1, 1};
  picture(root, glass, 860, 540, 90, 70);  // past the right edge

  for (int frame = 0; frame < 3; ++frame) {  // the turned picture is kept from its second frame on
    const Compared got = draw_both_ways(engine, dir_);
    EXPECT_EQ(got.differ, 0u) << "frame " << frame << ": first at " << got.first % 960 << "," << got.first / 960;
    EXPECT_GT(got.hidden, 30000u) << "frame " << frame;
  }
}

// Gradients are filled as runs of rows (or columns) of one colour, a row or
// two each where the colour changes fast: together, opaque, they hide what
// lies under them, inside a clip only what the clip lets them cover, and
// see-through or fading out they hide nothing.
TEST_F(RenderCovered, OpaqueGradientsHideWhatTheyCoverTogether) {
  Engine& engine = quiet_engine();
  Stage& st = engine.stage;
  const DisplayRef root = st.root();
  auto gradient = [&](const DisplayRef& parent, double x, double y, double w, double h, int direction, Color from,
                      Color to) {
    auto g = st.new_rect(parent, x, y, w, h);
    g->fill.type = Paint::Type::Gradient;
    g->fill.direction = direction;
    g->fill.color = from, g->fill.color2 = to;
    return g;
  };
  // Underneath: shapes of their own colours everywhere.
  for (int k = 0; k < 12; ++k) {
    auto s = st.new_rect(root, 40 + 80.0 * k, 60 + 45.0 * k, 70, 110);
    s->fill.color = {0.1 * (k % 10), 1 - 0.08 * k, 0.5, 1};
  }
  auto disc = st.new_ellipse(root, 480, 320, 500, 300);
  disc->fill.color = {1, 0, 0, 1};
  // Steep opaque gradients (a step of colour every row or column) down the
  // left and across the right, one moved off whole pixels.
  gradient(root, 240, 320, 400, 560, 2, {0, 0, 0, 1}, {1, 1, 1, 1});
  auto across = gradient(root, 720, 300, 380, 500, 1, {1, 0, 1, 1}, {0, 1, 0, 1});
  across->x += 0.37, across->y += 0.61;
  // See-through: half so all over, and fading out to nothing.
  gradient(root, 480, 150, 300, 200, 2, {1, 1, 0, 0.5}, {0, 1, 1, 0.5});
  gradient(root, 480, 500, 300, 200, 1, {1, 1, 1, 1}, {0, 0, 1, 0});
  // Inside a clip, reaching far out of it.
  auto clipped = st.new_group(root);
  clipped->fields.set("clipX", 500.0), clipped->fields.set("clipY", 40.0);
  clipped->fields.set("clipW", 130.0), clipped->fields.set("clipH", 90.0);
  gradient(clipped, 480, 320, 960, 640, 2, {0.2, 0.9, 0.4, 1}, {0.9, 0.1, 0.6, 1});
  const Compared got = draw_both_ways(engine, dir_);
  EXPECT_EQ(got.differ, 0u) << "first at " << got.first % 960 << "," << got.first / 960;
  // The two opaque gradients hide most of what lies under them.
  EXPECT_GT(got.hidden, 250000u);
}

// Heaps of fills and copies, opaque and see-through, of every shape (tall,
// flat, tiny, across the 256-pixel words of the covered cells' rows, on and
// off their edges), held back and sent at the frame's end, leave what
// sending each at once does, and so do they when the queue writes its
// unblended fills into the known surface itself (cut to what is left
// uncovered, not to whole rows); and they do hide one another.
TEST(DrawQueueLeavesOut, HeapsOfRectanglesLookAsDrawnOneByOne) {
  constexpr int kW = 700, kH = 300;
  SoftwareTarget held(kW, kH), each(kW, kH), written(kW, kH);
  ASSERT_NE(held.ren, nullptr);
  ASSERT_NE(each.ren, nullptr);
  ASSERT_NE(written.ren, nullptr);
  // A picture with its colour changing pixel by pixel, so a copy from the wrong place shows.
  auto texture = [](SDL_Renderer* r) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = 0xFF000000u | Uint32(x) << 16 | Uint32(y) << 8 | 77u;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
  };
  SDL_Texture* const held_tex = texture(held.ren);
  SDL_Texture* const each_tex = texture(each.ren);
  SDL_Texture* const written_tex = texture(written.ren);
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  struct Draw {
    bool copy;
    SDL_Rect r;
    SDL_Color c;
    bool opaque;
  };
  for (int scene = 0; scene < 40; ++scene) {
    std::vector<Draw> draws;
    const int n = pick(5, 120);
    for (int i = 0; i < n; ++i) {
      Draw d{};
      d.copy = pick(0, 2) == 0;
      // Widths and heights from a pixel to past the target, often a cell's
      // multiple or one off it.
      const int w = pick(0, 3) == 0 ? pick(1, 9) : pick(0, 1) ? 4 * pick(1, 70) + pick(-1, 1) : pick(1, kW + 40);
      const int h = pick(0, 3) == 0 ? pick(1, 9) : pick(1, kH + 40);
      d.r = {pick(-30, kW), pick(-30, kH), std::max(w, 1), std::max(h, 1)};
      if (d.copy) d.r.w = std::min(d.r.w, 300 - 6), d.r.h = std::min(d.r.h, 200 - 4);  // inside the picture
      d.opaque = pick(0, 1) == 0;
      d.c = {Uint8(pick(0, 255)), Uint8(pick(0, 255)), Uint8(pick(0, 255)), Uint8(d.opaque ? 255 : pick(40, 220))};
      draws.push_back(d);
    }
    std::uint64_t hidden = 0, hidden_written = 0;
    for (SoftwareTarget* t : {&held, &each, &written}) {
      SDL_SetRenderDrawColor(t->ren, 0, 0, 0, 255);
      SDL_RenderClear(t->ren);
      SDL_Texture* const tex = t == &held ? held_tex : t == &each ? each_tex : written_tex;
      DrawQueue q(t->ren);
      if (t == &written) q.set_surface(t->surf);
      q.begin(kW, kH, t != &each, t == &written);
      for (const Draw& d : draws) {
        const SDL_BlendMode mode = d.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (d.copy)
          q.copy(tex, {d.r.w % 7, d.r.h % 5, d.r.w, d.r.h}, d.r.x, d.r.y, d.c, mode);
        else
          q.fill(d.r, d.c, mode);
      }
      q.send();
      if (t == &held) hidden += q.hidden_pixels();
      if (t == &written) hidden_written += q.hidden_pixels();
    }
    const auto b = each.pixels();
    for (const SoftwareTarget* t : {&held, &written}) {
      const auto a = t->pixels();
      std::size_t differ = 0, first = 0;
      for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k] && differ++ == 0) first = k;
      EXPECT_EQ(differ, 0u) << (t == &held ? "held" : "written") << ", scene " << scene << " of " << n
                            << " draws: first at " << first % kW << "," << first / kW;
    }
    if (n > 60) {
      EXPECT_GT(hidden, 0u) << "scene " << scene;
      EXPECT_GE(hidden_written, hidden) << "scene " << scene;
    }
  }
  SDL_DestroyTexture(held_tex);
  SDL_DestroyTexture(each_tex);
  SDL_DestroyTexture(written_tex);
}

}  // namespace
}  // namespace wb
