// The generated art, read back pixel by pixel: free-standing pictures must not
// be cut off at their edges, strips must tile without a seam, and the truck
// must not hide what rides on it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
  std::vector<uint32_t> rgba;  // straight colour, r | g << 8 | b << 16 | a << 24
  uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * w + x]; }
  uint32_t colour(int x, int y) const { return rgba[static_cast<size_t>(y) * w + x]; }
};

// Loads a generated picture's alpha channel (and colours); empty when missing.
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
  p.rgba.resize(p.alpha.size());
  for (int y = 0; y < p.h; ++y) {
    auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < p.w; ++x) {
      p.alpha[static_cast<size_t>(y) * p.w + x] = row[x * 4 + 3];
      p.rgba[static_cast<size_t>(y) * p.w + x] =
          row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 | static_cast<uint32_t>(row[x * 4 + 3]) << 24;
    }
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

// Highest alpha along one edge of a rectangle of the picture.
uint8_t edge_alpha_in(const Picture& p, int x0, int y0, int w, int h, char side) {
  uint8_t m = 0;
  const int n = (side == 'l' || side == 'r') ? h : w;
  for (int i = 0; i < n; ++i) {
    const int x = side == 'l' ? x0 : side == 'r' ? x0 + w - 1 : x0 + i;
    const int y = side == 't' ? y0 : side == 'b' ? y0 + h - 1 : y0 + i;
    m = std::max(m, p.at(x, y));
  }
  return m;
}

// How far apart two columns of a strip are: the mean difference of their
// premultiplied channels over every row.
double column_gap(const Picture& p, int x0, int x1) {
  double sum = 0;
  for (int y = 0; y < p.h; ++y) {
    const uint32_t a = p.colour(x0, y), b = p.colour(x1, y);
    const int aa = a >> 24 & 255, ba = b >> 24 & 255;
    for (int c = 0; c < 4; ++c) {
      const int av = c == 3 ? aa : (a >> (8 * c) & 255) * aa / 255, bv = c == 3 ? ba : (b >> (8 * c) & 255) * ba / 255;
      sum += std::abs(av - bv);
    }
  }
  return sum / (4.0 * p.h);
}

// Where a strip repeats, its last column meets its first: that joint must be
// no rougher than the joints between neighbouring columns inside it.
bool seamless(const Picture& p, double& joint, double& inside) {
  joint = column_gap(p, p.w - 1, 0);
  inside = 0;
  for (int x = 0; x + 1 < p.w; ++x) inside += column_gap(p, x, x + 1);
  inside /= std::max(1, p.w - 1);
  return joint <= 3 * inside + 2;
}

// Every picture the generator draws, as it says each one meets its edges: a
// free-standing object (and each frame of a sheet of them) keeps clear of
// every edge, or it shows cut flat in the game; a strip's two ends join
// without a seam where it repeats, and its open side stays clear.
TEST(Assets, EveryGeneratedPictureMeetsItsEdgesAsItsKindSays) {
  const std::string cmd = std::string("\"") + WB_ASSETGEN_BIN + "\" --levels \"" + WB_SOURCE_DIR + "/levels\" --fits";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) text.append(buf, n);
  int pictures = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const auto j = nlohmann::json::parse(text.substr(pos, end - pos));
    pos = end + 1;
    const std::string file = j["file"], fit = j["fit"];
    ++pictures;
    if (fit == "fill") continue;
    Picture p = load_alpha(file);
    ASSERT_GT(p.w, 0) << file << " is missing or unreadable";
    if (fit == "free") {
      std::vector<std::array<int, 4>> rects;
      for (const auto& f : j["frames"]) rects.push_back({f[0], f[1], f[2], f[3]});
      if (rects.empty()) rects.push_back({0, 0, p.w, p.h});
      for (const auto& r : rects)
        for (char side : {'l', 'r', 't', 'b'}) {
          // A sliver of a frame (a coin edge-on, a cage bar) is all edge.
          if (std::min(r[2], r[3]) < 10) continue;
          EXPECT_LE(edge_alpha_in(p, r[0], r[1], r[2], r[3], side), 8)
              << file << (j["frames"].empty() ? "" : " frame at " + std::to_string(r[0]) + "," + std::to_string(r[1]))
              << " is cut off at edge '" << side << "'";
        }
      continue;
    }
    double joint = 0, inside = 0;
    EXPECT_TRUE(seamless(p, joint, inside)) << file << " shows a seam where it repeats: its ends differ by " << joint
                                            << ", neighbouring columns inside it by " << inside;
    const char open_side = fit == "strip" ? 't' : 'b';
    EXPECT_LE(edge_alpha(p, open_side), 8) << file << " is cut off at its open edge '" << open_side << "'";
  }
  EXPECT_GT(pictures, 100) << "the generator listed too few pictures";
}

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
