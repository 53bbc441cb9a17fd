/*
 * Scrolls a group of objects vertically behind a fixed, clipped window. Objects inserted into the
 * view land in an inner content group, and scrolling only changes that group's y: 0 shows the top,
 * negative values show what lies further down. Dragging and timed glides both write this y, so a
 * glide is cancelled before a drag or a new scroll takes over.
 */
#include "engine/scroll_view.h"

#include <algorithm>

namespace wb {

std::shared_ptr<ScrollView> ScrollView::create(Stage& stage, const DisplayRef& parent, double left, double top,
                                               double width, double height, Color background,
                                               Listener listener, TweenManager* tweens) {
  auto sv = std::make_shared<ScrollView>();
  sv->stage_ = &stage;
  sv->tweens_ = tweens;
  sv->listener_ = std::move(listener);
  sv->anchorX = sv->anchorY = 0;
  sv->x = left;
  sv->y = top;
  sv->view_w_ = width;
  sv->view_h_ = height;
  sv->fields.set("clipX", 0.0);
  sv->fields.set("clipY", 0.0);
  sv->fields.set("clipW", width);
  sv->fields.set("clipH", height);

  // The background spans the window so touches anywhere on it land on the view.
  sv->background_ = stage.new_rect(nullptr, 0, 0, width, height);
  sv->background_->anchorX = sv->background_->anchorY = 0;
  sv->background_->x = sv->background_->y = 0;
  sv->background_->fill.type = Paint::Type::Color;
  sv->background_->fill.color = background;
  // The base class insert is named because the view's own would put the object into the content
  // group.
  sv->DisplayObject::insert(sv->background_);

  sv->content_ = stage.new_group(nullptr);
  sv->content_->x = sv->content_->y = 0;
  sv->DisplayObject::insert(sv->content_);

  // A weak reference, since the view owns this listener and a shared one would keep it alive for
  // ever.
  std::weak_ptr<ScrollView> weak = sv;
  sv->listeners.add("touch", [weak](Event& e) {
    auto self = weak.lock();
    return self && self->on_touch(e);
  });
  if (parent) parent->insert(sv);
  return sv;
}

void ScrollView::insert(const DisplayRef& obj) {
  if (content_ && obj) content_->insert(obj);
}

double ScrollView::scroll_height() const {
  double x0, y0, x1, y1;
  if (!content_ || !content_->local_bounds(x0, y0, x1, y1)) return 0;
  return std::max(0.0, y1);
}

// A view 300 high over content 500 high gives -200; content that fits gives 0, so it can't be
// dragged.
double ScrollView::min_scroll() const { return std::min(0.0, view_h_ - scroll_height()); }

Point ScrollView::get_content_position() const {
  return content_ ? Point{content_->x, content_->y} : Point{};
}

void ScrollView::stop_glide() {
  if (tweens_ && glide_) tweens_->cancel(glide_);
  glide_ = 0;
}

void ScrollView::scroll_to_position(double y, double time_ms) {
  if (!content_) return;
  stop_glide();
  if (time_ms <= 0 || !tweens_) {
    content_->y = y;
    return;
  }
  TweenParams p;
  p.to = {{"y", y}};
  p.time = time_ms;
  p.transition = easing::out_quad;
  glide_ = tweens_->to(content_, std::move(p));
}

// One finger at a time drags the content; the drag keeps the touch (focus)
// so it carries on when the finger leaves the window.
bool ScrollView::on_touch(Event& e) {
  if (is_removed()) return false;
  const Point p = content_to_local(e.x, e.y);
  if (e.phase == "began") {
    if (dragging()) return false;
    if (p.x < 0 || p.y < 0 || p.x > view_w_ || p.y > view_h_) return false;  // clipped away
    stop_glide();
    drag_id_ = e.id;
    drag_start_y_ = p.y;
    content_start_y_ = content_->y;
    if (stage_) stage_->set_focus(shared_from_this());
  } else if (!dragging() || e.id != drag_id_) {
    return false;
  } else if (e.phase == "moved") {
    // Measured from where the drag began, not from the last move: content at -30 with the finger
    // going from 250 to 200 lands at -80, if the range allows.
    content_->y = std::clamp(content_start_y_ + (p.y - drag_start_y_), min_scroll(), 0.0);
  } else if (e.phase == "ended" || e.phase == "cancelled") {
    drag_id_ = -1;
    // Focus that has since passed to another object is left alone.
    if (stage_ && stage_->focus().get() == this) stage_->set_focus(nullptr);
  } else {
    return false;
  }
  if (listener_) {
    // The listener gets a copy, so naming the view as target leaves the caller's event unchanged.
    Event copy = e;
    copy.target = shared_from_this();
    listener_(copy);
  }
  return true;
}

}  // namespace wb
