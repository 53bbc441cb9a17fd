// Headless drawing: scenes are rendered, written as PNG, read back with
// SDL_image and checked pixel by pixel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content_stretch.h"
#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "engine/sprite_sheet.h"
#include "tests/scratch_dir.h"
#include "tests/software_target.h"

using namespace wb;
namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A PNG read back into plain RGB pixels.
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

Picture load_png(const std::string& path) {
  Picture p;
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return p;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return p;
  p.w = c->w;
  p.h = c->h;
  for (int y = 0; y < c->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
    for (int x = 0; x < c->w; ++x) p.px.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2]});
  }
  SDL_FreeSurface(c);
  return p;
}

// Writes a small PNG whose pixels come from `colour(x, y)`.
void write_png(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c = colour(x, y);
      Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
      p[0] = static_cast<Uint8>(c.r), p[1] = static_cast<Uint8>(c.g), p[2] = static_cast<Uint8>(c.b), p[3] = 255;
    }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

bool near(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBg{40, 40, 40}, kWhite{255, 255, 255},
    kMagenta{255, 0, 255}, kBlack{0, 0, 0}, kCyan{0, 255, 255}, kYellow{255, 255, 0};

// A fresh headless engine over a temporary data folder holding one test
// image: 4x2 pixels, red on the left half, green on the right.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::test_scratch_path("wb_render");
    fs::create_directories(dir_ / "images");
    write_png((dir_ / "images" / "halves.png").string(), 4, 2, [](int x, int) { return x < 2 ? kRed : kGreen; });
    // A 12x4 sheet whose middle frame (4,0 4x4) has four coloured quarters;
    // white and green around it show when a frame reads the wrong place.
    write_png((dir_ / "images" / "quarters.png").string(), 12, 4, [](int x, int y) {
      if (x < 4) return kWhite;
      if (x >= 8) return kGreen;
      return y < 2 ? (x < 6 ? kBlue : kRed) : (x < 6 ? kCyan : kYellow);
    });
    EngineOptions o;
    o.data_dir = dir_.string();
    engine_ = std::make_unique<Engine>(o);
    engine_->system.quiet = true;
    engine_->stage.background = {40 / 255.0, 40 / 255.0, 40 / 255.0, 1};
  }
  void TearDown() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Picture shot() {
    std::string png = (dir_ / "shot.png").string();
    EXPECT_TRUE(engine_->screenshot(png));
    Picture p = load_png(png);
    EXPECT_EQ(p.w, 960);
    EXPECT_EQ(p.h, 640);
    return p;
  }
  Stage& st() { return engine_->stage; }
  DisplayRef root() { return engine_->stage.root(); }
  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

struct Probe {
  int x, y;
  Rgb want;
  int tol = 6;
};

void expect_probes(const Picture& p, const std::vector<Probe>& probes, const std::string& what) {
  ASSERT_EQ(p.px.size(), static_cast<std::size_t>(960 * 640));
  for (const Probe& q : probes)
    EXPECT_TRUE(near(p.at(q.x, q.y), q.want, q.tol))
        << what << ": at " << q.x << "," << q.y << " got " << p.at(q.x, q.y) << " want " << q.want;
}

TEST_F(Render, RectAndEllipseLandWhereDrawnOverTheBackground) {
  auto left = st().new_rect(root(), 240, 320, 480, 640);
  left->fill.color = {1, 0, 0, 1};
  auto oval = st().new_ellipse(root(), 720, 320, 200, 100);
  oval->fill.color = {0, 0, 1, 1};
  expect_probes(shot(),
                {{5, 5, kRed}, {470, 630, kRed}, {720, 320, kBlue}, {810, 320, kBlue}, {720, 275, kBlue},
                 {830, 320, kBg}, {720, 260, kBg}, {800, 280, kBg}, {900, 600, kBg}, {490, 10, kBg}},
                "rect+ellipse");
}

// Opaque upright fills are written in pieces cut on 16-pixel columns:
// every width from 1 to 40 at every start column within 16 must still
// colour exactly its own pixels, no more, no fewer.
TEST_F(Render, OpaqueFillsOfEveryWidthAndStartColourExactlyTheirPixels) {
  constexpr int kCols = 15, kRows = 40;
  auto cell = [](int c, int r) { return SDL_Rect{c * 64 + c, r * 16 + 3, r + 1, 10}; };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const SDL_Rect b = cell(c, r);
      auto box = st().new_rect(root(), b.x + b.w / 2.0, b.y + b.h / 2.0, b.w, b.h);
      box->fill.color = (r + c) % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
    }
  const Picture p = shot();
  ASSERT_EQ(p.px.size(), static_cast<std::size_t>(960 * 640));
  std::vector<Rgb> want(p.px.size(), kBg);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const SDL_Rect b = cell(c, r);
      for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) want[static_cast<std::size_t>(y * 960 + x)] = (r + c) % 2 ? kRed : kBlue;
    }
  int wrong = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 960; ++x) {
      const Rgb got = p.at(x, y), w = want[static_cast<std::size_t>(y * 960 + x)];
      if (!near(got, w, 0) && ++wrong <= 5) ADD_FAILURE() << "at " << x << "," << y << " got " << got << " want " << w;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Render, BackgroundWithoutAlphaIsBlack) {
  st().background = {1, 1, 1, 0};
  expect_probes(shot(), {{0, 0, kBlack}, {959, 639, kBlack}}, "clear");
}

// The middle frame of quarters.png as a two-frame sheet.
std::shared_ptr<ImageSheet> quarters_sheet(const Stage& s) {
  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = s.images_dir + "/quarters.png";
  sheet->frames = {{0, 0, 4, 4}, {4, 0, 4, 4}};
  return sheet;
}

// A 960x640 picture, red on the left half and green on the right, written
// on first use.
std::string big_halves(const Stage& s) {
  const std::string path = s.images_dir + "/big_halves.png";
  if (!fs::exists(path)) write_png(path, 960, 640, [](int x, int) { return x < 480 ? kRed : kGreen; });
  return path;
}

// Each case builds a small scene; probes say what must show where.
struct SceneCase {
  const char* name;
  std::function<void(Stage&, const DisplayRef&)> build;
  std::vector<Probe> probes;
};

