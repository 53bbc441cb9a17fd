// The game's and the runner's arguments: a value out of its range, or one an
// option beside it would silently drop, is refused with exit 2 and a message
// naming it; the values at the edges of each range are taken; a save named
// beside a screen is only read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/screens_flow.h"
#include "flow/save.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

struct Exited {
  int status = -1;
  std::string out, err;
};

// A program of the build folder, started with the game's data (and `env`, a
// few NAME=VALUE words, in its environment); finish() waits for it and gives
// its stdout and stderr apart.
struct Running {
  FILE* pipe = nullptr;
  std::string err_file;
};

Running start(const std::string& program, const std::string& args, const std::string& env = "") {
  static int started = 0;
  Running r;
  r.err_file = (std::filesystem::temp_directory_path() /
                ("wb_arguments_" + std::to_string(::getpid()) + "_" + std::to_string(started++) + ".err"))
                   .string();
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " timeout 120 ./" + program +
                          " --data '" + WB_SOURCE_DIR + "' " + args + " 2>'" + r.err_file + "'";
  r.pipe = popen(cmd.c_str(), "r");
  return r;
}

Exited finish(const Running& run) {
  Exited r;
  if (!run.pipe) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, run.pipe)) r.out += buf;
  const int st = pclose(run.pipe);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (FILE* f = std::fopen(run.err_file.c_str(), "r")) {
    while (std::fgets(buf, sizeof buf, f)) r.err += buf;
    std::fclose(f);
  }
  std::filesystem::remove(run.err_file);
  return r;
}

Exited run(const std::string& program, const std::string& args, const std::string& env = "") {
  return finish(start(program, args, env));
}

