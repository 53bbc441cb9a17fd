/*
 * Steps one game's world frame by frame and turns back-end input into events. frame() pumps input,
 * advances the clock, steps and draws; run_frames() takes the same steps without input, so both
 * keep the order fixed in step_world. Touches go to the stage, while keys and text go first to the
 * key owner, if there is one, and then to the runtime dispatcher. The stage, tweens and timers
 * hold pointers or callbacks into the engine, which the constructor sets and the destructor
 * clears.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace wb {

namespace {

// An empty dir means the working folder, and a path that can't be resolved comes back unchanged.
// Trailing slashes are cut so that "/images" can be appended: "/data/game/" gives "/data/game",
// while a lone "/" stays.
std::string absolute_dir(const std::string& dir) {
  std::error_code ec;
  auto p = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
  if (ec) return dir;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

Engine::Engine(EngineOptions opts)
    : options(std::move(opts)), clock(options.headless, options.fps), random(options.seed) {
  // Absolute, so image paths built from it stay valid whatever the working folder.
  options.data_dir = absolute_dir(options.data_dir);
  system.log_filter = options.log;
  system.data_dir = options.data_dir;
  if (!options.headless) {
    backend = make_sdl_backend(options.data_dir, options.window);
    if (!backend) system.log("no window could be opened; running without one");
  }
  // Reached by a headless run and by a failed window alike, which is why headless() asks the back
  // end and not the options.
  if (!backend) backend = make_headless_backend(options.data_dir);
  // The back end speaks of pictures, fonts, the window and the sound device.
  backend->log = [this](const std::string& line) {
    // The line carries no area of its own, so its words decide: one with neither "audio" nor
    // "sound" in lower case counts as Render.
    const bool sound = line.find("audio") != std::string::npos || line.find("sound") != std::string::npos;
    system.log(sound ? LogArea::Audio : LogArea::Render, LogLevel::Warn, line);
  };
  stage.resources = &backend->resources();
  stage.images_dir = options.data_dir + "/images";
  // Tweens and timers made inside a frame start at that frame's time.
  tweens.time_source = [this] { return clock.now_ms(); };
  timers.time_source = [this] { return clock.now_ms(); };
}

Engine::~Engine() {
  // Objects may outlive the engine; they must not reach a dead renderer.
  stage.resources = nullptr;
  tweens.time_source = nullptr;
  timers.time_source = nullptr;
}

// The time is read once, after the caller has advanced the clock, so the event, tweens and timers
// all work from the same moment.
void Engine::step_world(double dt) {
  const double now = clock.now_ms();
  Event e;
  e.name = "enterFrame";
  e.time = now;
  runtime.dispatch(e);
  tweens.update(now);
  timers.update(now);
  stage.tick(dt);
  // A hook may add hooks; those start next frame.
  const std::size_t n = step_hooks.size();
  // The second test covers hooks that shorten the list: if the first of three clears it, i = 1
  // fails against size 0.
  for (std::size_t i = 0; i < n && i < step_hooks.size(); ++i) {
    auto hook = step_hooks[i];  // a copy: the hook may change the list
    if (hook) hook(dt);
  }
}

bool Engine::frame() {
  if (quit_) return false;
  if (!backend->pump(*this)) {
    quit_ = true;
    return false;
  }
  // A quit requested during this step still gets its frame drawn; the return value below then ends
  // the loop.
  step_world(clock.advance_frame());
  render();
  if (!backend->headless()) backend->wait_next_frame(1000.0 / clock.fps());
  return !quit_;
}

void Engine::run_frames(int n, bool render_last) {
  for (int i = 0; i < n; ++i) step_world(clock.advance_frame());
  if (render_last && n > 0) render();
}

void Engine::render() { backend->render(stage); }

void Engine::prepare_drawing(const std::vector<std::string>& also) { backend->prepare(stage, also); }

bool Engine::screenshot(const std::string& png_path) {
  render();
  return backend->save_png(png_path);
}

// Every event of a touch carries where it began: "began" at (10, 20) and then "moved" to (15, 20)
// gives x 15 with xStart 10. Starts are kept per id, so several fingers don't mix.
void Engine::touch(const std::string& phase, double x, double y, int id) {
  Event e;
  e.name = "touch";
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.id = id;
  e.time = clock.now_ms();
  auto it = std::find_if(touch_starts_.begin(), touch_starts_.end(), [id](const auto& s) { return s.first == id; });
  if (phase == "began") {
    if (it == touch_starts_.end())
      touch_starts_.push_back({id, {x, y}});
    else
      it->second = {x, y};
    e.xStart = x;
    e.yStart = y;
  } else if (it != touch_starts_.end()) {
    e.xStart = it->second.x;
    e.yStart = it->second.y;
  } else {
    // A touch we never saw begin (it started outside the window) starts here.
    e.xStart = x;
    e.yStart = y;
  }
  // The event already holds its start, so the entry can go before listeners run, and a later touch
  // may reuse the id.
  if (phase == "ended" || phase == "cancelled")
    std::erase_if(touch_starts_, [id](const auto& s) { return s.first == id; });
  stage.dispatch_touch(e);
}

void Engine::key(const std::string& name, bool down) {
  Event e;
  e.name = "key";
  e.keyName = name;
  e.phase = down ? "down" : "up";
  e.time = clock.now_ms();
  dispatch_input(e);
}

void Engine::keyboard_key(const std::string& key, bool down) {
  Event e;
  e.name = "key";
  e.keyName = map_sdl_key_name(key);
  e.keyboardKey = key;
  std::transform(e.keyboardKey.begin(), e.keyboardKey.end(), e.keyboardKey.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  e.phase = down ? "down" : "up";
  e.time = clock.now_ms();
  dispatch_input(e);
}

void Engine::text(const std::string& utf8) {
  if (!text_input() || utf8.empty()) return;
  Event e;
  e.name = "text";
  e.text = utf8;
  e.time = clock.now_ms();
  dispatch_input(e);
}

// The owner sees even keys without a game key, such as plain letters. Without an owner, or when it
// answers false, those are dropped here, and the rest goes to listeners until one answers true.
void Engine::dispatch_input(Event& e) {
  if (key_owner_) {
    auto owner = key_owner_;  // a copy: the owner may give the keys back while it runs
    if (owner(e)) return;
  }
  if (e.name == "key" && e.keyName.empty()) return;
  runtime.dispatch(e, true);
}

ListenerId Engine::own_keys(Listener owner) {
  key_owner_ = std::move(owner);
  // Ids grow and are not reused, so a late release can't hit a newer owner: after owner 1 is
  // replaced by owner 2, release_keys(1) does nothing.
  key_owner_id_ = ++last_owner_id_;
  backend->set_text_input(true);
  return key_owner_id_;
}

void Engine::release_keys(ListenerId id) {
  if (id == 0 || id != key_owner_id_) return;
  key_owner_ = nullptr;
  key_owner_id_ = 0;
  backend->set_text_input(false);
}

void Engine::suspend() {
  if (suspended_) return;
  // Set before dispatching, so a listener that calls suspend() again returns at once.
  suspended_ = true;
  Event e;
  e.name = "system";
  e.type = "applicationSuspend";
  e.time = clock.now_ms();
  runtime.dispatch(e);
}

void Engine::resume() {
  if (!suspended_) return;
  suspended_ = false;
  Event e;
  e.name = "system";
  e.type = "applicationResume";
  e.time = clock.now_ms();
  runtime.dispatch(e);
}

}  // namespace wb
