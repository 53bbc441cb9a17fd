// The level catalogue: the shipped rows name layouts that exist, and a
// broken file is refused with the line that is wrong.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "flow/game.h"
#include "services/level_catalogue.h"
#include "shipped_data.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// Holds each shipped row against the files on disk and against the catalogue's own lookups. A
// missing layout file passes, except for the first level, which the last check requires.
TEST(LevelCatalogue, ShippedRowsNameLayoutsThatExist) {
  const LevelCatalogue& cat = shipped_catalogue();
  ASSERT_GT(cat.count(), 0);
  const fs::path levels = fs::path(WB_SOURCE_DIR) / "levels";
  int worlds_seen = 0;
  for (const auto& e : cat.entries()) {
    // Rows ahead of their layout are planned levels: the menu shows them and
    // says they are still being built.
    if (!e.cutscene.empty()) {
      EXPECT_TRUE(fs::exists(levels / (e.cutscene + ".json"))) << e.cutscene;
    }
    if (!e.vs_card.empty()) {
      EXPECT_TRUE(fs::exists(levels / (e.vs_card + ".json"))) << e.vs_card;
    }
    // True for one row per world, the one that opens it, so the tally matches worlds() only if
    // every world has a first level among the rows.
    if (cat.first_level(e.world) == e.level) ++worlds_seen;
    // The lookup by layout name must lead back to the same row. If two rows shared a layout, one
    // of them would get the other's number here.
    EXPECT_EQ(cat.level_of(e.layout), e.level);
  }
  EXPECT_EQ(worlds_seen, cat.worlds());
  EXPECT_TRUE(fs::exists(levels / (cat.layout_of(cat.first()) + ".json")));
}

TEST(LevelCatalogue, ReadsRowsCommentsAndBlankLines) {
  // The rows also vary in form: one ends in CRLF, one is indented and writes its level as 2.0, and
  // the last has no newline after it. All three must still count.
  const std::string text =
      "# a comment\n"
      "\n"
      "{\"level\": 1, \"layout\": \"A\", \"world\": 1, \"cutscene\": \"Story\"}\r\n"
      "  {\"level\": 2.0, \"layout\": \"B\", \"world\": 1, \"perfect\": [\"clean\", \"cleaner\"]}\n"
      "{\"level\": 3, \"layout\": \"C\", \"world\": 2, \"vs_card\": \"Card\"}";
  std::string why;
  auto cat = LevelCatalogue::parse(text, "cat", &why);
  ASSERT_TRUE(cat) << why;
  EXPECT_EQ(cat->count(), 3);
  EXPECT_EQ(cat->worlds(), 2);
  EXPECT_EQ(cat->levels_in_world(1), 2);
  EXPECT_EQ(cat->first_level(2), 3);
  // Zero is the answer for "no such level", which works because levels count from 1. Here world 3,
  // levels 4 and 0 and layout "D" are all unknown; layout_of answers an empty string instead.
  EXPECT_EQ(cat->first_level(3), 0);
  EXPECT_EQ(cat->world_of(4), 0);
  EXPECT_EQ(cat->world_of(0), 0);
  EXPECT_EQ(cat->find(1)->cutscene, "Story");
  EXPECT_EQ(cat->find(2)->perfect, (std::vector<std::string>{"clean", "cleaner"}));
  EXPECT_EQ(cat->find_layout("C")->vs_card, "Card");
  EXPECT_EQ(cat->level_of("D"), 0);
  EXPECT_EQ(cat->layout_of(-1), "");

  // A file of comments alone parses to an empty catalogue, which is different from a refused one.
  // The error pointer may be left out.
  auto empty = LevelCatalogue::parse("# nothing yet\n", "cat");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count(), 0);
  EXPECT_EQ(empty->first(), 0);
}

