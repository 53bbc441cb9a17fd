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
  // A headless run that draws its frames (screenshots, timing the drawing):
  // only a run that draws reads a level's pictures as the level is set up.
  // A window always draws.
  bool draws = false;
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
  // Whether this run draws its frames: a window's always, a headless one's
  // where its options say so.
  bool draws() const { return options.draws || !backend->headless(); }
  // Before a level shows: the back end reads what drawing it will need,
  // and the pictures `also` that the level may show later (its effects').
  // Only a run that draws() need call it: one that draws nothing reads no
  // picture, and one that draws now and then reads each as it first shows.
  void prepare_drawing(const std::vector<std::string>& also = {});
  bool screenshot(const std::string& png_path);
  bool quit_requested() const { return quit_; }
  void request_quit() { quit_ = true; }

  // Input as the back ends deliver it (tests call these directly).
  void touch(const std::string& phase, double x, double y, int id = 0);
  // A "key" event with phase "down"/"up" for a game key (a game pad's button).
  void key(const std::string& name, bool down);
  // A real keyboard's key by the name the back end gives it ("Backspace",
  // "W"): a "key" event carrying it and the game key it stands for. A key
  // with no game key reaches only the owner of the keys.
  void keyboard_key(const std::string& key, bool down);
  // Typed text: a "text" event, delivered only while text input is on.
  void text(const std::string& utf8);
  // Hands every key and all typed text first to `owner` (an on-screen
  // keyboard while it shows) and turns text input on; an event it answers
  // true for goes no further. One owner at a time: a new one takes over.
  ListenerId own_keys(Listener owner);
  // Gives the keys back and turns text input off, unless another owner has
  // taken them since.
  void release_keys(ListenerId id);
  bool text_input() const { return key_owner_id_ != 0; }
  void suspend();  // "system" event type "applicationSuspend"
  void resume();   // "system" event type "applicationResume"

 private:
  bool quit_ = false;
  struct TouchStart { double x, y; };
  std::vector<std::pair<int, TouchStart>> touch_starts_;
  bool suspended_ = false;
  Listener key_owner_;
  ListenerId key_owner_id_ = 0, last_owner_id_ = 0;
  void step_world(double dt);
  void dispatch_input(Event& e);
};

// Maps a key or controller button name as the back ends report it to the
// game's key names ("space", "buttonA" ..., "back"); "" when the game has no use for it.
std::string map_sdl_key_name(const std::string& sdl_name);
std::string map_controller_button_name(const std::string& sdl_button);

}  // namespace wb
