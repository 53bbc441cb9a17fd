// One back end per way of showing the game: an SDL2 window, or headless
// (no display, no audio device; frames drawn off-screen for PNG screenshots).
// The game never knows which one it runs on.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/display.h"

namespace wb {

class Engine;
class SdlRenderer;

struct WindowOptions {
  int width = 960, height = 640;  // window size in pixels
  bool fullscreen = false;
  std::string title = "Wingbeat";
};

// Input as a back end hands it to the engine, whichever device sent it.
struct InputEvent {
  enum class Kind { Key, Text };
  Kind kind = Kind::Key;
  // Key: a real keyboard's key as SDL_GetKeyName names it ("Backspace", "W");
  // Text: the UTF-8 typed.
  std::string name;
  bool down = true;

  static InputEvent key(std::string name, bool down) { return {Kind::Key, std::move(name), down}; }
  static InputEvent typed(std::string text) { return {Kind::Text, std::move(text), true}; }
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool headless() const = 0;
  virtual ResourceProvider& resources() = 0;
  virtual Audio& audio() = 0;
  // Delivers pending input (touches, keys, controllers, window focus, and
  // what was injected) to the engine; returns false once the player closed
  // the window.
  virtual bool pump(Engine& engine) = 0;
  // Whether typed text is reported; off until an on-screen keyboard asks for
  // it (a window's text input can bring up an input method).
  virtual void set_text_input(bool on) = 0;
  // Input delivered at the next pump as if a keyboard had sent it, through
  // the same path (tests, scripted runs).
  void inject(InputEvent e) { injected_.push_back(std::move(e)); }
  // Draws the stage into the frame buffer (the window, or the off-screen surface).
  virtual void render(const Stage& stage) = 0;
  // Makes ready what drawing the stage as it stands will need (a level
  // just set up), and the pictures `also` (what it may show later), so no
  // frame of it has to read them.
  virtual void prepare(const Stage&, const std::vector<std::string>& /*also*/) {}
  // Writes the last rendered frame (content area, 960 by 640) as PNG.
  virtual bool save_png(const std::string& path) = 0;
  // Real-time pacing for window runs; headless returns at once.
  virtual void wait_next_frame(double frame_ms) = 0;
  // What draws the stage, for benchmarks and tests to set up and ask; null
  // when nothing can draw.
  virtual SdlRenderer* renderer() { return nullptr; }

  // Where the back end reports problems (a missing image, no audio device);
  // stderr until the engine connects its own log.
  std::function<void(const std::string&)> log;
  void report(const std::string& line) const;

 protected:
  // Hands the injected input to the engine, in order.
  void deliver_injected(Engine& engine);

 private:
  std::vector<InputEvent> injected_;
};

std::unique_ptr<Backend> make_headless_backend(const std::string& data_dir);
// Falls back to the software renderer when no hardware renderer is available;
// nullptr when no window can be opened at all.
std::unique_ptr<Backend> make_sdl_backend(const std::string& data_dir, const WindowOptions& opts);

}  // namespace wb