TEST_F(Render, PaintsShapesAndTransforms) {
  const std::vector<SceneCase> cases = {
      {"image as is",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, "halves.png", 200, 100);
         i->x = 480, i->y = 320;
       },
       {{430, 320, kRed}, {530, 320, kGreen}, {480, 260, kBg}}},
      {"image mirrored",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, "halves.png", 200, 100);
         i->x = 480, i->y = 320, i->xScale = -1;
       },
       {{430, 320, kGreen}, {530, 320, kRed}}},
      {"image rotated 90 clockwise",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, "halves.png", 200, 100);
         i->x = 480, i->y = 320, i->rotation = 90;
       },
       // The image's left end now points up; its short side spans x.
       {{480, 250, kRed}, {480, 390, kGreen}, {420, 320, kBg}, {480, 430, kBg}}},
      {"image in a scaled, rotated group with anchor 0,0",
       [](Stage& s, const DisplayRef& r) {
         auto g = s.new_group(r);
         g->x = 100, g->y = 100, g->xScale = 2, g->rotation = 180;
         auto i = s.new_image(g, "halves.png", 40, 40);
         i->anchorX = i->anchorY = 0;
       },
       // Group maps (u,v) to (100 - 2u, 100 - v): red (u<20) lands on x 60..100.
       {{90, 80, kRed}, {30, 80, kGreen}, {110, 80, kBg}, {90, 50, kBg}}},
      {"sheet frame",
       [](Stage& s, const DisplayRef& r) {
         auto sheet = std::make_shared<ImageSheet>();
         sheet->file = s.images_dir + "/halves.png";
         sheet->frames = {{0, 0, 2, 2}, {2, 0, 2, 2}};
         auto i = s.new_sheet_image(r, sheet, 2, 100, 100);
         i->x = 200, i->y = 200;
       },
       {{160, 160, kGreen}, {240, 240, kGreen}}},
      // Each quarter is probed near its outer corner and near the centre, so
      // both triangles of the quad must read the same frame the right way.
      {"sheet frame mirrored",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_sheet_image(r, quarters_sheet(s), 2, 200, 200);
         i->x = 300, i->y = 300, i->xScale = -1;
       },
       {{205, 205, kRed}, {290, 290, kRed}, {395, 205, kBlue}, {310, 290, kBlue}, {205, 395, kYellow},
        {290, 310, kYellow}, {395, 395, kCyan}, {310, 310, kCyan}, {195, 300, kBg}, {405, 300, kBg}}},
      {"sheet frame upside down and scaled",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_sheet_image(r, quarters_sheet(s), 2, 100, 100);
         i->x = 600, i->y = 300, i->xScale = 2, i->yScale = -2;
       },
       {{505, 205, kCyan}, {590, 290, kCyan}, {695, 205, kYellow}, {610, 290, kYellow}, {505, 395, kBlue},
        {590, 310, kBlue}, {695, 395, kRed}, {610, 310, kRed}, {600, 195, kBg}, {600, 405, kBg}, {495, 300, kBg},
        {705, 300, kBg}}},
      {"sheet frame mirrored both ways, tinted and half transparent",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_sheet_image(r, quarters_sheet(s), 2, 100, 100);
         i->x = 200, i->y = 200, i->xScale = i->yScale = -1;
         i->tint = {1, 0, 0, 1};
         i->alpha = 0.5;
       },
       // Blue loses to the red tint; yellow keeps its red half.
       {{155, 155, {148, 20, 20}, 4}, {245, 155, {20, 20, 20}, 4}, {155, 245, {148, 20, 20}, 4},
        {245, 245, {20, 20, 20}, 4}, {130, 200, kBg}}},
      // A picture the size of the screen drawn one to one: SDL's own copy of
      // such a flipped one used to crash.
      {"full-screen image upside down touching the screen edges",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, big_halves(s), 960, 640);
         i->x = 480, i->y = 320, i->yScale = -1;
       },
       {{0, 0, kRed}, {470, 639, kRed}, {490, 0, kGreen}, {959, 639, kGreen}}},
      {"full-screen image turned a little, reaching past every edge",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, big_halves(s), 960, 640);
         i->x = 480, i->y = 320, i->rotation = 30, i->yScale = -1;
       },
       // Own (-240, 0) and (240, 0) land at 480 -+ 208, 320 -+ 120.
       {{272, 200, kRed}, {688, 440, kGreen}}},
      {"sheared full-screen image reaching past every edge",
       [](Stage& s, const DisplayRef& r) {
         auto g = s.new_group(r);
         g->x = 480, g->y = 320, g->xScale = 2;
         auto i = s.new_image(g, big_halves(s), 960, 640);
         i->rotation = 30;
       },
       // Own (-240, 0) and (240, 0) land at 480 -+ 416, 320 -+ 120.
       {{64, 200, kRed}, {896, 440, kGreen}}},
      {"tiny picture zoomed far past the screen, mirrored",
       [](Stage& s, const DisplayRef& r) {
         // Texture pixels 24000 wide; the screen's centre sits at own x 20000.
         auto i = s.new_image(r, "halves.png", 96000, 64000);
         i->x = 480 + 20000, i->y = 320, i->xScale = -1;
       },
       {{0, 0, kGreen}, {959, 639, kGreen}, {480, 320, kGreen}}},
      {"sheet frame turned and mirrored",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_sheet_image(r, quarters_sheet(s), 2, 200, 200);
         i->x = 480, i->y = 320, i->rotation = 30, i->xScale = -1;
       },
       // Own (-+50, -+50) turned 30 degrees: the quarters' centres.
       {{462, 252, kRed}, {548, 302, kBlue}, {412, 338, kYellow}, {498, 388, kCyan}, {480, 320 - 150, kBg}}},
      {"full-screen image turned a quarter and flipped, corners on the screen edges",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, "halves.png", 640, 960);
         i->x = 480, i->y = 320, i->rotation = 90, i->yScale = -1;
       },
       // Own x runs down the screen, own y (flipped) runs left to right.
       {{0, 0, kRed}, {959, 310, kRed}, {0, 330, kGreen}, {959, 639, kGreen}}},
      {"full-screen image mirrored, rotated half a turn",
       [](Stage& s, const DisplayRef& r) {
         auto i = s.new_image(r, "halves.png", 960, 640);
         i->x = 480, i->y = 320, i->xScale = -1, i->rotation = 180;
       },
       {{0, 0, kRed}, {470, 639, kRed}, {490, 0, kGreen}, {959, 639, kGreen}}},
      {"tint and alpha",
       [](Stage& s, const DisplayRef& r) {
         auto g = s.new_group(r);
         g->alpha = 0.5;
         auto a = s.new_rect(g, 100, 100, 100, 100);
         a->fill.color = {1, 1, 1, 1};
         a->tint = {0, 1, 0, 1};
       },
       // Half of green over the grey background.
       {{100, 100, {20, 148, 20}, 4}}},
      {"gradients",
       [](Stage& s, const DisplayRef& r) {
         auto h = s.new_rect(r, 200, 100, 200, 100);
         h->fill.type = Paint::Type::Gradient;
         h->fill.color = {1, 0, 0, 1};
         h->fill.color2 = {0, 0, 1, 1};
         h->fill.direction = 1;
         auto v = s.new_rect(r, 600, 100, 200, 200);
         v->fill.type = Paint::Type::Gradient;
         v->fill.color = {1, 1, 1, 1};
         v->fill.color2 = {0, 0, 0, 1};
         v->fill.direction = 2;
       },
       {{102, 100, {252, 0, 3}, 8}, {298, 100, {3, 0, 252}, 8}, {200, 100, {128, 0, 128}, 8},
        {600, 2, {252, 252, 252}, 8}, {600, 198, {3, 3, 3}, 8}, {600, 100, {128, 128, 128}, 8}}},
      {"rounded corners and stroke",
       [](Stage& s, const DisplayRef& r) {
         auto rr = s.new_rounded_rect(r, 200, 200, 200, 200, 40);
         rr->fill.color = {1, 1, 1, 1};
         auto sq = s.new_rect(r, 600, 200, 200, 200);
         sq->fill.color = {0, 0, 1, 1};
         sq->strokeWidth = 10;
         sq->stroke = {1, 0, 0, 1};
       },
       {{103, 103, kBg}, {200, 200, kWhite}, {200, 103, kWhite}, {103, 200, kWhite},
        {600, 200, kBlue}, {502, 200, kRed}, {600, 297, kRed}, {600, 290, kBlue}, {492, 200, kBg}}},
      {"concave polygon",
       [](Stage& s, const DisplayRef& r) {
         // An L: the notch at the top right must stay empty.
         auto p = s.new_polygon(r, {{100, 100}, {200, 100}, {200, 300}, {400, 300}, {400, 400}, {100, 400}});
         p->fill.color = {0, 1, 0, 1};
       },
       {{150, 150, kGreen}, {350, 350, kGreen}, {150, 350, kGreen}, {300, 200, kBg}, {390, 150, kBg}}},
      {"image fill on a shape",
       [](Stage& s, const DisplayRef& r) {
         auto c = s.new_rect(r, 480, 320, 400, 200);
         c->fill.type = Paint::Type::Image;
         c->fill.image = s.images_dir + "/halves.png";
       },
       {{300, 320, kRed}, {660, 320, kGreen}}},
      {"invisible and removed draw nothing",
       [](Stage& s, const DisplayRef& r) {
         auto a = s.new_rect(r, 100, 100, 100, 100);
         a->isVisible = false;
         auto g = s.new_group(r);
         g->alpha = 0;
         s.new_rect(g, 300, 100, 100, 100);
       },
       {{100, 100, kBg}, {300, 100, kBg}}},
      {"wireframe outlines instead of fills",
       [](Stage& s, const DisplayRef& r) {
         s.wireframe = true;
         auto a = s.new_rect(r, 200, 200, 100, 100);
         a->fill.color = {1, 0, 0, 1};
         a->xScale = 2;
       },
       {{200, 200, kBg}, {100, 200, kRed, 60}, {200, 150, kRed, 60}}},
      {"later children on top",
       [](Stage& s, const DisplayRef& r) {
         s.new_rect(r, 100, 100, 100, 100)->fill.color = {1, 0, 0, 1};
         s.new_rect(r, 150, 100, 100, 100)->fill.color = {0, 0, 1, 1};
       },
       {{70, 100, kRed}, {130, 100, kBlue}, {180, 100, kBlue}}},
      {"clipping group cuts its children, scaled with the group",
       [](Stage& s, const DisplayRef& r) {
         auto g = s.new_group(r);
         g->x = 100, g->y = 100, g->xScale = 2;
         g->fields.set("clipX", 10.0), g->fields.set("clipY", 0.0);
         g->fields.set("clipW", 100.0), g->fields.set("clipH", 50.0);
         auto big = s.new_rect(g, 0, 0, 400, 400);  // centred on the group's origin
         big->fill.color = {1, 0, 0, 1};
         // Drawn after the clipped group: the clip is gone again.
         s.new_rect(r, 700, 500, 40, 40)->fill.color = {0, 0, 1, 1};
       },
       // Clip spans content x 120..320, y 100..150.
       {{121, 101, kRed}, {318, 148, kRed}, {117, 120, kBg}, {323, 120, kBg}, {200, 97, kBg},
        {200, 153, kBg}, {700, 500, kBlue}}},
      {"nested clips intersect; a rotated clip uses its upright bounds",
       [](Stage& s, const DisplayRef& r) {
         auto outer = s.new_group(r);
         outer->fields.set("clipW", 300.0), outer->fields.set("clipH", 300.0);
         auto inner = s.new_group(outer);
         inner->x = 250, inner->y = 250, inner->rotation = 45;
         // A 100x100 square about the origin turned 45 degrees: bounds 250 +- 70.7.
         inner->fields.set("clipX", -50.0), inner->fields.set("clipY", -50.0);
         inner->fields.set("clipW", 100.0), inner->fields.set("clipH", 100.0);
         s.new_rect(inner, 0, 0, 600, 600)->fill.color = {0, 1, 0, 1};
         // An empty clip hides everything inside it.
         auto none = s.new_group(r);
         none->fields.set("clipW", 0.0), none->fields.set("clipH", 100.0);
         s.new_rect(none, 600, 50, 100, 100)->fill.color = {1, 0, 0, 1};
       },
       {{182, 182, kGreen}, {298, 298, kGreen}, {182, 298, kGreen}, {175, 250, kBg}, {250, 302, kBg},
        {302, 250, kBg}, {600, 50, kBg}}},
  };
  for (const auto& c : cases) {
    const auto old = root()->children();
    for (const auto& ch : old) ch->remove();
    st().wireframe = false;
    c.build(st(), root());
    expect_probes(shot(), c.probes, c.name);
  }
}