TEST(LevelCatalogue, BrokenRowsAreRefusedNamingTheLine) {
  const std::string one = "{\"level\": 1, \"layout\": \"A\", \"world\": 1}\n";
  // Levels must run 1, 2, 3 without a gap, and a world may only stay or rise by one, counting from
  // 0 before the first row. Repeating the whole first row breaks both the level order and the
  // unique layout, and the level order is what gets reported. The last text is 2 MB of '#', a
  // single comment line, so only its size can refuse it, and that message carries no line number.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"{\"level\": 1, \"layout\": \"A\"", "cat:1: not a JSON object on one line"},
      {"[1, 2]", "cat:1: not a JSON object on one line"},
      {"{\"level\": 2, \"layout\": \"A\", \"world\": 1}", "cat:1: level 2 where level 1 comes next"},
      {one + one, "cat:2: level 1 where level 2 comes next"},
      {one + "{\"level\": 2, \"layout\": \"A\", \"world\": 1}", "cat:2: layout \"A\" is already a level"},
      {one + "{\"level\": 2, \"layout\": \"B\", \"world\": 3}", "cat:2: world 3 after world 1"},
      {"{\"level\": 1, \"layout\": \"A\", \"world\": 2}", "cat:1: world 2 after world 0"},
      {"{\"level\": 1, \"layout\": \"A\"}", "cat:1: missing \"world\""},
      {"{\"level\": 1, \"world\": 1}", "cat:1: missing \"layout\""},
      {"{\"level\": 1, \"layout\": \"A\", \"world\": 1, \"wrold\": 1}", "cat:1: unknown field \"wrold\""},
      {"{\"level\": 1.5, \"layout\": \"A\", \"world\": 1}", "cat:1: bad \"level\""},
      {"{\"level\": -1, \"layout\": \"A\", \"world\": 1}", "cat:1: bad \"level\""},
      {"{\"level\": 1e300, \"layout\": \"A\", \"world\": 1}", "cat:1: bad \"level\""},
      {"{\"level\": \"1\", \"layout\": \"A\", \"world\": 1}", "cat:1: bad \"level\""},
      {"{\"level\": 1, \"layout\": \"../A\", \"world\": 1}", "cat:1: bad \"layout\""},
      {"{\"level\": 1, \"layout\": \"\", \"world\": 1}", "cat:1: bad \"layout\""},
      {"{\"level\": 1, \"layout\": null, \"world\": 1}", "cat:1: bad \"layout\""},
      {"{\"level\": 1, \"layout\": \"A\", \"world\": 1, \"vs_card\": \"a/b\"}", "cat:1: bad \"vs_card\""},
      {"{\"level\": 1, \"layout\": \"A\", \"world\": 1, \"perfect\": \"x\"}", "cat:1: bad \"perfect\""},
      {"{\"level\": 1, \"layout\": \"A\", \"world\": 1, \"perfect\": [1]}", "cat:1: bad \"perfect\""},
      {"{\"level\": 1, \"layout\": \"" + std::string(200, 'x') + "\", \"world\": 1}", "cat:1: bad \"layout\""},
      {std::string(2 << 20, '#'), "cat: larger than 1 MB"},
  };
  for (const auto& [text, message] : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the comparison.
    std::string why;
    EXPECT_FALSE(LevelCatalogue::parse(text, "cat", &why)) << text.substr(0, 80);
    EXPECT_EQ(why, message) << text.substr(0, 80);
  }
}

TEST(LevelCatalogue, TheGameReadsItsDataFolders) {
  Engine shipped(source_options());
  Game g(shipped);
  EXPECT_EQ(g.catalogue.count(), shipped_catalogue().count());

  // A data folder without a catalogue plays no numbered levels; a broken
  // one is said in the log and plays none either.
  const fs::path dir = fs::temp_directory_path() / ("wb_catalogue_" + std::to_string(::getpid()));
  // The levels folder is made but left empty, so the first game below meets a missing catalogue
  // file rather than a missing folder.
  fs::create_directories(dir / "levels");
  EngineOptions o;
  o.headless = true;
  o.data_dir = dir.string();
  {
    Engine e(o);
    // Set before the Game is built, because building it is what reads the catalogue. Quiet does
    // not stop log_lines() from recording, which the broken case relies on.
    e.system.quiet = true;
    Game none(e);
    EXPECT_EQ(none.catalogue.count(), 0);
  }
  {
    // The unnamed stream closes at the end of this statement, so the row is on disk before the
    // Game reads it. The row also lacks a world and starts at level 3, yet the missing layout is
    // the fault named.
    std::ofstream(dir / "levels" / "catalogue.jsonl") << "{\"level\": 3}\n";
    Engine e(o);
    e.system.quiet = true;
    Game broken(e);
    EXPECT_EQ(broken.catalogue.count(), 0);
    const auto& lines = e.system.log_lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      // Searched for as a substring, so the log line may carry other text around the message.
      return l.find("levels/catalogue.jsonl:1: missing \"layout\"") != std::string::npos;
    }));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wb
