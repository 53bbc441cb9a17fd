// Groups whose kept extent lies wholly off screen are passed by without
// looking inside. The screen must not show the difference: whatever change
// brings something of a passed-by group onto the screen must show on the
// next frame, and played frames must match those drawn looking inside every
// group, pixel for pixel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/backend.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "flow/game.h"
#include "tests/drawn_pixels.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

class RenderPassedBy : public DrawnFramesTest {};

// Far right of the screen, a group of groups: each change below moves,
// grows, turns, re-frames or adds something so that it reaches the screen
// (or, hidden or faded, shows where it already was).
struct Scene {
  Stage& st;
  DisplayRef far, inner, block, poly, picture, hidden, faded;
  std::shared_ptr<ImageSheet> sheet;
  Scene(Stage& stage, const std::string& png) : st(stage) {
    auto sky = st.new_rect(st.root(), 480, 320, 960, 640);
    sky->fill.color = {0.2, 0.3, 0.4, 1};
    far = st.new_group(st.root());
    far->x = 3000, far->y = 0;
    inner = st.new_group(far);
    block = st.new_rect(inner, 0, 300, 80, 60);
    block->fill.color = {1, 0.2, 0.1, 1};
    poly = st.new_polygon(inner, {{0, 100}, {60, 100}, {30, 160}});
    poly->fill.color = {0.1, 1, 0.2, 1};
    sheet = std::make_shared<ImageSheet>();
    sheet->file = png;
    sheet->frames = {{0, 0, 8, 8}, {0, 0, 64, 64}};
    picture = st.new_sheet_image(inner, sheet, 1, 8, 8);
    picture->frameRefWidth = 8, picture->frameRefHeight = 8;
    picture->x = 0, picture->y = 500;
    // Kept on screen inside another group far off: hidden or faded out at first.
    auto near = st.new_group(st.root());
    hidden = st.new_rect(near, 300, 200, 50, 50);
    hidden->fill.color = {1, 1, 0, 1};
    hidden->isVisible = false;
    faded = st.new_rect(near, 400, 200, 50, 50);
    faded->fill.color = {0, 1, 1, 1};
    faded->alpha = 0;
    auto far_too = st.new_group(near);  // the near group itself is not passed by
    far_too->x = 5000;
    st.new_rect(far_too, 0, 0, 10, 10);
  }
};

TEST_F(RenderPassedBy, ChangesThatBringAGroupOnScreenShowAtOnce) {
  fs::create_directories(dir_ / "images");
  const fs::path png = dir_ / "images" / "checks.png";
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
        p[0] = (x / 8 + y / 8) % 2 ? 255 : 40, p[1] = 90, p[2] = static_cast<Uint8>(4 * y), p[3] = 255;
      }
    ASSERT_EQ(IMG_SavePNG(s, png.string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  struct Case {
    const char* what;
    std::function<void(Scene&)> setup;  // before the first frame (still all off screen)
    std::function<void(Scene&)> change;
  };
  const auto none = [](Scene&) {};
  const std::vector<Case> cases = {
      {"the group moves on", none, [](Scene& s) { s.far->x = 300; }},
      {"a child moves on", none, [](Scene& s) { s.block->x = -2800; }},
      {"a shape grows", none, [](Scene& s) { s.block->width = 6000; }},
      {"a shape is stretched", none, [](Scene& s) { s.block->xScale = 80; }},
      {"a shape's anchor moves", none, [](Scene& s) { s.block->anchorX = 35; }},
      {"a group turns",
       [](Scene& s) {
         s.inner->x = -2100;  // its origin at 900 on screen, the block 300 right of it
         s.block->x = 300;
       },
       [](Scene& s) { s.inner->rotation = 180; }},
      {"a polygon's outline", none, [](Scene& s) { s.poly->set_points({{-2900, 100}, {-2800, 100}, {-2850, 200}}); }},
      {"a picture shows a wider frame", [](Scene& s) { s.picture->xScale = 100; },
       [](Scene& s) { s.picture->set_frame(2); }},
      {"a child is added on screen", none,
       [](Scene& s) {
         auto r = s.st.new_rect(s.inner, -2600, 400, 90, 90);
         r->fill.color = {1, 1, 1, 1};
       }},
      {"a group anchors its children",
       [](Scene& s) {
         s.far->x = 480;  // its children's far right of it
         s.inner->x = 2600;
       },
       [](Scene& s) { s.far->set_anchor_children(true); }},
      {"a hidden object is shown", none, [](Scene& s) { s.hidden->isVisible = true; }},
      {"a faded object comes back", none, [](Scene& s) { s.faded->alpha = 1; }},
  };
  for (const Case& c : cases) {
    EngineOptions eo;
    eo.headless = true;
    eo.data_dir = dir_.string();
    Engine engine(eo);
    engine.system.quiet = true;
    SdlRenderer* r = engine.backend->renderer();
    ASSERT_NE(r, nullptr);
    Scene scene(engine.stage, png.string());
    c.setup(scene);
    const auto before = frame_pixels(engine, dir_ / "before.png");
    frame_pixels(engine, dir_ / "before.png");  // extents kept from the first frame
    EXPECT_GE(r->last_passed_by(), 2u) << c.what << ": the far groups are passed by";
    c.change(scene);
    r->pass_by_kept_extents = true;
    const auto ours = frame_pixels(engine, dir_ / "ours.png");
    r->pass_by_kept_extents = false;
    const auto all = frame_pixels(engine, dir_ / "all.png");
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(960 * 640 * 4)) << c.what;
    const PixelDiff d = compare_pixels(all, ours);
    EXPECT_EQ(d.differ, 0u) << c.what << ": first at " << d.first % 960 << "," << d.first / 960;
    EXPECT_GT(compare_pixels(before, all).differ, 500u) << c.what << ": the change shows on screen";
  }
}

// Played levels drawn every frame, so extents are kept, cleared by the game
// and found again for many frames before the compared one.
TEST_F(RenderPassedBy, PlayedFramesLookTheSame) {
  struct Case {
    const char* layout;
    std::uint64_t frame;
  };
  for (const Case& c : {Case{"Level1", 600}, Case{"Level2", 900}, Case{"Level3", 700}}) {
    Engine engine(source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    SdlRenderer* r = engine.backend->renderer();
    ASSERT_NE(r, nullptr);
    PlayOptions o;
    o.layout = c.layout;
    o.autopilot = true;
    o.never_die = true;
    std::string why;
    PixelDiff got;
    std::size_t passed = 0;
    const auto out = play_level(game, o, [&](std::uint64_t f) {
      if (f < c.frame) {
        engine.render();
        return true;
      }
      r->pass_by_kept_extents = true;
      const auto ours = frame_pixels(engine, dir_ / "ours.png");
      passed = r->last_passed_by();
      r->pass_by_kept_extents = false;
      got = compare_pixels(frame_pixels(engine, dir_ / "all.png"), ours);
      return false;
    }, &why);
    ASSERT_FALSE(out.is_null()) << why;
    EXPECT_EQ(got.differ, 0u) << c.layout << " frame " << c.frame << ": first at " << got.first % 960 << ","
                              << got.first / 960;
    EXPECT_GT(passed, 0u) << c.layout << ": nothing was passed by";
  }
}

}  // namespace
}  // namespace wb