// Objects wholly off screen are skipped before anything of them is worked
// out; those whose anchor lies off screen but that reach onto it still draw.
TEST_F(Render, ObjectsReachingOntoTheScreenFromOffItStillDraw) {
  const std::vector<SceneCase> cases = {
      {"long bar turned about an anchor far to the left",
       [](Stage& s, const DisplayRef& r) {
         auto b = s.new_rect(r, -300, 320, 800, 40);
         b->anchorX = 0, b->rotation = 10;
       },
       // Its far end turned down: x 400 lies on it at y 320 + 700 * sin 10.
       {{400, 443, kWhite}, {400, 380, kBg}}},
      {"polygon whose points lie far from its place",
       [](Stage& s, const DisplayRef& r) {
         auto p = s.new_polygon(r, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
         p->x = -2000;  // the outline keeps its offset from the anchor
         p->set_points({{2100, -50}, {2200, -50}, {2200, 50}, {2100, 50}});
         p->fill.color = {0, 0, 1, 1};
       },
       {{150, 100, kBlue}, {250, 100, kBg}}},
      {"stroke reaching in from just past the edge",
       [](Stage& s, const DisplayRef& r) {
         auto q = s.new_rect(r, -52, 320, 100, 100);
         q->fill.color = {0, 0, 1, 1};
         q->strokeWidth = 12, q->stroke = {1, 0, 0, 1};
       },
       {{2, 320, kRed}, {12, 320, kBg}}},
      {"scaled group carrying a picture in from afar",
       [](Stage& s, const DisplayRef& r) {
         auto g = s.new_group(r);
         g->x = -1400, g->xScale = 4, g->yScale = 4;
         auto i = s.new_image(g, "halves.png", 200, 40);
         i->x = 280, i->y = 80;  // content -680..120 across, 240..400 down
       },
       {{50, 320, kGreen}, {150, 320, kBg}}},
      {"sheet frame wider than the frame its box was made for",
       [](Stage& s, const DisplayRef& r) {
         auto sheet = std::make_shared<ImageSheet>();
         sheet->file = s.images_dir + "/quarters.png";
         sheet->frames = {{4, 0, 1, 4}, {0, 0, 12, 4}};
         auto i = s.new_sheet_image(r, sheet, 2, 10, 100);
         i->frameRefWidth = 1, i->frameRefHeight = 4;  // frame 2 shows 120 wide about x = -50
         i->x = -50, i->y = 320;
       },
       {{5, 320, kGreen}, {15, 320, kBg}}},
      {"shape far off screen whose child reaches onto it",
       [](Stage& s, const DisplayRef& r) {
         auto body = s.new_ellipse(r, -3000, 320, 300, 300);
         body->fill.color = {1, 0, 0, 1};
         s.new_rect(body, 3200, 0, 40, 40)->fill.color = {0, 0, 1, 1};  // at x 200 on screen
       },
       {{200, 320, kBlue}, {230, 320, kBg}}},
      {"shape on screen whose child lies off it, turned and scaled",
       [](Stage& s, const DisplayRef& r) {
         auto body = s.new_rect(r, 480, 320, 100, 100);
         body->fill.color = {1, 0, 0, 1};
         body->rotation = 90, body->xScale = 2;
         s.new_rect(body, 0, 5000, 40, 40)->fill.color = {0, 0, 1, 1};
       },
       {{480, 320, kRed}, {480, 250, kRed}, {480, 380, kRed}, {480, 200, kBg}}},
  };
  for (const auto& c : cases) {
    for (const auto& ch : std::vector<DisplayRef>(root()->children())) ch->remove();
    c.build(st(), root());
    expect_probes(shot(), c.probes, c.name);
  }
}

// Trimmed sheet frames: a sequence sprite sized for its first frame shows a
// narrower frame at that frame's own width, centred, never stretched over the
// box (a coin turning edge-on narrows to a sliver), also mirrored and scaled.
TEST_F(Render, SequenceFramesShowAtTheirOwnSizeAboutTheCentre) {
  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = st().images_dir + "/quarters.png";
  // The 4x4 quarters, then its left half alone (blue over cyan), 2 wide.
  sheet->frames = {{4, 0, 4, 4}, {4, 0, 2, 4}};
  struct Case {
    const char* name;
    double sx;
    int index;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"first frame fills the box", 1, 1, {{405, 225, kBlue}, {555, 225, kRed}, {405, 415, kCyan}, {555, 415, kYellow}}},
      // Box 200x200 for the 4x4 frame: the 2-wide frame shows 100 wide, 430..530.
      {"narrow frame keeps its width, centred", 1, 2,
       {{435, 225, kBlue}, {525, 225, kBlue}, {435, 415, kCyan}, {525, 415, kCyan}, {420, 320, kBg},
        {540, 320, kBg}, {405, 225, kBg}, {555, 225, kBg}}},
      {"mirrored and doubled, still centred", -2, 2,
       {{385, 225, kBlue}, {575, 225, kBlue}, {370, 320, kBg}, {590, 320, kBg}}},
  };
  for (const Case& c : cases) {
    for (const auto& ch : std::vector<DisplayRef>(root()->children())) ch->remove();
    auto s = std::make_shared<SequenceSprite>(sheet, std::vector<SequenceRecord>{{"spin", 1, 2, 200, 0}});
    EXPECT_DOUBLE_EQ(s->frameRefWidth, 4);
    root()->insert(s);
    s->width = s->height = 200;
    s->x = 480, s->y = 320, s->xScale = c.sx;
    s->set_frame_index(c.index);
    ASSERT_EQ(s->frame(), c.index);
    expect_probes(shot(), c.probes, c.name);
  }
}

// A turned picture (a tilted pipe) is filtered: its edges blend into what
// lies behind in steps finer than its pixels, never stair-stepped, and never
// through the black its see-through pixels hold (a dark halo).
TEST_F(Render, TurnedPicturesHaveSmoothEdgesWithoutAHalo) {
  // A red square inside a see-through margin of black, transparent pixels.
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
        const bool in = x >= 8 && x < 24 && y >= 8 && y < 24;
        p[0] = in ? 255 : 0, p[1] = 0, p[2] = 0, p[3] = in ? 255 : 0;
      }
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "images" / "square.png").string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  st().background = {0, 200 / 255.0, 0, 1};
  for (double turn : {30.0, 12.0}) {
    for (const auto& ch : std::vector<DisplayRef>(root()->children())) ch->remove();
    auto i = st().new_image(root(), "square.png", 256, 256);
    i->x = 480, i->y = 320, i->rotation = turn;
    const Picture p = shot();
    ASSERT_EQ(p.w, 960);
    int blends = 0, dark = 0;
    // Rows through the square's middle, across its left and right edges.
    for (int y = 300; y <= 340; y += 4)
      for (int x = 360; x < 600; ++x) {
        const Rgb c = p.at(x, y);
        const bool red = near(c, kRed, 12), green = near(c, {0, 200, 0}, 12);
        if (!red && !green) ++blends;
        // A mix of red and green is never darker than the green alone.
        if (c.r + c.g + c.b < 200 - 24) ++dark;
      }
    // Eleven rows cross two edges each: most crossings pass through a blend.
    EXPECT_GE(blends, 16) << "turned " << turn << ": the edges step from red to green with nothing between";
    EXPECT_EQ(dark, 0) << "turned " << turn << ": a dark halo along the edges";
  }
}

// A turned picture's edge pixels hold what the picture covers of them: each
// is checked against the mean of 8 by 8 points inside it, each point the
// picture's colour there (between its four nearest texels, premultiplied,
// so see-through texels lend no colour) over the background. Stair steps
// miss that by up to the whole step from picture to background, and a halo
// by the colour the see-through texels hold.
TEST_F(Render, TurnedPictureEdgesMatchASupersampledReference) {
  struct Texel {
    double r, g, b, a;  // premultiplied, 0 to 1
  };
  // 12 by 8 texels: orange over purple, opaque to the edge; the same with a
  // see-through margin of two texels holding white.
  constexpr int kW = 12, kH = 8;
  auto body = [](int, int y) { return y < kH / 2 ? Texel{1, 0.55, 0.1, 1} : Texel{0.45, 0.1, 0.6, 1}; };
  auto framed = [&](int x, int y) {
    return x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2 ? Texel{0, 0, 0, 0} : body(x, y);
  };
  auto save = [&](const std::string& name, auto texel, bool margin) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Texel t = texel(x, y);
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
        const bool clear = t.a == 0;
        p[0] = static_cast<Uint8>(std::lround((clear && margin ? 1 : t.r) * 255));
        p[1] = static_cast<Uint8>(std::lround((clear && margin ? 1 : t.g) * 255));
        p[2] = static_cast<Uint8>(std::lround((clear && margin ? 1 : t.b) * 255));
        p[3] = static_cast<Uint8>(std::lround(t.a * 255));
      }
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "images" / name).string().c_str()), 0);
    SDL_FreeSurface(s);
  };
  save("body.png", body, false);
  save("framed.png", framed, true);
  struct Case {
    const char* image;
    double turn, w, h, alpha, x_scale;
  } cases[] = {
      {"body.png", 30, 120, 80, 1, 1},       {"body.png", -12.5, 36, 24, 1, 1},
      {"body.png", 77, 60, 40, 0.6, 1},      {"framed.png", 21, 180, 120, 1, 1},
      {"framed.png", -140, 96, 64, 1, -1},   {"body.png", 45, 300, 200, 1, -1},
  };
  const Rgb bg = kBg;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " turned " + std::to_string(c.turn));
    for (const auto& ch : std::vector<DisplayRef>(root()->children())) ch->remove();
    auto i = st().new_image(root(), c.image, c.w, c.h);
    const double cx = 480.3, cy = 320.6;
    i->x = cx, i->y = cy, i->rotation = c.turn, i->alpha = c.alpha, i->xScale = c.x_scale;
    const Picture p = shot();
    ASSERT_EQ(p.w, 960);
    auto texel = [&](int x, int y) {
      x = std::clamp(x, 0, kW - 1), y = std::clamp(y, 0, kH - 1);
      return std::string(c.image) == "body.png" ? body(x, y) : framed(x, y);
    };
    const double rad = c.turn * 3.14159265358979323846 / 180, cs = std::cos(rad), sn = std::sin(rad);
    const double reach = std::hypot(c.w, c.h) / 2 + 2;
    int edge = 0;
    double worst = 0, sum = 0;
    for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y)
      for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
        Texel m{0, 0, 0, 0};
        constexpr int kN = 8;
        for (int sy = 0; sy < kN; ++sy)
          for (int sx = 0; sx < kN; ++sx) {
            const double dx = x + (sx + 0.5) / kN - cx, dy = y + (sy + 0.5) / kN - cy;
            // Back into the picture: unturned, unscaled, unmirrored.
            const double lx = (cs * dx + sn * dy) * c.x_scale, ly = -sn * dx + cs * dy;
            const double u = lx * kW / c.w + kW / 2.0, v = ly * kH / c.h + kH / 2.0;
            if (u < 0 || v < 0 || u >= kW || v >= kH) continue;
            const double fu = u - 0.5, fv = v - 0.5;
            const int iu = static_cast<int>(std::floor(fu)), iv = static_cast<int>(std::floor(fv));
            const double wu = fu - iu, wv = fv - iv;
            const Texel t[4] = {texel(iu, iv), texel(iu + 1, iv), texel(iu, iv + 1), texel(iu + 1, iv + 1)};
            auto at = [&](auto f) {
              return (f(t[0]) * (1 - wu) + f(t[1]) * wu) * (1 - wv) + (f(t[2]) * (1 - wu) + f(t[3]) * wu) * wv;
            };
            m.r += at([](const Texel& q) { return q.r; }), m.g += at([](const Texel& q) { return q.g; });
            m.b += at([](const Texel& q) { return q.b; }), m.a += at([](const Texel& q) { return q.a; });
          }
        const double k = c.alpha / (kN * kN);
        m = {m.r * k, m.g * k, m.b * k, m.a * k};
        if (!(m.a > 0.03 && m.a < 0.97 * c.alpha)) continue;  // not an edge pixel
        const Rgb want{static_cast<int>(std::lround(m.r * 255 + bg.r * (1 - m.a))),
                       static_cast<int>(std::lround(m.g * 255 + bg.g * (1 - m.a))),
                       static_cast<int>(std::lround(m.b * 255 + bg.b * (1 - m.a)))};
        const Rgb got = p.at(x, y);
        const int d = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
        ++edge, sum += d, worst = std::max(worst, static_cast<double>(d));
      }
    ASSERT_GT(edge, 40) << "no edge found: the picture is not drawn there";
    EXPECT_LE(sum / edge, 6) << "edge pixels miss what the picture covers of them (stairs, or a halo)";
    EXPECT_LE(worst, 32) << "an edge pixel far from what the picture covers of it";
  }
}

