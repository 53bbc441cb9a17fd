/*
 * Shows the about panel as a modal over a shade, with credits that creep upward each frame. `show`
 * loads the panel, nests the credits layout in a scroll view and adds the frame listener that runs
 * `step`. The dismiss button and `back` both go through `close`, which stops the listener and
 * starts the slide out. `level_` stays set until that slide calls back, which blocks a second
 * `show`.
 */
#include "screens/about_screen.h"

#include "engine/engine.h"
#include "flow/globals.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

AboutScreen::AboutScreen(Engine& engine, Cursor& cursor, Sounds& sounds, const FlowGlobals& globals)
    : engine_(engine), cursor_(cursor), sounds_(sounds), globals_(globals) {}

// The frame listener captures `this`, so it goes first. The credits go before the panel whose
// scroll view holds them.
AboutScreen::~AboutScreen() {
  stop_listening();
  if (level_ && credits_) credits_->remove();
  drop_modal_now(engine_, level_, shade_);
}

void AboutScreen::stop_listening() {
  if (frame_listener_) engine_.runtime.remove(frame_listener_);
  frame_listener_ = 0;
}

std::shared_ptr<Layout> AboutScreen::show() {
  if (level_) return nullptr;  // one about screen at a time, also while one slides out
  Engine& e = engine_;
  Stage& st = e.stage;
  LoadResult r = load_layout(e, "About Screen");
  if (!r) return nullptr;
  level_ = r.layout;
  closing_ = false;
  auto level = level_;

  modal_drop_in(e, level->view, kSlideMs);

  auto dismiss = level->find_object("btn_dismiss");
  focus_modal(cursor_, level, dismiss);
  shade_ = dim_behind(e, *level, kShadeAlpha, kShadeMs);

  if (dismiss)
    dismiss->on_button_event = [this, weak = std::weak_ptr<Layout>(level)](Event& ev) {
      if (ev.phase != "ended") return false;
      // A release during the slide is swallowed here, so `on_select` does not run twice for one
      // showing.
      if (weak.lock() != level_ || closing_) return true;  // already leaving
      close();
      if (ev.target)
        if (auto fn = get_action(ev.target->fields, "on_select")) fn();
      return true;
    };

  if (auto box = level->find_object("rect_about")) {
    const auto& v = box->view;
    // Turns the anchored position into the box's top left corner: x 400, width 300 and anchorX 0.5
    // give left 250.
    const double left = v->x - v->anchorX * v->width, top = v->y - v->anchorY * v->height;
    scroll_ = ScrollView::create(
        st, level->view, left, top, v->width, v->height, Color{0, 0, 0, 0.2},
        [this](Event&) {
          autoscroll_ = false;  // the player has the credits now
          return false;
        },
        &e.tweens);
    LoadResult c = load_layout(e, "About Scroll");
    if (c) {
      credits_ = c.layout;
      scroll_->insert(credits_->view);
    }
  }
  autoscroll_ = true;
  frame_listener_ = e.runtime.add("enterFrame", [this](Event&) {
    step();
    return false;
  });
  return level;
}

void AboutScreen::step() {
  if (!autoscroll_ || !scroll_) return;
  double y = scroll_->get_content_position().y - kScrollSpeed * globals_.Frametime;
  // The last step is cut to land on the end: from -2669.5 a step of 1 would reach -2670.5, so y
  // becomes -2670 and autoscroll stops.
  if (y < kScrollEnd) {
    y = kScrollEnd;
    autoscroll_ = false;
  }
  scroll_->scroll_to_position(y);
}

bool AboutScreen::back() {
  if (!level_ || closing_) return false;
  std::function<void()> fn;
  // Fetched before `close` but called after it, the same order as in the button's handler.
  if (auto d = level_->find_object("btn_dismiss"); d && d->view) fn = get_action(d->view->fields, "on_select");
  close();
  if (fn) fn();
  return true;
}

void AboutScreen::close() {
  if (!level_ || closing_) return;
  closing_ = true;
  stop_listening();
  autoscroll_ = false;
  auto level = level_;
  slide_modal_away(engine_, sounds_, cursor_, level, shade_, kSlideMs, kShadeMs,
                   [this, weak = std::weak_ptr<Layout>(level)] {
                     auto l = weak.lock();
                     if (!l || l != level_) return;
                     if (credits_) remove_layout(*credits_);
                     remove_layout(*l);
                     credits_.reset();
                     level_.reset();
                     scroll_.reset();
                     closing_ = false;
                   });
}

}  // namespace wb
