/*
 * Shows one modal dialog at a time and routes its buttons to the caller's functions. show_dialog
 * clears away the current dialog, loads the new layout, fills in its texts and keeps only the
 * buttons its kind needs, which bind connects. A press or back goes through close_dialog, which
 * starts the slide-out and leaves current_ set until the slide ends. closing_ covers that interval
 * and blocks further presses.
 */
#include "screens/dialog.h"

#include "engine/engine.h"
#include "flow/services.h"
#include "screens/modal.h"
#include "services/cursor.h"

namespace wb {

Dialog::Dialog(Engine& engine, Cursor& cursor, Sounds& sounds) : engine_(engine), cursor_(cursor), sounds_(sounds) {}

Dialog::~Dialog() { drop_modal_now(engine_, current_, shade_); }

// Removes the dialog at once, without a slide, to make room for the next one.
void Dialog::take_away_current() {
  if (!current_) return;
  Engine& e = engine_;
  // Its slide (in or out) goes too: a slide-out's completion would remove
  // whichever dialog is current when it fires.
  if (current_->view) e.tweens.cancel_target(current_->view.get());
  remove_layout(*current_);
  // A shade still held means the dialog was not closing yet, so its cursor level is popped here
  // too. Once a close has begun, the shade has been handed over and this step is skipped.
  if (shade_) {
    e.tweens.cancel_target(shade_.get());
    shade_->remove();
    shade_.reset();
    cursor_.pop_level(current_.get());
  }
  current_.reset();
  closing_ = false;
}

void Dialog::bind(const ObjectRef& button, std::function<void()> on_select) {
  if (!button || !button->view) return;
  // Kept in the button's fields, not only in the handler, so that back can find the same function.
  set_action(button->view->fields, "on_select", std::move(on_select));
  std::weak_ptr<Layout> owner = current_;
  button->on_button_event = [this, owner](Event& e) {
    if (e.phase != "ended") return false;
    auto level = owner.lock();
    // A dialog that is already leaving takes no second press.
    if (!level || level != current_ || closing_) return true;
    // Closing comes first so that the function may open another dialog, which then replaces the
    // one sliding out. In the other order, the new dialog would be the one closed.
    close_dialog();
    if (e.target)
      if (auto fn = get_action(e.target->fields, "on_select")) fn();
    return true;
  };
}

std::shared_ptr<Layout> Dialog::show_dialog(const DialogOptions& o) {
  Engine& e = engine_;
  Stage& st = e.stage;
  take_away_current();

  // Load first: a layout that is missing leaves no shade behind.
  LoadResult r = load_layout(e, o.level.empty() ? "DialogScreen" : o.level);
  if (!r) return nullptr;
  current_ = r.layout;
  closing_ = false;
  auto level = current_;

  modal_drop_in(e, level->view, kSlideMs);

  set_action(level->fields, "on_dismiss", o.on_dismiss);
  std::weak_ptr<Layout> weak = level;
  set_close_dialog(*level, [this, weak] {
    if (weak.lock() == current_) close_dialog();
  });

  if (o.title)
    if (auto t = level->find_object("text_title"); t && t->view) {
      t->view->text = *o.title;
      st.measure_text(*t->view);
    }
  if (o.msg)
    if (auto box = level->find_object("rect_content"); box && box->view) {
      // The box may sit inside nested groups, so its origin goes through content coordinates into
      // those of the layout's view, where the text is placed.
      Point at = box->view->local_to_content(0, 0);
      Point local = level->view->content_to_local(at.x, at.y);
      auto text = st.new_text(level->view, *o.msg, local.x, local.y, kFont, kMessageSize, box->view->width);
      text->x = local.x, text->y = local.y;
      text->align = "center";
      text->embossed = true;
      text->name = "text_message";
    }

  shade_ = dim_behind(e, *level, kShadeAlpha, kShadeMs);

  auto dismiss = level->find_object("btn_dismiss");
  auto yes = level->find_object("btn_yes");
  auto no = level->find_object("btn_no");
  Focusable first;
  if (o.yesno) {
    // Removing the unused buttons also matters to back, which takes the first function it finds.
    if (dismiss) delete_object(dismiss);
    first = yes;
    bind(yes, o.on_yes);
    bind(no, o.on_no);
  } else {
    first = dismiss;
    if (yes) delete_object(yes);
    if (no) delete_object(no);
    bind(dismiss, o.on_dismiss);
  }
  focus_modal(cursor_, level, first);
  sounds_.dlg_open();
  return level;
}

bool Dialog::back() {
  if (!current_ || closing_) return false;
  // Fetched before the close and called after it, in the same order as a press.
  std::function<void()> fn;
  for (const char* name : {"btn_dismiss", "btn_no"})
    if (auto b = current_->find_object(name); b && b->view && !fn) fn = get_action(b->view->fields, "on_select");
  close_dialog();
  if (fn) fn();
  return true;
}

void Dialog::close_dialog() {
  if (!current_ || closing_) return;
  closing_ = true;
  auto level = current_;
  slide_modal_away(engine_, sounds_, cursor_, level, shade_, kSlideMs, kShadeMs,
                   [this, weak = std::weak_ptr<Layout>(level)] {
                     // If another dialog has taken over during the slide, current_ no longer
                     // matches and the newcomer is left alone.
                     auto l = weak.lock();
                     if (!l || l != current_) return;
                     remove_layout(*l);
                     current_.reset();
                     closing_ = false;
                   });
}

}  // namespace wb
