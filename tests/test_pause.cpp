// The pause: a run paused for a while and resumed plays on exactly as one
// never paused; in the game's flow Escape, the HUD's button and a lost
// window focus pause under a panel whose Resume, Retry and Menu work by
// touch and by keys, while the level's world stands still.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "flow/game.h"
#include "app/course.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "screens/frontend.h"
#include "services/cursor.h"
#include "tests/drawn_pixels.h"
#include "tests/print_enums.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

EngineOptions shipped() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// A run as a driver watches it: the state lines (one course kept from frame
// to frame, as the runner keeps it, so measured motion counts), the pixels
// drawn just after chosen frames, and the summary line.
struct Played {
  std::vector<std::string> lines;
  std::map<std::uint64_t, std::vector<Uint8>> shots;
  std::string end;
};

struct PauseCase {
  const char* layout;
  std::uint64_t seed;
  bool never_die;
  std::vector<std::uint64_t> at;  // where to pause, one run each
  std::uint64_t frames;           // for how long
  std::uint64_t drawn;            // frames after it compared as drawn, every fourth
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.layout << " seed " << c.seed; }

class PauseRun : public ::testing::TestWithParam<PauseCase> {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Played play(const std::optional<std::pair<std::uint64_t, std::uint64_t>>& pause_at,
              const std::set<std::uint64_t>& shots) {
    const PauseCase& c = GetParam();
    EngineOptions eo = shipped();
    eo.seed = c.seed;
    Engine engine(eo);
    engine.system.quiet = true;
    GameOptions go;
    go.load_save = false;
    Game game(engine, go);
    Played run;
    Course course;
    PlayOptions o;
    o.layout = c.layout;
    o.autopilot = true;
    o.never_die = c.never_die;
    o.pause_at = pause_at;
    o.drive = [&](std::uint64_t f) {
      run.lines.push_back(drive_state(game, f, &course).dump());
      return DriveReply{};
    };
    std::string error;
    const auto out = play_level(game, o, [&](std::uint64_t f) {
      if (shots.count(f)) run.shots[f] = frame_pixels(engine, dir_ / "shot.png");
      return true;
    }, &error);
    EXPECT_FALSE(out.is_null()) << error;
    run.end = out.dump();
    return run;
  }
  const std::filesystem::path dir_ = test::test_scratch_path("wb_pause");
};