// A screen-filling gradient for a picture to be blended over: every pixel
// under it differs, so a misplaced or misblended one shows.
void lay_gradient(Stage& stage, const DisplayRef& parent) {
  auto under = stage.new_rect(parent, 480, 320, 960, 640);
  under->fill.type = Paint::Type::Gradient;
  under->fill.color = {0.1, 0.8, 0.3, 1};
  under->fill.color2 = {0.9, 0.2, 0.6, 1};
  under->fill.direction = 1;
}

// Software drawing keeps a turned picture from frame to frame and copies it
// instead of turning it again: the kept one lands where the freshly turned
// one did, and differs only where pixels are partly see-through, by SDL's
// rounding of a blend (at most 2 of 255).
TEST_F(Render, TurnedPictureKeptFromFrameToFrameLandsWhereTurnedAnew) {
  write_png((dir_ / "images" / "bar.png").string(), 12, 40, [](int x, int y) {
    return x < 6 ? Rgb{250, 40, 10} : y < 20 ? Rgb{10, 40, 250} : Rgb{240, 240, 30};
  });
  for (double turn : {17.0, -33.5, 90.0}) {
    for (const auto& ch : std::vector<DisplayRef>(root()->children())) ch->remove();
    lay_gradient(st(), root());
    auto i = st().new_image(root(), "bar.png", 36, 120);
    i->x = 333.3, i->y = 207.6, i->rotation = turn, i->xScale = -1;
    const Picture fresh = shot(), kept = shot(), again = shot();
    for (const Picture* p : {&kept, &again}) {
      ASSERT_EQ(p->px.size(), fresh.px.size());
      int differ = 0, most = 0, shown = 0;
      for (std::size_t k = 0; k < fresh.px.size(); ++k) {
        const Rgb a = fresh.px[k], b = p->px[k];
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        differ += d > 0, most = std::max(most, d);
        shown += near(b, {250, 40, 10}, 0) || near(b, {10, 40, 250}, 0);
      }
      EXPECT_LE(most, 2) << "turned " << turn;
      EXPECT_LT(differ, 600) << "turned " << turn << ": more than the picture's edge differs";
      EXPECT_GT(shown, 1000) << "turned " << turn << ": the picture is not drawn";
    }
  }
}

TEST_F(Render, MissingImageShowsCheckerAndIsReportedOnce) {
  auto img = st().new_image(root(), "nope.png", 64, 64);
  img->x = 100, img->y = 100;
  engine_->render();
  Picture p = shot();
  // Cells of 16: the top left cell magenta, its neighbour black.
  expect_probes(p, {{76, 76, kMagenta}, {92, 76, kBlack}, {92, 92, kMagenta}, {200, 200, kBg}}, "placeholder");
  std::size_t mentions = 0;
  for (const auto& l : engine_->system.log_lines())
    if (l.find("nope.png") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1u);
  int w = -1, h = -1;
  EXPECT_FALSE(st().resources->image_size(st().images_dir + "/nope.png", w, h));
}

TEST_F(Render, TextIsMeasuredWrappedAndDrawnInItsColour) {
  auto t = st().new_text(root(), "Wingbeat", 480, 320, "Freaky Paper Cutouts", 60);
  t->fill.color = {1, 1, 0, 1};
  EXPECT_GT(t->width, 150);
  EXPECT_GT(t->height, 50);
  EXPECT_LT(t->height, 90);
  auto wrapped = st().new_text(nullptr, "one two three four five six seven", 0, 0, "", 24, 120);
  EXPECT_DOUBLE_EQ(wrapped->width, 120);
  EXPECT_GT(wrapped->height, 2.5 * 24);
  auto mono = st().new_text(nullptr, "iiii", 0, 0, "Courier-Bold", 24);
  auto sans = st().new_text(nullptr, "iiii", 0, 0, "native.systemFont", 24);
  EXPECT_GT(mono->width, sans->width);  // fixed-width glyphs are wider than a proportional i

  Picture p = shot();
  int yellow = 0, other = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 960; ++x) {
      Rgb c = p.at(x, y);
      bool inside = std::abs(x - 480) < t->width / 2 && std::abs(y - 320) < t->height / 2;
      if (near(c, {255, 255, 0}, 10)) (inside ? yellow : other)++;
    }
  EXPECT_GT(yellow, 500);
  EXPECT_EQ(other, 0);
}

// Opaque shapes are sent apart from see-through ones (software drawing then
// writes them without blending): whatever the mix, each lands over what was
// drawn before it and under what comes after.
TEST_F(Render, OpaqueAndSeeThroughShapesKeepTheirOrder) {
  auto red = st().new_ellipse(root(), 300, 320, 300, 300);  // see-through
  red->fill.color = {1, 0, 0, 0.5};
  auto blue = st().new_ellipse(root(), 450, 320, 200, 200);  // opaque, over the red
  blue->fill.color = {0, 0, 1, 1};
  auto green = st().new_polygon(root(), {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}});  // see-through, over both
  green->x = 380, green->y = 320, green->rotation = 10;
  green->fill.color = {0, 1, 0, 0.5};
  auto ring = st().new_ellipse(root(), 750, 320, 120, 120);  // opaque with a see-through rim, under the last
  ring->fill.color = {1, 1, 0, 1};
  ring->strokeWidth = 16;
  ring->stroke = {0, 0, 1, 0.5};
  auto last = st().new_polygon(root(), {{0, 0}, {60, 0}, {0, 60}});  // opaque, over the ring
  last->x = 750, last->y = 320;
  last->fill.color = {1, 0, 1, 1};
  expect_probes(shot(),
                {{200, 320, {148, 20, 20}},  // red alone
                 {520, 320, kBlue},          // blue over red
                 {380, 320, {0, 128, 128}},  // green over blue
                 {330, 290, {74, 138, 10}},  // green over red
                 {770, 340, kYellow},        // the ring's inside
                 {750, 376, {128, 128, 128}},  // its rim over the yellow
                 {750, 386, {20, 20, 148}},    // its rim past the yellow
                 {730, 300, kMagenta}},      // the last over the ring
                "stacked");
}

// An outlined, embossed text as the game's pop-up scores show it.
struct Outlined {
  std::string caption = "+100 Wingbeat";
  double x = 300.3, y = 200.6, size = 40, stroke_width = 2.06;
  bool embossed = true;
  Color fill{1, 0.9, 0.2, 1}, stroke{0.16, 0.09, 0.04, 1}, shadow{0, 0, 0, 1}, highlight{1, 1, 1, 1};
};

DisplayRef outlined_text(Stage& s, const DisplayRef& parent, const Outlined& o) {
  auto t = s.new_text(parent, o.caption, o.x, o.y, "Freaky Paper Cutouts", o.size);
  t->fill.color = o.fill;
  t->strokeWidth = o.stroke_width;
  t->stroke = o.stroke;
  t->embossed = o.embossed;
  t->embossShadow = o.shadow;
  t->embossHighlight = o.highlight;
  return t;
}

// The same text's layers as plain texts of their own, lowest first.
void layers_one_by_one(Stage& s, const DisplayRef& parent, const Outlined& o) {
  auto layer = [&](double dx, double dy, Color c) {
    auto t = s.new_text(parent, o.caption, o.x + dx, o.y + dy, "Freaky Paper Cutouts", o.size);
    t->fill.color = c;
  };
  const double w = o.stroke_width;
  for (const auto& d : std::vector<std::pair<double, double>>{
           {1, 0}, {0.707, 0.707}, {0, 1}, {-0.707, 0.707}, {-1, 0}, {-0.707, -0.707}, {0, -1}, {0.707, -0.707}})
    layer(d.first * w, d.second * w, o.stroke);
  if (o.embossed) {
    layer(1, 1, o.shadow);
    layer(-1, -1, o.highlight);
  }
  layer(0, 0, o.fill);
}

struct PictureDiff {
  int pixels = 0, worst = 0;
};

PictureDiff diff(const Picture& a, const Picture& b) {
  PictureDiff d;
  for (std::size_t k = 0; k < a.px.size() && k < b.px.size(); ++k) {
    const int m = std::max({std::abs(a.px[k].r - b.px[k].r), std::abs(a.px[k].g - b.px[k].g),
                            std::abs(a.px[k].b - b.px[k].b)});
    d.pixels += m > 0;
    d.worst = std::max(d.worst, m);
  }
  return d;
}

