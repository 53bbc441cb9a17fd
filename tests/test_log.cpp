// The log: what shows at which setting, read through SDL's output hook as a
// player's terminal would see it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "flow/game.h"

namespace fs = std::filesystem;

namespace {

// Catches every line SDL's log would print while it lives.
class LogCapture {
 public:
  // One call of SDL's output hook. The text is a copy, so it stays readable after SDL's own
  // message buffer is gone.
  struct Line {
    int category;
    SDL_LogPriority priority;
    std::string text;
  };
  // The hook in place is read before it is replaced, so the destructor can put it back. SDL keeps
  // the address of this object as the hook's user data until then.
  LogCapture() {
    SDL_LogGetOutputFunction(&old_fn_, &old_data_);
    SDL_LogSetOutputFunction(&LogCapture::take, this);
  }
  ~LogCapture() { SDL_LogSetOutputFunction(old_fn_, old_data_); }
  // A copy's destructor would put the old hook back while the first capture is still in use, so
  // copying is ruled out.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines;
  // Counts lines that hold the part, not occurrences: a line with the part twice adds one.
  std::size_t count(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& l : lines)
      if (l.text.find(part) != std::string::npos) ++n;
    return n;
  }

 private:
  SDL_LogOutputFunction old_fn_ = nullptr;
  void* old_data_ = nullptr;
  // SDL takes a plain function pointer, so this is static and finds its capture through the user
  // data the constructor gave. A null message is kept as an empty line, since a std::string can't
  // be built from null.
  static void take(void* self, int category, SDL_LogPriority priority, const char* message) {
    static_cast<LogCapture*>(self)->lines.push_back({category, priority, message ? message : ""});
  }
};

using wb::LogArea;
using wb::LogLevel;

// One setting and what parsing it gives. The three levels are compared for refused settings too,
// where they are the Warn that a new filter starts with.
struct FilterCase {
  const char* spec;
  bool ok;
  LogLevel save, input, render;  // expected where ok
};

TEST(LogFilter, ReadsLevelsAndAreasAndRefusesAnythingElse) {
  const LogLevel W = LogLevel::Warn, D = LogLevel::Debug, I = LogLevel::Info, E = LogLevel::Error;
  const FilterCase cases[] = {
      {"debug", true, D, D, D},
      {"info", true, I, I, I},
      {"save=debug", true, D, W, W},
      {"info,input=debug", true, I, D, I},
      {"input=debug,info", true, I, I, I},  // later words win
      {" warn , render = error ", true, W, W, E},
      {"", false, W, W, W},
      {"loud", false, W, W, W},
      {"save=", false, W, W, W},
      {"nowhere=debug", false, W, W, W},
      {"save=debug,bogus", false, W, W, W},  // nothing of a bad setting is taken
  };
  for (const auto& c : cases) {
    // A new filter for each case, so no level carries over from the case before.
    wb::LogFilter f;
    std::string why;
    EXPECT_EQ(wb::parse_log_filter(c.spec, f, &why), c.ok) << c.spec;
    // The reason is filled in exactly when the setting is refused.
    EXPECT_EQ(why.empty(), c.ok) << c.spec;
    EXPECT_EQ(f.level[size_t(LogArea::Save)], c.save) << c.spec;
    EXPECT_EQ(f.level[size_t(LogArea::Input)], c.input) << c.spec;
    EXPECT_EQ(f.level[size_t(LogArea::Render)], c.render) << c.spec;
  }
}

TEST(LogFilter, EnvironmentFirstThenVerboseAndLogInOrder) {
  wb::LogFilter f;
  std::string why;
  ASSERT_TRUE(wb::log_filter_from("save=debug", {}, f, &why)) << why;
  EXPECT_TRUE(f.shows(LogArea::Save, LogLevel::Debug));
  EXPECT_FALSE(f.shows(LogArea::Input, LogLevel::Info));
  // Applied in order: the environment puts Save at Debug, --verbose puts Input at Debug too, and
  // the later render=warn takes Render back up, so its Info lines are hidden.
  ASSERT_TRUE(wb::log_filter_from("save=debug", {"--verbose", "--log", "render=warn"}, f, &why)) << why;
  EXPECT_TRUE(f.shows(LogArea::Input, LogLevel::Debug));
  EXPECT_FALSE(f.shows(LogArea::Render, LogLevel::Info));
  EXPECT_FALSE(wb::log_filter_from("shout", {}, f, &why));
  EXPECT_NE(why.find("WINGBEAT_LOG"), std::string::npos) << why;
  // Here --log is the last word, with no setting after it, and that is refused.
  EXPECT_FALSE(wb::log_filter_from(nullptr, {"--log"}, f, &why));
}

