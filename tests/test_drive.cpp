// Driving the headless runner from outside, the way a test program in any
// language would: the runner prints a state line before each frame and waits
// for one reply line. The policies here read only those lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/play.h"
#include "flow/tweak.h"
#include "tests/scratch_dir.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The test layouts beside the game's own art (the small course lives in tests/data).
std::string course_data_dir() {
  static const test::ScratchDir scratch("wb_drive");
  static const std::string dir = [] {
    const fs::path& d = scratch.path();
    fs::create_directory_symlink(fs::path(WB_TEST_DATA) / "levels", d / "levels");
    for (const char* sub : {"images", "sprites", "sounds", "fonts", "vfx"})
      if (fs::exists(fs::path(WB_SOURCE_DIR) / sub)) fs::create_directory_symlink(fs::path(WB_SOURCE_DIR) / sub, d / sub);
    return d.string();
  }();
  return dir;
}

// wingbeat-play as a child process: its stdin and stdout on pipes, its stderr in a file.
class Runner {
 public:
  explicit Runner(const std::vector<std::string>& args) {
    // A runner that has gone must not take the test down with it.
    ::signal(SIGPIPE, SIG_IGN);
    err_path_ = (fs::temp_directory_path() / ("wb_drive_err_" + std::to_string(::getpid()) + "_" +
                                              std::to_string(serial_++)))
                    .string();
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      std::FILE* err = std::fopen(err_path_.c_str(), "w");
      if (err) ::dup2(::fileno(err), 2);
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
      // The player's own save folder stays out of it.
      ::unsetenv("WINGBEAT_SAVE_DIR");
      std::vector<char*> argv;
      std::string bin = WB_PLAY_BIN;
      argv.push_back(bin.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = ::fdopen(from_child[0], "r");
  }
  ~Runner() {
    close_input();
    close_output();
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove(err_path_, ec);
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  bool started() const { return pid_ > 0 && in_ >= 0 && out_; }

  std::optional<std::string> read_line() {
    if (!out_) return std::nullopt;
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF;) {
      if (c == '\n') return line;
      line += static_cast<char>(c);
    }
    if (line.empty()) return std::nullopt;
    return line;
  }
  bool send(const std::string& line) {
    const std::string s = line + "\n";
    std::size_t done = 0;
    while (in_ >= 0 && done < s.size()) {
      const ssize_t n = ::write(in_, s.data() + done, s.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return done == s.size();
  }
  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  void close_output() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
  }
  // The exit code, or minus the signal that ended it.
  int wait() {
    close_input();
    int status = 0;
    if (pid_ <= 0) return -1000;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  std::string error_text() const {
    std::ifstream f(err_path_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  std::FILE* out_ = nullptr;
  std::string err_path_;
  bool waited_ = false;
  static inline int serial_ = 0;
};

// One whole run: each state line, each reply given, the final line.
struct Played {
  std::vector<std::string> states;
  std::vector<std::string> replies;
  std::string final_line;
  json final;
  json hello;  // the line before frame 1
  int status = -1;
  std::string errors;
};

using Policy = std::function<std::optional<std::string>(const json& state)>;  // nullopt: close the input

Played play(const std::vector<std::string>& args, const Policy& policy) {
  Played p;
  Runner r(args);
  EXPECT_TRUE(r.started());
  while (auto line = r.read_line()) {
    json j = json::parse(*line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << *line;
    if (j.is_discarded()) break;
    if (j.contains("hello")) {  // needs no reply
      p.hello = j["hello"];
      continue;
    }
    if (j.contains("result")) {
      p.final_line = *line;
      p.final = j;
      break;
    }
    p.states.push_back(*line);
    auto reply = policy(j);
    if (!reply) {
      r.close_input();
      continue;
    }
    p.replies.push_back(*reply);
    if (!r.send(*reply)) break;
  }
  p.status = r.wait();
  p.errors = r.error_text();
  return p;
}

std::vector<std::string> course_args(const std::string& layout, std::vector<std::string> more = {}) {
  std::vector<std::string> a{"--data", layout == "Drive Course" ? course_data_dir() : std::string(WB_SOURCE_DIR),
                             "--layout", layout, "--drive"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// The simple player: one tap to start, then flap whenever the hero is below
// its aim and falling. The aim is the middle of the widest opening between the
// hazards of the nearest column ahead (ceiling and floor close it off), else
// the middle of that space; a little below it, since a flap lifts the hero.
std::optional<std::string> flap_policy(const json& st) {
  const std::string state = st["state"];
  if (state == "ready") return "tap";
  if (state != "normal") return "none";
  const double x = st["x"], y = st["y"], vy = st["vy"];
  double top = 0, bottom = 640;
  std::vector<std::pair<double, double>> column;
  double nearest = 1e18;
  for (const auto& a : st["ahead"]) {
    const double ax = a["x"], ay = a["y"], aw = a["w"], ah = a["h"];
    if (a["kind"] == "bound" && ax <= x && ax + aw >= x) {
      if (ay + ah < 320) top = std::max(top, ay + ah);
      if (ay > 320) bottom = std::min(bottom, ay);
    }
    if (a["kind"] == "hazard" && ax + aw > x - 30 && ax < x + 400) nearest = std::min(nearest, ax);
  }
  for (const auto& a : st["ahead"])
    if (a["kind"] == "hazard" && a["x"].get<double>() < nearest + 60 && a["x"].get<double>() + a["w"].get<double>() > x - 30)
      column.emplace_back(a["y"].get<double>(), a["y"].get<double>() + a["h"].get<double>());
  std::sort(column.begin(), column.end());
  double best0 = top, best1 = top, cur = top;
  for (auto [y0, y1] : column) {
    if (std::min(y0, bottom) - cur > best1 - best0) best0 = cur, best1 = std::min(y0, bottom);
    cur = std::max(cur, y1);
  }
  if (bottom - cur > best1 - best0) best0 = cur, best1 = bottom;
  const double aim = (best0 + best1) / 2 + 30;
  return y > aim && vy > 0 ? "tap" : "none";
}

// Plays back fixed replies, then closes the input.
Policy replay(std::vector<std::string> replies) {
  auto next = std::make_shared<std::size_t>(0);
  return [replies = std::move(replies), next](const json&) -> std::optional<std::string> {
    if (*next >= replies.size()) return std::nullopt;
    return replies[(*next)++];
  };
}

// ---- closed-loop play ----

struct CourseCase {
  const char* layout;
  std::vector<std::string> extra;
  const char* result;        // how the run ends
  const char* final_state;   // the hero's state at the end
  const char* must_see;      // a kind of obstacle the hero must have seen ahead
  int followers;             // at least this many rescued on the way
};

class DriveCourse : public ::testing::TestWithParam<CourseCase> {};

TEST_P(DriveCourse, SimplePolicyPlaysItThroughThePipe) {
  const CourseCase& c = GetParam();
  Played p = play(course_args(c.layout, c.extra), flap_policy);
  ASSERT_EQ(p.status, 0) << p.errors;
  ASSERT_FALSE(p.final.is_null()) << "no final line";
  EXPECT_EQ(p.final["result"], c.result) << p.final_line;
  EXPECT_EQ(p.final["state"], c.final_state) << p.final_line;
  EXPECT_EQ(p.final["layout"], c.layout);
  EXPECT_GE(p.final["followers"].get<int>(), c.followers) << p.final_line;
  // One state line before each frame that ran.
  EXPECT_EQ(p.final["frames"].get<std::size_t>(), p.states.size());
  EXPECT_GT(std::count(p.replies.begin(), p.replies.end(), "tap"), 3) << "the policy really played";

  bool seen = false;
  for (std::size_t i = 0; i < p.states.size(); ++i) {
    const json st = json::parse(p.states[i]);
    ASSERT_EQ(st["frame"], i + 1) << p.states[i];
    for (const char* k : {"state", "x", "y", "vx", "vy", "camera_x", "level_speed", "score", "coins", "followers",
                          "boss_hp", "ahead"})
      ASSERT_TRUE(st.contains(k)) << k << " missing in " << p.states[i];
    ASSERT_TRUE(st["ahead"].is_array());
    ASSERT_LE(st["ahead"].size(), kDriveAheadMax);
    const double x = st["x"];
    for (const auto& a : st["ahead"]) {
      const std::string kind = a["kind"];
      ASSERT_TRUE(kind == "hazard" || kind == "pickup" || kind == "trigger" || kind == "bound") << kind;
      // Within two screens ahead and a screen behind (farther than a hero
      // radius behind only what comes at the hero).
      EXPECT_GE(a["x"].get<double>() + a["w"].get<double>(), x - 960 - 0.01) << p.states[i];
      EXPECT_LE(a["x"].get<double>(), x + 2 * 960 + 0.01) << p.states[i];
      EXPECT_GE(a["w"].get<double>(), 0);
      EXPECT_GE(a["h"].get<double>(), 0);
      seen = seen || kind == c.must_see;
    }
  }
  EXPECT_TRUE(seen) << "never saw a " << c.must_see << " ahead";
  const json last = json::parse(p.states.back());
  EXPECT_EQ(last["score"], p.final["score"]);
  EXPECT_GT(last["camera_x"].get<double>(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DriveCourse,
    ::testing::Values(
        // No finish: the policy keeps the hero up for ten seconds and picks up the caged heroes.
        CourseCase{"Level Template", {"--frames", "300"}, "running", "normal", "pickup", 1},
        // Three pipe gates at different heights, then the flag.
        CourseCase{"Drive Course", {}, "win", "victory", "hazard", 0}),
    [](const auto& info) {
      std::string n = info.param.layout;
      n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
      return n;
    });

TEST(Drive, WithoutFlappingTheHeroFallsAndTheRunEndsAtTheDeath) {
  int taps = 0;
  Played p = play(course_args("Drive Course"), [&](const json& st) -> std::optional<std::string> {
    if (st["state"] == "ready" && taps == 0) return ++taps, "tap";
    return "none";
  });
  ASSERT_EQ(p.status, 0) << p.errors;
  EXPECT_EQ(p.final["result"], "die");
  EXPECT_EQ(p.final["frames"].get<std::size_t>(), p.states.size());
  EXPECT_LT(p.states.size(), 100u);
}

// ---- repeatability ----

TEST(Drive, SameSeedAndRepliesGiveTheSameLines) {
  const auto args = course_args("Drive Course", {"--seed", "5"});
  Played first = play(args, flap_policy);
  ASSERT_EQ(first.final["result"], "win") << first.final_line;
  // Once more closed-loop, then the first run's replies played back blind.
  Played again = play(args, flap_policy);
  Played blind = play(args, replay(first.replies));
  for (const Played* p : {&again, &blind}) {
    EXPECT_EQ(p->replies, first.replies);
    ASSERT_EQ(p->states.size(), first.states.size());
    for (std::size_t i = 0; i < first.states.size(); ++i) ASSERT_EQ(p->states[i], first.states[i]) << "frame " << i + 1;
    EXPECT_EQ(p->final_line, first.final_line);
  }
}

// Watching changes nothing: the autopilot watched through the pipe (every
// reply "none") plays, to the byte, the run it plays alone, boss fight included.
TEST(Drive, WatchedAutopilotPlaysTheRunItPlaysAlone) {
  const std::vector<std::string> args{"--data", WB_SOURCE_DIR, "--layout", "Level12", "--autopilot", "--never-die",
                                      "--seed", "1"};
  Played alone = play(args, replay({}));
  std::vector<std::string> driven = args;
  driven.push_back("--drive");
  Played watched = play(driven, [](const json&) { return std::optional<std::string>("none"); });
  ASSERT_EQ(alone.status, 0) << alone.errors;
  ASSERT_EQ(watched.status, 0) << watched.errors;
  EXPECT_EQ(alone.final["result"], "win") << alone.final_line;
  EXPECT_EQ(watched.final["frames"].get<std::size_t>(), watched.states.size());
  EXPECT_EQ(watched.final_line, alone.final_line);
}

// ---- replies: steering, keys, bad lines, the end of input ----

TEST(Drive, TouchDragAndReleaseSteerAHeroWithControl) {
  // Hold a finger at 150, drag it to 500, let go: the steered hero follows.
  std::vector<double> ys;
  int n = 0;
  Played p = play(course_args("Drive Course", {"--powerups", "control", "--never-die"}),
                  [&](const json& st) -> std::optional<std::string> {
                    ys.push_back(st["y"]);
                    const double x = st["x"];
                    const int i = n++;
                    if (i == 0) return "tap";
                    if (i == 1) return "touch " + std::to_string(x) + " 150";
                    if (i < 30) return "drag " + std::to_string(x) + " 150";
                    if (i < 60) return "drag " + std::to_string(x) + " 500";
                    if (i == 60) return "release";
                    if (i < 65) return "none";
                    return std::nullopt;
                  });
  ASSERT_EQ(p.status, 0) << p.errors;
  ASSERT_GE(ys.size(), 61u);
  EXPECT_NEAR(ys[30], 150, 10);
  EXPECT_NEAR(ys[60], 500, 10);
  EXPECT_EQ(p.final["result"], "running");
  EXPECT_EQ(p.final["frames"], 65);
}

TEST(Drive, KeysReachTheGame) {
  // With steering, a held up key lifts the hero; letting go holds it there.
  std::vector<double> ys;
  int n = 0;
  Played p = play(course_args("Drive Course", {"--powerups", "control", "--never-die"}),
                  [&](const json& st) -> std::optional<std::string> {
                    ys.push_back(st["y"]);
                    const int i = n++;
                    if (i == 0) return "tap";
                    if (i == 1) return "key up down";
                    if (i < 12) return "none";
                    if (i == 12) return "key up up";
                    if (i < 30) return "none";
                    return std::nullopt;
                  });
  ASSERT_EQ(p.status, 0) << p.errors;
  ASSERT_EQ(ys.size(), 31u);
  EXPECT_LT(ys[12], ys[1] - 60) << "the up key lifted the hero";
  EXPECT_GT(ys[16], 100) << "not all the way to the top";
  EXPECT_NEAR(ys[30], ys[16], 2) << "and it stopped with the key";
}

TEST(Drive, BadRepliesAreReportedAndCountAsNone) {
  const std::vector<std::string> bad = {"jump", "tap now", "touch 10", "touch a b", "drag 1 2 3",
                                        "key space", "key space sideways", "", "TAP", "release me", "touch nan 1"};
  // The same run twice: once with the bad lines, once with "none" in their place.
  std::vector<std::string> with_bad{"tap"}, with_none{"tap"};
  for (const auto& b : bad) {
    with_bad.push_back(b);
    with_none.push_back("none");
    with_bad.push_back("none");
    with_none.push_back("none");
  }
  const auto args = course_args("Level Template", {"--frames", "100"});
  Played p = play(args, replay(with_bad));
  Played q = play(args, replay(with_none));
  ASSERT_EQ(p.status, 0) << p.errors;
  EXPECT_EQ(p.states, q.states);
  EXPECT_EQ(p.final_line, q.final_line);
  // The end of input is quit: one state line more than replies.
  EXPECT_EQ(p.states.size(), with_bad.size() + 1);
  EXPECT_EQ(p.final["frames"], with_bad.size());
  EXPECT_EQ(p.final["result"], "running");
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const std::string frame = std::to_string(2 + 2 * i);
    EXPECT_NE(p.errors.find("frame " + frame + ": bad reply \"" + bad[i] + "\""), std::string::npos)
        << bad[i] << " not reported; stderr:\n" << p.errors;
  }
  EXPECT_EQ(q.errors.find("bad reply"), std::string::npos);
}

// What a driver sends is never passed raw to the terminal: control bytes and
// escape sequences are shown escaped, a huge line as a short prefix and its
// size, and the run goes on as with "none".
TEST(Drive, HostileRepliesAreShownShortAndEscaped) {
  const std::string huge(10'000'000, 'x');
  Played p = play(course_args("Level Template", {"--frames", "20"}),
                  replay({"tap", "\x1b[31mred\x1b[0m\a", huge, "\xff\xfe tap", "tap " + std::string(300, ' '), "none"}));
  ASSERT_EQ(p.status, 0) << p.errors.substr(0, 2000);
  EXPECT_LT(p.errors.size(), 2000u) << "stderr is " << p.errors.size() << " bytes";
  EXPECT_EQ(p.errors.find('\x1b'), std::string::npos);
  EXPECT_EQ(p.errors.find('\a'), std::string::npos);
  const char* const says[] = {
      "frame 2: bad reply \"\\x1b[31mred\\x1b[0m\\x07\" (unknown reply \"\\x1b[31mred\\x1b[0m\\x07\")",
      "frame 3: bad reply \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" of 10000000 bytes (longer than 256 bytes)",
      "frame 4: bad reply \"\\xff\\xfe tap\"",
      "frame 5: bad reply \"tap     ",
  };
  for (const char* s : says) EXPECT_NE(p.errors.find(s), std::string::npos) << s << "\nnot in:\n" << p.errors;
  EXPECT_EQ(p.replies.size(), 6u);
}

TEST(Drive, QuitAndClosedPipesEndTheRunCleanly) {
  // quit: the final line at once, for the frames run so far.
  Played p = play(course_args("Level Template"), replay({"tap", "none", "quit", "none"}));
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.states.size(), 3u);
  EXPECT_EQ(p.final["frames"], 2);
  EXPECT_EQ(p.final["result"], "running");

  // A driver that stops reading: the runner ends by itself, not by SIGPIPE.
  Runner r(course_args("Level Template"));
  ASSERT_TRUE(r.started());
  ASSERT_TRUE(r.read_line());  // the hello line
  ASSERT_TRUE(r.read_line());
  r.close_output();
  r.send("tap");
  r.send("none");
  EXPECT_EQ(r.wait(), 0) << r.error_text();
}

// What the lines tell of the course as it is: the hello line's rules, where
// contacts are tested, each body's id, motion, harm and real shape, shooters.
TEST(Drive, StateShowsTheCourseAsItIs) {
  int frames = 0;
  Played p = play({"--data", WB_SOURCE_DIR, "--layout", "Level3", "--drive", "--never-die", "--frames", "90"},
                  [&](const json& st) -> std::optional<std::string> {
                    ++frames;
                    if (st["state"] == "ready") return "tap";
                    return st["vy"].is_number() && st["vy"].get<double>() > 150 ? "tap" : "none";
                  });
  ASSERT_EQ(p.status, 0) << p.errors;
  ASSERT_TRUE(p.hello.is_object());
  EXPECT_EQ(p.hello["protocol"], kDriveProtocol);
  EXPECT_EQ(p.hello["level"], "Level3");
  EXPECT_GT(p.hello["level_width"].get<double>(), 0);
  EXPECT_GT(p.hello["gravity"]["y"].get<double>(), 0);
  EXPECT_GT(p.hello["flap"]["speed"].get<double>(), 0);
  EXPECT_GT(p.hello["pickup_reach"].get<double>(), p.hello["hero_radius"].get<double>());
  EXPECT_EQ(p.hello["screen"]["w"], 960.0);

  std::map<std::uint64_t, json> last;  // id -> the item in the previous line
  bool shooter = false, moving_kept = false;
  for (std::size_t i = 1; i < p.states.size(); ++i) {
    const json st = json::parse(p.states[i]);
    if (st["state"] != "normal") continue;
    // Contacts are tested one scroll step on.
    EXPECT_NEAR(st["test_x"].get<double>() - st["x"].get<double>(), st["level_speed"].get<double>() / 30, 1e-2);
    EXPECT_EQ(st["test_y"], st["y"]);
    ASSERT_LE(st["ahead"].size(), kDriveAheadMax);
    std::map<std::uint64_t, json> now;
    bool rest = false;
    for (const json& a : st["ahead"]) {
      const std::string harm = a["harm"];
      const bool hazard = harm == "deadly" || harm == "stomp" || harm == "bound_deadly" || harm == "shooter";
      EXPECT_FALSE(hazard && rest) << "hazards come first: " << a.dump();
      rest = rest || !hazard;
      shooter = shooter || harm == "shooter";
      // A polygon's points lie on its box.
      const double x = a["x"], y = a["y"], w = a["w"], h = a["h"];
      if (a["shape"] == "poly")
        for (const json& poly : a["points"])
          for (const json& pt : poly) {
            EXPECT_GE(pt[0].get<double>(), x - 1e-2);
            EXPECT_LE(pt[0].get<double>(), x + w + 1e-2);
            EXPECT_GE(pt[1].get<double>(), y - 1e-2);
            EXPECT_LE(pt[1].get<double>(), y + h + 1e-2);
          }
      if (a["shape"] == "circle") {
        EXPECT_NEAR(a["r"].get<double>() * 2, w, 1e-2) << a.dump();
      }
      const std::uint64_t id = a["id"];
      now[id] = a;
      // A moving body keeps its id, and where it went is where its velocity said.
      if (auto it = last.find(id); it != last.end() && a["shape"] == "circle" && a["kind"] != "bound") {
        const json& b = it->second;
        const double vx = a["vx"], vy = a["vy"];
        if (std::hypot(vx, vy) > 30) {
          EXPECT_NEAR(a["cx"].get<double>() - b["cx"].get<double>(), vx / 30, 0.05) << a.dump();
          EXPECT_NEAR(a["cy"].get<double>() - b["cy"].get<double>(), vy / 30, 0.05) << a.dump();
          moving_kept = true;
        }
      }
    }
    last = std::move(now);
  }
  EXPECT_TRUE(shooter) << "Level3's shooters have no body and are still listed";
  EXPECT_TRUE(moving_kept) << "a moving body seen across frames";
}

// What overtakes the hero is listed while it comes, not first as it hits:
// Level 20's reverse course comes from behind. It stays listed every frame
// till it is beside the hero, however the hero climbs or dives meanwhile, and
// nothing is listed from behind that falls behind the hero along x.
TEST(Drive, WhatComesFromBehindIsListedBeforeItArrives) {
  Played p = play({"--data", WB_SOURCE_DIR, "--layout", "Level20", "--drive", "--autopilot", "--never-die", "--frames", "600"},
                  [](const json&) { return std::optional<std::string>("none"); });
  ASSERT_EQ(p.status, 0) << p.errors;
  std::map<std::uint64_t, std::size_t> behind_at;  // id -> the frame it was first listed, from behind
  std::map<std::uint64_t, std::size_t> lead;       // id -> frames listed before it came beside the hero
  std::set<std::uint64_t> listed;
  std::map<std::uint64_t, std::set<std::size_t>> seen;  // id -> the frames it was listed in
  std::set<std::size_t> full;                           // frames whose list was cut at its most
  std::optional<double> last_x;
  for (std::size_t i = 0; i < p.states.size(); ++i) {
    const json st = json::parse(p.states[i]);
    const std::optional<double> hero_x = st["x"].is_number() ? std::optional<double>(st["x"]) : std::nullopt;
    const std::optional<double> was_x = std::exchange(last_x, hero_x);
    if (st["state"] != "normal") continue;
    const double x = *hero_x, radius = st["radius"];
    // How fast the hero flies on, from its last two places (rounded to 1/1000).
    const bool flying = was_x.has_value();
    const double flies = flying ? (x - *was_x) * 30 : 0;
    if (st["ahead"].size() == kDriveAheadMax) full.insert(i);
    for (const json& a : st["ahead"]) {
      if (flying && a["x"].get<double>() + a["w"].get<double>() < x - radius - 0.01) {
        EXPECT_GT(a["vx"].get<double>(), flies - 1.1) << "listed from behind while it falls behind: " << a.dump();
      }
      if (a["harm"] != "deadly") continue;
      const std::uint64_t id = a["id"];
      seen[id].insert(i);
      const bool beside = a["x"].get<double>() + a["w"].get<double>() >= x - 36;
      if (listed.insert(id).second && !beside) behind_at[id] = i;
      if (beside && behind_at.count(id) && !lead.count(id)) lead[id] = i - behind_at[id];
    }
  }
  EXPECT_GE(lead.size(), 3u) << "the reverse course's cacti came from behind";
  for (const auto& [id, frames] : lead) {
    EXPECT_GE(frames, 10u) << "item " << id << " was listed only just before it came";
    for (std::size_t i = behind_at[id]; i < behind_at[id] + frames; ++i)
      EXPECT_TRUE(seen[id].count(i) || full.count(i)) << "item " << id << " dropped out at frame " << i + 1;
  }
}

// Level 12's dragon fight moves the hero's place on the screen from side to
// side. Each line's test_x is where the coming step tests the hero's
// contacts, so the next line finds the hero there, save where a contact
// pushes it off (a stomp on the dragon); while its place glides that is not
// one scroll step on. And the dragon, waiting behind the hero at the
// screen's edge to dash across, keeps its pace: it is listed every frame it
// waits, not only when its measured speed happens to pass the hero's.
TEST(Drive, TheDragonFightTellsWhereTheHeroIsTestedAndListsTheDragonWhileItWaits) {
  Played p = play({"--data", WB_SOURCE_DIR, "--layout", "Level12", "--drive", "--autopilot", "--never-die", "--seed",
                   "1", "--frames", "1800"},
                  [](const json&) { return std::optional<std::string>("none"); });
  ASSERT_EQ(p.status, 0) << p.errors;
  std::vector<json> st;
  for (const std::string& line : p.states) st.push_back(json::parse(line));
  std::set<std::size_t> stomps;  // lines after which the dragon has a rider fewer
  for (std::size_t i = 1; i < st.size(); ++i)
    if (st[i]["boss_hp"] < st[i - 1]["boss_hp"]) stomps.insert(i);
  ASSERT_FALSE(stomps.empty()) << "the run reaches the dragon and stomps it";
  int gliding = 0;
  for (std::size_t i = 0; i + 1 < st.size(); ++i) {
    if (st[i]["state"] != "normal" || st[i + 1]["state"] != "normal") continue;
    const double test_x = st[i]["test_x"], x = st[i]["x"], next_x = st[i + 1]["x"];
    gliding += std::abs(test_x - x - st[i]["level_speed"].get<double>() / 30) > 1;
    const auto stomp = stomps.lower_bound(i > 8 ? i - 8 : 0);
    if (stomp != stomps.end() && *stomp <= i + 8) continue;
    EXPECT_NEAR(test_x, next_x, 0.005) << "frame " << st[i]["frame"];
  }
  EXPECT_GT(gliding, 30) << "frames whose step tests the hero where its place has glided to";

  // The dragon: the one body the hero stomps that is wider than a screen's sixth.
  auto dragon_in = [](const json& line) -> const json* {
    for (const json& a : line["ahead"])
      if (a["harm"] == "stomp" && a["w"].get<double>() > 160) return &a;
    return nullptr;
  };
  // The first line with it behind the hero, both on at the level's speed.
  std::size_t waits = st.size();
  for (std::size_t i = 1; i < st.size() && waits == st.size(); ++i) {
    const json* d = dragon_in(st[i]);
    const double speed = st[i]["level_speed"], x = st[i]["x"];
    if (d && (*d)["x"].get<double>() + (*d)["w"].get<double>() < x &&
        std::abs((x - st[i - 1]["x"].get<double>()) * 30 - speed) < 1 && std::abs((*d)["vx"].get<double>() - speed) < 1)
      waits = i;
  }
  ASSERT_LT(waits + 150, st.size()) << "the dragon comes to wait behind the hero";
  for (std::size_t i = waits; i < waits + 150; ++i) EXPECT_TRUE(dragon_in(st[i])) << "frame " << st[i]["frame"];
}

// A supersize grows the hero's body and pick-up ring frame by frame to their
// full size and back; each state line has them as they stand, which the hello
// line's plain sizes are not. Without the power-up they stay plain.
TEST(Drive, StateHasTheHeroSizeAsItStands) {
  struct Row {
    const char* powerups;
    double grown;  // the full size, in plain sizes
  };
  const Row rows[] = {{"shield", 1.0}, {"size", Tweak{}.supersize.size_scale}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.powerups);
    Played p = play(course_args("Level Template", {"--powerups", r.powerups, "--never-die", "--frames", "300"}),
                    [](const json& st) { return std::optional<std::string>(st["frame"] == 1 ? "tap" : "none"); });
    ASSERT_EQ(p.status, 0) << p.errors;
    const double plain = p.hello["hero_radius"], plain_reach = p.hello["pickup_reach"];
    // How long each radius held, and whether the supersize was on meanwhile.
    std::map<double, int> held;
    bool big = false, ended_plain = false;
    for (const std::string& line : p.states) {
      const json st = json::parse(line);
      if (st["state"] != "normal") continue;
      const double radius = st["radius"], reach = st["pickup_reach"];
      const bool supersized = st["supersized"];
      EXPECT_NEAR(reach / radius, plain_reach / plain, 1e-3) << line.substr(0, 200);
      if (!supersized) {
        EXPECT_EQ(radius, plain) << line.substr(0, 200);
      }
      ++held[radius];
      big = big || supersized;
      ended_plain = !supersized && radius == plain;
    }
    ASSERT_FALSE(held.empty());
    const double settled = std::max_element(held.begin(), held.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_NEAR(settled, plain * r.grown, 1e-3);
    EXPECT_EQ(big, r.grown > 1);
    EXPECT_TRUE(ended_plain) << "the supersize is over by the end";
  }
}

TEST(Drive, DriveNeedsAPlayableLayout) {
  Played p = play({"--data", course_data_dir(), "--layout", "Plain Screen", "--drive"}, replay({}));
  EXPECT_EQ(p.status, 2);
  EXPECT_TRUE(p.states.empty());
  EXPECT_NE(p.errors.find("--drive"), std::string::npos) << p.errors;
}

// ---- the reply reader itself ----

TEST(Drive, ReplyGrammar) {
  using K = DriveReply::Kind;
  struct Row {
    const char* line;
    std::optional<K> kind;
    double x = 0, y = 0;
    const char* key = "";
    bool down = false;
  };
  const Row rows[] = {
      {"tap", K::Tap},
      {"none", K::None},
      {"  none \r", K::None},
      {"release", K::Release},
      {"quit", K::Quit},
      {"touch 10 20.5", K::Touch, 10, 20.5},
      {"drag\t-3 1e2", K::Drag, -3, 100},
      {"key space down", K::Key, 0, 0, "space", true},
      {"key back up", K::Key, 0, 0, "back", false},
      {"", std::nullopt},
      {"Tap", std::nullopt},
      {"tap tap", std::nullopt},
      {"touch 1", std::nullopt},
      {"touch 1 2x", std::nullopt},
      {"touch inf 2", std::nullopt},
      {"key space", std::nullopt},
      {"key space pressed", std::nullopt},
      {"fly", std::nullopt},
  };
  for (const Row& r : rows) {
    std::string error;
    auto got = parse_drive_reply(r.line, &error);
    ASSERT_EQ(got.has_value(), r.kind.has_value()) << '"' << r.line << '"';
    if (!got) {
      EXPECT_FALSE(error.empty()) << r.line;
      continue;
    }
    EXPECT_EQ(got->kind, *r.kind) << r.line;
    EXPECT_EQ(got->x, r.x) << r.line;
    EXPECT_EQ(got->y, r.y) << r.line;
    EXPECT_EQ(got->key, r.key) << r.line;
    EXPECT_EQ(got->down, r.down) << r.line;
  }
}

}  // namespace
}  // namespace wb