// Outlined and embossed texts are drawn as one picture composed of their
// layers. Shown opaque it looks as the layers drawn one by one would, to
// within rounding: SDL rounds each of up to eleven blends down on soft
// edges, where the composed picture is rounded once, which drifts a few
// steps apart (a layer a pixel out of place, or a stale colour, differs by
// scores). Changing any part of it shows at once.
TEST_F(Render, OutlinedTextLooksAsItsLayersDrawnOneByOne) {
  struct Case {
    const char* name;
    std::function<void(Outlined&)> change;
  };
  const std::vector<Case> cases = {
      {"as the scores show it", [](Outlined&) {}},
      {"on whole units", [](Outlined& o) { o.x = 300, o.y = 200; }},
      {"a wide outline, no emboss", [](Outlined& o) { o.stroke_width = 4.1, o.embossed = false; }},
      {"another caption", [](Outlined& o) { o.caption = "2000"; }},
      {"another outline colour", [](Outlined& o) { o.stroke = {0, 0.4, 1, 1}; }},
      {"another fill", [](Outlined& o) { o.fill = {1, 0.2, 0.6, 1}; }},
      {"reaching past the left edge", [](Outlined& o) { o.x = 20.7; }},
  };
  auto text = outlined_text(st(), root(), Outlined{});
  shot();  // its first picture is made and kept
  for (const Case& c : cases) {
    Outlined o;
    c.change(o);
    // The same object changed, as a game changes a text it shows.
    text->text = o.caption, text->x = o.x, text->y = o.y;
    text->strokeWidth = o.stroke_width, text->embossed = o.embossed;
    text->stroke = o.stroke, text->fill.color = o.fill;
    const Picture got = shot();
    text->isVisible = false;
    auto group = st().new_group(root());
    layers_one_by_one(st(), group, o);
    const Picture want = shot();
    group->remove();
    text->isVisible = true;
    const PictureDiff d = diff(got, want);
    EXPECT_LE(d.worst, 6) << c.name << ": " << d.pixels << " pixels differ";
  }
}

// Fading, an outlined text fades as one picture: every pixel is the opaque
// text's blended over the background by the fade, so the dark outline no
// longer shows through the fill as stacked copies of it used to.
TEST_F(Render, FadingOutlinedTextFadesAsOne) {
  auto text = outlined_text(st(), root(), Outlined{});
  const Picture opaque = shot();
  text->alpha = 0.5;
  const Picture half = shot();
  int worst = 0, inked = 0;
  for (std::size_t k = 0; k < opaque.px.size(); ++k) {
    const Rgb o = opaque.px[k], h = half.px[k];
    inked += o.r != kBg.r || o.g != kBg.g || o.b != kBg.b;
    auto mid = [](int a, int b) { return (a + b) / 2.0; };
    worst = std::max({worst, static_cast<int>(std::abs(h.r - mid(o.r, kBg.r))),
                      static_cast<int>(std::abs(h.g - mid(o.g, kBg.g))),
                      static_cast<int>(std::abs(h.b - mid(o.b, kBg.b)))});
  }
  EXPECT_GT(inked, 1000);
  EXPECT_LE(worst, 2);
}

// The most any pixel of `a` differs from the nearest match among the pixels
// of `b` at most one pixel away: pictures alike but for where a copy's edge
// was rounded to whole pixels. Looked at only about what either draws over
// the background.
int worst_within_a_pixel(const Picture& a, const Picture& b) {
  int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
  for (const Picture* p : {&a, &b})
    for (int y = 0; y < p->h; ++y)
      for (int x = 0; x < p->w; ++x) {
        const Rgb q = p->at(x, y);
        if (q.r == kBg.r && q.g == kBg.g && q.b == kBg.b) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  int worst = 0;
  for (int y = std::max(0, y0 - 1); y <= std::min(a.h - 1, y1 + 1); ++y)
    for (int x = std::max(0, x0 - 1); x <= std::min(a.w - 1, x1 + 1); ++x) {
      const Rgb p = a.at(x, y);
      int best = 255;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int bx = x + dx, by = y + dy;
          if (bx < 0 || by < 0 || bx >= b.w || by >= b.h) continue;
          const Rgb q = b.at(bx, by);
          best = std::min(best, std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}));
        }
      worst = std::max(worst, best);
    }
  return worst;
}

// A text turns with its parent like any other object: a caged hero's name
// in the reversed level shows upside down, and while the heroes turn upright
// at the flag it is squashed and turned with them. Drawn under a flipped
// parent it is the mirror image, about the parent's origin, of the same text
// under the parent unflipped (to a pixel: a mirrored copy rounds its edges
// to the nearest whole pixels, an upright one truncates its corner).
TEST_F(Render, TextFollowsItsParentsFlip) {
  struct Case {
    const char* name;
    double sx, sy, rotation;
    double ax = 0.5, ay = 0.5;
    bool embossed = true;
  };
  const std::vector<Case> cases = {
      {"upside down", 1, -1, 0},
      {"mirrored", -1, 1, 0, 0.5, 0.5, false},
      {"both", -1, -1, 0},
      {"turned over", 1, 1, 180},
      {"upside down, half size", 0.5, -0.5, 0},
      // Part way through the turn upright at the flag.
      {"half turned", 1, -0.4, 0},
      {"upside down, hung from its top left", 1, -1, 0, 0, 0},
      {"mirrored, hung from its right", -1, 1, 0, 1, 0.5, false},
  };
  constexpr int kOx = 480, kOy = 320;  // the parent's origin, on a pixel corner
  for (const Case& c : cases) {
    const bool over = c.rotation == 180;
    const double fx = over ? -c.sx : c.sx, fy = over ? -c.sy : c.sy;  // the flips on screen
    auto draw = [&](bool flipped) {
      auto group = st().new_group(root());
      group->x = kOx, group->y = kOy;
      group->xScale = flipped ? c.sx : std::abs(fx);
      group->yScale = flipped ? c.sy : std::abs(fy);
      group->rotation = flipped ? c.rotation : 0;
      // Embossed without an outline, as a hero's name.
      Outlined o;
      o.x = 40, o.y = 90, o.stroke_width = 0, o.embossed = c.embossed;
      auto t = outlined_text(st(), group, o);
      t->anchorX = c.ax, t->anchorY = c.ay;
      const Picture p = shot();
      group->remove();
      return p;
    };
    const Picture got = draw(true), straight = draw(false);
    Picture want = straight;
    for (int y = 0; y < want.h; ++y)
      for (int x = 0; x < want.w; ++x) {
        const int mx = fx < 0 ? 2 * kOx - 1 - x : x, my = fy < 0 ? 2 * kOy - 1 - y : y;
        const bool inside = mx >= 0 && mx < want.w && my >= 0 && my < want.h;
        want.px[static_cast<std::size_t>(y * want.w + x)] = inside ? straight.at(mx, my) : kBg;
      }
    int inked = 0;
    for (const Rgb& px : want.px) inked += px.r != kBg.r || px.g != kBg.g || px.b != kBg.b;
    EXPECT_GT(inked, c.sx == 0.5 ? 300 : 1500) << c.name;
    EXPECT_LE(worst_within_a_pixel(got, want), 8) << c.name;
    EXPECT_LE(worst_within_a_pixel(want, got), 8) << c.name;
    // Not the same text shown the right way up.
    EXPECT_GT(worst_within_a_pixel(got, straight), 64) << c.name;
  }
}

// A custom object drawing a triangle through the painter.
class Wedge : public DisplayObject {
 public:
  Wedge() : DisplayObject(Kind::Custom) {}
  void draw_custom(Painter& p, const Affine& m, double alpha) override {
    p.fill_polygon({m.apply({0, 0}), m.apply({100, 0}), m.apply({0, 100})}, {Color{0, 0, 1, alpha}});
    p.image_quad(image, {}, {m.apply({200, 0}), m.apply({300, 0}), m.apply({300, 50}), m.apply({200, 50})},
                 Color{1, 1, 1, alpha});
  }
};

TEST_F(Render, CustomObjectsDrawThroughThePainter) {
  auto w = std::make_shared<Wedge>();
  w->image = st().images_dir + "/halves.png";
  w->x = 100, w->y = 100;
  root()->insert(w);
  expect_probes(shot(), {{110, 110, kBlue}, {190, 190, kBg}, {310, 125, kRed}, {390, 125, kGreen}}, "custom");
}

// Under a logical size (letterboxed) the clip rectangle, in content units,
// must follow the scale and the letterbox offset.
TEST(RenderClip, FollowsTheLogicalSizeScaling) {
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1400, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surf, nullptr);
  SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surf);
  ASSERT_NE(ren, nullptr);
  ASSERT_EQ(SDL_RenderSetLogicalSize(ren, 960, 640), 0);  // scale 2, bars of 60 pixels top and bottom
  {
    SdlResources res(ren, ".");
    SdlRenderer draw(ren, res);
    draw.pixel_scale = 2;
    Stage stage;
    stage.background = {40 / 255.0, 40 / 255.0, 40 / 255.0, 1};
    auto g = stage.new_group(stage.root());
    g->x = 100, g->y = 50;
    g->fields.set("clipW", 200.0), g->fields.set("clipH", 100.0);
    stage.new_rect(g, 0, 0, 1000, 1000)->fill.color = {1, 0, 0, 1};
    draw.draw(stage);
    SDL_RenderPresent(ren);
  }
  auto px = [&](int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + 4 * x;
    return Rgb{p[0], p[1], p[2]};
  };
  // Content (100..300, 50..150) -> pixels (200..600, 160..360).
  const std::vector<Probe> probes = {{202, 162, kRed}, {597, 357, kRed}, {197, 200, kBg}, {603, 200, kBg},
                                     {400, 157, kBg}, {400, 363, kBg}, {400, 30, kBlack}};
  for (const Probe& q : probes)
    EXPECT_TRUE(near(px(q.x, q.y), q.want, q.tol))
        << "at " << q.x << "," << q.y << " got " << px(q.x, q.y) << " want " << q.want;
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(surf);
}

