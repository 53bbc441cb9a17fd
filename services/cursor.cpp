/*
 * Moves one picture over the control that has focus and turns key presses into the events a touch
 * on it would bring. Screens push a level and give it candidates and a target; the last entry of
 * the stack takes the keys. A select key presses the target, while an arrow picks a neighbour and
 * starts a glide, in which an animation drives percent_ from 0 to 1 through set_number. do_frame
 * reads percent_ to place the picture between start_pos_ and the target. init has to come before
 * the pushes, since it empties the stack.
 */
#include "services/cursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "services/helpers.h"

namespace wb {

// An empty Focusable has no view and so counts as removed; a false result therefore guarantees
// that view() is not null, which choose and do_frame rely on.
bool Focusable::removed() const {
  if (object && !object->owner) return true;  // deleted from its layout
  auto v = view();
  return !v || v->is_removed();
}

Cursor::Cursor(Engine& engine, Ctrans& ctrans, DeviceFlags device)
    : engine_(engine), ctrans_(ctrans), enabled_(device.isOuya || device.isSimulator) {}

Cursor::~Cursor() {
  // The observer captures this, so it must not outlive the cursor.
  if (observing_) engine_.stage.remove_touch_observer(touch_observer_);
  if (image_) image_->remove();
}

double Cursor::get_number(std::string_view key) const {
  if (key == "percent") return percent_;
  return 0;
}

// The glide animation writes here by property name; names other than "percent" are ignored.
void Cursor::set_number(std::string_view key, double v) {
  if (key == "percent") percent_ = v;
}

// May run again: the earlier picture and observer are taken away first, so there is one of each at
// most.
void Cursor::init() {
  if (!enabled_) return;
  Stage& st = engine_.stage;
  if (image_) image_->remove();
  const double side = st.content_width * 0.03;
  auto path = engine_.system.resource_path("images", "cursor.png").value_or("cursor.png");
  image_ = st.new_image(st.root(), path, side, side);
  image_->x = st.content_width * 0.5;
  image_->y = st.content_height * 0.5;
  image_->alpha = 0;
  image_->name = "cursor";
  start_pos_ = {image_->x, image_->y};
  active_ = false;
  stack_.clear();
  if (observing_) st.remove_touch_observer(touch_observer_);
  // Any touch hands control back to the finger; the touch itself goes on.
  touch_observer_ = st.add_touch_observer([this](Event&) {
    active_ = false;
    return false;
  });
  observing_ = true;
}

// The pointer leads into stack_ and is good only until the next push, pop or reorder.
CursorEntry* Cursor::entry_of(const Layout* level) {
  for (auto& e : stack_)
    if (e.level.get() == level) return &e;
  return nullptr;
}

const CursorEntry* Cursor::entry_of(const Layout* level) const {
  for (const auto& e : stack_)
    if (e.level.get() == level) return &e;
  return nullptr;
}

void Cursor::log_stack(const std::string& what, const Layout* level) {
  std::string line = "cursor " + what + " " + (level ? level->name : std::string("?")) + ":";
  for (std::size_t i = 0; i < stack_.size(); ++i)
    line += " [" + std::to_string(i + 1) + "] " + (stack_[i].level ? stack_[i].level->name : "?");
  engine_.system.log(LogArea::Input, LogLevel::Debug, line);
}

void Cursor::push_level(const std::shared_ptr<Layout>& level) {
  if (!enabled_ || !level) return;
  // Pushing a level that is already there drops its old candidates and focus and puts an empty
  // entry on top.
  std::erase_if(stack_, [&](const CursorEntry& e) { return e.level == level; });
  stack_.push_back(CursorEntry{level, {}, {}});
  log_stack("push", level.get());
}

void Cursor::pop_level(const Layout* level) {
  if (!enabled_) return;
  auto n = std::erase_if(stack_, [&](const CursorEntry& e) { return e.level.get() == level; });
  if (n) log_stack("pop", level);
}

// Starts from where the picture stands now, even halfway through an earlier glide.
// shared_from_this requires the cursor to be owned by a shared_ptr; otherwise it throws.
void Cursor::glide() {
  if (image_) start_pos_ = {image_->x, image_->y};
  auto self = shared_from_this();
  // Without this, an unfinished glide would go on writing percent_ alongside the new one.
  ctrans_.cancelItem(self);
  percent_ = 0;
  CtransParams p;
  p.to = {{"percent", 1}};
  p.time = kGlideMs;
  p.transition = ctrans_easing::from(easing::in_out_quad);
  ctrans_.to(self, p);
}

void Cursor::set_target(const Layout* level, const Focusable& target) {
  if (!enabled_) return;
  CursorEntry* e = entry_of(level);
  if (!e) return;
  glide();
  e->target = target;
}

void Cursor::add_objects(const Layout* level, const std::vector<ObjectRef>& objects) {
  std::vector<Focusable> f(objects.begin(), objects.end());
  add_objects(level, f);
}

void Cursor::add_objects(const Layout* level, const std::vector<Focusable>& objects) {
  if (!enabled_) return;
  if (CursorEntry* e = entry_of(level)) e->objects.insert(e->objects.end(), objects.begin(), objects.end());
}

Focusable Cursor::get_target(const Layout* level) const {
  const CursorEntry* e = entry_of(level);
  return e ? e->target : Focusable{};
}

std::shared_ptr<Layout> Cursor::get_active_level() const {
  return stack_.empty() ? nullptr : stack_.back().level;
}

void Cursor::to_front(const Layout* level) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const CursorEntry& e) { return e.level.get() == level; });
  if (it == stack_.end()) return;
  // Moved out before the erase, which destroys the slot; target and candidates travel with the
  // entry.
  CursorEntry e = std::move(*it);
  stack_.erase(it);
  stack_.push_back(std::move(e));
}

