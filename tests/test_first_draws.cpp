// A level's pictures are read as it is set up, its effects' too (the
// lightning of a rescue, explosions, particles), and kept while it lasts:
// drawing its frames in play reads no picture file, however long a picture
// goes unshown before it first shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/play.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/resources_sdl.h"
#include "flow/game.h"
#include "tests/shipped_data.h"
#include "tests/shipped_game.h"

namespace wb {
namespace {

TEST(FirstDraws, AFrameInPlayReadsNoPictureFile) {
  Engine engine(source_options());
  engine.system.quiet = true;
  Game game(engine, no_save());
  game.startup();
  auto* res = dynamic_cast<SdlResources*>(&engine.backend->resources());
  ASSERT_NE(res, nullptr);
  // Level 6 rescues a hero with the lightning ring at frame 719, long after
  // a picture kept only while drawn would have gone.
  const PlayOptions o = autopilot_kept_alive("Level6");
  std::size_t at_setup = 0;
  std::int64_t read_at = -1;  // the first frame that read one
  std::string why;
  const auto out = play_level(game, o, [&](std::uint64_t f) {
    if (f == 0) at_setup = res->files_read();
    engine.render();
    if (res->files_read() != at_setup && read_at < 0) read_at = static_cast<std::int64_t>(f);
    return f < 760;
  }, &why);
  ASSERT_FALSE(out.is_null()) << why;
  EXPECT_GT(at_setup, 5u) << "the level's pictures are read as it is set up";
  EXPECT_EQ(read_at, -1) << "frame " << read_at << " read a picture file";
}

}  // namespace
}  // namespace wb