// Under a letterboxed logical size, a mirrored picture along the top edge of
// the content still shows, mirrored, below the bar; a turned one lands where
// it should.
TEST(RenderLogicalSize, MirroredPictureAtTheTopEdgeShows) {
  const std::string png =
      (fs::temp_directory_path() / ("wb_render_top_" + std::to_string(::getpid()) + ".png")).string();
  write_png(png, 4, 2, [](int x, int) { return x < 2 ? kRed : kGreen; });
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1400, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surf, nullptr);
  SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surf);
  ASSERT_NE(ren, nullptr);
  ASSERT_EQ(SDL_RenderSetLogicalSize(ren, 960, 640), 0);  // scale 2, bars of 60 pixels top and bottom
  {
    SdlResources res(ren, ".");
    SdlRenderer draw(ren, res);
    draw.pixel_scale = 2;
    Stage stage;
    stage.background = {40 / 255.0, 40 / 255.0, 40 / 255.0, 1};
    auto i = stage.new_image(stage.root(), png, 200, 20);
    i->x = 100, i->y = 10, i->xScale = -1;
    auto turned = stage.new_image(stage.root(), png, 200, 100);
    turned->x = 600, turned->y = 300, turned->rotation = 30;
    draw.draw(stage);
    SDL_RenderPresent(ren);
  }
  auto px = [&](int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + 4 * x;
    return Rgb{p[0], p[1], p[2]};
  };
  // Content (0..200, 0..20) -> pixels (0..400, 60..100); the turned one's
  // own (-+50, 0) lands at content (600 -+ 43, 300 -+ 25).
  const std::vector<Probe> probes = {{100, 80, kGreen}, {300, 80, kRed},     {300, 105, kBg},
                                     {300, 55, kBlack}, {1114, 610, kRed}, {1286, 710, kGreen}};
  for (const Probe& q : probes)
    EXPECT_TRUE(near(px(q.x, q.y), q.want, q.tol))
        << "at " << q.x << "," << q.y << " got " << px(q.x, q.y) << " want " << q.want;
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(surf);
  fs::remove(png);
}

// Writes a PNG with its own alpha: `colour(x, y)` gives red, green, blue and alpha.
void write_rgba_png(const std::string& path, int w, int h, const std::function<SDL_Color(int, int)>& colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const SDL_Color c = colour(x, y);
      Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// Every pixel of a 960-wide frame in the colour expected (alpha aside).
void expect_same_colours(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                         const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  std::size_t differ = 0, first = want.size();
  for (std::size_t k = 0; k < want.size(); ++k)
    if ((got[k] & 0xffffff) != (want[k] & 0xffffff)) ++differ, first = std::min(first, k);
  EXPECT_EQ(differ, 0u) << what << ": first at " << first % 960 << "," << first / 960;
}

// Pictures with every kind of pixel, by name: opaque blocks wider than a
// piece, stripes and gaps narrower than one, a half see-through band, a soft
// disc, holes, and noise.
const std::vector<std::pair<const char*, std::function<SDL_Color(int, int)>>>& patchworks() {
  static const std::vector<std::pair<const char*, std::function<SDL_Color(int, int)>>> all = {
      {"empty", [](int, int) { return SDL_Color{9, 9, 9, 0}; }},
      {"soft disc",
       [](int x, int y) {
         const double d = std::hypot(x - 60.5, y - 45.5);
         return SDL_Color{200, 80, 20, static_cast<Uint8>(std::clamp((44 - d) * 40, 0.0, 255.0))};
       }},
      {"stripes",
       [](int x, int y) { return SDL_Color{20, 200, 90, static_cast<Uint8>(x % 6 < 3 || y > 70 ? 255 : 0)}; }},
      {"holes and a band",
       [](int x, int y) {
         const bool hole = (x >= 20 && x < 44 && y >= 10 && y < 30) || (x >= 70 && x < 75 && y >= 50 && y < 55);
         const Uint8 a = hole ? 0 : (y >= 60 && y < 66) ? 128 : 255;
         return SDL_Color{static_cast<Uint8>(x * 2), static_cast<Uint8>(y * 2), 150, a};
       }},
      {"noise",
       [](int x, int y) {
         const unsigned h = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
         const Uint8 alpha[4] = {0, 255, 255, 90};
         return SDL_Color{static_cast<Uint8>(h), static_cast<Uint8>(h >> 8), static_cast<Uint8>(h >> 16),
                          alpha[(h >> 13) % 4]};
       }},
  };
  return all;
}

// Software drawing splits pictures into opaque pieces (copied without
// blending) and partly see-through ones: together they hold every pixel that
// shows exactly once, and an opaque piece nothing but opaque pixels.
// Pictures laid edge to edge (a background's strip of tiles) meet without a
// seam however the window scales them: each copy's edges land on the
// output pixels its neighbour's do, where SDL, cutting each copy's corner
// and size to whole pixels apart, left a column of what lies behind. The
// window stretches the content (each axis at its own scale); a logical size
// letterboxes it.
TEST(RenderLogicalSize, TilesLaidEdgeToEdgeMeetWithoutASeam) {
  const std::string png =
      (fs::temp_directory_path() / ("wb_render_tile_" + std::to_string(::getpid()) + ".png")).string();
  write_png(png, 8, 4, [](int, int) { return kGreen; });
  struct Case {
    int out_w, out_h;
    double x;  // the first tile's left edge, content units
    bool stretched = false;
  } cases[] = {{960, 640, 100.9},  {960, 640, -3.6},  {1280, 853, 100.37}, {1280, 853, -3.6},
               {1100, 733, 41.5}, {1440, 960, 7.25}, {1000, 667, 0.8},
               {1280, 800, 100.37, true}, {1200, 500, 41.5, true}, {1920, 1080, -3.6, true}, {1203, 677, 0.8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + (c.stretched ? " stretched" : "") +
                 ", first tile at " + std::to_string(c.x));
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, c.out_w, c.out_h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surf, nullptr);
    SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surf);
    ASSERT_NE(ren, nullptr);
    if (c.stretched) {
      ASSERT_GT(stretch_over_output(ren, 960, 640).x, 0);
    } else if (c.out_w != 960) {
      ASSERT_EQ(SDL_RenderSetLogicalSize(ren, 960, 640), 0);
    }
    float sx = 1, sy = 1;
    SDL_RenderGetScale(ren, &sx, &sy);
    {
      SdlResources res(ren, ".");
      SdlRenderer draw(ren, res);
      draw.pixel_scale = std::max(sx, sy);
      Stage stage;
      stage.background = {1, 0, 0, 1};
      // Ten tiles of 77.3 by 64 units, each where the one before ends.
      for (int k = 0; k < 10; ++k) {
        auto i = stage.new_image(stage.root(), png, 77.3, 64);
        i->x = c.x + 77.3 * k + 77.3 / 2, i->y = 300;
      }
      draw.draw(stage);
      SDL_RenderPresent(ren);
    }
    SDL_Rect vp{};
    SDL_RenderGetViewport(ren, &vp);
    const int y = static_cast<int>((vp.y + 300) * sy);
    const int x0 = static_cast<int>(std::ceil((vp.x + std::max(c.x, 0.0)) * sx)) + 1;
    const int x1 = static_cast<int>(std::floor((vp.x + c.x + 773) * sx)) - 1;
    int seams = 0;
    for (int x = x0; x < x1; ++x) {
      const Uint8* p = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + 4 * x;
      seams += p[0] > 40;
    }
    EXPECT_EQ(seams, 0) << "red shows between the tiles";
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(surf);
  }
  fs::remove(png);
}

TEST(RenderPieces, HoldEveryPixelThatShowsOnce) {
  const test::ScratchDir scratch("wb_pieces");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  constexpr int kW = 121, kH = 91;
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    const SdlResources::Texture& t = res.image(png);
    ASSERT_NE(t.tex, nullptr) << name;
    ASSERT_TRUE(t.pieces) << name;
    std::vector<int> held(kW * kH, 0);
    int opaque_pixels = 0, held_opaque = 0;
    for (const auto& p : *t.pieces) {
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.w > 0 && p.h > 0 && p.x + p.w <= kW && p.y + p.h <= kH) << name;
      for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x) {
          ++held[y * kW + x];
          if (p.opaque) {
            EXPECT_EQ(colour(x, y).a, 255) << name << ": see-through pixel " << x << "," << y << " in an opaque piece";
            ++held_opaque;
          }
        }
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Uint8 a = colour(x, y).a;
        opaque_pixels += a == 255;
        if (a > 0) {
          EXPECT_EQ(held[y * kW + x], 1) << name << ": pixel " << x << "," << y;
        } else {
          EXPECT_LE(held[y * kW + x], 1) << name << ": pixel " << x << "," << y;
        }
      }
    // Wide opaque blocks go without blending, or the pieces buy nothing.
    if (std::string(name) == "holes and a band") {
      EXPECT_GT(held_opaque, opaque_pixels * 6 / 10);
    }
  }
}

// A picture asked for again and again (a trail's particles) is found at
// once; once it has gone unshown long enough to be freed, asking for it
// again reads its file again and gives a texture of its own size, never the
// freed one, whether it was the last asked for or not.
TEST(RenderImages, FreedWhenUnshownAndReadAgainWhenAskedFor) {
  const test::ScratchDir scratch("wb_images_freed");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  const std::string small = (dir / "small.png").string(), wide = (dir / "wide.png").string();
  write_rgba_png(small, 8, 6, [](int, int) { return SDL_Color{255, 0, 0, 255}; });
  write_rgba_png(wide, 30, 4, [](int, int) { return SDL_Color{0, 0, 255, 128}; });
  for (const bool wide_last : {false, true}) {
    const std::size_t before = res.files_read();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(res.image(wide_last ? small : wide).w, wide_last ? 8 : 30);
      EXPECT_EQ(res.image(wide_last ? wide : small).w, wide_last ? 30 : 8);
    }
    EXPECT_EQ(res.files_read(), before + 2) << "a kept picture was read again";
    for (int f = 0; f < 400; ++f) res.end_frame();
    const std::size_t freed = res.files_read();
    const SdlResources::Texture& w = res.image(wide);
    EXPECT_EQ(res.files_read(), freed + 1) << "a freed picture was not read again";
    ASSERT_NE(w.tex, nullptr);
    EXPECT_EQ(w.w, 30);
    EXPECT_EQ(w.h, 4);
    EXPECT_EQ(res.image(small).h, 6);
    EXPECT_EQ(res.files_read(), freed + 2);
    for (int f = 0; f < 400; ++f) res.end_frame();
  }
}