namespace {

bool is_select(const std::string& k) {
  return k == "space" || k == "buttonA" || k == "buttonB" || k == "buttonX" || k == "buttonY";
}

bool is_arrow(const std::string& k) { return k == "up" || k == "down" || k == "left" || k == "right"; }

// The view's own origin in content coordinates, so that controls nested in different groups can be
// compared.
Point reference_point(const DisplayObject& v) { return v.local_to_content(0, 0); }

}  // namespace

// Offers an "ended" event to one handler at most, the release handler before the general one.
// Touch listeners get their turn only when no such handler is set.
void Cursor::press(const Focusable& target) {
  DisplayRef view = target.view();
  Event e;
  e.name = "touch";
  e.phase = "ended";
  e.target = view;
  if (view) {
    Point p = reference_point(*view);
    e.x = e.xStart = p.x;
    e.y = e.yStart = p.y;
  }
  e.time = engine_.clock.now_ms();
  if (target.object) {
    // Copies: a handler may close the screen and drop its own bindings.
    if (auto h = target.object->on_button_release) {
      h(e);
      return;
    }
    if (auto h = target.object->on_button_event) {
      h(e);
      return;
    }
  } else if (view && view->kind == Kind::Button) {
    auto* b = static_cast<Button*>(view.get());
    if (auto h = b->onRelease) {
      h(e);
      return;
    }
    if (auto h = b->onEvent) {
      h(e);
      return;
    }
  }
  // Touch listeners get the pair a finger would produce. The "began" handler may remove the view,
  // hence the second check before "ended".
  if (view && view->listeners.has("touch")) {
    Event began = e;
    began.phase = "began";
    view->listeners.dispatch(began, true);
    if (!view->is_removed()) view->listeners.dispatch(e, true);
  }
}

