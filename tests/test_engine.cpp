// The engine's frame loop, input entry points, key names and the window back
// end driven through SDL's dummy video driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

using namespace wb;

namespace {

// Drives the engine from outside and compares what listeners receive with complete expected
// sequences, so missing, extra and misordered events all show. The headless tests step a virtual
// clock and call input entry points directly or inject events into the back end. The window test
// pushes SDL events into SDL's queue and lets a frame translate them. Keyboard input goes first to
// the current owner of the keys, if there is one, and what it lets pass reaches the runtime
// listeners under the game's key names. The last tests run the built wingbeat-play program through
// a shell and judge its exit status, output and files.
TEST(KeyNames, MapToTheGamesNames) {
  struct Case {
    const char* sdl;
    const char* game;
  };
  // Several keys share one game name, such as Up and W. An empty result means the game has no use
  // for the key.
  const Case keys[] = {{"Space", "space"},   {"Up", "up"},         {"Down", "down"},         {"Left", "left"},
                       {"Right", "right"},   {"W", "up"},          {"s", "down"},            {"A", "left"},
                       {"D", "right"},       {"Return", "buttonA"}, {"Keypad Enter", "buttonA"}, {"Escape", "back"},
                       {"AC Back", "back"},  {"Backspace", "back"}, {"Q", ""},               {"F1", ""},
                       {"", ""},             {"Left Shift", ""}};
  for (const auto& c : keys) EXPECT_EQ(map_sdl_key_name(c.sdl), c.game) << c.sdl;
  // Reuses Case, with the sdl field now holding a controller button's name.
  const Case buttons[] = {{"a", "buttonA"},   {"b", "buttonB"}, {"x", "buttonX"},    {"y", "buttonY"},
                          {"dpup", "up"},     {"dpdown", "down"}, {"dpleft", "left"}, {"dpright", "right"},
                          {"back", "back"},   {"start", "buttonA"}, {"guide", ""},    {"leftshoulder", ""},
                          {"", ""}};
  for (const auto& c : buttons) EXPECT_EQ(map_controller_button_name(c.sdl), c.game) << c.sdl;
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(opts()) { engine.system.quiet = true; }
  // Static, because the constructor calls it to build engine before the fixture is complete. The
  // headless option keeps its default, which the first test below expects to be on.
  static EngineOptions opts() {
    EngineOptions o;
    o.data_dir = WB_TEST_DATA;
    return o;
  }
  Engine engine;
};

TEST_F(EngineTest, HeadlessRunsOnAVirtualClockWithNullAudio) {
  EXPECT_TRUE(engine.headless());
  EXPECT_TRUE(engine.clock.is_virtual());
  EXPECT_TRUE(std::filesystem::path(engine.system.data_dir).is_absolute());
  EXPECT_EQ(engine.stage.images_dir, engine.system.data_dir + "/images");
  EXPECT_NE(engine.stage.resources, nullptr);

  std::vector<double> times;
  engine.runtime.add("enterFrame", [&](Event& e) {
    times.push_back(e.time);
    return false;
  });
  engine.run_frames(30);
  EXPECT_EQ(engine.clock.frame(), 30u);
  EXPECT_NEAR(engine.clock.now_ms(), 1000.0, 1e-6);
  ASSERT_EQ(times.size(), 30u);
  // The clock advances before enterFrame is sent, so the first event carries 33.3 ms, not 0, and
  // the thirtieth exactly 1000 ms.
  EXPECT_NEAR(times.front(), 1000.0 / 30, 1e-6);
  EXPECT_NEAR(times.back(), 1000.0, 1e-6);
  EXPECT_TRUE(engine.frame());  // a whole frame: no input to read, drawn off-screen
  EXPECT_EQ(engine.clock.frame(), 31u);

  Audio& a = engine.audio();
  a.play_effect("sounds/flap.wav");
  a.play_effect("sounds/flap.wav");
  a.play_music("sounds/theme.ogg");
  EXPECT_EQ(a.current_music(), "sounds/theme.ogg");
  a.stop_music();
  EXPECT_EQ(a.current_music(), "");
  // The history records each request in order, repeats included, and a stop is an entry of its
  // own.
  EXPECT_EQ(a.history(), (std::vector<std::string>{"effect:sounds/flap.wav", "effect:sounds/flap.wav",
                                                   "music:sounds/theme.ogg", "stop"}));
}

TEST_F(EngineTest, FramePassRunsInOrderAndToleratesRemovalDuringIt) {
  std::vector<std::string> seen;
  // Declared ahead of the listeners because the first one captures both ids by reference; their
  // values are known only once add has returned.
  ListenerId once = 0, other = 0;
  once = engine.runtime.add("enterFrame", [&](Event&) {
    seen.push_back("once");
    engine.runtime.remove(once);   // itself
    engine.runtime.remove(other);  // and a listener still to come this frame
    return false;
  });
  other = engine.runtime.add("enterFrame", [&](Event&) {
    seen.push_back("other");
    return false;
  });
  engine.runtime.add("enterFrame", [&](Event&) {
    seen.push_back("frame");
    return false;
  });
  // Due after 1 ms, so the first frame of 33.3 ms already fires it, and it does not repeat.
  engine.timers.after(1, [&] { seen.push_back("timer"); });
  engine.step_hooks.push_back([&](double dt) {
    EXPECT_NEAR(dt, 1.0 / 30, 1e-12);
    seen.push_back("hook");
  });
  engine.run_frames(2);
  // Frame one gives once, frame, timer, hook; frame two gives frame, hook. The entry "other" is
  // absent because a listener removed during the pass must not be called later in that same pass.
  EXPECT_EQ(seen, (std::vector<std::string>{"once", "frame", "timer", "hook", "frame", "hook"}));
}

TEST_F(EngineTest, TweenMadeDuringAFrameStartsAtThatFrame) {
  auto r = engine.stage.new_rect(engine.stage.root(), 0, 0, 10, 10);
  engine.run_frames(3);
  bool made = false;
  engine.runtime.add("enterFrame", [&](Event&) {
    // enterFrame comes on each frame; without this flag a new tween would be started every time.
    if (!made) {
      TweenParams p;
      p.to["x"] = 300;
      p.time = 1000;
      engine.tweens.to(r, p);
      made = true;
    }
    return false;
  });
  engine.run_frames(1);
  EXPECT_DOUBLE_EQ(r->x, 0);  // no time passed for it yet
  engine.run_frames(15);
  // The tween began at the frame that made it, so 15 frames are 500 of its 1000 ms, half of the
  // way to 300.
  EXPECT_NEAR(r->x, 150, 1e-6);
}

TEST_F(EngineTest, TouchesCarryTheirStartPerFinger) {
  // The position is the rectangle's centre, so it covers 100 to 300 on both axes and both fingers
  // land on it.
  auto pad = engine.stage.new_rect(engine.stage.root(), 200, 200, 200, 200);
  std::vector<Event> got;
  pad->listeners.add("touch", [&](Event& e) {
    // Stores a copy, so the fields can be compared after the dispatch has ended.
    got.push_back(e);
    return true;
  });
  // Moves the clock to 2000 / 30 = 66.7 ms, so the events' time can be told from zero.
  engine.run_frames(2);
  // Two fingers overlap on purpose. Finger 0 must still report its start of 150,160 when it ends,
  // although finger 3 began at 250,260 in between.
  engine.touch("began", 150, 160, 0);
  engine.touch("began", 250, 260, 3);
  engine.touch("moved", 170, 180, 0);
  engine.touch("ended", 190, 195, 0);
  engine.touch("ended", 251, 262, 3);
  engine.touch("moved", 180, 180, 0);  // no longer held: starts where it is
  // Must be fatal: the loop below uses the same index for want, which has six entries.
  ASSERT_EQ(got.size(), 6u);
  const struct {
    const char* phase;
    int id;
    double x, y, xs, ys;
  } want[] = {{"began", 0, 150, 160, 150, 160}, {"began", 3, 250, 260, 250, 260}, {"moved", 0, 170, 180, 150, 160},
              {"ended", 0, 190, 195, 150, 160}, {"ended", 3, 251, 262, 250, 260}, {"moved", 0, 180, 180, 180, 180}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].name, "touch");
    EXPECT_EQ(got[i].phase, want[i].phase);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x);
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y);
    EXPECT_DOUBLE_EQ(got[i].xStart, want[i].xs);
    EXPECT_DOUBLE_EQ(got[i].yStart, want[i].ys);
    EXPECT_NEAR(got[i].time, 2000.0 / 30, 1e-6);
  }
  engine.touch("began", 900, 600, 1);  // misses the pad
  EXPECT_EQ(got.size(), 6u);
}