TEST(Log, DefaultShowsWarningsAndErrorsOnlyAndKeepsEveryLine) {
  LogCapture cap;
  wb::System sys;
  sys.log(LogArea::Input, LogLevel::Debug, "cursor push Main Menu");
  sys.log(LogArea::Save, LogLevel::Info, "save: loaded");
  sys.log(LogArea::Render, LogLevel::Warn, "image not readable: x.png");
  sys.log(LogArea::Flow, LogLevel::Error, "level: cannot be set up");
  sys.log("a plain line is a warning");
  // Of the five lines, the Debug and the Info one are held back; the Warn, the Error and the plain
  // one come through. The size is asserted because the checks below index into the list.
  ASSERT_EQ(cap.lines.size(), 3u);
  EXPECT_EQ(cap.lines[0].priority, SDL_LOG_PRIORITY_WARN);
  EXPECT_EQ(cap.lines[0].category, wb::log_category(LogArea::Render));
  EXPECT_EQ(cap.lines[1].priority, SDL_LOG_PRIORITY_ERROR);
  EXPECT_EQ(cap.count("cursor"), 0u);
  EXPECT_EQ(sys.log_lines().size(), 5u);  // tests and the game still see them all

  // Asked for: one area in detail, the others as before.
  ASSERT_TRUE(wb::parse_log_filter("input=debug", sys.log_filter, nullptr));
  sys.log(LogArea::Input, LogLevel::Debug, "cursor key space");
  sys.log(LogArea::Save, LogLevel::Debug, "save: details");
  EXPECT_EQ(cap.count("cursor key space"), 1u);
  EXPECT_EQ(cap.count("save: details"), 0u);

  // Quiet holds back even an Error, which the filter would let through.
  sys.quiet = true;
  sys.log(LogArea::Flow, LogLevel::Error, "hushed");
  EXPECT_EQ(cap.count("hushed"), 0u);
}

// Whatever a message quoted whole (a layout object's name in a gameplay
// warning, say), what reaches the terminal acts on nothing there.
TEST(Log, NothingALineQuotesReachesTheTerminalAsAControlByte) {
  LogCapture cap;
  wb::System sys;
  // A lone byte 0xff never occurs in valid UTF-8, so it must be escaped like the control bytes.
  const std::string line = "caged hero \x1b[31mred\x1b[0m\r\x07: body refused \xff";
  sys.log(LogArea::Flow, LogLevel::Warn, line);
  ASSERT_EQ(cap.lines.size(), 1u);
  // Each such byte becomes four visible characters, a backslash, an x and two lowercase hex
  // digits: the carriage return shows as \x0d.
  EXPECT_EQ(cap.lines[0].text, "caged hero \\x1b[31mred\\x1b[0m\\x0d\\x07: body refused \\xff");
  EXPECT_EQ(sys.log_lines().back(), line);  // the game and tests keep it as made
  // Already shown text, and text in other scripts, pass as they are.
  sys.log(LogArea::Flow, LogLevel::Warn, "name \"\\x1b[31m\" é 名前");
  // The backslash itself is not escaped, so text that was escaped before doesn't grow a second
  // one.
  EXPECT_EQ(cap.lines[1].text, "name \"\\x1b[31m\" é 名前");
}

TEST(Log, AMissingPictureDrawnEveryFrameIsReportedOnce) {
  LogCapture cap;
  wb::EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  wb::Engine engine(o);
  auto img = engine.stage.new_image(engine.stage.root(), "no_such_picture.png", 64, 64);
  img->x = 200, img->y = 200;
  for (int i = 0; i < 30; ++i) engine.run_frames(1, true);
  EXPECT_EQ(cap.count("no_such_picture.png"), 1u);
}

TEST(Log, ACorruptSaveIsAWarningNamingItsFile) {
  // The process id keeps test processes running at the same time out of each other's folder; the
  // removal clears what an earlier process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("wb_log_save_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the text is in the file before the
  // game starts.
  std::ofstream(dir / "savedata.json") << "{ this is not json";
  LogCapture cap;
  {
    // Game and engine live only in this block, so the lines they log while shutting down are
    // captured before the check.
    wb::EngineOptions o;
    o.headless = true;
    o.data_dir = WB_SOURCE_DIR;
    wb::Engine engine(o);
    wb::GameOptions go;
    go.save_dir = dir.string();
    wb::Game game(engine, go);
    game.startup();
  }
  bool warned = false;
  for (const auto& l : cap.lines)
    if (l.priority == SDL_LOG_PRIORITY_WARN && l.category == wb::log_category(LogArea::Save) &&
        l.text.find((dir / "savedata.json").string()) != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);
  // A clean start says nothing at the default level.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Drops the first run's warning, so the count below covers the second start alone, made with an
  // empty save folder.
  cap.lines.clear();
  {
    wb::EngineOptions o;
    o.headless = true;
    o.data_dir = WB_SOURCE_DIR;
    wb::Engine engine(o);
    wb::GameOptions go;
    go.save_dir = dir.string();
    wb::Game game(engine, go);
    game.startup();
  }
  EXPECT_EQ(cap.count("save:"), 0u);
  fs::remove_all(dir);
}

}  // namespace
