// The game in a window. Options: --data DIR (where levels/, images/, sounds/,
// sprites/ and vfx/ are), --save-dir DIR (where progress is kept), --fullscreen,
// --frames N (quit after N frames; smoke tests), --verbose and --log SPEC
// (what the log shows; also WINGBEAT_LOG, warnings and errors by default).
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/shown_text.h"
#include "flow/game.h"
#include "app/screens_flow.h"

namespace fs = std::filesystem;

namespace {

int usage(const char* argv0, const std::string& problem) {
  const std::string shown = wb::shown_text(argv0, wb::kPathCut);
  std::fprintf(stderr,
               "%s: %s\nusage: %s [--data DIR] [--save-dir DIR] [--fullscreen] [--frames N] [--verbose]\n"
               "       [--log LEVEL or AREA=LEVEL,...] (also WINGBEAT_LOG; levels error, warn, info, debug;\n"
               "       areas general, render, audio, layout, save, input, flow, physics)\n",
               shown.c_str(), problem.c_str(), shown.c_str());
  return 2;
}

// The folder of the executable when it holds the levels, else its parent
// (a build folder inside the source tree).
std::string default_data_dir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  fs::path dir = exe.parent_path();
  if (fs::is_directory(dir / "levels", ec)) return dir.string();
  return dir.parent_path().string();
}

// A whole number that fits: one too large to hold is refused, not taken as
// the largest (or, wrapped, as endless).
bool parse_count(const std::string& s, long long& out) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;  // strtoull would skip blanks and take a sign
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (!end || *end != '\0' || errno != 0 || v > static_cast<unsigned long long>(LLONG_MAX)) return false;
  out = static_cast<long long>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  wb::EngineOptions opts;
  opts.headless = false;
  opts.draws = true;  // every frame is drawn, even where no window could be opened
  opts.data_dir.clear();
  long long frames = -1;
  std::string save_dir;
  std::vector<std::string> log_args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--data") {
      if (!value(v) || v.empty()) return usage(argv[0], "--data needs a folder");
      opts.data_dir = v;
    } else if (a == "--save-dir") {
      if (!value(v) || v.empty()) return usage(argv[0], "--save-dir needs a folder");
      save_dir = v;
    } else if (a == "--verbose") {
      log_args.push_back(a);
    } else if (a == "--log") {
      if (!value(v)) return usage(argv[0], "--log needs a setting such as debug or save=debug");
      log_args.insert(log_args.end(), {a, v});
    } else if (a == "--fullscreen") {
      opts.window.fullscreen = true;
    } else if (a == "--frames") {
      if (!value(v) || !parse_count(v, frames)) return usage(argv[0], "--frames needs a whole number, not " + wb::quoted_text(v));
    } else if (a == "--help" || a == "-h") {
      usage(argv[0], "options");
      return 0;
    } else {
      return usage(argv[0], "unknown option " + wb::shown_text(a));
    }
  }
  if (std::string why; !wb::log_filter_from(std::getenv("WINGBEAT_LOG"), log_args, opts.log, &why))
    return usage(argv[0], why);
  if (opts.data_dir.empty()) opts.data_dir = default_data_dir(argv[0]);
  std::error_code ec;
  if (!fs::is_directory(opts.data_dir, ec)) return usage(argv[0], "no such folder: " + wb::shown_text(opts.data_dir, wb::kPathCut));

  wb::Engine engine(opts);
  if (engine.headless() && frames < 0) {
    // Without a display an endless run would spin unseen.
    std::fprintf(stderr, "%s: no display to open a window on (wingbeat-play runs the game without one)\n",
                 wb::shown_text(argv[0], wb::kPathCut).c_str());
    return 1;
  }
  // --save-dir, else WINGBEAT_SAVE_DIR, else the player's own data folder.
  engine.system.save_dir = wb::default_save_dir(save_dir);
  // The game's own screens: logo, loading, then the title and its menu.
  wb::GameOptions go;
  go.save_dir = engine.system.save_dir;
  wb::Game game(engine, go);
  wb::ScreensFlow screens(game);
  screens.start();
  for (long long n = 0; frames < 0 || n < frames; ++n)
    if (!engine.frame()) break;
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) == 0)
    engine.system.log(wb::LogArea::General, wb::LogLevel::Info, "peak resident memory " + std::to_string(u.ru_maxrss) + " KB");
  return 0;
}
