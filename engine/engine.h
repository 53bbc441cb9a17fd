// The engine context: everything the platform layer owns for one game.
// Tests build a fresh one per case; nothing here is a global.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/backend.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/system.h"
#include "engine/tween.h"

namespace wb {

struct EngineOptions {
  bool headless = true;
  std::string data_dir = ".";
  std::uint64_t seed = 1;
  int fps = 30;
  WindowOptions window;
  LogFilter log;  // what the log shows (warnings and errors unless asked)
};

class Engine {
 public:
  explicit Engine(EngineOptions opts = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EngineOptions options;
  System system;
  Clock clock;
  Random random;
  Stage stage;
  EventDispatcher runtime;  // global named events: "enterFrame", "key", "system", custom
  TweenManager tweens;
  Timers timers;
  std::unique_ptr<Backend> backend;

  Audio& audio() { return backend->audio(); }
  bool headless() const { return backend->headless(); }

  // Run after the frame's listeners, tweens and timers with the frame's length
  // in seconds (the physics world steps here).
  std::vector<std::function<void(double)>> step_hooks;

  // One whole frame: input, clock, "enterFrame", tweens, timers, tickers, step
  // hooks, drawing. Returns false once the player asked to quit.
  bool frame();
  // Frames without input or drawing (tests); `render` draws the last one.
  void run_frames(int n, bool render_last = false);
  void render();
  bool screenshot(const std::string& png_path);
  bool quit_requested() const { return quit_; }
  void request_quit() { quit_ = true; }

  // Input as the back ends deliver it (tests call these directly).
  void touch(const std::string& phase, double x, double y, int id = 0);
  void key(const std::string& name, bool down);  // "key" event with phase "down"/"up"
  void suspend();  // "system" event type "applicationSuspend"
  void resume();   // "system" event type "applicationResume"

 private:
  bool quit_ = false;
  struct TouchStart { double x, y; };
  std::vector<std::pair<int, TouchStart>> touch_starts_;
  bool suspended_ = false;
  void step_world(double dt);
};

// Maps a key or controller button name as the back ends report it to the
// game's key names ("space", "buttonA" ..., "back"); "" when the game has no use for it.
std::string map_sdl_key_name(const std::string& sdl_name);
std::string map_controller_button_name(const std::string& sdl_button);

}  // namespace wb
