// The generated art, read back pixel by pixel: free-standing pictures must not
// be cut off at their edges, and the truck must not hide what rides on it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
  uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * w + x]; }
};

// Loads a generated picture's alpha channel; empty when missing.
Picture load_alpha(const std::string& file) {
  Picture p;
  fs::path path = fs::path(WB_SOURCE_DIR) / "images" / file;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> raw(IMG_Load(path.string().c_str()), SDL_FreeSurface);
  if (!raw) return p;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0),
                                                         SDL_FreeSurface);
  if (!s) return p;
  p.w = s->w, p.h = s->h;
  p.alpha.resize(static_cast<size_t>(p.w) * p.h);
  for (int y = 0; y < p.h; ++y) {
    auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < p.w; ++x) p.alpha[static_cast<size_t>(y) * p.w + x] = row[x * 4 + 3];
  }
  return p;
}

// Highest alpha along one edge of the picture.
uint8_t edge_alpha(const Picture& p, char side) {
  uint8_t m = 0;
  int n = (side == 'l' || side == 'r') ? p.h : p.w;
  for (int i = 0; i < n; ++i) {
    int x = side == 'l' ? 0 : side == 'r' ? p.w - 1 : i;
    int y = side == 't' ? 0 : side == 'b' ? p.h - 1 : i;
    m = std::max(m, p.at(x, y));
  }
  return m;
}

struct EdgeCase {
  const char* file;
  const char* sides;  // edges that must stay clear: l, r, t, b
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.file; }

class ArtEdges : public ::testing::TestWithParam<EdgeCase> {};

// A crown or cab that reaches the border shows up in game clipped square.
TEST_P(ArtEdges, DrawingStaysInsideThePicture) {
  auto c = GetParam();
  Picture p = load_alpha(c.file);
  ASSERT_GT(p.w, 0) << c.file << " is missing or unreadable";
  for (const char* s = c.sides; *s; ++s) EXPECT_LE(edge_alpha(p, *s), 8) << c.file << " touches edge '" << *s << "'";
}

INSTANTIATE_TEST_SUITE_P(Assets, ArtEdges,
                         ::testing::Values(EdgeCase{"palm.png", "lrt"}, EdgeCase{"tree2.png", "lrtb"},
                                           EdgeCase{"tree2down.png", "lrtb"}, EdgeCase{"truck-body.png", "lrtb"}),
                         [](const auto& info) {
                           std::string n;
                           for (const char* c = info.param.file; *c && *c != '.'; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

// Cutscenes put caged captives on the bed and the driver behind the cab, both
// drawn under the truck: the places they sit must be see-through.
TEST(Assets, TruckLeavesItsRidersVisible) {
  Picture p = load_alpha("truck-body.png");
  ASSERT_GT(p.w, 0) << "truck-body.png is missing or unreadable";
  struct Spot {
    const char* what;
    float x, y;  // fractions of the picture
  };
  const Spot spots[] = {{"cab window (driver)", 0.8f, 0.3f},
                        {"above the bed, rear (captive)", 0.15f, 0.35f},
                        {"above the bed, middle (captive)", 0.4f, 0.3f},
                        {"above the bed, by the cab (captive)", 0.55f, 0.4f}};
  for (const auto& s : spots) {
    int x = int(s.x * p.w), y = int(s.y * p.h);
    EXPECT_LT(p.at(x, y), 64) << s.what << " at " << x << "," << y << " is covered";
  }
  // The deck itself is solid: riders stand on something.
  EXPECT_GT(p.at(int(0.3f * p.w), int(0.82f * p.h)), 200) << "the flatbed deck is missing";
}

}  // namespace
