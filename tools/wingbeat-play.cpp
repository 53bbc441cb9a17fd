// Runs the game headless: no window, no sound device, a virtual clock, so a
// run repeats exactly. Prints one JSON line describing the run.
//   wingbeat-play [--data DIR] [--layout NAME] [--frames N] [--seed N] [--shot F:FILE.png]...
// --root NAME in place of --layout plays or shows the module root/NAME.json,
// an early layout at the top of the data, which --layout never finds.
// A playable level (a layout with a Player layer) is set up as the game does
// and played, with these too:
//   [--hero N] [--taps F1,F2,...] [--autopilot] [--never-die] [--powerups a,b] [--save-dir DIR]
//   [--pause-at F:N] (paused before frame F for N frames)
//   [--from-checkpoint N] (continued from the Nth save point, as after a death)
// Without --frames a level plays until it is won or lost, at most five
// minutes of game time. The save record stays in memory unless --save-dir
// or WINGBEAT_SAVE_DIR names a folder (which --screen only reads). The
// autopilot steers the playing hero, so it does nothing before the hero
// controller exists. The first tap only starts a run, so without taps (an
// empty --taps too), autopilot or driver one tap at frame 1 starts it;
// --taps 0 never touches the screen.
// With --drive an outside program plays the level: before each frame one
// JSON state line goes to stdout and one reply line is read from stdin (tap,
// none, touch X Y, drag X Y, release, key NAME down|up, quit; the end of
// input is quit). A bad reply is reported on stderr and counts as none. The
// run ends at a win or a death, at the frame limit or on quit, with the usual
// final line.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"
#include "engine/shown_text.h"
#include "app/course.h"
#include "flow/game.h"
#include "flow/local_achievements.h"
#include "app/play.h"
#include "app/screens_flow.h"
#include "services/achievements.h"
#include "services/device.h"
#include "services/save_schema.h"
#include "tools/play/contact_sheet.h"

namespace fs = std::filesystem;

namespace {

// WINGBEAT_SAVE_DIR names a save folder only when set to something: an empty
// value must not send a headless run to the player's own save.
bool save_dir_from_environment() {
  const char* env = std::getenv("WINGBEAT_SAVE_DIR");
  return env && *env;
}

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "wingbeat-play: %s\n"
               "usage: wingbeat-play [--data DIR] [--layout NAME] [--frames N] [--seed N] [--shot F:FILE.png]...\n"
               "       [--root NAME] (instead of --layout: the module root/NAME.json)\n"
               "       [--draw] (draw every frame off-screen, writing nothing: times drawing)\n"
               "       [--memory] (add the peak resident memory, \"peak_rss_kb\")\n"
               "       [--verbose] [--log LEVEL or AREA=LEVEL,...] (also WINGBEAT_LOG; default: warnings)\n"
               "       a screen with its controller: [--screen NAME [--page N]]\n"
               "       everything at once: [--contact-sheet OUT.png] (every screen, scene and level)\n"
               "       playable levels also: [--hero N] [--taps F1,F2,...] [--autopilot] [--never-die]\n"
               "       [--powerups KIND,...] [--save-dir DIR] [--drive] [--pause-at F:N] [--from-checkpoint N]\n"
               "       The first tap only starts a run: with no --taps (or an empty list), no\n"
               "       --autopilot and no --drive, one tap at frame 1 starts it and the hero never\n"
               "       flaps again; --taps 0 never touches (the hero waits in its ready hover).\n",
               problem.c_str());
  return 2;
}

// The most memory the process has held, as the kernel counts it.
long peak_rss_kb() {
  rusage u{};
  return getrusage(RUSAGE_SELF, &u) == 0 ? u.ru_maxrss : 0;
}

bool parse_whole(const std::string& s, unsigned long long& out) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;  // strtoull would skip blanks and take a sign
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(s.c_str(), &end, 10);
  return end && *end == '\0' && errno == 0;
}

// A reply line is a few words; one longer than this is bad whatever it says.
constexpr std::size_t kMaxReply = 256;