TEST_F(EngineTest, KeysStopAtTheFirstHandlerAndSystemEventsFireOncePerChange) {
  std::vector<std::string> seen;
  engine.runtime.add("key", [&](Event& e) {
    seen.push_back("first:" + e.keyName + ":" + e.phase);
    // Returning true ends the dispatch, so the second listener hears about space but not back.
    return e.keyName == "back";  // handles back only
  });
  engine.runtime.add("key", [&](Event& e) {
    seen.push_back("second:" + e.keyName);
    return false;
  });
  engine.runtime.add("system", [&](Event& e) {
    seen.push_back(e.type);
    return false;
  });
  engine.key("space", true);
  engine.key("back", false);
  engine.resume();  // not suspended: nothing
  engine.suspend();
  engine.suspend();
  engine.resume();
  engine.resume();
  engine.suspend();
  // Only changes of state are reported: the early resume and the doubled suspend and resume add
  // nothing, leaving three system events from six calls.
  EXPECT_EQ(seen, (std::vector<std::string>{"first:space:down", "second:space", "first:back:up",
                                            "applicationSuspend", "applicationResume", "applicationSuspend"}));
}

TEST_F(EngineTest, QuitStopsFrames) {
  EXPECT_TRUE(engine.frame());
  engine.request_quit();
  EXPECT_FALSE(engine.frame());
  // The refused frame does not advance the clock, so it stays at the one frame that ran before the
  // quit.
  EXPECT_EQ(engine.clock.frame(), 1u);
}