// Copied in pieces, a picture lands on the screen exactly as one blended copy
// of it would: shown as it is, tinted, half see-through, scaled (its scaled
// copy is what is cut), and reaching past the screen's edge.
TEST(RenderPieces, DrawExactlyAsOneBlendedCopy) {
  const test::ScratchDir scratch("wb_pieces_draw");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  SdlRenderer draw(target.ren, res);
  constexpr int kW = 121, kH = 91;
  struct Case {
    const char* name;
    int x, y, scale;
    Color tint;
    double alpha;
  };
  const std::vector<Case> cases = {
      {"as it is", 300, 200, 1, {1, 1, 1, 1}, 1},   {"tinted", 301, 203, 1, {1, 0.5, 0.25, 1}, 1},
      {"half see-through", 302, 200, 1, {1, 1, 1, 1}, 0.5}, {"scaled", 400, 100, 2, {1, 1, 1, 1}, 1},
      {"past the left and top edges", -37, -20, 1, {1, 1, 1, 1}, 1},
  };
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    for (const Case& c : cases) {
      Stage stage;
      stage.background = {0.2, 0.2, 0.2, 1};
      lay_gradient(stage, stage.root());
      auto i = stage.new_image(stage.root(), png, kW * c.scale, kH * c.scale);
      i->anchorX = i->anchorY = 0;
      i->x = c.x, i->y = c.y, i->tint = c.tint, i->alpha = c.alpha;
      draw.draw(stage);
      SDL_RenderFlush(target.ren);
      const auto got = target.pixels();
      // The same scene without it, then the picture in one blended copy.
      i->remove();
      draw.draw(stage);
      const SdlResources::Texture& t = res.image(png);
      const SdlResources::Texture* from = c.scale == 1 ? &t : res.scaled(t, {0, 0, kW, kH}, kW * c.scale, kH * c.scale, 0);
      ASSERT_NE(from, nullptr);
      auto byte = [](double v) { return static_cast<Uint8>(std::lround(v * 255)); };
      SDL_SetTextureBlendMode(from->tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(from->tex, byte(c.tint.r), byte(c.tint.g), byte(c.tint.b));
      SDL_SetTextureAlphaMod(from->tex, byte(c.alpha));
      const SDL_Rect src{0, 0, kW * c.scale, kH * c.scale}, dst{c.x, c.y, src.w, src.h};
      SDL_RenderCopy(target.ren, from->tex, &src, &dst);
      SDL_RenderFlush(target.ren);
      expect_same_colours(got, target.pixels(), std::string(name) + ", " + c.name);
    }
  }
}

// The pixels of `t`, a target texture of (at least) w by h.
std::vector<std::uint32_t> read_target(SDL_Renderer* ren, SDL_Texture* t, int w, int h) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  SDL_SetRenderTarget(ren, t);
  const SDL_Rect r{0, 0, w, h};
  EXPECT_EQ(SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0);
  SDL_SetRenderTarget(ren, nullptr);
  return px;
}

// What SDL itself gives when `copy` draws `from`, unblended, into a clear
// w by h target.
std::vector<std::uint32_t> sdl_copy_of(SDL_Renderer* ren, SDL_Texture* from, int w, int h,
                                       const std::function<void()>& copy) {
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  EXPECT_NE(tex, nullptr);
  if (!tex) return {};
  SDL_SetRenderTarget(ren, tex);
  SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 0);
  SDL_RenderClear(ren);
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  copy();
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(ren, nullptr);
  std::vector<std::uint32_t> px = read_target(ren, tex, w, h);
  SDL_DestroyTexture(tex);
  return px;
}

// A picture scaled and mirrored once for software drawing holds, in its
// kept pixels and in its texture alike, what SDL's own mirrored scaled copy
// of it gives: pictures with every kind of pixel, in part, shrunk and
// grown to odd and even sizes, mirrored each way.
TEST(RenderScaled, MirroredAsSdlMirrorsThem) {
  const test::ScratchDir scratch("wb_scaled");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  constexpr int kW = 121, kH = 91;
  auto odd = [](int w) { return w % 2 ? w : w + 1; };
  struct Size {
    SDL_Rect src;
    int w, h;
  };
  const Size sizes[] = {{{0, 0, kW, kH}, 300, 200}, {{3, 5, 40, 31}, 17, 9}, {{0, 0, kW, kH}, 121, 91},
                        {{10, 20, 61, 50}, 256, 240}, {{0, 0, 1, 1}, 5, 4}};
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    const SdlResources::Texture& t = res.image(png);
    ASSERT_NE(t.tex, nullptr) << name;
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
    for (const Size& z : sizes)
      for (const int flip : {int{SDL_FLIP_HORIZONTAL}, int{SDL_FLIP_VERTICAL}, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL}) {
        SCOPED_TRACE(::testing::Message() << name << ", " << z.src.w << "x" << z.src.h << " to " << z.w << "x" << z.h
                                          << ", flip " << flip);
        const std::vector<std::uint32_t> want = sdl_copy_of(target.ren, t.tex, odd(z.w), z.h, [&] {
          const SDL_Rect whole{0, 0, z.w, z.h};
          SDL_RenderCopyEx(target.ren, t.tex, &z.src, &whole, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        });
        const SdlResources::Texture* got = res.scaled(t, z.src, z.w, z.h, flip);
        ASSERT_NE(got, nullptr);
        ASSERT_TRUE(got->pixels);
        EXPECT_EQ(got->pixels->px, want) << "kept pixels";
        EXPECT_EQ(read_target(target.ren, got->tex, odd(z.w), z.h), want) << "texture";
      }
  }
}

// A large scaled copy made a part at a time, as it comes into view, holds
// in each part the whole copy's columns, and its pieces hold every pixel
// of them that shows, once, the opaque ones opaque alone: pictures with
// every kind of pixel, shown larger and smaller, mirrored or not.
TEST(RenderScaled, PartsHoldTheWholeCopysColumns) {
  const test::ScratchDir scratch("wb_scaled_parts");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  constexpr int kW = 121, kH = 91;
  struct Size {
    SDL_Rect src;
    int w, h;
  };
  const Size sizes[] = {{{0, 0, kW, kH}, 333, 200}, {{10, 20, 61, 50}, 300, 41}};
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    const SdlResources::Texture& t = res.image(png);
    ASSERT_NE(t.tex, nullptr) << name;
    for (const Size& z : sizes)
      for (const int flip : {0, int{SDL_FLIP_HORIZONTAL}, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL}) {
        SCOPED_TRACE(::testing::Message() << name << ", " << z.src.w << "x" << z.src.h << " to " << z.w << "x" << z.h
                                          << ", flip " << flip);
        const SdlResources::Texture* whole = res.scaled(t, z.src, z.w, z.h, flip, false);
        ASSERT_TRUE(whole && whole->pixels);
        const TexturePixels& all = *whole->pixels;
        for (const auto& [x0, x1] : {std::pair{0, 128}, std::pair{128, 256}, std::pair{256, z.w}, std::pair{7, 8}}) {
          const SdlResources::Texture* part = res.scaled_columns(t, z.src, z.w, z.h, flip, x0, x1);
          ASSERT_TRUE(part && part->pixels) << "columns " << x0 << "-" << x1;
          ASSERT_EQ(part->w, x1 - x0);
          const TexturePixels& px = *part->pixels;
          std::vector<int> held(static_cast<std::size_t>(part->w) * z.h, 0);
          if (part->pieces)
            for (const auto& p : *part->pieces) {
              ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.w > 0 && p.h > 0 && p.x + p.w <= part->w && p.y + p.h <= z.h);
              for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x) {
                  ++held[static_cast<std::size_t>(y * part->w + x)];
                  if (p.opaque) {
                    ASSERT_EQ(px.px[static_cast<std::size_t>(y * px.w + x)] >> 24, 255u);
                  }
                }
            }
          for (int y = 0; y < z.h; ++y)
            for (int x = 0; x < part->w; ++x) {
              const std::uint32_t want = all.px[static_cast<std::size_t>(y * all.w + x0 + x)];
              ASSERT_EQ(px.px[static_cast<std::size_t>(y * px.w + x)], want)
                  << "columns " << x0 << "-" << x1 << ", pixel " << x << "," << y;
              if (part->pieces && want >> 24 != 0) {
                ASSERT_EQ(held[static_cast<std::size_t>(y * part->w + x)], 1)
                    << "columns " << x0 << "-" << x1 << ", pixel " << x << "," << y;
              }
            }
        }
      }
  }
}

// A picture turned a quarter once for software drawing holds, in its kept
// pixels and in its texture alike, what SDL's own quarter turn of it gives
// where it gives it: pictures with every kind of pixel, scaled to sizes
// whose sides differ by odd and even numbers of pixels.
TEST(RenderTurned, QuarterTurnsAsSdlTurnsThem) {
  const test::ScratchDir scratch("wb_turned");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  constexpr int kW = 121, kH = 91;
  auto odd = [](int w) { return w % 2 ? w : w + 1; };
  const std::pair<int, int> sizes[] = {{121, 91}, {120, 91}, {91, 121}, {17, 9}, {2, 61}, {61, 2},
                                       {5, 4},    {1, 1},    {300, 199}, {256, 240}, {480, 544}, {544, 480}, {1023, 96}};
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    const SdlResources::Texture& t = res.image(png);
    ASSERT_NE(t.tex, nullptr) << name;
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(::testing::Message() << name << ", " << w << "x" << h);
      const SdlResources::Texture* pre = res.scaled(t, {0, 0, kW, kH}, w, h, 0);
      ASSERT_NE(pre, nullptr);
      SDL_Point origin{};
      const SdlResources::Texture* got = res.turned(*pre, {0, 0, w, h}, w, h, 90, false, origin);
      ASSERT_NE(got, nullptr) << "made the first time it is asked for";
      ASSERT_TRUE(got->pixels);
      const int tw = odd(got->w), th = got->h;
      SDL_SetTextureScaleMode(pre->tex, SDL_ScaleModeNearest);
      const std::vector<std::uint32_t> want = sdl_copy_of(target.ren, pre->tex, tw, th, [&] {
        const SDL_Rect src{0, 0, w, h};
        const SDL_FRect dst{static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(w),
                            static_cast<float>(h)};
        SDL_RenderCopyExF(target.ren, pre->tex, &src, &dst, 90, nullptr, SDL_FLIP_NONE);
      });
      EXPECT_EQ(got->pixels->px, want) << "kept pixels";
      EXPECT_EQ(read_target(target.ren, got->tex, tw, th), want) << "texture";
    }
  }
}

