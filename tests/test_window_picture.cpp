// The window's picture under software drawing: the content frame drawn one
// to one as headless, then shown scaled once over the whole window, each
// axis on its own. Real frames of the title's backgrounds, cutscene 1's and
// a level are shown at window sizes other than the content's, of its shape
// and not, and their skies checked row by row for
// lines darker than the rows about them (where strips scaled one by one
// left what lay behind showing); a turned picture's edges are checked for
// the blended pixels of a smooth edge, at every size no smaller than the
// content's (smaller, SDL's filter takes two of the rows it passes, and an
// edge's one blended row can fall between them).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/content_frame.h"
#include "engine/engine.h"
#include "engine/window_picture.h"
#include "flow/background.h"
#include "flow/game.h"
#include "tests/scratch_dir.h"
#include "tests/shipped_game.h"
#include "tests/software_target.h"

namespace wb {
namespace {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

Rgb pixel(const SDL_Surface& s, int x, int y) {
  const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch + 4 * x);
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
}

// A window of w by h pixels drawing in software, unscaled and with no
// logical size as the window back end leaves it, showing frames as it does.
struct Window {
  Window(int w, int h) : target(w, h) {}
  // Draws the stage into `frame` and shows it here.
  bool show(ContentFrame& frame, const Stage& stage) {
    WindowPicture picture(target.ren, target.surf->format->format, ContentFrame::kWidth, ContentFrame::kHeight);
    if (!picture.ok()) return false;
    frame.draw(stage);
    if (!picture.show(*frame.surface())) return false;
    SDL_RenderPresent(target.ren);
    return true;
  }
  // Output pixels per content unit on each axis: the content fills the
  // window, stretched.
  double scale_x() const { return static_cast<double>(target.surf->w) / ContentFrame::kWidth; }
  double scale_y() const { return static_cast<double>(target.surf->h) / ContentFrame::kHeight; }
  SoftwareTarget target;
};

// The shown window against the content frame it shows, over the pixels
// that show smooth sky: the content there changes by a few steps at most
// from each pixel to its neighbours, all about the place the window pixel
// samples.
struct SkyCheck {
  long checked = 0;
  long dark = 0;      // a pixel darker than those above and below it
  long misplaced = 0;  // a pixel unlike the content where it samples
  std::vector<int> dark_rows;
};

SkyCheck check_sky(const SDL_Surface& content, const Window& win) {
  const int cw = content.w, ch = content.h;
  std::vector<char> smooth(static_cast<std::size_t>(cw) * ch, 0);
  for (int y = 1; y + 1 < ch; ++y)
    for (int x = 1; x + 1 < cw; ++x) {
      const Rgb c = pixel(content, x, y);
      bool ok = true;
      for (int dy = -1; dy <= 1 && ok; ++dy)
        for (int dx = -1; dx <= 1 && ok; ++dx) {
          const Rgb n = pixel(content, x + dx, y + dy);
          ok = std::abs(n.r - c.r) <= 3 && std::abs(n.g - c.g) <= 3 && std::abs(n.b - c.b) <= 3;
        }
      smooth[static_cast<std::size_t>(y) * cw + x] = ok;
    }
  const SDL_Surface& out = *win.target.surf;
  const double sx = win.scale_x(), sy = win.scale_y();
  SkyCheck r;
  for (int oy = 1; oy + 1 < out.h; ++oy) {
    bool row_dark = false;
    for (int ox = 0; ox < out.w; ++ox) {
      const double cx = (ox + 0.5) / sx - 0.5, cy = (oy + 0.5) / sy - 0.5;
      const int fx = static_cast<int>(std::floor(cx)), fy = static_cast<int>(std::floor(cy));
      if (fx < 1 || fy < 2 || fx + 2 >= cw || fy + 3 >= ch) continue;
      bool sky = true;
      for (int y = fy - 2; y <= fy + 3 && sky; ++y)
        for (int x = fx - 1; x <= fx + 2 && sky; ++x) sky = smooth[static_cast<std::size_t>(y) * cw + x];
      if (!sky) continue;
      ++r.checked;
      const int here = pixel(out, ox, oy).sum();
      // Where the window's rows lie further apart than the content's (a
      // window less than 640 high), its neighbours sample past the sky's own
      // slight dips; a dip is a line only if it is darker than the four
      // content pixels it is filtered from.
      int taps = INT_MAX;
      if (sy < 1)
        for (int y = fy; y <= fy + 1; ++y)
          for (int x = fx; x <= fx + 1; ++x) taps = std::min(taps, pixel(content, x, y).sum());
      if (here + 3 < pixel(out, ox, oy - 1).sum() && here + 3 < pixel(out, ox, oy + 1).sum() && here + 3 < taps) {
        ++r.dark;
        row_dark = true;
      }
      const Rgb o = pixel(out, ox, oy), c = pixel(content, static_cast<int>(std::lround(cx)),
                                                  static_cast<int>(std::lround(cy)));
      if (std::abs(o.r - c.r) > 8 || std::abs(o.g - c.g) > 8 || std::abs(o.b - c.b) > 8) ++r.misplaced;
    }
    if (row_dark && r.dark_rows.size() < 8) r.dark_rows.push_back(oy);
  }
  return r;
}

std::string rows_text(const std::vector<int>& rows) {
  std::string t;
  for (int y : rows) t += " " + std::to_string(y);
  return t;
}

struct SkyCase {
  const char* name;
  const char* background;  // shown alone; null: a level played a little
  bool lite;
  int w, h;
};

void PrintTo(const SkyCase& c, std::ostream* os) { *os << c.name << " at " << c.w << "x" << c.h; }

class ScaledSky : public ::testing::TestWithParam<SkyCase> {};

// The title's desert behind its menu, with Lite Graphics off and on;
// cutscene 1's lake; Level 1 (its tropics) a second into a run.
TEST_P(ScaledSky, HasNoRowDarkerThanItsNeighbours) {
  const SkyCase& c = GetParam();
  EngineOptions eo;
  eo.headless = true;
  eo.data_dir = WB_SOURCE_DIR;
  Engine engine(eo);
  engine.system.quiet = true;
  Game game(engine, no_save());
  if (c.background) {
    BackgroundLoad b = load_background(engine, c.background, c.lite);
    ASSERT_TRUE(b) << b.error;
    engine.run_frames(1);
  } else {
    PlayOptions o;
    o.layout = "Level1";
    o.frames = 30;
    std::string why;
    ASSERT_FALSE(play_level(game, o, nullptr, &why).is_null()) << why;
  }
  ContentFrame frame(WB_SOURCE_DIR, nullptr);
  ASSERT_TRUE(frame.ok());
  Window win(c.w, c.h);
  ASSERT_TRUE(win.show(frame, engine.stage));
  const SkyCheck r = check_sky(*frame.surface(), win);
  // The sky is a good part of each of these frames.
  EXPECT_GT(r.checked, static_cast<long>(c.w) * c.h / 8);
  EXPECT_EQ(r.dark, 0) << "dark rows at" << rows_text(r.dark_rows);
  EXPECT_EQ(r.misplaced, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Window, ScaledSky,
    ::testing::Values(SkyCase{"title desert", "Desert BG", false, 1280, 800},
                      SkyCase{"title desert", "Desert BG", false, 1110, 740},
                      SkyCase{"title desert", "Desert BG", false, 1200, 500},
                      SkyCase{"title desert", "Desert BG", false, 1920, 1080},
                      SkyCase{"title desert, lite", "Desert BG", true, 1280, 800},
                      SkyCase{"title desert, lite", "Desert BG", true, 1110, 740},
                      SkyCase{"title desert, lite", "Desert BG", true, 1200, 500},
                      SkyCase{"title desert, lite", "Desert BG", true, 1920, 1080},
                      SkyCase{"cutscene 1 lake", "Lake BG", false, 1280, 800},
                      SkyCase{"cutscene 1 lake", "Lake BG", false, 1110, 740},
                      SkyCase{"cutscene 1 lake", "Lake BG", false, 1200, 500},
                      SkyCase{"cutscene 1 lake", "Lake BG", false, 1920, 1080},
                      SkyCase{"level 1", nullptr, false, 1280, 800},
                      SkyCase{"level 1", nullptr, false, 1110, 740},
                      SkyCase{"level 1", nullptr, false, 1200, 500},
                      SkyCase{"level 1", nullptr, false, 1920, 1080}),
    [](const auto& info) {
      std::string n;
      for (const char ch : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
      return n + "_" + std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
    });

// A red bar turned 20 degrees over blue: along its edges, a smooth copy
// blends red into blue over a pixel or so, where stair steps put pure red
// beside pure blue. Shown one to one, the window's pixels are the content
// frame's, the headless picture.
TEST(WindowPicture, TurnedPictureEdgesAreSmoothAtEverySize) {
  test::ScratchDir dir("wb_window_turned");
  const std::string png = (dir.path() / "bar.png").string();
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xFFFF0000u);
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
  }
  Stage stage;
  stage.background = {0, 0, 1, 1};
  auto bar = stage.new_image(stage.root(), png, 400, 100);
  bar->x = 480, bar->y = 320, bar->rotation = 20;
  ContentFrame frame(dir.path().string(), nullptr);
  ASSERT_TRUE(frame.ok());
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{960, 640}, {1280, 800}, {1110, 740}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Window win(w, h);
    ASSERT_TRUE(win.show(frame, stage));
    // Pixels neither (nearly) pure red nor pure blue, about the bar's long
    // edges: a smooth edge has at least one in each column it crosses.
    const SDL_Surface& out = *win.target.surf;
    int columns = 0, blended = 0;
    for (int cx = 340; cx < 620; cx += 4) {
      const int ox = static_cast<int>(cx * win.scale_x());
      ++columns;
      bool any = false;
      for (int oy = 0; oy < out.h && !any; ++oy) {
        const Rgb p = pixel(out, ox, oy);
        any = p.r > 40 && p.b > 40 && p.r < 215 && p.b < 215;
      }
      blended += any;
    }
    EXPECT_EQ(blended, columns);
    if (w == ContentFrame::kWidth && h == ContentFrame::kHeight) {
      for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
          const Rgb a = pixel(out, x, y), b = pixel(*frame.surface(), x, y);
          ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace wb
