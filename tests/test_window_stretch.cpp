// The content area fills the whole window at every size, stretched where
// the window is not 3:2, and input comes back to it by the same two scales.
// The window back end runs for real: SDL's dummy video driver in the suite,
// an X display of its own under tests/with-display (display_window_stretch).
// A stage with a square of its own colour in each corner shows whether the
// content's corners reach the window's and no bar is left beside them;
// the About screen's close button, in the top right corner, is clicked
// where the stretched window shows it; a turned picture, drawn straight on
// a graphics device, is turned from a copy as fine as it is shown.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content_stretch.h"
#include "engine/engine.h"
#include "engine/renderer_sdl.h"
#include "engine/resources_sdl.h"
#include "flow/game.h"
#include "screens/about_screen.h"
#include "screens/frontend.h"
#include "tests/scratch_dir.h"
#include "tests/screen_test_options.h"

namespace wb {
namespace {

constexpr const char* kTitle = "Wingbeat stretched";
constexpr int kCw = 960, kCh = 640;
constexpr double kSquare = 40;  // the corner squares' side, content units

struct Rgb {
  int r, g, b;
};

Rgb pixel(const SDL_Surface& s, int x, int y) {
  const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch + 4 * x);
  Uint8 r, g, b;
  SDL_GetRGB(p, s.format, &r, &g, &b);
  return {r, g, b};
}

// The corner squares, clockwise from the top left, on grey.
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kCorner[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

void corner_stage(Stage& stage) {
  stage.background = {128 / 255.0, 128 / 255.0, 128 / 255.0, 1};
  const double h = kSquare / 2;
  const Point at[4] = {{h, h}, {kCw - h, h}, {kCw - h, kCh - h}, {h, kCh - h}};
  for (int i = 0; i < 4; ++i)
    stage.new_rect(stage.root(), at[i].x, at[i].y, kSquare, kSquare)->fill.color = {
        kCorner[i].r / 255.0, kCorner[i].g / 255.0, kCorner[i].b / 255.0, 1};
}

// What the corner stage shows at content point (x, y); false within a
// pixel or so of a square's edge, where the filter blends.
bool expected_at(double x, double y, double unit_x, double unit_y, Rgb& want) {
  const double mx = 1.5 / unit_x + 0.5, my = 1.5 / unit_y + 0.5;
  if (std::abs(x - kSquare) < mx || std::abs(x - (kCw - kSquare)) < mx || std::abs(y - kSquare) < my ||
      std::abs(y - (kCh - kSquare)) < my)
    return false;
  const bool left = x < kSquare, right = x > kCw - kSquare, top = y < kSquare, bottom = y > kCh - kSquare;
  want = left && top ? kCorner[0] : right && top ? kCorner[1] : right && bottom ? kCorner[2]
       : left && bottom ? kCorner[3] : kGrey;
  return true;
}

// The window's four edges and the rows and columns through the squares'
// middles against the stretched content: none black, each corner's colour
// in its corner, each square's inner edge at its own scale on each axis.
void expect_stretched(const SDL_Surface& out) {
  const int w = out.w, h = out.h;
  const double ux = static_cast<double>(w) / kCw, uy = static_cast<double>(h) / kCh;
  for (int i = 0; i < 4; ++i) {
    const int x = i == 0 || i == 3 ? 0 : w - 1, y = i < 2 ? 0 : h - 1;
    const Rgb p = pixel(out, x, y);
    EXPECT_TRUE(std::abs(p.r - kCorner[i].r) <= 8 && std::abs(p.g - kCorner[i].g) <= 8 &&
                std::abs(p.b - kCorner[i].b) <= 8)
        << "corner " << x << "," << y << " is " << p.r << "," << p.g << "," << p.b;
  }
  const int mid_x0 = static_cast<int>(kSquare / 2 * ux), mid_x1 = w - 1 - mid_x0;
  const int mid_y0 = static_cast<int>(kSquare / 2 * uy), mid_y1 = h - 1 - mid_y0;
  std::vector<std::pair<int, int>> along;
  for (int x = 0; x < w; ++x)
    for (int y : {0, mid_y0, mid_y1, h - 1}) along.push_back({x, y});
  for (int y = 0; y < h; ++y)
    for (int x : {0, mid_x0, mid_x1, w - 1}) along.push_back({x, y});
  int wrong = 0, black = 0;
  for (const auto& [x, y] : along) {
    const Rgb p = pixel(out, x, y);
    black += p.r + p.g + p.b < 24;
    Rgb want{};
    if (!expected_at((x + 0.5) / ux, (y + 0.5) / uy, ux, uy, want)) continue;
    if (std::abs(p.r - want.r) > 8 || std::abs(p.g - want.g) > 8 || std::abs(p.b - want.b) > 8) {
      if (wrong < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << p.r << "," << p.g << "," << p.b << ", not "
                      << want.r << "," << want.g << "," << want.b;
      ++wrong;
    }
  }
  EXPECT_EQ(black, 0) << "black pixels along the edges (bars)";
  EXPECT_EQ(wrong, 0);
}

// The window the back end opened: SDL numbers windows from 1 and has no
// list of them.
SDL_Window* game_window() {
  for (Uint32 id = 1; id < 4096; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == kTitle) return w;
  return nullptr;
}

struct WindowCase {
  int w, h;  // window size; 0 by 0: fullscreen, the screen's
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  if (c.w == 0)
    *os << "fullscreen";
  else
    *os << c.w << "x" << c.h;
}

std::string case_name(const ::testing::TestParamInfo<WindowCase>& info) {
  return info.param.w == 0 ? "fullscreen" : std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

EngineOptions window_options(const WindowCase& c) {
  // The suite's own (ctest sets the dummy driver); tests/with-display sets x11.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  EngineOptions o = testing_options::engine_options();
  o.headless = false;
  o.fps = 200;  // keep the real-time pacing short
  o.window.title = kTitle;
  if (c.w == 0) {
    o.window.fullscreen = true;
  } else {
    o.window.width = c.w;
    o.window.height = c.h;
  }
  return o;
}

class WindowStretch : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowStretch, ContentFillsTheWindowToItsCorners) {
  Engine engine(window_options(GetParam()));
  engine.system.quiet = true;
  if (engine.headless()) GTEST_SKIP() << "no window can be opened here";
  SDL_Window* win = game_window();
  ASSERT_NE(win, nullptr);
  corner_stage(engine.stage);
  engine.render();
  const SDL_Surface* out = SDL_GetWindowSurface(win);
  ASSERT_NE(out, nullptr) << SDL_GetError();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_DisplayMode screen{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(win), &screen), 0) << SDL_GetError();
  EXPECT_EQ(ww, GetParam().w != 0 ? GetParam().w : screen.w);
  EXPECT_EQ(wh, GetParam().h != 0 ? GetParam().h : screen.h);
  EXPECT_EQ(out->w, ww);
  EXPECT_EQ(out->h, wh);
  expect_stretched(*out);
}

// A click, or a finger, at window point (X, Y) reaches content point
// (X * 960 / W, Y * 640 / H): just inside the close button's outer corner
// presses it, just past it does not.
TEST_P(WindowStretch, ClickPressesTheCornerButtonWhereItIsStretched) {
  for (const bool finger : {false, true}) {
    SCOPED_TRACE(finger ? "a finger" : "the mouse");
    Engine engine(window_options(GetParam()));
    engine.system.quiet = true;
    if (engine.headless()) GTEST_SKIP() << "no window can be opened here";
    SDL_Window* win = game_window();
    ASSERT_NE(win, nullptr);
    Game game(engine, testing_options::game_options());
    FrontEnd frontend(game);
    frontend.install();
    game.startup();
    auto level = frontend.about_screen->show();
    ASSERT_TRUE(level);
    // The panel drops in on the window's real clock.
    for (int i = 0; i < 2000 && level->view->y != 0; ++i) engine.frame();
    ASSERT_EQ(level->view->y, 0) << "the panel has dropped in";
    double x0, y0, x1, y1;
    ASSERT_TRUE(level->find_object("btn_dismiss")->view->content_bounds(x0, y0, x1, y1));
    ASSERT_GT(x1, kCw * 0.9) << "the button sits near the top right corner";
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    auto click = [&](double cx, double cy) {
      const double wx = cx * ww / kCw, wy = cy * wh / kCh;
      for (const bool down : {true, false}) {
        SDL_Event ev{};
        if (finger) {
          ev.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
          ev.tfinger.touchId = 1;
          ev.tfinger.fingerId = 7;
          ev.tfinger.x = static_cast<float>(wx / ww);
          ev.tfinger.y = static_cast<float>(wy / wh);
          ev.tfinger.windowID = SDL_GetWindowID(win);
        } else {
          ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          ev.button.windowID = SDL_GetWindowID(win);
          ev.button.button = SDL_BUTTON_LEFT;
          ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
          ev.button.clicks = 1;
          ev.button.x = static_cast<int>(std::lround(wx));
          ev.button.y = static_cast<int>(std::lround(wy));
        }
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
      }
      EXPECT_TRUE(engine.frame());
    };
    // Past the corner by four units, inside by four (a pixel or so of the
    // window rounding the mouse's place).
    click(x1 + 4, y0 - 4);
    EXPECT_FALSE(frontend.about_screen->closing()) << "a click beside the button";
    click(x1 - 4, y0 + 4);
    EXPECT_TRUE(frontend.about_screen->closing()) << "a click on the button's stretched place";
  }
}

INSTANTIATE_TEST_SUITE_P(Window, WindowStretch,
                         ::testing::Values(WindowCase{1280, 800}, WindowCase{1200, 500}, WindowCase{1920, 1080},
                                           WindowCase{960, 640}, WindowCase{0, 0}),
                         case_name);

// SDL's video, up for one test (the suite's dummy driver, or the X display
// tests/with-display gives), and a window drawn into straight on a graphics
// device with a surface of its output's size to read the drawing back into:
// no renderer where no graphics device is at hand.
struct Video {
  bool up;
  Video() : up((setenv("SDL_VIDEODRIVER", "dummy", 0), SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)) {}
  ~Video() {
    if (up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

struct DeviceWindow {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Surface* out = nullptr;
  DeviceWindow(int w, int h) : win(SDL_CreateWindow(kTitle, 0, 0, w, h, 0)) {
    if (win) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    int ow = 0, oh = 0;
    if (ren && SDL_GetRendererOutputSize(ren, &ow, &oh) == 0)
      out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  ~DeviceWindow() {
    if (out) SDL_FreeSurface(out);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
  }
  DeviceWindow(const DeviceWindow&) = delete;
  DeviceWindow& operator=(const DeviceWindow&) = delete;
  // What is drawn, read back before presenting (which leaves the drawn
  // buffer undefined), pixel for pixel of the output.
  bool read_back() {
    SDL_RenderSetScale(ren, 1, 1);
    return SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
  }
};

// Drawn straight into the window on a graphics device, as the back end
// draws there (under tests/with-display, Mesa's OpenGL on the processor;
// elsewhere none, and the test is skipped): the content reaches every edge
// too, at sizes whose scale is no whole fraction (SDL then reports the
// viewport a unit short) as at the others. Read back before presenting,
// which leaves the drawn buffer undefined.
TEST(StraightStretch, ContentFillsTheWindowToItsCorners) {
  const Video video;
  if (!video.up) GTEST_SKIP() << "no SDL video here";
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1280, 800}, {1200, 500}, {1920, 1080}, {1203, 677}, {1366, 768}, {204, 136}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    DeviceWindow d(w, h);
    ASSERT_NE(d.win, nullptr) << SDL_GetError();
    if (!d.ren) GTEST_SKIP() << "no graphics device here";
    ASSERT_NE(d.out, nullptr);
    {
      SdlResources res(d.ren, WB_SOURCE_DIR);
      SdlRenderer draw(d.ren, res);
      const SDL_FPoint s = stretch_over_output(d.ren, kCw, kCh);
      EXPECT_FLOAT_EQ(s.x, d.out->w / 960.0f);
      EXPECT_FLOAT_EQ(s.y, d.out->h / 640.0f);
      Stage stage;
      corner_stage(stage);
      draw.draw(stage);
      EXPECT_TRUE(d.read_back()) << SDL_GetError();
    }
    expect_stretched(*d.out);
  }
}

// A picture turned off the quarter turns, moving, on a graphics device: the
// copy of it that is turned (inside a ring of one see-through pixel, which
// fades its edges) has a pixel of its own for each output pixel its sides
// are shown across, on both axes, however differently they stretch. Across
// each edge the shown picture then fades from opaque to clear over one such
// pixel: its alpha climbs linearly with the distance inside, at a slope
// that counts the copy's pixels along that side, and is a half on the edge.
// A copy sized for the wrong axis shows blurred, or its edges hard.
TEST(StraightStretch, ATurnedPictureHasAPixelForEachPixelItCovers) {
  const Video video;
  if (!video.up) GTEST_SKIP() << "no SDL video here";
  const test::ScratchDir dir("wb_turned_stretch");
  const std::string png = (dir.path() / "white.png").string();
  {
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 50, 30, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(white, nullptr);
    SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(white, png.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(white);
  }
  constexpr double kW = 150, kH = 90, kTurn = 30;  // its box, content units; degrees
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1920, 480}, {1200, 500}, {1366, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    DeviceWindow d(w, h);
    ASSERT_NE(d.win, nullptr) << SDL_GetError();
    if (!d.ren) GTEST_SKIP() << "no graphics device here";
    ASSERT_NE(d.out, nullptr);
    Stage stage;
    stage.background = {0, 0, 0, 1};
    const DisplayRef pic = stage.new_image(stage.root(), png, kW, kH);
    pic->rotation = kTurn;
    pic->y = 320;
    const SDL_FPoint s = [&] {
      SdlResources res(d.ren, WB_SOURCE_DIR);
      SdlRenderer draw(d.ren, res);
      SDL_FPoint scale{};
      // Moved by a fraction of a pixel each frame, as a flying picture is,
      // so it is turned afresh every frame; its turned copy is made once.
      for (int frame = 0; frame < 3; ++frame) {
        pic->x = 480 + 0.3 * frame;
        scale = stretch_over_output(d.ren, kCw, kCh);
        draw.pixel_scale = std::max(scale.x, scale.y);
        draw.draw(stage);
        if (frame < 2) SDL_RenderPresent(d.ren);
      }
      EXPECT_TRUE(d.read_back()) << SDL_GetError();
      return scale;
    }();
    ASSERT_GT(s.x, 0);
    // Each pixel of the fade, by the side it lies on: along its picture's
    // own x axis (the left and right edges) or y axis (top and bottom).
    struct Fit {
      double n = 0, d = 0, a = 0, dd = 0, da = 0;
      void add(double dist, double alpha) { n += 1, d += dist, a += alpha, dd += dist * dist, da += dist * alpha; }
      double slope() const { return (n * da - d * a) / (n * dd - d * d); }
      double at_edge() const { return (a - slope() * d) / n; }
    } across_x, across_y;
    constexpr double kCorner = 4;  // content units kept clear of the corners
    for (int y = 0; y < d.out->h; ++y)
      for (int x = 0; x < d.out->w; ++x) {
        const double alpha = pixel(*d.out, x, y).r / 255.0;  // white over black
        if (alpha < 0.08 || alpha > 0.92) continue;
        const Point at = pic->content_to_local((x + 0.5) / s.x, (y + 0.5) / s.y);
        const double in_x = kW / 2 - std::abs(at.x), in_y = kH / 2 - std::abs(at.y);
        if (in_y > kCorner && std::abs(in_x) < kCorner) across_x.add(in_x, alpha);
        if (in_x > kCorner && std::abs(in_y) < kCorner) across_y.add(in_y, alpha);
      }
    const double rad = kTurn * M_PI / 180;
    const double shown_x = kW * std::hypot(std::cos(rad) * s.x, std::sin(rad) * s.y);
    const double shown_y = kH * std::hypot(std::sin(rad) * s.x, std::cos(rad) * s.y);
    for (const auto& [what, fit, side, shown] : {std::tuple{"its x axis", across_x, kW, shown_x},
                                                 std::tuple{"its y axis", across_y, kH, shown_y}}) {
      SCOPED_TRACE(what);
      ASSERT_GT(fit.n, 50) << "the edges fade";
      EXPECT_NEAR(fit.slope() * side / shown, 1, 0.06)
          << "the copy's pixels along the side, per output pixel it is shown across";
      EXPECT_NEAR(fit.at_edge(), 0.5, 0.1) << "the edge where the picture's box is";
    }
  }
}

}  // namespace
}  // namespace wb