// Reads one reply line, keeping at most kMaxReply + 1 of its bytes (so a
// driver's endless line costs no memory); `length` is the whole line's. False
// at the end of input.
bool read_reply(std::string& line, std::size_t& length) {
  line.clear();
  length = 0;
  std::streambuf* in = std::cin.rdbuf();
  for (int c = in->sbumpc(); c != '\n'; c = in->sbumpc()) {
    if (c == std::char_traits<char>::eof()) {
      if (length == 0) return false;
      break;
    }
    if (line.size() <= kMaxReply) line += static_cast<char>(c);
    ++length;
  }
  return true;
}

std::string default_data_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path dir = ec ? fs::current_path() : exe.parent_path();
  if (fs::is_directory(dir / "levels", ec)) return dir.string();
  return dir.parent_path().string();
}

// ---- layout loading -------------------------------------------------------
// Puts the named layout on the stage.
}  // namespace
#include "layout/runtime.h"
namespace {
static bool show_layout(wb::Engine& engine, const std::string& name, wb::ModuleFolder folder, std::string& error) {
  // The picture needs only the display objects, which the stage keeps; the
  // layout record itself can go (no bodies: nothing here steps a world).
  wb::LoadOptions o;
  o.folder = folder;
  wb::LoadResult r = wb::load_layout(engine, name, o);
  if (!r) {
    error = r.error;
    return false;
  }
  return true;
}
// ----------------------------------------------------------------------------


// --page N.
static bool parse_page(const std::string& v, unsigned long long& page) {
  return parse_whole(v, page) && page >= 1 && page <= 5;
}

static std::string screen_list() {
  std::string out;
  for (const auto& n : wb::screen_names()) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

}  // namespace

// ---- story scenes -----------------------------------------------------------
// wingbeat-play --scene NAME [--data DIR] [--frames N] [--seed N] [--hero N]
//               [--skip-at F] [--shot F:FILE.png]...
// Plays a cutscene ("Cutscene 1" ...) with the scene runner, or shows a boss
// versus card ("Boss1 VS Screen" ...) with hero N, as the game does. Without
// --frames it runs until the scene or card has ended. --skip-at presses Skip
// at that frame. Frame 0 is the scene as it starts.
#include "screens/frontend.h"
#include "screens/scene_runner.h"
namespace {
bool wants_scene(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--scene") return true;
  return false;
}

int scene_main(int argc, char** argv) {
  wb::EngineOptions opts;
  opts.headless = true;
  opts.data_dir.clear();
  std::string scene;
  unsigned long long frames = 0, skip_at = 0, hero = 17;
  bool frames_given = false, skip_given = false;
  std::multimap<unsigned long long, std::string> shots;
  std::vector<std::string> log_args;
  bool memory = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--verbose" || a == "--memory") {
      (a == "--verbose" ? log_args.push_back(a) : void(memory = true));
      continue;
    }
    if (i + 1 >= argc) return usage(wb::shown_text(a) + " needs a value");
    const std::string v = argv[++i];
    unsigned long long n = 0;
    const bool whole = parse_whole(v, n);
    if (a == "--scene") {
      scene = v;
    } else if (a == "--data") {
      opts.data_dir = v;
    } else if (a == "--frames" && whole) {
      frames = n;
      frames_given = true;
    } else if (a == "--seed" && whole) {
      opts.seed = n;
    } else if (a == "--hero" && whole && n >= 1 && n <= wb::kHeroCount) {
      hero = n;
    } else if (a == "--skip-at" && whole) {
      skip_at = n;
      skip_given = true;
    } else if (a == "--log") {
      log_args.insert(log_args.end(), {a, v});
    } else if (a == "--shot") {
      auto colon = v.find(':');
      if (colon == std::string::npos || !parse_whole(v.substr(0, colon), n) || colon + 1 >= v.size())
        return usage("--shot needs FRAME:FILE.png, not " + wb::quoted_text(v));
      shots.emplace(n, v.substr(colon + 1));
    } else {
      return usage("with --scene: bad option " + wb::shown_text(a) + " " + wb::shown_text(v));
    }
  }
  if (std::string why; !wb::log_filter_from(std::getenv("WINGBEAT_LOG"), log_args, opts.log, &why)) return usage(why);
  if (opts.data_dir.empty()) opts.data_dir = default_data_dir();
  wb::Engine engine(opts);
  wb::Game game(engine);
  // Any layout would load as a scene and end at once: only the scenes and
  // cards the catalogue plays are scenes.
  bool is_scene = false, card = false;
  for (const auto& e : game.catalogue.entries()) {
    is_scene = is_scene || e.cutscene == scene;
    card = card || e.vs_card == scene;
  }
  if (!is_scene && !card)
    return usage("--scene needs a story scene or versus card of levels/catalogue.jsonl, not " + wb::quoted_text(scene));
  game.startup();
  // The focus cursor that takes the skip button, not run as a system: the
  // scene plays on its own as it would under the screens' flow.
  wb::FrontEnd frontend(game);
  wb::Story story(game, *frontend.cursor);
  std::string error;
  const bool ok = card ? story.cards.show(scene, int(hero), {}, &error) : story.scenes.play(scene, {}, &error);
  if (!ok) {
    std::fprintf(stderr, "wingbeat-play: scene %s: %s\n", wb::quoted_text(scene).c_str(), error.c_str());
    return 1;
  }
  auto running = [&] { return card ? story.cards.shown() : story.scenes.running(); };
  int written = 0;
  auto take = [&](unsigned long long f) {
    auto [lo, hi] = shots.equal_range(f);
    for (auto it = lo; it != hi; ++it) {
      if (!engine.screenshot(it->second)) {
        std::fprintf(stderr, "wingbeat-play: cannot write %s\n", wb::shown_text(it->second, wb::kPathCut).c_str());
        return false;
      }
      ++written;
    }
    return true;
  };
  // A shot that cannot be written ends the run: the final line still says
  // how many were written, and the exit status says it failed.
  bool shot_failed = !take(0);
  unsigned long long f = 0;
  while (!shot_failed && (frames_given ? f < frames : running())) {
    if (skip_given && f == skip_at && !card) story.scenes.skip();
    engine.run_frames(1);
    ++f;
    shot_failed = !take(f);
  }
  nlohmann::ordered_json out;
  out["scene"] = scene;
  out["frames"] = f;
  out["time_ms"] = engine.clock.now_ms();
  out["ended"] = !running();
  out["shots"] = written;
  out["seed"] = opts.seed;
  if (memory) out["peak_rss_kb"] = peak_rss_kb();
  std::printf("%s\n", out.dump().c_str());
  return shot_failed ? 1 : 0;
}
}  // namespace
// ----------------------------------------------------------------------------