// The window back end through SDL's dummy video driver: events pushed into
// SDL's queue come out as the engine's input.
TEST(WindowBackend, TranslatesSdlEventsAndQuits) {
  // Both variables must be set before the Engine is built, because SDL reads them when it
  // initialises. The last argument replaces a value already in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EngineOptions o;
  o.headless = false;
  o.data_dir = WB_TEST_DATA;
  o.fps = 200;  // keep the real-time pacing short
  Engine engine(o);
  engine.system.quiet = true;
  // The engine goes headless when it cannot open a window; SDL events would then have nothing to
  // translate them.
  if (engine.headless()) GTEST_SKIP() << "no SDL video here, even the dummy driver";
  EXPECT_FALSE(engine.clock.is_virtual());

  std::vector<std::string> seen;
  engine.runtime.add("key", [&](Event& e) {
    seen.push_back(e.keyName + ":" + e.phase);
    return false;
  });
  // Listens on the stage as a whole, so the test needs no object under the pointer.
  engine.stage.global_touch.add("touch", [&](Event& e) {
    seen.push_back("touch:" + e.phase + ":" + std::to_string(static_cast<int>(e.x)) + "," +
                   std::to_string(static_cast<int>(e.y)));
    return false;
  });
  // SDL_PushEvent copies the event into the queue, so a local variable is enough here and in the
  // helpers below.
  auto key = [](SDL_Keycode k, bool down, bool repeat) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.sym = k;
    ev.key.repeat = repeat;
    SDL_PushEvent(&ev);
  };
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    // SDL_Event is a union: motion and button events keep their coordinates in different members,
    // and the one filled in must match the type.
    if (type == SDL_MOUSEMOTION) {
      ev.motion.x = x, ev.motion.y = y;
    } else {
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = x, ev.button.y = y;
    }
    SDL_PushEvent(&ev);
  };
  key(SDLK_SPACE, true, false);
  key(SDLK_SPACE, true, true);  // held: ignored
  key(SDLK_SPACE, false, false);
  key(SDLK_q, true, false);     // no use in the game
  mouse(SDL_MOUSEMOTION, 5, 5);  // not pressed: no touch
  mouse(SDL_MOUSEBUTTONDOWN, 100, 120);
  mouse(SDL_MOUSEMOTION, 110, 130);
  mouse(SDL_MOUSEBUTTONUP, 110, 130);
  // One frame drains the whole queue. Of the eight events pushed, the repeat, the q and the motion
  // without a button vanish, which leaves five.
  EXPECT_TRUE(engine.frame());
  EXPECT_EQ(seen, (std::vector<std::string>{"space:down", "space:up", "touch:began:100,120", "touch:moved:110,130",
                                            "touch:ended:110,130"}));

  // The process id in the name keeps test runs going on at the same time from sharing a file.
  auto png = std::filesystem::temp_directory_path() / ("wb_window_shot_" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(engine.screenshot(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
  std::filesystem::remove(png);

  // SDL_mixer on the dummy device, or the silent fallback: either keeps the
  // history and reports an unreadable sound once.
  engine.audio().play_effect("/nonexistent/flap.wav");
  engine.audio().play_effect("/nonexistent/flap.wav");
  // A request enters the history even when its sound cannot be played.
  EXPECT_EQ(engine.audio().history(),
            (std::vector<std::string>{"effect:/nonexistent/flap.wav", "effect:/nonexistent/flap.wav"}));
  int mentions = 0;
  // The comparison adds 1 for a line that names the file and 0 otherwise.
  for (const auto& l : engine.system.log_lines()) mentions += l.find("flap.wav") != std::string::npos;
  EXPECT_LE(mentions, 1);  // the silent fallback does not read files at all

  // Typed text is SDL's text input, on only while something owns the keys;
  // a keyboard key carries its own name beside the game key.
  EXPECT_FALSE(SDL_IsTextInputActive()) << "the window starts without text input";
  seen.clear();
  engine.runtime.add("text", [&](Event& e) {
    seen.push_back("text:" + e.text);
    return false;
  });
  auto text = [](const char* t) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array; snprintf cuts longer text to fit and always ends it with
    // a null.
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", t);
    SDL_PushEvent(&ev);
  };
  std::vector<std::string> owned;
  const ListenerId owner = engine.own_keys([&](Event& e) {
    owned.push_back(e.name == "text" ? "text:" + e.text : e.keyboardKey + ":" + e.keyName);
    // True consumes the event. Only backspace is kept here; the others are passed on.
    return e.keyboardKey == "backspace";
  });
  EXPECT_TRUE(SDL_IsTextInputActive());
  text("h\xC3\xA9");
  key(SDLK_BACKSPACE, true, false);
  key(SDLK_ESCAPE, true, false);
  key(SDLK_q, true, false);
  EXPECT_TRUE(engine.frame());
  EXPECT_EQ(owned, (std::vector<std::string>{"text:h\xC3\xA9", "backspace:back", "escape:back", "q:"}));
  // Of the four events, backspace is consumed by the owner, and q is passed on but has no game
  // name, so no key event follows. The text and escape, as back, remain.
  EXPECT_EQ(seen, (std::vector<std::string>{"text:h\xC3\xA9", "back:down"})) << "what the owner lets pass";
  engine.release_keys(owner);
  EXPECT_FALSE(SDL_IsTextInputActive());
  seen.clear();
  text("x");  // SDL sends none with text input off; one that comes anyway is dropped
  EXPECT_TRUE(engine.frame());
  EXPECT_TRUE(seen.empty());

  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  // The quit event takes effect within the same frame that reads it, and frame() reports it by
  // returning false.
  EXPECT_FALSE(engine.frame());
  EXPECT_TRUE(engine.quit_requested());
}

// The headless back end delivers injected keys and text at the next frame,
// as the window delivers a keyboard's; the owner of the keys sees them first.
TEST_F(EngineTest, InjectedInputReachesTheOwnerOfTheKeysFirst) {
  std::vector<std::string> seen, owned;
  for (const char* name : {"key", "text"})
    engine.runtime.add(name, [&](Event& e) {
      seen.push_back(e.name == "text" ? "text:" + e.text : e.keyName + ":" + e.keyboardKey + ":" + e.phase);
      return false;
    });
  // Queues the whole list before running a single frame, so the events must come out in the order
  // given.
  auto inject = [&](std::initializer_list<InputEvent> events) {
    for (const auto& e : events) engine.backend->inject(e);
    EXPECT_TRUE(engine.frame());
  };
  engine.backend->inject(InputEvent::key("Backspace", true));
  EXPECT_TRUE(seen.empty()) << "nothing before the frame";
  inject({InputEvent::key("Backspace", false), InputEvent::typed("a"), InputEvent::key("Q", true)});
  // The press injected earlier arrives first, together with the release from this batch.
  EXPECT_EQ(seen, (std::vector<std::string>{"back:backspace:down", "back:backspace:up"}))
      << "no text without an owner, no key without a game key";
  EXPECT_FALSE(engine.text_input());

  seen.clear();
  // Would consume everything if asked, so the absence of "first" from owned shows that a replaced
  // owner is not consulted.
  const ListenerId first = engine.own_keys([&](Event&) {
    owned.push_back("first");
    return true;
  });
  const ListenerId second = engine.own_keys([&](Event& e) {
    owned.push_back(e.name == "text" ? e.text : e.keyboardKey);
    // Keeps text and q but lets Left through, so both outcomes are seen in one frame.
    return e.name == "text" || e.keyboardKey == "q";
  });
  EXPECT_TRUE(engine.text_input());
  // The typed text is a single character of four UTF-8 bytes and must arrive whole.
  inject({InputEvent::typed("\xF0\x9F\x90\xA6"), InputEvent::key("Q", true), InputEvent::key("Left", true)});
  engine.key("buttonA", true);  // a game pad's button
  // The game pad's button passes the owner too, but has no keyboard name, which explains the empty
  // last entry.
  EXPECT_EQ(owned, (std::vector<std::string>{"\xF0\x9F\x90\xA6", "q", "left", ""})) << "the newest owner only";
  EXPECT_EQ(seen, (std::vector<std::string>{"left:left:down", "buttonA::down"}));
  // An id that is no longer the current owner must not switch off text input for the one that took
  // over.
  engine.release_keys(first);  // taken over since: no effect
  EXPECT_TRUE(engine.text_input());
  engine.release_keys(second);
  EXPECT_FALSE(engine.text_input());
  seen.clear();
  inject({InputEvent::typed("b"), InputEvent::key("W", true)});
  EXPECT_EQ(seen, (std::vector<std::string>{"up:w:down"}));
  // Still the four entries from before: a released owner receives nothing more.
  EXPECT_EQ(owned.size(), 4u);
}

// The headless runner as a program: exit codes, its JSON line, screenshots.
// ctest runs tests in the build folder, where the tool is built.
TEST(WingbeatPlay, CommandLine) {
  if (!std::filesystem::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  const auto png =
      (std::filesystem::temp_directory_path() / ("wb_play_shot_" + std::to_string(::getpid()) + ".png")).string();
  // Clears any leftover, so that finding the file at the end proves these runs wrote it.
  std::filesystem::remove(png);
  struct Case {
    std::string args;
    // In the cases below, 0 is a completed run, 1 a run that failed on its layout or a screenshot,
    // and 2 a command line or data folder that was refused.
    int status;
    std::string out;  // expected stdout ("" = nothing)
    std::string has = "";  // and a part of it
  };
  // The quotes keep a path with spaces as one argument when the shell splits the command.
  const std::string data = std::string(" --data '") + WB_SOURCE_DIR + "'";
  const Case cases[] = {
      {data + " --layout 'Level Template' --frames 3 --shot 2:" + png, 0, "{\"layout\":\"Level Template\","},
      {data + " --layout 'Level Template' --frames 3 --seed 9", 0, "{\"layout\":\"Level Template\",", "\"seed\":9"},
      // Nothing named to run.
      {data + " --frames 3 --seed 9", 2, ""},
      {" --frames many", 2, ""},
      {" --frames", 2, ""},
      {" --shot 3", 2, ""},
      {" --frames 2 --shot 5:x.png", 2, ""},
      {" --bogus", 2, ""},
      {" --data /nonexistent/wingbeat", 2, ""},
      {data + " --layout 'No Such Level'", 1, ""},
      // A shot that cannot be written fails the run and is not counted.
      {data + " --screen Title --frames 3 --shot 1:" + png + " --shot 2:/dev/full", 1, "{\"layout\":\"Title\",",
       "\"shots\":1,"},
      {data + " --screen Title --frames 3 --shot 2:/nonexistent/wingbeat/x.png", 1, "{\"layout\":\"Title\",",
       "\"shots\":0,"},
      {data + " --layout 'Level Template' --frames 3 --shot 1:/dev/full", 1, "{\"layout\":\"Level Template\",",
       "\"shots\":0,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Error messages are discarded, so only standard output is compared.
    std::string cmd = "./wingbeat-play" + c.args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    // Output is read to its end before pclose, so the program cannot be cut off by a closed pipe
    // while still writing.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose returns a wait status rather than the exit code; WEXITSTATUS extracts the code from
    // it.
    const int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), c.status);
    if (c.out.empty())
      EXPECT_EQ(out, "");
    else
      EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    EXPECT_NE(out.find(c.has), std::string::npos) << out;
  }
  EXPECT_TRUE(std::filesystem::exists(png));
  std::filesystem::remove(png);
}

// An empty WINGBEAT_SAVE_DIR counts as unset: the run keeps its save in
// memory instead of writing the player's own.
TEST(WingbeatPlay, EmptySaveFolderVariableKeepsTheSaveInMemory) {
  if (!std::filesystem::exists("wingbeat-play")) GTEST_SKIP() << "run from the build folder";
  const auto home = std::filesystem::temp_directory_path() / ("wb_play_home_" + std::to_string(::getpid()));
  // Starts from an empty folder, since anything found in it afterwards counts as written by the
  // run.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // HOME points at the empty folder and XDG_DATA_HOME is blank, so a save sent to a default place
  // under the home folder would show up there.
  const std::string cmd = "HOME='" + home.string() + "' XDG_DATA_HOME= WINGBEAT_SAVE_DIR= ./wingbeat-play --data '" +
                          WB_SOURCE_DIR + "' --layout Level1 --frames 400 >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing written under " << home;
  std::filesystem::remove_all(home);
}

}  // namespace