// The autopilot, the measured motion a driver reads and the frames drawn
// just after the pause (the flap words and feathers floating behind the
// hero included) are as if the pause never happened.
TEST_P(PauseRun, PausedAndResumedPlaysOnAsNeverPaused) {
  const PauseCase& c = GetParam();
  std::set<std::uint64_t> shots;
  for (std::uint64_t at : c.at)
    for (std::uint64_t k = 0; k <= c.drawn; k += 4) shots.insert(at + k);
  const Played plain = play(std::nullopt, shots);
  ASSERT_NE(plain.end.find("\"result\":\"win\""), std::string::npos) << plain.end;
  for (std::uint64_t at : c.at) {
    SCOPED_TRACE(at);
    const Played paused = play(std::make_pair(at, c.frames), shots);
    EXPECT_EQ(paused.end, plain.end);
    ASSERT_EQ(paused.lines.size(), plain.lines.size());
    const auto diff = std::mismatch(paused.lines.begin(), paused.lines.end(), plain.lines.begin());
    EXPECT_TRUE(diff.first == paused.lines.end()) << "first differs at frame " << (diff.first - paused.lines.begin() + 1)
                                                  << ":\n" << *diff.first << "\n" << *diff.second;
    for (const auto& [f, px] : plain.shots) {
      ASSERT_FALSE(px.empty());
      const PixelDiff d = compare_pixels(paused.shots.at(f), px);
      EXPECT_EQ(d.differ, 0u) << "frame " << f << " drawn otherwise, first at pixel " << d.first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PauseRun,
    ::testing::Values(
        // Before the first tap, mid-flight, and around the first cage and coins.
        PauseCase{"Level1", 1, false, {1, 37, 240, 700}, 100, 20},
        // Flap words float away behind the hero on tweens held by the pause.
        PauseCase{"Level1", 1, false, {100}, 75, 100},
        // One paused frame changed the autopilot's course here.
        PauseCase{"Level2", 7, false, {250}, 1, 20},
        // The dragon's fight after a pause on the way to it.
        PauseCase{"Level12", 1, true, {100}, 75, 20}),
    [](const auto& info) {
      return std::string(info.param.layout) + "Seed" + std::to_string(info.param.seed) + "At" +
             std::to_string(info.param.at.front());
    });

// The runner's --pause-at: the same summary line, to the byte.
TEST(PauseRun, RunnerOptionKeepsTheSummaryLine) {
  if (!std::filesystem::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  auto run = [](const std::string& args, int* status) {
    const std::string cmd = std::string("./wingbeat-play --data '") + WB_SOURCE_DIR +
                            "' --layout Level1 --autopilot " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[1024];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    *status = p ? WEXITSTATUS(pclose(p)) : -1;
    return out;
  };
  int a = 0, b = 0, bad = 0;
  const std::string plain = run("", &a), paused = run("--pause-at 150:100", &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(paused, plain);
  for (const char* wrong : {"--pause-at 5", "--pause-at 0:10", "--pause-at x:1", "--pause-at 5:"}) {
    run(wrong, &bad);
    EXPECT_EQ(bad, 2) << wrong;
  }
}

class PauseFlow : public ::testing::Test {
 protected:
  PauseFlow() : engine(shipped()), game(engine, GameOptions{}), flow(game) { engine.system.quiet = true; }

  // Level 1 in play: entered, started by a tap and flown a little.
  void play() {
    ASSERT_TRUE(flow.enter_level(1));
    for (int f = 0; f < 40; ++f) {
      if (f % 9 == 0) tap();
      engine.run_frames(1);
    }
    ASSERT_EQ(game.avatar_state(), HeroState::Normal);
  }
  void tap(double x = 480, double y = 320) {
    engine.touch("began", x, y);
    engine.touch("ended", x, y);
  }
  void key(const std::string& k) {
    engine.key(k, true);
    engine.run_frames(1);
    engine.key(k, false);
    engine.run_frames(1);
  }
  std::string focused() {
    const auto& stack = flow.frontend().cursor->stack();
    if (stack.empty() || !stack.back().target) return "";
    return stack.back().target.view()->name;
  }
  // Everything of the level a pause must hold.
  std::string world() {
    const Point v = game.physics.linear_velocity(*game.session->Avatar);
    return std::to_string(game.session->myLevel->cameraPos.x) + " " + std::to_string(game.session->Avatar->y) + " " +
           std::to_string(v.y) + " " + std::to_string(game.globals.Frametime_total_ms) + " " + std::to_string(game.session->Score);
  }
  bool heard(const std::string& what) {
    const auto& h = engine.audio().history();
    return std::find(h.begin(), h.end(), what) != h.end();
  }
  Engine engine;
  Game game;
  ScreensFlow flow;
};

TEST_F(PauseFlow, EscapeTheButtonAndLostFocusPauseAndTheWorldStandsStill) {
  play();
  struct Way {
    const char* name;
    std::function<void()> pause;
  };
  const std::vector<Way> ways{
      {"escape", [&] { key("back"); }},
      {"pause button",
       [&] {
         ASSERT_TRUE(flow.pause_button());
         const Point at = flow.pause_button()->local_to_content(0, 0);
         tap(at.x, at.y);
         engine.run_frames(1);
       }},
      {"focus lost", [&] {
         engine.suspend();
         engine.run_frames(1);
         engine.resume();
       }}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    const double vy_before = game.physics.linear_velocity(*game.session->Avatar).y;
    w.pause();
    ASSERT_EQ(flow.screen(), Screen::Paused);
    EXPECT_TRUE(game.paused());
    EXPECT_TRUE(flow.pause_panel().is_open());
    EXPECT_EQ(focused(), "btn_resume");
    EXPECT_TRUE(heard("volume:30")) << "the music ducks";
    const std::string held = world();
    engine.run_frames(90);
    tap(100, 600);  // touches reach the panel's shade, not the hero
    engine.run_frames(5);
    EXPECT_EQ(world(), held);
    EXPECT_NE(vy_before, 0);
    // Escape on the panel resumes, from the very frame.
    key("back");
    EXPECT_EQ(flow.screen(), Screen::Game);
    EXPECT_FALSE(game.paused());
    EXPECT_FALSE(flow.pause_panel().is_open());
    EXPECT_TRUE(heard("volume:100"));
    EXPECT_NE(world(), held);
    tap();
    engine.run_frames(3);
  }
}

TEST_F(PauseFlow, ThePanelResumesRetriesOrLeavesByTouchAndByKeys) {
  // Resume by keys: the cursor presses it, and that press is no flap.
  play();
  key("back");
  ASSERT_EQ(flow.screen(), Screen::Paused);
  key("space");  // the first key shows the cursor on Resume
  EXPECT_EQ(flow.screen(), Screen::Paused);
  const double vy = game.physics.linear_velocity(*game.session->Avatar).y;
  engine.key("space", true);
  EXPECT_EQ(flow.screen(), Screen::Game);
  EXPECT_EQ(game.physics.linear_velocity(*game.session->Avatar).y, vy) << "the key that resumed gave no flap";
  engine.key("space", false);
  engine.run_frames(2);

  // Retry by touch: the level afresh, waiting for its first tap.
  key("back");
  ASSERT_TRUE(flow.pause_panel().press("btn_retry"));
  EXPECT_EQ(flow.screen(), Screen::Game);
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(game.avatar_state(), HeroState::Ready);
  EXPECT_EQ(game.session->myLevel->cameraPos.x, 0);

  // Menu: back to the level page, nothing paused any more.
  play();
  key("back");
  key("down");  // shows the cursor
  key("down");
  key("down");
  EXPECT_EQ(focused(), "btn_menu");
  key("space");
  EXPECT_EQ(flow.screen(), Screen::Menu);
  EXPECT_EQ(flow.menu().page(), MenuPage::Level);
  EXPECT_FALSE(game.paused());
  EXPECT_FALSE(flow.pause_panel().is_open());
}

}  // namespace
}  // namespace wb
