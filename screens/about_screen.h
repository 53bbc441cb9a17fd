// The about and credits screen: a panel drops in over a shade, and a box in
// it shows the credits column, which scrolls up by itself until its closing
// lines are in view and which the player may also drag. Two layouts make
// it: "About Screen" (panel, close button, the box `rect_about`) and
// "About Scroll" (the credits).
#pragma once

#include <memory>

#include "engine/events.h"
#include "engine/scroll_view.h"
#include "layout/runtime.h"

namespace wb {

class Engine;
class Cursor;
class Sounds;
struct FlowGlobals;

class AboutScreen {
 public:
  static constexpr double kSlideMs = 800;
  static constexpr double kShadeMs = 200;
  static constexpr double kShadeAlpha = 0.3;
  static constexpr double kScrollSpeed = 60;  // units a second
  static constexpr double kScrollEnd = -2670;

  // The credits scroll by the flow's frame time (`globals.Frametime`).
  AboutScreen(Engine& engine, Cursor& cursor, Sounds& sounds, const FlowGlobals& globals);
  ~AboutScreen();
  AboutScreen(const AboutScreen&) = delete;
  AboutScreen& operator=(const AboutScreen&) = delete;

  // The About Screen layout; null when one still exists (until its closing
  // slide has ended) or when the layout cannot be loaded.
  std::shared_ptr<Layout> show();
  // What Back does: closes the screen as its close button would, calling the
  // button's `on_select`. False when none is open or it is already closing.
  bool back();
  std::shared_ptr<Layout> level() const { return level_; }
  std::shared_ptr<Layout> credits() const { return credits_; }
  const std::shared_ptr<ScrollView>& scroll_view() const { return scroll_; }
  bool autoscroll() const { return autoscroll_; }
  bool closing() const { return closing_; }

 private:
  Engine& engine_;
  Cursor& cursor_;
  Sounds& sounds_;
  const FlowGlobals& globals_;
  std::shared_ptr<Layout> level_, credits_;
  DisplayRef shade_;
  std::shared_ptr<ScrollView> scroll_;
  bool autoscroll_ = false;
  bool closing_ = false;
  ListenerId frame_listener_ = 0;

  void step();
  void close();
  void stop_listening();
};

}  // namespace wb