// A picture grown and turned a quarter is drawn in software by us just as
// SDL's software renderer turns and copies the whole of it: small enough to
// be kept turned and past that, either way round, mirrored, tinted and
// faded, reaching past every edge of the screen.
TEST(RenderTurned, GrownQuarterTurnsDrawAsSdlTurnsThemWhole) {
  const test::ScratchDir scratch("wb_turned_large");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  SdlRenderer draw(target.ren, res);
  draw.set_surface(target.surf);
  constexpr int kW = 198, kH = 165;
  struct Case {
    const char* name;
    double x, y, rotation, x_scale, y_scale;
    Color tint;
    double alpha;
    int flip;  // as SDL is asked to turn it 90 degrees
  };
  constexpr int kBoth = SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  const std::vector<Case> cases = {
      {"a quarter", 480, 320, 90, 3, 3, {1, 1, 1, 1}, 1, 0},
      {"three quarters", 480, 320, 270, 3, 3, {1, 1, 1, 1}, 1, kBoth},
      {"mirrored", 481, 319, 90, -3, 3, {1, 1, 1, 1}, 1, SDL_FLIP_HORIZONTAL},
      {"tinted and faded", 470.5, 330.25, -90, 3.2, 3.5, {1, 0.5, 0.25, 1}, 0.6, kBoth},
      {"past the right and top edges", 900, 40, 90, 3, 3, {1, 1, 1, 1}, 1, 0},
      {"past the left and bottom edges", 30, 610, 90, 3, 3, {1, 1, 1, 1}, 1, 0},
      {"wholly off", 1800, 320, 90, 3, 3, {1, 1, 1, 1}, 1, 0},
      {"kept turned", 480, 320, 90, 1.5, 1.5, {1, 1, 1, 1}, 1, 0},
      {"kept turned, mirrored and faded", 100.3, 50.7, -90, -1.2, 1.7, {0.3, 1, 0.6, 1}, 0.5, SDL_FLIP_VERTICAL},
      {"kept turned, past the bottom edge", 700, 600, 270, 2, 2, {1, 1, 1, 1}, 1, kBoth},
  };
  auto byte = [](double v) { return static_cast<Uint8>(std::lround(v * 255)); };
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    for (const Case& c : cases) {
      Stage stage;
      stage.background = {0.2, 0.2, 0.2, 1};
      lay_gradient(stage, stage.root());
      auto i = stage.new_image(stage.root(), png, kW, kH);
      i->x = c.x, i->y = c.y, i->rotation = c.rotation;
      i->xScale = c.x_scale, i->yScale = c.y_scale;
      i->tint = c.tint, i->alpha = c.alpha;
      draw.draw(stage);
      SDL_RenderFlush(target.ren);
      const auto got = target.pixels();
      // The same scene without it, then the whole picture scaled and turned by SDL.
      i->remove();
      draw.draw(stage);
      const SdlResources::Texture& t = res.image(png);
      const int w = static_cast<int>(std::lround(kW * std::abs(c.x_scale)));
      const int h = static_cast<int>(std::lround(kH * c.y_scale));
      SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
      SDL_SetTextureColorMod(t.tex, byte(c.tint.r), byte(c.tint.g), byte(c.tint.b));
      SDL_SetTextureAlphaMod(t.tex, byte(c.alpha));
      const SDL_Rect src{0, 0, kW, kH};
      const SDL_FRect dst{static_cast<float>(c.x - w / 2.0), static_cast<float>(c.y - h / 2.0), static_cast<float>(w),
                          static_cast<float>(h)};
      SDL_RenderCopyExF(target.ren, t.tex, &src, &dst, 90, nullptr, static_cast<SDL_RendererFlip>(c.flip));
      SDL_SetTextureColorMod(t.tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(t.tex, 255);
      SDL_RenderFlush(target.ren);
      expect_same_colours(got, target.pixels(), std::string(name) + ", " + c.name);
    }
  }
}

// A grown picture turning through a quarter turn, a hair past it (nearer
// than a millionth of its size, not set on it), is filtered as it is a
// little further on, not copied texel by texel for that frame as one set
// on the quarter is: large or small, either way round, mirrored.
TEST(RenderTurned, GrownPicturesTurningThroughAQuarterAreFiltered) {
  const test::ScratchDir scratch("wb_turned_through");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  SdlRenderer draw(target.ren, res);
  draw.set_surface(target.surf);
  constexpr int kW = 198, kH = 165;
  struct Case {
    const char* name;
    double x, y, rotation, further, x_scale, y_scale;
  };
  const std::vector<Case> cases = {
      {"large, a hair past a quarter", 794.968, 253, 90.0000435, 90.0001, 3, 3},
      {"large, a hair short of three quarters", 480.3, 320.6, 269.99997, 269.9999, 3.07, 2.62},
      {"small, mirrored, a hair past a quarter", 300.5, 200.25, -89.99998, -89.9999, -1.2, 1.46},
  };
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    for (const Case& c : cases) {
      auto drawn = [&](double rotation) {
        Stage stage;
        stage.background = {0.2, 0.2, 0.2, 1};
        lay_gradient(stage, stage.root());
        auto i = stage.new_image(stage.root(), png, kW, kH);
        i->x = c.x, i->y = c.y, i->rotation = rotation;
        i->xScale = c.x_scale, i->yScale = c.y_scale;
        draw.draw(stage);
        SDL_RenderFlush(target.ren);
        return target.pixels();
      };
      const auto got = drawn(c.rotation), want = drawn(c.further);
      ASSERT_EQ(got.size(), want.size());
      std::size_t apart = 0, first = got.size();
      for (std::size_t k = 0; k < got.size(); ++k)
        for (int shift : {0, 8, 16})
          if (std::abs(static_cast<int>(got[k] >> shift & 0xff) - static_cast<int>(want[k] >> shift & 0xff)) > 2)
            ++apart, first = std::min(first, k);
      EXPECT_EQ(apart, 0u) << name << ", " << c.name << ": first at " << first % 960 << "," << first / 960;
    }
  }
}

// The filtered copier's picture of an image, whole or in part, holds the
// file's pixels premultiplied, level by level, wholly see-through ones
// (which drawing fills with their neighbours' colours) cleared; it is made
// from the pixels kept since the image was read, so it is there even when
// the file has gone since.
TEST(RenderPictures, HoldTheFilesPixelsFromThoseKeptWhenItWasRead) {
  const test::ScratchDir scratch("wb_pictures");
  const fs::path& dir = scratch.path();
  SoftwareTarget target;
  ASSERT_NE(target.ren, nullptr);
  SdlResources res(target.ren, dir.string());
  constexpr int kW = 121, kH = 91;
  for (const auto& [name, colour] : patchworks()) {
    const std::string png = (dir / (std::string(name) + ".png")).string();
    write_rgba_png(png, kW, kH, colour);
    SDL_Surface* file = IMG_Load(png.c_str());
    ASSERT_NE(file, nullptr) << name;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(file);
    ASSERT_NE(argb, nullptr) << name;
    const SdlResources::Texture& t = res.image(png);
    ASSERT_NE(t.tex, nullptr) << name;
    fs::remove(png);
    for (const SDL_Rect& src : {SDL_Rect{0, 0, kW, kH}, SDL_Rect{17, 9, 61, 40}, SDL_Rect{120, 90, 1, 1}}) {
      SCOPED_TRACE(::testing::Message() << name << ", part " << src.x << "," << src.y << " " << src.w << "x" << src.h);
      const auto want = PmPicture::from_argb(
          static_cast<const std::uint32_t*>(argb->pixels) + src.y * argb->pitch / 4 + src.x, src.w, src.h,
          argb->pitch / 4);
      const auto got = res.picture(t, src);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(got->levels.size(), want->levels.size());
      for (std::size_t k = 0; k < want->levels.size(); ++k) {
        EXPECT_EQ(got->levels[k].w, want->levels[k].w) << "level " << k;
        EXPECT_EQ(got->levels[k].px, want->levels[k].px) << "level " << k;
      }
    }
    SDL_FreeSurface(argb);
  }
}

TEST(Triangulate, CoversEveryPolygonExactlyOnce) {
  const std::vector<std::vector<Point>> shapes = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},                           // square
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}},                           // other winding
      {{0, 0}, {4, 0}, {4, 4}, {8, 4}, {8, 8}, {0, 8}},               // L
      {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}},                   // arrow head
      {{0, 0}, {2, 0}, {2, 5}, {3, 5}, {3, 0}, {5, 0}, {5, 6}, {0, 6}}  // U
  };
  for (const auto& s : shapes) {
    double area = 0;
    for (std::size_t i = 0, j = s.size() - 1; i < s.size(); j = i++) area += s[j].x * s[i].y - s[i].x * s[j].y;
    auto idx = triangulate(s);
    ASSERT_EQ(idx.size(), 3 * (s.size() - 2));
    double sum = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      Point a = s[idx[i]], b = s[idx[i + 1]], c = s[idx[i + 2]];
      sum += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    EXPECT_NEAR(sum, std::abs(area), 1e-9);  // no overlap, no gap
  }
}

}  // namespace
