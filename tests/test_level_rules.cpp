// Which layouts the shared level tests take as playable: decided from the
// layer names alone, so a level is neither missed nor taken for the wrong reason.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "level_rules.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

TEST(LevelRules, PlayableLayoutsAreThoseWithAPlayerLayer) {
  const fs::path dir = fs::temp_directory_path() / ("wb_playable_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"First", R"({"layers":[{"name":"Player","objects":[]},{"name":"NPCs"}]})"},
      {"Last", R"({"assets":[{"name":"Player"}],"layers":[{"name":"NPCs","objects":[{"name":"x"}]},{"name":"Player"}]})"},
      {"NameAfterObjects", R"({"layers":[{"objects":[{"name":"a","properties":[["k","v"]]}],"name":"Player"}]})"},
      // "Player" only as an asset, an object or a property: not playable.
      {"AssetOnly", R"({"assets":[{"name":"Player"}],"layers":[{"name":"NPCs"}]})"},
      {"ObjectOnly", R"({"layers":[{"name":"NPCs","objects":[{"name":"Player"}]}]})"},
      {"PropertyOnly", R"({"layers":[{"name":"NPCs","properties":[["name","Player"]]}],"name":"Player"})"},
      {"NoMention", R"({"layers":[{"name":"NPCs"}]})"},
      // Broken but naming a Player: kept, so the reader's rule says what is wrong.
      {"Broken", R"({"layers":[{"name":"NPCs"},{"name":"Player")"},
      {"BrokenAfterPlayer", R"({"layers":[{"name":"Player"},{"name":)"},
  };
  for (const auto& f : files) std::ofstream(dir / (std::string(f.name) + ".json")) << f.text;
  std::ofstream(dir / "Notes.txt") << R"({"layers":[{"name":"Player"}]})";

  EXPECT_EQ(level_rules::playable_layouts(dir),
            (std::vector<std::string>{"Broken", "BrokenAfterPlayer", "First", "Last", "NameAfterObjects"}));
  EXPECT_TRUE(level_rules::playable_layouts(dir / "missing").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wb