// Picks the candidate with the lowest score: the distance along the key's axis plus twice the
// distance sideways. For "right" from (100, 100), a control at (200, 100) scores 100 and a nearer
// one at (150, 140) scores 50 + 80 = 130, so the aligned one wins. On a tie the candidate added
// first stays. Returns an empty Focusable when nothing lies that way.
Focusable Cursor::choose(const CursorEntry& entry, const std::string& key) const {
  const DisplayRef tv = entry.target.view();
  if (!tv) return {};
  const Point t = reference_point(*tv);
  const double W = engine_.stage.content_width, H = engine_.stage.content_height;
  Focusable best;
  double best_score = std::numeric_limits<double>::infinity();
  for (const auto& c : entry.objects) {
    if (c == entry.target || c.removed()) continue;
    DisplayRef v = c.view();
    if (!v->isVisible || v->alpha == 0) continue;
    const Point p = reference_point(*v);
    // Controls scrolled off the content area, or exactly on its edge, cannot be reached.
    if (!(p.x > 0 && p.x < W && p.y > 0 && p.y < H)) continue;
    const double dx = p.x - t.x, dy = p.y - t.y;
    double score;
    if (key == "up") {
      if (!(dy < -kMinStep)) continue;
      score = -dy + 2 * std::abs(dx);
    } else if (key == "down") {
      if (!(dy > kMinStep)) continue;
      score = dy + 2 * std::abs(dx);
    } else if (key == "right") {
      if (!(dx > kMinStep)) continue;
      score = dx + 2 * std::abs(dy);
    } else {
      // Only "left" gets here, because key_pressed lets no key but the four arrows through.
      if (!(dx < -kMinStep)) continue;
      score = -dx + 2 * std::abs(dy);
    }
    if (score < best_score) {
      best_score = score;
      best = c;
    }
  }
  return best;
}

void Cursor::key_pressed(const std::string& key) {
  if (!enabled_ || stack_.empty()) return;
  engine_.system.log(LogArea::Input, LogLevel::Debug, "cursor key " + key);
  const bool select = is_select(key), arrow = is_arrow(key);
  if (!select && !arrow) return;
  if (!active_) {
    active_ = true;  // this key only shows the cursor
    return;
  }
  // The handlers below may push or pop levels: work on copies.
  CursorEntry top = stack_.back();
  if (!top.target || top.target.removed()) return;
  if (select) {
    press(top.target);
    return;
  }
  Focusable next = choose(top, key);
  if (!next) return;
  // top is a copy, so the new target has to be written to the live entry.
  if (CursorEntry* e = entry_of(top.level.get())) {
    glide();
    e->target = next;
  }
}

void Cursor::do_frame(double dt) {
  if (!enabled_ || !image_) return;
  // Repeated each frame so that objects displayed later do not cover the picture.
  image_->to_front();
  if (stack_.empty()) {
    // At 4 per second a full fade takes a quarter of a second; a frame of 0.05 s changes alpha by
    // 0.2.
    image_->alpha = num_approach(image_->alpha, 0, kFadePerSecond * dt);
    return;
  }
  CursorEntry& top = stack_.back();
  if (top.target && top.target.removed()) {
    // Keys do nothing on this level from here on until set_target gives it a new focus.
    top.target = {};
    engine_.system.log(LogArea::Input, LogLevel::Debug, "cursor target of " + (top.level ? top.level->name : std::string("?")) + " was removed");
  }
  if (!top.target) {
    // A screen with nothing focused shows no picture: it would point at nothing.
    image_->alpha = num_approach(image_->alpha, 0, kFadePerSecond * dt);
    return;
  }
  DisplayRef v = top.target.view();
  Point p = reference_point(*v);
  // Half the view's width to the left of its origin: an origin at x = 200 with width 80 gives 160.
  p.x -= v->content_width() / 2;
  // The end point is read anew each frame, so the picture follows a control that moves, during the
  // glide and after it.
  image_->x = lerp(start_pos_.x, p.x, percent_);
  image_->y = lerp(start_pos_.y, p.y, percent_);
  image_->alpha = num_approach(image_->alpha, active_ ? 1 : 0, kFadePerSecond * dt);
}

// The level must be on the stack already, or both calls find no entry and do nothing. `first`
// becomes the target even if it is not among the buttons.
void cursor_offer_buttons(Cursor& cursor, const std::shared_ptr<Layout>& level, const Focusable& first) {
  if (!level) return;
  cursor.add_objects(level.get(), level->objects_with_class("button"));
  cursor.set_target(level.get(), first);
}

}  // namespace wb
