// The root/ folder of early layout modules: reached only by asking for it,
// never by a name of levels/, never out of the folder; played by the runner's
// --root; a win there leaves the save's level records alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/play.h"
#include "layout/runtime.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// The test layouts as levels/, and root/ holding modules that share a name
// with one of them ("Flow Test", "Mini Level") or hold another's content.
std::string root_data_dir() {
  // Both statics are built on the first call and shared by every later one, so the tests read one
  // folder and must not change it. The lambda uses scratch, which is why scratch is declared
  // first.
  static const test::ScratchDir scratch("wb_root");
  static const std::string dir = [] {
    const fs::path& d = scratch.path();
    fs::create_directories(d / "root");
    // With levels linked beside root, "../levels/Mini Level" leads from root/ to a file that
    // exists, so its refusal can only come from the check of the name.
    fs::create_directory_symlink(fs::path(WB_TEST_DATA) / "levels", d / "levels");
    const fs::path levels = fs::path(WB_TEST_DATA) / "levels";
    fs::copy_file(levels / "Flow Test.json", d / "root" / "Flow Test.json");
    // The file's name and its content differ on purpose: a layout loaded as "Mini Level" that
    // calls itself "Plain Screen" must have come from root/.
    fs::copy_file(levels / "Plain Screen.json", d / "root" / "Mini Level.json");
    // Stands one step above root/, so "../Outside" also names a real file.
    fs::copy_file(levels / "Plain Screen.json", d / "Outside.json");
    return d.string();
  }();
  return dir;
}

EngineOptions options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = root_data_dir();
  return o;
}

TEST(RootModules, AreFoundOnlyInTheirFolderAndNeverOutsideIt) {
  Engine engine(options());
  engine.system.quiet = true;
  LoadOptions root;
  root.folder = ModuleFolder::Root;

  // One name, two modules: levels/ keeps what load_layout finds.
  auto level = load_layout(engine, "Mini Level");
  ASSERT_TRUE(level) << level.error;
  EXPECT_TRUE(level.layout->find_layer("Player"));
  auto early = load_layout(engine, "Mini Level", root);
  ASSERT_TRUE(early) << early.error;
  EXPECT_EQ(early.layout->name, "Plain Screen");  // what the root file holds
  EXPECT_FALSE(early.layout->find_layer("Player"));

  // Errors are compared whole. "Plain Screen" passes the name check and fails at the lookup, with
  // no fallback to levels/; the other rows fail on the name itself, before a file matters.
  struct Case {
    std::string name, error;
  } refused[] = {
      {"Plain Screen", "root/Plain Screen.json: no such layout"},  // levels/ only
      {"../levels/Mini Level", "layout name \"../levels/Mini Level\" is not a plain name inside root/"},
      {"../Outside", "layout name \"../Outside\" is not a plain name inside root/"},
      {"..", "layout name \"..\" is not a plain name inside root/"},
      {".", "layout name \".\" is not a plain name inside root/"},
      {"", "layout name \"\" is not a plain name inside root/"},
      {"/etc/passwd", "layout name \"/etc/passwd\" is not a plain name inside root/"},
      {"..\\Outside", "layout name \"..\\Outside\" is not a plain name inside root/"},
  };
  for (const auto& c : refused) {
    auto r = load_layout(engine, c.name, root);
    EXPECT_FALSE(r) << c.name;
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_TRUE(is_playable_layout(engine, "Flow Test", ModuleFolder::Root));
  // The file in root/ decides: "Mini Level" there holds the Plain Screen content, which has no
  // Player layer.
  EXPECT_FALSE(is_playable_layout(engine, "Mini Level", ModuleFolder::Root));
  EXPECT_FALSE(is_playable_layout(engine, "../levels/Flow Test", ModuleFolder::Root));
}

TEST(RootModules, AWinIsNotRecordedAsTheLevelOfThatName) {
  // The Levels pass is the control: it shows that this very win does get recorded, so the missing
  // record in the Root pass means something.
  for (ModuleFolder folder : {ModuleFolder::Levels, ModuleFolder::Root}) {
    SCOPED_TRACE(folder_name(folder));
    // A new engine and game for each folder keep the record of the first pass out of the second.
    Engine engine(options());
    engine.system.quiet = true;
    GameOptions go;
    go.hud_layout = "Flow HUD";
    go.load_save = false;
    Game game(engine, go);
    // A hero that wins at frame 10.
    struct Winning final : HeroSystemWrapper {
      // The base is initialised before the member game, so its argument has to be the parameter,
      // which hides the member of the same name here.
      explicit Winning(Game& game) : HeroSystemWrapper(game.systems.hero), game(game) {}
      Game& game;
      void avatar_do_frame(double) override {
        if (game.engine.clock.frame() == 10) game.game_win();
      }
    };
    // The wrapper takes hold of the current hero while it is constructed, before the assignment
    // puts it in that hero's place.
    game.systems.hero = std::make_shared<Winning>(game);
    PlayOptions o;
    o.layout = "Flow Test";
    o.folder = folder;
    o.taps = {1};
    std::string error;
    const auto out = play_level(game, o, nullptr, &error);
    ASSERT_FALSE(out.is_null()) << error;
    EXPECT_EQ(out["result"], "win");
    EXPECT_EQ(out.contains("folder"), folder == ModuleFolder::Root);
    EXPECT_EQ(game.save.savedata["levels"].contains("Flow Test"), folder == ModuleFolder::Levels);
    EXPECT_EQ(game.session->Level_index, 0);
  }
}

// The runner's --root: the module's own name only, with a clear refusal.
TEST(RootModules, TheRunnerPlaysRootModulesByPlainNamesOnly) {
  if (!fs::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  // Status 0 is a run, 1 a plain name with no module behind it, 2 a command line refused.
  struct Case {
    std::string args;
    int status;
    std::string has;  // in stdout and stderr together
  } cases[] = {
      {"--root 'Mini Level' --frames 2", 0, "{\"layout\":\"Mini Level\",\"folder\":\"root\",\"frames\":2,"},
      {"--root 'Flow Test' --frames 5", 0, "\"folder\":\"root\",\"frames\":5,\"result\":\"running\""},
      {"--root 'Plain Screen'", 1, "root/Plain Screen.json: no such layout"},
      {"--root '../levels/Flow Test'", 2,
       "--root needs a module name of root/ (no path separators, \".\" or \"..\"): \"../levels/Flow Test\" is not "
       "a plain name inside root/"},
      {"--root ../Outside", 2, "\"../Outside\" is not a plain name inside root/"},
      {"--root ..", 2, "\"..\" is not a plain name inside root/"},
      {"--root ''", 2, "\"\" is not a plain name inside root/"},
      {"--root /etc/passwd", 2, "\"/etc/passwd\" is not a plain name inside root/"},
      {"--root 'Flow Test' --layout 'Flow Test'", 2, "give one --layout or --root"},
      {"--root", 2, "--root needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // popen with "r" reads stdout only, so 2>&1 is what brings the refusals into out.
    const std::string cmd = "./wingbeat-play --data '" + root_data_dir() + "' " + c.args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    // A line longer than 511 characters arrives in several pieces, which the loop joins again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose waits for the runner and returns a wait status, not the exit code: on Linux exit code
    // 2 comes back as 512, and WEXITSTATUS turns it into 2.
    const int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), c.status) << out;
    EXPECT_NE(out.find(c.has), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace wb