// wingbeat-play --contact-sheet OUT.png [--data DIR] [--seed N]
static int contact_sheet_main(int argc, char** argv) {
  wb::contact_sheet::Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage(wb::shown_text(a) + " needs a value");
    const std::string v = argv[++i];
    unsigned long long n = 0;
    if (a == "--contact-sheet" && !v.empty())
      o.out = v;
    else if (a == "--data" && !v.empty())
      o.data_dir = v;
    else if (a == "--seed" && parse_whole(v, n))
      o.seed = n;
    else
      return usage("with --contact-sheet: bad option " + wb::shown_text(a) + " " + wb::shown_text(v));
  }
  if (o.data_dir.empty()) o.data_dir = default_data_dir();
  std::error_code ec;
  if (!fs::is_directory(o.data_dir, ec)) return usage("no such folder: " + wb::shown_text(o.data_dir, wb::kPathCut));
  return wb::contact_sheet::run(o);
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--contact-sheet") return contact_sheet_main(argc, argv);
  if (wants_scene(argc, argv)) return scene_main(argc, argv);
  wb::EngineOptions opts;
  opts.headless = true;
  opts.data_dir.clear();
  std::string layout;
  wb::ModuleFolder folder = wb::ModuleFolder::Levels;
  bool layout_given = false;
  unsigned long long frames = 60;
  std::multimap<unsigned long long, std::string> shots;
  wb::PlayOptions play;
  bool frames_given = false;
  std::string save_dir;
  std::string screen;
  unsigned long long screen_page = 1;
  bool drive = false, taps_given = false;
  bool draw = false;  // draw every frame off-screen, to time drawing with the rest
  bool memory = false;  // report the peak resident memory
  std::vector<std::string> log_args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage("options");
      return 0;
    }
    if (a == "--drive" || a == "--draw" || a == "--memory") {
      (a == "--drive" ? drive : a == "--draw" ? draw : memory) = true;
      continue;
    }
    if (a == "--verbose" || (a == "--log" && i + 1 < argc)) {
      log_args.push_back(a);
      if (a == "--log") log_args.push_back(argv[++i]);
      continue;
    }
    if (a == "--autopilot" || a == "--never-die") {
      (a == "--autopilot" ? play.autopilot : play.never_die) = true;
      continue;
    }
    if (a == "--screen" && i + 1 < argc) {
      screen = argv[++i];
      const auto& names = wb::screen_names();
      if (std::find(names.begin(), names.end(), screen) == names.end())
        return usage("--screen needs one of the game's screens (" + screen_list() + "), not " + wb::quoted_text(screen));
      continue;
    }
    if (a == "--page" && i + 1 < argc) {
      if (!parse_page(argv[++i], screen_page)) return usage("--page needs a page number from 1 to 5");
      continue;
    }
    const bool play_option =
        a == "--hero" || a == "--taps" || a == "--powerups" || a == "--save-dir" || a == "--pause-at" ||
        a == "--from-checkpoint";
    if (a != "--data" && a != "--layout" && a != "--root" && a != "--frames" && a != "--shot" && a != "--seed" &&
        !play_option)
      return usage("unknown option " + wb::shown_text(a));
    if (i + 1 >= argc) return usage(wb::shown_text(a) + " needs a value");
    std::string v = argv[++i];
    unsigned long long n = 0;
    if (a == "--hero") {
      if (!parse_whole(v, n) || n < 1 || n > wb::kHeroCount)
        return usage("--hero needs a hero number from 1 to " + std::to_string(wb::kHeroCount) + ", not " + wb::quoted_text(v));
      play.hero = static_cast<int>(n);
    } else if (a == "--taps") {
      auto list = v.empty() ? std::optional<std::vector<std::uint64_t>>(std::vector<std::uint64_t>{})
                            : wb::parse_frame_list(v);
      if (!list) return usage("--taps needs frame numbers like 1,5,30, not " + wb::quoted_text(v));
      play.taps = *list;
      taps_given = true;
    } else if (a == "--pause-at") {
      auto colon = v.find(':');
      unsigned long long f = 0;
      if (colon == std::string::npos || !parse_whole(v.substr(0, colon), f) || f < 1 ||
          !parse_whole(v.substr(colon + 1), n) || n < 1 || n > wb::kPlayMaxFrames)
        return usage("--pause-at needs FRAME:FRAMES (a pause of 1 to " + std::to_string(wb::kPlayMaxFrames) +
                     " frames), not " + wb::quoted_text(v));
      play.pause_at = std::make_pair(std::uint64_t(f), std::uint64_t(n));
    } else if (a == "--from-checkpoint") {
      if (!parse_whole(v, n) || n < 1 || n > 1000) return usage("--from-checkpoint needs a save point number, not " + wb::quoted_text(v));
      play.from_checkpoint = n;
    } else if (a == "--powerups") {
      play.powerups = wb::parse_name_list(v);
      const auto& kinds = wb::FlowGlobals{}.powerup_types;
      for (const std::string& k : play.powerups)
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) {
          std::string known;
          for (const auto& n : kinds) known += (known.empty() ? "" : ",") + n;
          return usage("--powerups needs power-ups from " + known + ", not " + wb::quoted_text(k));
        }
    } else if (a == "--save-dir") {
      if (v.empty()) return usage("--save-dir needs a folder");
      save_dir = v;
    } else if (a == "--data") {
      if (v.empty()) return usage("--data needs a folder");
      opts.data_dir = v;
    } else if (a == "--layout" || a == "--root") {
      if (layout_given) return usage("give one --layout or --root");
      if (a == "--layout" && v.empty()) return usage("--layout needs a layout's name");
      layout_given = true;
      layout = v;
      if (a == "--root") {
        folder = wb::ModuleFolder::Root;
        // Only a module of root/ itself: nothing may lead out of the folder.
        if (std::string why = wb::module_name_problem(folder, v); !why.empty())
          return usage("--root needs a module name of root/ (no path separators, \".\" or \"..\"): " + why);
      }
    } else if (a == "--frames") {
      if (!parse_whole(v, n)) return usage("--frames needs a whole number, not " + wb::quoted_text(v));
      frames = n;
      frames_given = true;
    } else if (a == "--seed") {
      if (!parse_whole(v, n)) return usage("--seed needs a whole number, not " + wb::quoted_text(v));
      opts.seed = n;
    } else {  // --shot F:FILE
      auto colon = v.find(':');
      if (colon == std::string::npos || !parse_whole(v.substr(0, colon), n) || colon + 1 >= v.size())
        return usage("--shot needs FRAME:FILE.png, not " + wb::quoted_text(v));
      shots.emplace(n, v.substr(colon + 1));
    }
  }
  for (auto& [f, file] : shots)
    if (f > frames && frames_given) return usage("--shot frame " + std::to_string(f) + " is after the last frame " + std::to_string(frames));
  // A pause that would come after the run has ended never happens.
  if (const auto last = frames_given ? frames : wb::kPlayMaxFrames; play.pause_at && play.pause_at->first > last)
    return usage("--pause-at frame " + std::to_string(play.pause_at->first) + " is after the last frame " +
                 std::to_string(last));
  if (!screen.empty() && layout_given) return usage("give --screen or a --layout/--root, not both");
  // With nothing to show, a run would play an empty stage and look like it worked.
  if (screen.empty() && !layout_given)
    return usage("give a --layout, --root, --screen, --scene or --contact-sheet to run");
  // The driver's replies play the level: taps of a list beside them would be
  // mixed in unseen.
  if (drive && taps_given) return usage("give --drive or --taps, not both");
  if (std::string why; !wb::log_filter_from(std::getenv("WINGBEAT_LOG"), log_args, opts.log, &why)) return usage(why);
  if (opts.data_dir.empty()) opts.data_dir = default_data_dir();
  std::error_code ec;
  if (!fs::is_directory(opts.data_dir, ec)) return usage("no such folder: " + wb::shown_text(opts.data_dir, wb::kPathCut));
  // A run that draws reads a level's pictures as it is set up, as the window
  // does, so its first frame costs what the window's does; one that draws
  // nothing reads no picture.
  opts.draws = draw || !shots.empty();

  wb::Engine engine(opts);
  std::string error;
  // Read once: what tells it is a level is what the level is built from.
  auto level_file = layout.empty() ? nullptr : wb::read_playable_layout(engine, layout, folder);
  const bool playable = level_file != nullptr;
  if (drive && !playable) return usage("--drive needs a playable --layout (one with a Player layer)");
  if (playable) {
    wb::GameOptions go;
    if (!save_dir.empty() || save_dir_from_environment()) go.save_dir = wb::default_save_dir(save_dir);
    wb::Game game(engine, go);
    // The stats this play writes go to the save with the achievements they
    // earn, granted as the game grants them: a count pushed past its
    // threshold here would never give its key later. A simulator's unlocks
    // need no service identifiers.
    game.systems.achievements = std::make_shared<wb::LocalAchievements>(std::make_unique<wb::Achievements>(
        engine, game.save.record(), wb::detect_device(engine.system), wb::ServiceSettings{}));
    play.layout = layout;
    play.folder = folder;
    play.file = level_file;
    if (frames_given) play.frames = frames;
    if (drive) {
      // The driver may go away at any time: a closed pipe then ends the run
      // like quit instead of killing the runner.
      std::signal(SIGPIPE, SIG_IGN);
      wb::DriveReply quit;
      quit.kind = wb::DriveReply::Kind::Quit;
      auto course = std::make_shared<wb::Course>();
      play.drive = [&, quit, course](std::uint64_t f) {
        if (f == 1 && std::printf("%s\n", wb::drive_hello(game).dump().c_str()) < 0) return quit;
        const std::string line = wb::drive_state(game, f, course.get()).dump();
        if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) return quit;
        std::string reply;
        std::size_t length = 0;
        if (!read_reply(reply, length)) return quit;
        std::string why = "longer than " + std::to_string(kMaxReply) + " bytes";
        if (length <= kMaxReply)
          if (auto r = wb::parse_drive_reply(reply, &why)) return *r;
        const std::string size = length > 60 ? " of " + std::to_string(length) + " bytes" : "";
        std::fprintf(stderr, "wingbeat-play: frame %llu: bad reply %s%s (%s); taken as none\n",
                     static_cast<unsigned long long>(f), wb::quoted_text(reply, {60, 60}).c_str(), size.c_str(),
                     why.c_str());
        return wb::DriveReply{};
      };
    }
    int written = 0;
    bool shot_failed = false;
    auto out = wb::play_level(game, play, [&](std::uint64_t f) {
      if (draw && f > 0) engine.render();
      auto [lo, hi] = shots.equal_range(f);
      for (auto it = lo; it != hi; ++it) {
        if (!engine.screenshot(it->second)) {
          std::fprintf(stderr, "wingbeat-play: cannot write %s\n", wb::shown_text(it->second, wb::kPathCut).c_str());
          shot_failed = true;
          return false;
        }
        ++written;
      }
      return true;
    }, &error);
    if (out.is_null()) {
      std::fprintf(stderr, "wingbeat-play: layout %s: %s\n", wb::quoted_text(layout).c_str(), error.c_str());
      return 1;
    }
    game.leave_level();
    // The game's own time, which a pause holds.
    out["time_ms"] = game.globals.Frametime_total_ms;
    out["shots"] = written;
    out["seed"] = opts.seed;
    if (memory) out["peak_rss_kb"] = peak_rss_kb();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return shot_failed ? 1 : 0;
  }
  // --screen: the game's own screens, driven by their controllers.
  std::unique_ptr<wb::Game> screen_game;
  std::unique_ptr<wb::ScreensFlow> screen_flow;
  if (!screen.empty()) {
    // A screen shows made-up results (a win, a crash): it plays on a record in
    // memory, read from the save when one is named, so the save stays as it was.
    screen_game = std::make_unique<wb::Game>(engine);
    if (!save_dir.empty() || save_dir_from_environment()) screen_game->save.load_from(wb::default_save_dir(save_dir));
    screen_flow = std::make_unique<wb::ScreensFlow>(*screen_game);
    if (!wb::show_screen(*screen_flow, *screen_game, screen, int(screen_page), &error)) {
      std::fprintf(stderr, "wingbeat-play: screen %s: %s\n", wb::quoted_text(screen).c_str(), error.c_str());
      return 1;
    }
    layout = screen;
  } else if (!show_layout(engine, layout, folder, error)) {
    std::fprintf(stderr, "wingbeat-play: layout %s: %s\n", wb::quoted_text(layout).c_str(), error.c_str());
    return 1;
  }
  int shots_written = 0;
  auto take = [&](unsigned long long f) {
    auto [lo, hi] = shots.equal_range(f);
    for (auto it = lo; it != hi; ++it) {
      if (!engine.screenshot(it->second)) {
        std::fprintf(stderr, "wingbeat-play: cannot write %s\n", wb::shown_text(it->second, wb::kPathCut).c_str());
        return false;
      }
      ++shots_written;
    }
    return true;
  };
  // Frame 0 is the scene as loaded, before any frame ran; the run's frames
  // and time count from there, not the little play some screens take to
  // get where they show.
  bool shot_failed = !take(0);
  const double start_ms = engine.clock.now_ms();
  unsigned long long ran = 0;
  for (unsigned long long f = 1; !shot_failed && f <= frames; ++f) {
    engine.run_frames(1, draw);
    ran = f;
    shot_failed = !take(f);
    if (engine.quit_requested()) break;
  }
  nlohmann::ordered_json out;
  out["layout"] = layout;
  if (folder != wb::ModuleFolder::Levels) out["folder"] = wb::folder_name(folder);
  out["frames"] = ran;
  out["time_ms"] = engine.clock.now_ms() - start_ms;
  out["shots"] = shots_written;
  out["seed"] = opts.seed;
  if (memory) out["peak_rss_kb"] = peak_rss_kb();
  std::printf("%s\n", out.dump().c_str());
  return shot_failed ? 1 : 0;
}
