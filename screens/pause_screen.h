// The pause: the HUD's pause button, and the panel a paused level shows
// over itself (Resume, Retry, Menu), reachable by touch, keys and the focus
// cursor. The game itself is paused and resumed by whoever opens the panel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "layout/runtime.h"
#include "screens/modal.h"

namespace wb {

class Engine;
class Cursor;

struct PauseHooks {
  std::function<void()> resume, retry, menu;
};

// A round-cornered button with two bars on it, at x, y (its middle) in
// `parent`; pressing it calls `on_press`.
std::shared_ptr<Button> make_pause_button(Stage& st, const DisplayRef& parent, double x, double y,
                                          std::function<void()> on_press);

class PauseScreen {
 public:
  static constexpr double kShadeAlpha = 0.45;
  static constexpr double kDropMs = 400;

  // It shows on the engine's stage and gives its buttons to `cursor`.
  PauseScreen(Engine& engine, Cursor& cursor, PauseHooks hooks);
  ~PauseScreen();
  PauseScreen(const PauseScreen&) = delete;
  PauseScreen& operator=(const PauseScreen&) = delete;

  // Over everything, Resume focused; false when its frame cannot be loaded
  // (the game stays paused all the same and Escape resumes it).
  bool show();
  void close();
  bool is_open() const { return level_ != nullptr; }
  // "btn_resume", "btn_retry", "btn_menu", as a release would.
  bool press(const std::string& name);
  const std::shared_ptr<Layout>& level() const { return level_; }

 private:
  Engine& engine_;
  Cursor& cursor_;
  PauseHooks hooks_;
  std::shared_ptr<Layout> level_;  // the dialog frame it borrows
  DisplayRef shade_, group_;
  NamedButtons buttons_;
};

}  // namespace wb
