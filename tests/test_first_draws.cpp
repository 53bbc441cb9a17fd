// A level's pictures are read as it is set up where the run draws, its
// effects' too (the lightning of a rescue, explosions, particles), and kept
// while it lasts: drawing its frames in play reads no picture file, however
// long a picture goes unshown before it first shows. A run that draws
// nothing (a test, a bot, a sweep) reads no picture at all, and one that
// draws a frame now and then reads what that frame shows, as it shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/play.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/resources_sdl.h"
#include "flow/game.h"
#include "tests/scratch_dir.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

EngineOptions drawing_options() {
  EngineOptions o = source_options();
  o.draws = true;
  return o;
}

SdlResources& pictures_of(Engine& engine) {
  auto* res = dynamic_cast<SdlResources*>(&engine.backend->resources());
  if (!res) throw std::runtime_error("the headless back end keeps no SdlResources");
  return *res;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FirstDraws, AFrameInPlayReadsNoPictureFile) {
  Engine engine(drawing_options());
  engine.system.quiet = true;
  ASSERT_TRUE(engine.draws());
  Game game(engine, no_save());
  game.startup();
  SdlResources& res = pictures_of(engine);
  // Level 6 rescues a hero with the lightning ring at frame 719, long after
  // a picture kept only while drawn would have gone.
  std::size_t at_setup = 0;
  std::int64_t read_at = -1;  // the first frame that read one
  std::string why;
  const auto out = play_level(game, autopilot_kept_alive("Level6"), [&](std::uint64_t f) {
    if (f == 0) at_setup = res.files_read();
    engine.render();
    if (res.files_read() != at_setup && read_at < 0) read_at = static_cast<std::int64_t>(f);
    return f < 760;
  }, &why);
  ASSERT_FALSE(out.is_null()) << why;
  EXPECT_GT(at_setup, 5u) << "the level's pictures are read as it is set up";
  EXPECT_EQ(read_at, -1) << "frame " << read_at << " read a picture file";
}

// Played to its end undrawn, as the tests, the bots and the sweeps play: a
// rescue's lightning, a crash's explosion and every emitter's particles
// come and go, and no picture file is read, at set-up or after.
TEST(FirstDraws, ARunThatDrawsNothingReadsNoPicture) {
  struct Case {
    const char* layout;
    bool autopilot;  // kept alive; without it the hero flies no tap and crashes
    std::uint64_t frames;
  };
  const std::vector<Case> cases = {
      {"Level6", true, 760},      // the lightning ring of a rescue at frame 719
      {"Level2", false, 400},     // a crash: the explosion
      {"Level24", true, 100000},  // a boss fight's smoke, to the flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Engine engine(source_options());
    engine.system.quiet = true;
    ASSERT_FALSE(engine.draws()) << "a headless run draws only where it says so";
    Game game(engine, no_save());
    game.startup();
    SdlResources& res = pictures_of(engine);
    PlayOptions o = autopilot_kept_alive(c.layout);
    o.autopilot = o.never_die = c.autopilot;
    std::size_t at_setup = 1;
    std::string why;
    const auto out = play_level(game, o, [&](std::uint64_t f) {
      if (f == 0) at_setup = res.files_read();
      return f < c.frames;
    }, &why);
    ASSERT_FALSE(out.is_null()) << why;
    if (!c.autopilot) EXPECT_EQ(out["result"], "die") << "the hero never crashed";
    if (c.frames > 10000) EXPECT_EQ(out["result"], "win");
    EXPECT_EQ(at_setup, 0u) << "set-up read a picture";
    EXPECT_EQ(res.files_read(), 0u) << "a frame read a picture";
  }
}

// A frame drawn now and then in a run that draws nothing else reads what it
// shows as it shows it, and shows it to the byte as the run that read every
// picture at set-up does.
TEST(FirstDraws, AFrameDrawnNowAndThenIsTheFrameOfARunThatDraws) {
  const test::ScratchDir scratch("wb_first_draws");
  constexpr std::uint64_t kShot = 730;  // Level 6's rescue ring showing
  std::string shot[2];
  std::size_t read[2] = {0, 0};
  for (const bool draws : {false, true}) {
    Engine engine(draws ? drawing_options() : source_options());
    engine.system.quiet = true;
    Game game(engine, no_save());
    game.startup();
    SdlResources& res = pictures_of(engine);
    const std::string png = (scratch.path() / (draws ? "drawn.png" : "undrawn.png")).string();
    std::size_t before = 0;
    std::string why;
    const auto out = play_level(game, autopilot_kept_alive("Level6"), [&](std::uint64_t f) {
      if (f == kShot) {
        before = res.files_read();
        EXPECT_TRUE(engine.screenshot(png));
      }
      return f < kShot;
    }, &why);
    ASSERT_FALSE(out.is_null()) << why;
    shot[draws] = file_bytes(png);
    read[draws] = res.files_read() - before;
  }
  EXPECT_GT(read[false], 0u) << "the undrawn run read its pictures before the frame that shows them";
  EXPECT_EQ(read[true], 0u) << "the drawn run read a picture in play";
  ASSERT_FALSE(shot[true].empty());
  EXPECT_TRUE(shot[false] == shot[true]) << "the frame differs with its pictures read as it is drawn";
}

}  // namespace
}  // namespace wb
