// Frames of every level drawn as the game draws them are, pixel for pixel,
// the frames the renderer drew before its faster ways were written: the
// middle frame of each level and three of Level 24's boss fight (the
// serpent and its smoke trail), played by the autopilot kept alive, as
// hashes of their pixels recorded then.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "tests/drawn_pixels.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

struct Recorded {
  const char* level;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> frames;  // frame, hash of its RGBA bytes
};

void PrintTo(const Recorded& r, std::ostream* os) { *os << r.level; }

// FNV-1a over the bytes.
std::uint64_t fnv1a(const std::vector<Uint8>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Uint8 b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

const Recorded kRecorded[] = {
    {"Level1", {{838, 0xc9cb57cb2746ff3cull}}},
    {"Level2", {{766, 0x84ee7f6fada340f5ull}}},
    {"Level3", {{579, 0xc8db6a067d4fb715ull}}},
    {"Level4", {{859, 0x908012ffddab2287ull}}},
    {"Level5", {{790, 0x01a579bb40cf21a7ull}}},
    {"Level6", {{745, 0x26b43bd80fd6a0f4ull}}},
    {"Level7", {{742, 0xabd21a35b1556bc1ull}}},
    {"Level8", {{730, 0xd5bdc80c1bce26edull}}},
    {"Level9", {{827, 0x3a41fba1d5caa455ull}}},
    {"Level10", {{934, 0xa79b247b2b9dfa9dull}}},
    {"Level11", {{1044, 0xc9013e68f9864df2ull}}},
    {"Level12", {{2219, 0xb4200261ed9935e3ull}}},
    {"Level13", {{636, 0x7eed345e3400ad9eull}}},
    {"Level14", {{649, 0x2c8b82d9675fbd44ull}}},
    {"Level15", {{851, 0xa88cb9f2d157722cull}}},
    {"Level16", {{968, 0x9b222204fe8e60d9ull}}},
    {"Level17", {{972, 0x270557df7e2e601dull}}},
    {"Level18", {{636, 0x1ad5fc22e3531caeull}}},
    {"Level19", {{778, 0x89c1111059b163bdull}}},
    {"Level20", {{831, 0x3887c213adb0e399ull}}},
    {"Level21", {{885, 0x1481b8012e940d40ull}}},
    {"Level22", {{744, 0x0deb936c3dcb3508ull}}},
    {"Level23", {{1089, 0x03cdddc80d2256a1ull}}},
    {"Level24", {{1589, 0x13a6445b4df842b9ull}, {1650, 0x5c068fb61df49859ull}, {1940, 0x218533c8197e4a69ull}, {2400, 0x9c53e3cbc76968c5ull}}},
    {"Level25", {{950, 0x8dd1551b32e255caull}}},
    {"Level26", {{672, 0x75aa5b25b23f8b9eull}}},
    {"Level27", {{698, 0x12cc7e2375cd32b6ull}}},
    {"Level28", {{684, 0xc2c236f98f7d2950ull}}},
    {"Level29", {{804, 0x3fba5ac1a139b0abull}}},
    {"Level30", {{2185, 0x965c173d23ebd123ull}}},
};

// Plays the level, kept alive by the autopilot, and holds each frame named
// to its hash; with `every_frame`, each frame is drawn on the way there.
void expect_hashes(const Recorded& r, bool every_frame) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  const PlayOptions o = autopilot_kept_alive(r.level);
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("wb_drawn_" + std::string(r.level) + "_" + std::to_string(::getpid()) + ".png");
  std::size_t next = 0;
  std::string why;
  const auto out = play_level(game, o, [&](std::uint64_t f) {
    if (every_frame) engine.render();
    if (next < r.frames.size() && f == r.frames[next].first) {
      const std::vector<Uint8> px = frame_pixels(engine, png);
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(fnv1a(px)));
      EXPECT_EQ(fnv1a(px), r.frames[next].second) << r.level << " frame " << f << " now hashes to " << hex;
      ++next;
    }
    return next < r.frames.size();
  }, &why);
  std::filesystem::remove(png);
  ASSERT_FALSE(out.is_null()) << why;
  EXPECT_EQ(next, r.frames.size()) << "the level ended before its frames";
}

class DrawnFrames : public ::testing::TestWithParam<Recorded> {};

TEST_P(DrawnFrames, AreThePicturesTheyWere) { expect_hashes(GetParam(), false); }

INSTANTIATE_TEST_SUITE_P(Levels, DrawnFrames, ::testing::ValuesIn(kRecorded),
                         [](const ::testing::TestParamInfo<Recorded>& i) { return std::string(i.param.level); });

// Frames drawn as a player sees them: every frame of the level drawn in
// turn, for how a picture is drawn can hang on the frames drawn before it
// (what was kept of it). These are frames that came out otherwise than the
// ones above were recorded, each held to how it is drawn now:
// - pictures turning through a quarter turn magnified (Level 22's asteroids
//   at 85, 243 and 515, Level 7's at 158, Level 8's cake at 649) are
//   filtered as in the frames either side, not blocky for one;
// - the large asteroid set on a quarter turn coming into view (Level 22 at
//   890) keeps its texel rows where they lay while more of it showed;
// - a cage bar turning through upright (Level 1 at 411, Level 6 at 525,
//   Level 10 at 356) lies where its edge rounds, as it does upright;
// - a picture shrunk to a few pixels and all but upright (Level 24 at
//   1656) differs from before in rounding alone.
const Recorded kEveryFrameDrawn[] = {
    {"Level1", {{411, 0x62d0c3f037344baeull}}},
    {"Level6", {{525, 0x3537f3266ada7d5bull}}},
    {"Level7", {{158, 0x36653dc6ac23e425ull}}},
    {"Level8", {{649, 0x3d5145c723d8ff76ull}}},
    {"Level10", {{356, 0xa93f4ceaaf04256dull}}},
    {"Level22", {{85, 0xe1e5928a8fa90313ull}, {243, 0xc26ec4fd220093feull}, {515, 0x1e030903812c3b9bull}, {890, 0x717bd04ab51d1434ull}}},
    {"Level24", {{1656, 0x43ba4f9c851064a3ull}}},
};

class EveryFrameDrawn : public ::testing::TestWithParam<Recorded> {};

TEST_P(EveryFrameDrawn, AreThePicturesTheyAre) { expect_hashes(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Levels, EveryFrameDrawn, ::testing::ValuesIn(kEveryFrameDrawn),
                         [](const ::testing::TestParamInfo<Recorded>& i) { return std::string(i.param.level); });

}  // namespace
}  // namespace wb
