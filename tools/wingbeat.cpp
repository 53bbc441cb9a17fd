// The game in a window. Options: --data DIR (where levels/, images/, sounds/
// and fonts/ are), --save-dir DIR (where progress is kept), --fullscreen,
// --frames N (quit after N frames; smoke tests).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace fs = std::filesystem;

namespace {

int usage(const char* argv0, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nusage: %s [--data DIR] [--save-dir DIR] [--fullscreen] [--frames N]\n", argv0, problem.c_str(),
               argv0);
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

// $XDG_DATA_HOME/wingbeat, else ~/.local/share/wingbeat.
std::string default_save_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/wingbeat";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/wingbeat";
  return ".wingbeat";
}

bool parse_count(const std::string& s, long& out) {
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0' && out >= 0;
}

// Until the game's screens arrive: a title card with a bobbing bird.
void show_title(wb::Engine& engine) {
  wb::Stage& st = engine.stage;
  st.background = {0.45, 0.75, 0.95, 1};
  auto root = st.root();
  auto ground = st.new_rect(root, 480, 600, 960, 80);
  ground->fill.type = wb::Paint::Type::Gradient;
  ground->fill.color = {0.35, 0.7, 0.3, 1};
  ground->fill.color2 = {0.2, 0.45, 0.15, 1};
  ground->fill.direction = 2;
  auto title = st.new_text(root, "Wingbeat", 480, 220, "Freaky Paper Cutouts", 96);
  title->fill.color = {1, 0.85, 0.2, 1};
  title->embossed = true;
  auto hint = st.new_text(root, "tap, click or press Space to flap", 480, 520, "", 28);
  hint->fill.color = {1, 1, 1, 1};
  auto bird = st.new_ellipse(root, 480, 380, 70, 54);
  bird->fill.color = {0.95, 0.4, 0.25, 1};
  bird->strokeWidth = 3;
  bird->stroke = {0.3, 0.1, 0.05, 1};
  wb::TweenParams bob;
  bob.to["y"] = 350;
  bob.time = 600;
  bob.iterations = -1;
  bob.transition = wb::easing::in_out_sine;
  engine.tweens.to(bird, bob);
  auto flap = [&engine, bird](wb::Event& e) {
    if (e.name == "touch" && e.phase != "began") return false;
    if (e.name == "key" && (e.phase != "down" || e.keyName.empty())) return false;
    wb::TweenParams squash;
    squash.to["yScale"] = 0.7;
    squash.time = 80;
    squash.onComplete = [&engine, bird] {
      wb::TweenParams back;
      back.to["yScale"] = 1;
      back.time = 120;
      engine.tweens.to(bird, back);
    };
    engine.tweens.to(bird, squash);
    return true;
  };
  st.global_touch.add("touch", flap);
  engine.runtime.add("key", [&engine, flap](wb::Event& e) {
    if (e.keyName == "back" && e.phase == "down") {
      engine.request_quit();
      return true;
    }
    return flap(e);
  });
}

}  // namespace

int main(int argc, char** argv) {
  wb::EngineOptions opts;
  opts.headless = false;
  opts.data_dir.clear();
  long frames = -1;
  std::string save_dir;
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
    } else if (a == "--fullscreen") {
      opts.window.fullscreen = true;
    } else if (a == "--frames") {
      if (!value(v) || !parse_count(v, frames)) return usage(argv[0], "--frames needs a whole number");
    } else if (a == "--help" || a == "-h") {
      usage(argv[0], "options");
      return 0;
    } else {
      return usage(argv[0], "unknown option " + a);
    }
  }
  if (opts.data_dir.empty()) opts.data_dir = default_data_dir(argv[0]);
  std::error_code ec;
  if (!fs::is_directory(opts.data_dir, ec)) return usage(argv[0], "no such folder: " + opts.data_dir);

  wb::Engine engine(opts);
  if (engine.headless() && frames < 0) {
    // Without a display an endless run would spin unseen.
    std::fprintf(stderr, "%s: no display to open a window on (wingbeat-play runs the game without one)\n",
                 argv[0]);
    return 1;
  }
  engine.system.save_dir = save_dir.empty() ? default_save_dir() : save_dir;
  show_title(engine);
  for (long n = 0; frames < 0 || n < frames; ++n)
    if (!engine.frame()) break;
  return 0;
}