TEST(Arguments, OutOfRangeOrIgnoredValuesAreRefused) {
  if (!std::filesystem::exists("wingbeat-play") || !std::filesystem::exists("wingbeat"))
    GTEST_SKIP() << "run from the build folder";
  struct Case {
    const char* program;
    std::string args;
    const char* says;  // part of stderr
  };
  const Case cases[] = {
      // Too large to hold: once taken as endless.
      {"wingbeat", "--frames 99999999999999999999", "--frames needs a whole number, not \"99999999999999999999\""},
      {"wingbeat", "--frames 18446744073709551616", "--frames needs a whole number"},
      {"wingbeat", "--frames 9223372036854775808", "--frames needs a whole number"},
      {"wingbeat", "--frames -1", "--frames needs a whole number"},
      {"wingbeat", "--frames ' 5'", "--frames needs a whole number"},
      // A pause longer than any run, empty, or after the run's end never happens.
      {"wingbeat-play", "--layout 'Level Template' --pause-at 1:18446744073709551615", "--pause-at needs FRAME:FRAMES"},
      {"wingbeat-play", "--layout 'Level Template' --pause-at 1:9001", "a pause of 1 to 9000 frames"},
      {"wingbeat-play", "--layout 'Level Template' --pause-at 1:0", "--pause-at needs FRAME:FRAMES"},
      {"wingbeat-play", "--layout 'Level Template' --frames 50 --pause-at 51:5", "--pause-at frame 51 is after the last frame 50"},
      {"wingbeat-play", "--layout 'Level Template' --pause-at 9001:5", "--pause-at frame 9001 is after the last frame 9000"},
      // There are 20 heroes.
      {"wingbeat-play", "--layout 'Level Template' --hero 21", "--hero needs a hero number from 1 to 20, not \"21\""},
      {"wingbeat-play", "--layout 'Level Template' --hero 1000", "--hero needs a hero number from 1 to 20"},
      {"wingbeat-play", "--layout 'Level Template' --hero 0", "--hero needs a hero number from 1 to 20"},
      {"wingbeat-play", "--scene 'Boss1 VS Screen' --hero 21", "with --scene: bad option --hero 21"},
      // Only the catalogue's scenes and cards are scenes.
      {"wingbeat-play", "--scene Level1", "--scene needs a story scene or versus card of levels/catalogue.jsonl, not \"Level1\""},
      {"wingbeat-play", "--scene 'Cutscene UI'", "--scene needs a story scene or versus card"},
      {"wingbeat-play", "--scene 'Main Menu'", "--scene needs a story scene or versus card"},
      // A screen and a layout: one of them would be dropped.
      {"wingbeat-play", "--screen 'Main Menu' --layout Level1", "give --screen or a --layout/--root, not both"},
      {"wingbeat-play", "--layout 'Level Template' --screen Title", "give --screen or a --layout/--root, not both"},
      {"wingbeat-play", "--screen HUD --root 'Loading Screen'", "give --screen or a --layout/--root, not both"},
      {"wingbeat-play", "--screen 'Main Menu' --page 4294967297", "--page needs a page number from 1 to 5"},
      {"wingbeat-play", "--screen 'Main Menu' --page 0", "--page needs a page number from 1 to 5"},
      // Only the game's own screens, named as they are.
      {"wingbeat-play", "--screen Nope", "--screen needs one of the game's screens (\"Main Menu\", "},
      {"wingbeat-play", "--screen ''", "--screen needs one of the game's screens"},
      {"wingbeat-play", "--screen 'main menu'", "not \"main menu\""},
      // A power-up the game has no such kind of was once taken without a word.
      {"wingbeat-play", "--layout 'Level Template' --powerups bogus",
       "--powerups needs power-ups from size,shield,magnet,control, not \"bogus\""},
      {"wingbeat-play", "--layout 'Level Template' --powerups size,Shield", "not \"Shield\""},
      // Nothing named to run: an empty stage once played for as many frames.
      {"wingbeat-play", "--frames 30", "give a --layout, --root, --screen, --scene or --contact-sheet to run"},
      {"wingbeat-play", "", "give a --layout, --root, --screen, --scene or --contact-sheet to run"},
      {"wingbeat-play", "--seed 3 --memory --shot 1:/nonexistent/empty.png", "usage: wingbeat-play"},
      {"wingbeat-play", "--layout '' --frames 30", "--layout needs a layout's name"},
      // A driver plays by its replies: a tap list beside it would be mixed in.
      {"wingbeat-play", "--layout 'Level Template' --drive --taps 3", "give --drive or --taps, not both"},
      {"wingbeat-play", "--layout 'Level Template' --taps '' --drive", "give --drive or --taps, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const Exited r = run(c.program, c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// What an argument or a variable holds is quoted short and escaped in every
// message about it: a --layout of 100,000 characters once filled stderr with
// 300 KB, three times over, and an escape sequence in one reached the
// terminal raw.
TEST(Arguments, OutsideTextIsQuotedShortAndEscaped) {
  if (!std::filesystem::exists("wingbeat-play") || !std::filesystem::exists("wingbeat"))
    GTEST_SKIP() << "run from the build folder";
  const std::string huge(100000, 'x'), cut = std::string(37, 'x') + "...";
  const std::string red = "\x1b[31mred\x1b[0m", shown_red = "\\x1b[31mred\\x1b[0m";
  const std::string long_dir = (std::filesystem::temp_directory_path() / huge).string();
  struct Case {
    const char* program;
    std::string args, env;
    int status;
    std::string says;  // part of stderr
  };
  const Case cases[] = {
      {"wingbeat-play", "--layout " + huge, "", 1, "wingbeat-play: layout \"" + cut + "\": levels/" + cut + ".json: no such layout"},
      {"wingbeat-play", "--layout '" + red + "'", "", 1, "layout \"" + shown_red + "\": levels/" + shown_red + ".json"},
      {"wingbeat-play", "--root '" + red + "/x'", "", 2, "\"" + shown_red + "/x\" is not a plain name inside root/"},
      {"wingbeat-play", "--layout 'Level Template' --frames " + huge, "", 2, "--frames needs a whole number, not \"" + cut + "\""},
      {"wingbeat-play", "--layout 'Level Template' --hero '" + red + "'", "", 2, "not \"" + shown_red + "\""},
      {"wingbeat-play", "'--" + red + "'", "", 2, "unknown option --" + shown_red},
      {"wingbeat-play", "--layout 'Level Template' --log '" + red + "'", "", 2, "--log: unknown log level \"" + shown_red + "\""},
      {"wingbeat-play", "--layout 'Level Template'", "WINGBEAT_LOG='" + huge + "=debug'", 2, "WINGBEAT_LOG: unknown log area \"" + cut + "\""},
      {"wingbeat-play", "--scene '" + red + "'", "", 2, "not \"" + shown_red + "\""},
      {"wingbeat-play", "--layout 'Level Template' --frames 1 --shot '1:/nonexistent/" + red + ".png'", "", 1,
       "cannot write /nonexistent/" + shown_red + ".png"},
      // The save's messages name its folder, cut where it is long.
      {"wingbeat-play", "--layout 'Level Template' --frames 1 --save-dir '" + long_dir + "'", "", 0, "save: "},
      {"wingbeat-play", "--layout 'Level Template' --frames 1", "WINGBEAT_SAVE_DIR='" + long_dir + "'", 0, "save: "},
      {"wingbeat", "--frames '" + red + "'", "", 2, "--frames needs a whole number, not \"" + shown_red + "\""},
      {"wingbeat", huge, "", 2, "unknown option " + cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.substr(0, 80) + " " + c.env.substr(0, 40));
    const Exited r = run(c.program, c.args, c.env);
    EXPECT_EQ(r.status, c.status) << r.err.substr(0, 2000);
    EXPECT_LT(r.err.size(), 4000u) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 2000);
    for (char ch : r.err) ASSERT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.err.substr(0, 2000);
  }
}

TEST(Arguments, TheEdgesOfEachRangeAreTaken) {
  if (!std::filesystem::exists("wingbeat-play") || !std::filesystem::exists("wingbeat"))
    GTEST_SKIP() << "run from the build folder";
  struct Case {
    std::string args;
    const char* says = "";  // part of stdout
  };
  const Case cases[] = {
      {"--layout 'Level Template' --frames 3 --hero 20"},
      {"--layout 'Level Template' --frames 3 --hero 1"},
      {"--layout 'Level Template' --frames 3 --pause-at 3:1"},
      {"--layout 'Level Template' --frames 3 --pause-at 1:9000"},
      {"--layout 'Level Template' --frames 3 --powerups size,shield,magnet,control"},
      {"--layout 'Level Template' --frames 3 --powerups ''"},
      {"--scene 'Cutscene 1' --frames 2"},
      {"--scene 'Boss3 VS Screen' --frames 2 --hero 20"},
      {"--screen 'Main Menu' --page 5 --frames 2"},
      // The frames a screen plays to get where it shows are not the run's.
      {"--screen HUD --frames 5", "\"frames\":5,\"time_ms\":166.6"},
      {"--screen Won --frames 1", "\"frames\":1,\"time_ms\":33.3"},
      {"--screen Title --frames 0", "\"frames\":0,\"time_ms\":0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Exited r = run("wingbeat-play", c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // The game itself: a count that fits still runs that many frames and ends.
  const Exited g = run("wingbeat", "--frames 2");
  EXPECT_EQ(g.status, 0) << g.err;
}

// Every screen the runner shows, on the save named beside it: the screen
// starts from that save's record (a made-up win, a lost level, switched
// settings and all) in memory, and the folder keeps every byte it had. The
// Won screen once wrote a Level1 win of 16,000 points into it.
TEST(Arguments, AScreenBesideASaveLeavesTheSaveAsItFoundIt) {
  if (!std::filesystem::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  const test::ScratchDir dir("wb_screen_save");
  {
    Save s(dir.path().string());
    s.load();
    SaveRecord r = s.record();
    r.set_flag({"levels", "Level1", "completed"}, true);
    r.set_number({"levels", "Level1", "stars"}, 1);
    r.set_number({"levels", "Level1", "best_score"}, 9000);
    r.add({"coins", "earned"}, 40);
    r.set_flag({"options", "music"}, false);
    ASSERT_TRUE(s.save()) << s.last_error();
  }
  auto folder = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const auto before = folder();
  ASSERT_EQ(before.count("savedata.json"), 1u);

  std::vector<std::pair<std::string, std::string>> runs;  // args, environment
  for (const std::string& name : screen_names()) {
    const std::string shown = "--screen '" + name + "' --frames 40 ";
    if (name != "Main Menu") {
      runs.push_back({shown + "--save-dir '" + dir.path().string() + "'", ""});
      continue;
    }
    for (int page = 1; page <= 5; ++page)
      runs.push_back({shown + "--page " + std::to_string(page) + " --save-dir '" + dir.path().string() + "'", ""});
  }
  runs.push_back({"--screen Won --frames 40", "WINGBEAT_SAVE_DIR='" + dir.path().string() + "'"});
  // Four at a time: the menus' screens each take a while to load.
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t first = 0; first < runs.size(); first += kAtOnce) {
    const std::size_t end = std::min(runs.size(), first + kAtOnce);
    std::vector<Running> running;
    for (std::size_t i = first; i < end; ++i) running.push_back(start("wingbeat-play", runs[i].first, runs[i].second));
    for (std::size_t i = first; i < end; ++i) {
      SCOPED_TRACE(runs[i].second + " " + runs[i].first);
      const Exited r = finish(running[i - first]);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.rfind("{\"layout\":", 0), 0u) << r.out;
    }
    EXPECT_TRUE(folder() == before) << "the save folder changed by one of runs " << first << " to " << end - 1;
  }
}

// `--data DIR` plays from a folder holding what the game's own does:
// levels/, images/, sounds/, sprites/ and vfx/. With those alone Level 1 is
// won without a word on stderr; each one left out is missed, by name. (The
// runner plays no sound, so sounds/ is missed only in the window; fonts/ is
// looked in first where a folder has one, and none is shipped.)
TEST(Arguments, ADataFolderHoldsLevelsImagesSoundsSpritesAndEffects) {
  if (!std::filesystem::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  namespace fs = std::filesystem;
  const test::ScratchDir scratch("wb_data_folder");
  const char* const folders[] = {"levels", "images", "sounds", "sprites", "vfx"};
  // The shipped data less `left_out` (none: all of it), and a save folder of its own.
  auto play = [&](const std::string& left_out, const std::string& how) {
    const fs::path dir = scratch.path() / ("without_" + left_out);
    fs::create_directories(dir);
    for (const char* f : folders)
      if (f != left_out) fs::create_directory_symlink(fs::path(WB_SOURCE_DIR) / f, dir / f);
    return run("wingbeat-play", "--data '" + dir.string() + "' --save-dir '" + (dir / "save").string() +
                                    "' --layout Level1 " + how);
  };
  const std::string to_the_flag = "--autopilot --never-die";
  const Exited whole = play("", to_the_flag);
  EXPECT_EQ(whole.status, 0);
  EXPECT_NE(whole.out.find("\"result\":\"win\""), std::string::npos) << whole.out;
  EXPECT_EQ(whole.err, "");
  struct Missed {
    const char* folder;
    std::string how;
    const char* says;  // part of stderr
  };
  const Missed missed[] = {
      {"levels", "--frames 30", "levels/Level1.json: no such layout"},
      {"images", "--frames 30", "no frame table images/spr_hero.json"},
      {"sprites", "--frames 30", "unknown entity 'eagle' (no eagle.json)"},
      {"vfx", to_the_flag, "no vfx_firework.rg"},  // the win's fireworks
  };
  for (const Missed& m : missed) {
    SCOPED_TRACE(m.folder);
    const Exited r = play(m.folder, m.how);
    EXPECT_NE(r.err.find(m.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace wb
