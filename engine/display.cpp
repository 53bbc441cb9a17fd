/*
 * Keeps the tree of things on screen and answers where they are, how big they are and what a touch
 * lands on. Parents own their children through shared handles; children point back through a weak
 * handle and a raw link, and insert_at, detach and remove must keep the two in step. Changes to
 * shape or tree mark kept extents unknown up the parents, and listener counts travel the same way
 * so that hit testing can skip silent subtrees. The stage owns the root, makes the objects, ticks
 * those registered with it and routes each touch to observers, then the focused object or the
 * objects hit, then the global listeners.
 */
#include "engine/display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <limits>

#include "engine/utf8.h"

namespace wb {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Kinds whose size comes from their children. A button is one of them for bounds, yet hit() tests
// its box as a whole.
bool group_like(Kind k) { return k == Kind::Group || k == Kind::Button; }

// Quarter turns come out exact so axis-aligned art stays on whole pixels.
void sin_cos_deg(double deg, double& s, double& c) {
  double q = deg / 90.0;
  if (q == std::floor(q) && std::isfinite(q)) {
    // The angle is reduced to a table index from 0 to 3: -90 degrees gives q = -1, fmod leaves -1,
    // adding 4 makes 3, so sine is -1 and cosine exactly 0.
    long long n = static_cast<long long>(std::fmod(q, 4.0));
    if (n < 0) n += 4;
    static const double S[4] = {0, 1, 0, -1}, C[4] = {1, 0, -1, 0};
    s = S[n];
    c = C[n];
    return;
  }
  double r = deg * kPi / 180.0;
  s = std::sin(r);
  c = std::cos(r);
}

struct Box {
  // Starts inside out, so the first point added becomes both corners; the coordinates mean nothing
  // until `any` is set.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  bool any = false;
  void add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    any = true;
  }
  void add_box(const Affine& m, double bx0, double by0, double bx1, double by1) {
    // All four corners are needed: under rotation, any of them may become an extreme.
    for (Point p : {Point{bx0, by0}, Point{bx1, by0}, Point{bx1, by1}, Point{bx0, by1}}) {
      Point q = m.apply(p);
      add(q.x, q.y);
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- Affine

Affine Affine::operator*(const Affine& o) const {
  // The right operand acts first: (parent * child) takes a point from the child's units through
  // the parent's.
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

Affine Affine::inverse() const {
  double det = a * d - b * c;
  // A zero-scaled object has no inverse; send everything to its origin.
  if (det == 0 || !std::isfinite(det)) return Affine{0, 0, 0, 0, 0, 0};
  Affine r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // The offset is undone last, so it has to pass through the inverted matrix before it is negated.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// ---------------------------------------------------------------- kept extents

static_assert(std::is_standard_layout_v<Placement>);
// These pin fields to slots counted in doubles; moving or adding a field ahead of them stops the
// build here.
static_assert(offsetof(Placement, y) == 1 * sizeof(double));
static_assert(offsetof(Placement, link) == 3 * sizeof(double));
static_assert(offsetof(Placement, anchorX) == 5 * sizeof(double));
static_assert(offsetof(Placement, frameRefHeight) == 13 * sizeof(double));

void placement_detail::changed(Placement& p, bool place) noexcept {
  // Valid only because `p` is the base part of a DisplayObject; a Placement standing alone must
  // not get here.
  auto& o = static_cast<DisplayObject&>(p);
  o.extent_changed();
  if (place) o.tell_placement_watcher();
}

void DisplayObject::tell_placement_watcher() {
  if (PlacementWatcher* w = link.watcher_) {
    // Cleared before the call, so a watcher hears of one change only and may register itself again
    // from inside placement_changed.
    link.watcher_ = nullptr;
    w->placement_changed(*this);
  }
}

void DisplayObject::extent_changed() noexcept {
  // The object's own state is set without a test and the climb starts at its parent, so a further
  // change under an Unknown parent costs a single look.
  extent_.state = Extent::State::Unknown;
  // An Unknown group has only Unknown groups above it: stop at the first.
  for (DisplayObject* p = link.p_; p && p->extent_.state != Extent::State::Unknown; p = p->link.p_)
    p->extent_.state = Extent::State::Unknown;
}

void DisplayObject::set_points(std::vector<Point> pts) {
  points_ = std::move(pts);
  extent_changed();
}

void DisplayObject::set_sheet(std::shared_ptr<ImageSheet> s) {
  sheet_ = std::move(s);
  extent_changed();
}

void DisplayObject::set_frame(int f) {
  if (frame_ == f) return;
  frame_ = f;
  // Only a box made for a reference frame shows each frame at its own size.
  if (sheet_ && frameRefWidth > 0 && frameRefHeight > 0) extent_changed();
}

void DisplayObject::set_anchor_children(bool on) {
  if (anchor_children_ == on) return;
  anchor_children_ = on;
  extent_changed();
}

// ---------------------------------------------------------------- tree

DisplayObject::~DisplayObject() {
  // Children go first, matching remove(). Hooks of an object that was never
  // removed run here, once; removed objects already ran (and dropped) theirs.
  {
    // Moved out first, so anything that runs while the children die finds this list already empty.
    auto kids = std::move(children_);
    for (auto& k : kids) k->link.p_ = nullptr;  // a child kept alive elsewhere outlives us
    kids.clear();
  }
  if (!removed_) {
    removed_ = true;
    auto hooks = std::move(removal_hooks_);
    for (auto& h : hooks) {
      // An exception leaving a destructor would end the program; catching per hook also lets the
      // remaining hooks run.
      try {
        if (h) h(*this);
      } catch (...) {
      }
    }
  }
}

void DisplayObject::add_listening(std::uint32_t n) {
  // Each count covers an object and its whole subtree, so a change is added to every ancestor too.
  // Unsigned wrap-around does the subtracting: 5 plus ~0u is 4.
  for (DisplayObject* p = this; p; p = p->link.p_) p->listening_ += n;
}

void DisplayObject::listening_changed(bool listening) {
  add_listening(listening ? 1u : ~0u);
}

void DisplayObject::detach() {
  auto p = parent_.lock();
  // The count, the extents and the watcher are dealt with while link.p_ still names the old
  // parent; once it is cleared the ancestors could not be reached and would go on counting this
  // subtree's listeners.
  if (link.p_ && listening_) link.p_->add_listening(0u - listening_);
  if (link.p_) link.p_->extent_changed();
  if (link.p_) tell_placement_watcher();
  parent_.reset();
  link.p_ = nullptr;
  if (!p) return;
  auto& v = p->children_;
  auto it = std::find_if(v.begin(), v.end(), [this](const DisplayRef& c) { return c.get() == this; });
  // This may drop the last handle to the object, so it is the final step, and insert_at and remove
  // each hold a handle of their own across the call.
  if (it != v.end()) v.erase(it);
}

void DisplayObject::insert(const std::shared_ptr<DisplayObject>& child) {
  insert_at(std::numeric_limits<std::size_t>::max(), child);
}

void DisplayObject::insert_at(std::size_t index, const std::shared_ptr<DisplayObject>& child) {
  // These cases are ignored without a word: a null child, the object itself, and anything already
  // removed, since removal is final.
  if (!child || removed_ || child->removed_ || child.get() == this) return;
  // A group cannot go inside its own subtree.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (p == child) return;
  DisplayRef keep = child;  // `child` may live in the old parent's list
  keep->detach();
  // Clamped after detach, because a move within the same parent shortens the list first. With
  // children A, B, C, insert_at(3, A) finds two left, clamps to 2 and puts A last.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = weak_from_this();
  keep->link.p_ = this;
  if (keep->listening_) add_listening(keep->listening_);
  extent_changed();
  keep->tell_placement_watcher();
}

void DisplayObject::to_front() {
  auto p = parent_.lock();
  if (!p) return;
  auto& v = p->children_;
  auto it = std::find_if(v.begin(), v.end(), [this](const DisplayRef& c) { return c.get() == this; });
  // Rotating keeps the order of the others: B to the front turns A, B, C, D into A, C, D, B. Later
  // children are hit first, and the parent's extent does not depend on order, so nothing is marked
  // changed.
  if (it != v.end()) std::rotate(it, it + 1, v.end());
}

void DisplayObject::to_back() {
  auto p = parent_.lock();
  if (!p) return;
  auto& v = p->children_;
  auto it = std::find_if(v.begin(), v.end(), [this](const DisplayRef& c) { return c.get() == this; });
  if (it != v.end()) std::rotate(v.begin(), it, it + 1);
}

void DisplayObject::remove() {
  if (removed_) return;
  // Held to the end of the function, since `order` has only raw pointers and `keep` does not
  // include this object itself.
  auto self = weak_from_this().lock();  // detaching may drop the last handle
  // Mark the whole subtree first so hooks see a consistent state, then run
  // hooks child-first.
  std::vector<DisplayObject*> order;
  std::vector<DisplayRef> keep;  // holds the subtree alive while hooks run
  std::vector<DisplayObject*> stack{this};
  while (!stack.empty()) {
    DisplayObject* o = stack.back();
    stack.pop_back();
    o->removed_ = true;
    order.push_back(o);
    for (auto& c : o->children_) {
      keep.push_back(c);
      stack.push_back(c.get());
    }
  }
  // Leaves the old parent before any hook runs, so hooks already find the subtree off the stage.
  detach();
  // `order` is parent-before-child; walk it backwards for child-first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    DisplayObject* o = *it;
    // Taken out of the object before they run. A hook cannot add another, because on_removed turns
    // away objects marked removed.
    auto hooks = std::move(o->removal_hooks_);
    o->removal_hooks_.clear();
    for (auto& h : hooks)
      if (h) h(*o);
    o->listeners.clear();
    // Button callbacks often capture the button; dropping them breaks the cycle.
    if (o->kind == Kind::Button) {
      auto* b = static_cast<Button*>(o);
      b->onEvent = nullptr;
      b->onRelease = nullptr;
    }
  }
  // The links inside the subtree are cut only after the last hook, so hooks can still walk between
  // its parents and children.
  for (DisplayObject* o : order) {
    for (auto& c : o->children_) {
      c->parent_.reset();
      c->link.p_ = nullptr;
    }
    o->children_.clear();
  }
}

void DisplayObject::on_removed(std::function<void(DisplayObject&)> hook) {
  // A hook offered after removal is dropped, not run at once.
  if (removed_) return;
  removal_hooks_.push_back(std::move(hook));
}

Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  std::shared_ptr<DisplayObject> hold;
  while (true) {
    if (o->root_stage_) return o->root_stage_;
    // `hold` keeps the ancestor alive while `o` points at it; the climb ends with null when the
    // tree does not hang from a stage.
    hold = o->parent_.lock();
    if (!hold) return nullptr;
    o = hold.get();
  }
}

bool DisplayObject::effectively_visible() const {
  const DisplayObject* o = this;
  std::shared_ptr<DisplayObject> hold;
  while (true) {
    // Written as "not above zero" so that a NaN alpha also counts as invisible. An object outside
    // any stage is not visible either, whatever its own flags say.
    if (o->removed_ || !o->isVisible || !(o->alpha > 0)) return false;
    if (o->root_stage_) return true;
    hold = o->parent_.lock();
    if (!hold) return false;
    o = hold.get();
  }
}

// ---------------------------------------------------------------- geometry

Affine DisplayObject::local_transform() const {
  // Most objects keep their angle from frame to frame: its sine and cosine
  // are kept with it (equal angles give the very same pair).
  if (rotation != turn_.deg) {
    sin_cos_deg(rotation, turn_.s, turn_.c);
    turn_.deg = rotation;
  }
  const double s = turn_.s, c = turn_.c;
  Affine m{c * xScale, s * xScale, -s * yScale, c * yScale, x, y};
  if (group_like(kind) && anchor_children_) {
    double x0, y0, x1, y1;
    if (local_bounds(x0, y0, x1, y1)) {
      // Shifts the children so that the anchor point of their common box lands on x, y. With a box
      // from 0 to 100 and anchorX 0.5, ox is 50 and the middle sits at x. Multiplied on the right,
      // the shift comes before scale and rotation.
      double ox = x0 + anchorX * (x1 - x0), oy = y0 + anchorY * (y1 - y0);
      m = m * Affine{1, 0, 0, 1, -ox, -oy};
    }
  }
  return m;
}

Affine DisplayObject::content_transform() const {
  Affine m = local_transform();
  // Each parent goes on the left, since its transform acts after those below it.
  for (const DisplayObject* p = link.p_; p; p = p->link.p_) m = p->local_transform() * m;
  return m;
}

Point DisplayObject::local_to_content(double lx, double ly) const { return content_transform().apply({lx, ly}); }

Point DisplayObject::content_to_local(double cx, double cy) const {
  return content_transform().inverse().apply({cx, cy});
}

bool DisplayObject::local_bounds(double& x0, double& y0, double& x1, double& y1) const {
  // The box is in the object's own units, before its own scale and rotation. Hidden children count
  // as well, so hiding one does not move a group that anchors its children. A group with nothing
  // in it returns false and leaves the outputs untouched.
  Box b;
  if (group_like(kind)) {
    for (const auto& ch : children_) {
      double a0, b0, a1, b1;
      if (ch->local_bounds(a0, b0, a1, b1)) b.add_box(ch->local_transform(), a0, b0, a1, b1);
    }
    // A button without looks yet still has its own box.
    if (!b.any && kind == Kind::Button && (width > 0 || height > 0))
      b.add_box(Affine{}, -anchorX * width, -anchorY * height, (1 - anchorX) * width, (1 - anchorY) * height);
  } else if (kind == Kind::Polygon && !points_.empty()) {
    for (Point p : points_) b.add(p.x, p.y);
  } else {
    // Also taken by a polygon without points. With width 100 and anchorX 0.25 the box runs from
    // -25 to 75.
    b.add(-anchorX * width, -anchorY * height);
    b.add((1 - anchorX) * width, (1 - anchorY) * height);
  }
  if (!b.any) return false;
  x0 = b.x0;
  y0 = b.y0;
  x1 = b.x1;
  y1 = b.y1;
  return true;
}

bool DisplayObject::content_bounds(double& x0, double& y0, double& x1, double& y1) const {
  Box b;
  if (group_like(kind) && !children_.empty()) {
    // Children's own boxes give tighter bounds under rotation than the group's box.
    for (const auto& ch : children_) {
      double a0, b0, a1, b1;
      if (ch->content_bounds(a0, b0, a1, b1)) {
        // A child's box is already aligned to the content axes here, so two opposite corners are
        // enough.
        b.add(a0, b0);
        b.add(a1, b1);
      }
    }
  } else {
    double a0, b0, a1, b1;
    if (local_bounds(a0, b0, a1, b1)) b.add_box(content_transform(), a0, b0, a1, b1);
  }
  if (!b.any) return false;
  x0 = b.x0;
  y0 = b.y0;
  x1 = b.x1;
  y1 = b.y1;
  return true;
}

// Only the object's own xScale counts, not its rotation or its ancestors' scales. The sign is
// dropped: width 50 mirrored at xScale -2 gives 100.
double DisplayObject::content_width() const {
  if (group_like(kind)) {
    double x0, y0, x1, y1;
    return local_bounds(x0, y0, x1, y1) ? std::abs(xScale) * (x1 - x0) : 0;
  }
  return std::abs(xScale) * width;
}

double DisplayObject::content_height() const {
  if (group_like(kind)) {
    double x0, y0, x1, y1;
    return local_bounds(x0, y0, x1, y1) ? std::abs(yScale) * (y1 - y0) : 0;
  }
  return std::abs(yScale) * height;
}

bool DisplayObject::hit(double cx, double cy) const {
  // A plain group has no area of its own, so a touch in a gap between its children misses. The
  // object's own isVisible is not looked at here; collect_hits sees to that.
  if (kind == Kind::Group) {
    for (const auto& ch : children_)
      if (ch->isVisible && ch->hit(cx, cy)) return true;
    return false;
  }
  Affine m = content_transform();
  if (m.a * m.d - m.b * m.c == 0) return false;  // squashed flat: nothing to touch
  Point p = m.inverse().apply({cx, cy});
  double x0, y0, x1, y1;
  if (!local_bounds(x0, y0, x1, y1)) return false;
  if (kind == Kind::Polygon && points_.size() >= 3) {
    // Even-odd crossing rule.
    bool in = false;
    for (std::size_t i = 0, j = points_.size() - 1; i < points_.size(); j = i++) {
      const Point &a = points_[i], &b = points_[j];
      // True only when the ends lie on different sides of the point's height, so level edges drop
      // out and the division below never meets zero. For (5, 5) in a square from 0 to 10, the
      // upright edges cross at 0 and 10; only 5 < 10 flips `in`, giving inside.
      if ((a.y > p.y) != (b.y > p.y)) {
        double xc = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < xc) in = !in;
      }
    }
    return in;
  }
  if (kind == Kind::Ellipse) {
    double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    if (rx <= 0 || ry <= 0) return false;
    // Scaled to a unit circle: in a 100 by 40 ellipse, a point 30 and 12 off the centre gives 0.6
    // and 0.6, and 0.72 is inside.
    double dx = (p.x - (x0 + rx)) / rx, dy = (p.y - (y0 + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
  }
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// ---------------------------------------------------------------- named properties

double DisplayObject::get_number(std::string_view key) const {
  // Names not in this list are looked up in `fields`. For groups and buttons, width and height are
  // measured from the children rather than read from the stored members.
  if (key == "x") return x;
  if (key == "y") return y;
  if (key == "width") {
    if (group_like(kind)) {
      double x0, y0, x1, y1;
      return local_bounds(x0, y0, x1, y1) ? x1 - x0 : 0;
    }
    return width;
  }
  if (key == "height") {
    if (group_like(kind)) {
      double x0, y0, x1, y1;
      return local_bounds(x0, y0, x1, y1) ? y1 - y0 : 0;
    }
    return height;
  }
  if (key == "xScale") return xScale;
  if (key == "yScale") return yScale;
  if (key == "rotation") return rotation;
  if (key == "alpha") return alpha;
  if (key == "anchorX") return anchorX;
  if (key == "anchorY") return anchorY;
  if (key == "isVisible") return isVisible ? 1 : 0;
  if (key == "strokeWidth") return strokeWidth;
  if (key == "fontSize") return fontSize;
  return fields.number(key);
}

void DisplayObject::set_number(std::string_view key, double v) {
  // The names must match those in get_number: one known to only one of the two would be written to
  // a member and read from `fields`, or the reverse. For a group, a width set here does not change
  // the measured one that get_number returns.
  if (key == "x") x = v;
  else if (key == "y") y = v;
  else if (key == "width") width = v;
  else if (key == "height") height = v;
  else if (key == "xScale") xScale = v;
  else if (key == "yScale") yScale = v;
  else if (key == "rotation") rotation = v;
  else if (key == "alpha") alpha = v;
  else if (key == "anchorX") anchorX = v;
  else if (key == "anchorY") anchorY = v;
  else if (key == "isVisible") isVisible = v != 0;
  else if (key == "strokeWidth") strokeWidth = v;
  else if (key == "fontSize") fontSize = v;
  else fields.set(key, v);
}

// ---------------------------------------------------------------- Button

void Button::set_pressed(bool p) {
  is_pressed = p;
  // Without a pressed look the normal one stays up.
  if (pressed) {
    pressed->isVisible = p;
    if (normal) normal->isVisible = !p;
  } else if (normal) {
    normal->isVisible = true;
  }
}

// ---------------------------------------------------------------- Stage

Stage::Stage() : root_(std::make_shared<DisplayObject>(Kind::Group)) {
  // Marks the top of the tree: stage() and effectively_visible() stop climbing when they meet it.
  root_->root_stage_ = this;
  root_->name = "stage";
}

Stage::~Stage() {
  // Handles may outlive the stage; they must not find it through the root,
  // nor take a later stage at its address for the one ticking them.
  root_->root_stage_ = nullptr;
  for (const Ticker& t : tickers_)
    if (!t.handle.expired() && t.raw->ticks_on_ == this) t.raw->ticks_on_ = nullptr;
}

DisplayRef Stage::init(DisplayRef obj, const DisplayRef& parent) {
  // The factories finish here, so the stage's default anchors replace whatever the object had; a
  // caller wanting others sets them on the result. Without a parent the object stays loose, and
  // the returned handle is what keeps it alive.
  obj->anchorX = default_anchor_x;
  obj->anchorY = default_anchor_y;
  if (parent) parent->insert(obj);
  return obj;
}

DisplayRef Stage::new_group(const DisplayRef& parent) {
  return init(std::make_shared<DisplayObject>(Kind::Group), parent);
}

DisplayRef Stage::new_image(const DisplayRef& parent, const std::string& path, double w, double h) {
  auto o = std::make_shared<DisplayObject>(Kind::Image);
  // Only a bare name is looked for in images_dir: with "art", "hero.png" becomes "art/hero.png",
  // while "ui/hero.png" stays as given.
  bool plain = !path.empty() && path.find('/') == std::string::npos && path.find('\\') == std::string::npos;
  o->image = (plain && !images_dir.empty()) ? images_dir + "/" + path : path;
  if (w <= 0 || h <= 0) {
    int iw = 0, ih = 0;
    if (!resources || !resources->image_size(o->image, iw, ih)) iw = ih = 0;
    // Each axis is filled in by itself, without keeping proportions: asking for 200 by 0 of a 64
    // by 32 picture gives 200 by 32. If the picture's size cannot be had, the missing side is 0.
    if (w <= 0) w = iw;
    if (h <= 0) h = ih;
  }
  o->width = w;
  o->height = h;
  return init(o, parent);
}

DisplayRef Stage::new_sheet_image(const DisplayRef& parent, const std::shared_ptr<ImageSheet>& sheet, int frame,
                                  double w, double h) {
  auto o = std::make_shared<DisplayObject>(Kind::Image);
  o->set_sheet(sheet);
  o->set_frame(frame);
  if (sheet) {
    o->image = sheet->file;
    // Frames count from 1, so frame 1 is frames[0]. Outside the range no size is filled in, and a
    // missing side ends as 0.
    if (frame >= 1 && static_cast<std::size_t>(frame) <= sheet->frames.size()) {
      const FrameRect& r = sheet->frames[static_cast<std::size_t>(frame) - 1];
      if (w <= 0) w = r.width;
      if (h <= 0) h = r.height;
    }
  }
  o->width = std::max(0.0, w);
  o->height = std::max(0.0, h);
  return init(o, parent);
}

DisplayRef Stage::new_rect(const DisplayRef& parent, double x, double y, double w, double h) {
  auto o = std::make_shared<DisplayObject>(Kind::Rect);
  o->x = x;
  o->y = y;
  o->width = w;
  o->height = h;
  return init(o, parent);
}

DisplayRef Stage::new_rounded_rect(const DisplayRef& parent, double x, double y, double w, double h,
                                   double radius) {
  auto o = new_rect(parent, x, y, w, h);
  o->cornerRadius = radius;
  return o;
}

DisplayRef Stage::new_circle(const DisplayRef& parent, double x, double y, double r) {
  return new_ellipse(parent, x, y, 2 * r, 2 * r);
}

DisplayRef Stage::new_ellipse(const DisplayRef& parent, double x, double y, double w, double h) {
  auto o = std::make_shared<DisplayObject>(Kind::Ellipse);
  o->x = x;
  o->y = y;
  o->width = w;
  o->height = h;
  return init(o, parent);
}

DisplayRef Stage::new_polygon(const DisplayRef& parent, const std::vector<Point>& pts) {
  auto o = std::make_shared<DisplayObject>(Kind::Polygon);
  Box b;
  for (Point p : pts) b.add(p.x, p.y);
  if (b.any) {
    // The object sits at the middle of the points' box and keeps the points relative to it. For
    // (10, 10), (30, 10), (30, 50) it stands at (20, 30), 20 by 40, and the first point becomes
    // (-10, -20).
    double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    o->x = cx;
    o->y = cy;
    o->width = b.x1 - b.x0;
    o->height = b.y1 - b.y0;
    std::vector<Point> own;
    own.reserve(pts.size());
    for (Point p : pts) own.push_back({p.x - cx, p.y - cy});
    o->set_points(std::move(own));
  }
  return init(o, parent);
}

DisplayRef Stage::new_text(const DisplayRef& parent, const std::string& text, double x, double y,
                           const std::string& font, double size, double box_width) {
  auto o = std::make_shared<DisplayObject>(Kind::Text);
  o->text = text;
  o->font = font;
  o->fontSize = size;
  o->boxWidth = box_width;
  o->x = x;
  o->y = y;
  measure_text(*o);
  return init(o, parent);
}

void Stage::measure_text(DisplayObject& t) {
  double w = 0, h = 0;
  if (resources) {
    resources->text_size(t.text, t.font, t.fontSize, t.boxWidth, w, h);
  } else {
    // Rough guess for runs without a renderer: glyphs ~0.6 em wide, lines 1.2 em.
    const double glyph = t.fontSize * 0.6, line = t.fontSize * 1.2;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (true) {
      std::size_t nl = t.text.find('\n', start);
      std::string part = t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      double lw = glyph * static_cast<double>(utf8_length(part));
      if (t.boxWidth > 0 && lw > t.boxWidth) {
        // At size 20 a glyph counts 12, so ten characters take 120; in a box of 100 that makes 2
        // lines, 48 high. Empty text still counts as one line.
        lines += static_cast<std::size_t>(std::ceil(lw / t.boxWidth));
        lw = t.boxWidth;
      } else {
        ++lines;
      }
      w = std::max(w, lw);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    h = line * static_cast<double>(lines);
  }
  // Boxed text is as wide as its box; alignment happens inside it.
  t.width = t.boxWidth > 0 ? t.boxWidth : w;
  t.height = h;
}

std::shared_ptr<Button> Stage::new_button(const DisplayRef& parent) {
  auto b = std::make_shared<Button>();
  init(b, parent);
  return b;
}

void Stage::add_ticker(const DisplayRef& obj) {
  if (!obj || obj->is_removed() || obj->ticks_on_ == this) return;
  if (obj->ticks_on_) {  // ticked by another stage: this one may hold it too
    for (const auto& t : tickers_) {
      ++ticker_looks_;
      // An entry whose object has died may hold the same address as a new one, so the pointer
      // counts only while its handle lives.
      if (t.raw == obj.get() && !t.handle.expired()) return;
    }
  } else {
    obj->ticks_on_ = this;
  }
  tickers_.push_back(Ticker{obj, obj.get()});
}

void Stage::tick(double dt_seconds) {
  // Only the tickers present at the start run; ones added meanwhile wait a frame.
  const std::size_t n = tickers_.size();
  // Goes by index, because a tick may add tickers and move the vector's storage; the second test
  // covers a list that shrinks during a tick.
  for (std::size_t i = 0; i < n && i < tickers_.size(); ++i) {
    // While the handle lives, so does the object its raw pointer names.
    if (tickers_[i].handle.expired()) continue;
    DisplayObject* o = tickers_[i].raw;
    if (o->is_removed()) continue;
    bool frozen = false;
    // One frozen ancestor holds back everything below it.
    for (const DisplayObject* p = o; p && !frozen; p = p->parent_ptr()) frozen = p->frozen;
    if (frozen) continue;
    const DisplayRef keep = tickers_[i].handle.lock();  // its tick may let the last other handle go
    o->tick(dt_seconds);
  }
  // Entries are cleared out only after the loop, so the indexes stay put while it runs.
  std::erase_if(tickers_, [](const Ticker& t) { return t.handle.expired() || t.raw->is_removed(); });
}

ListenerId Stage::add_touch_observer(Listener fn) { return observers_.add("touch", std::move(fn)); }

void Stage::remove_touch_observer(ListenerId id) { observers_.remove(id); }

// Kept as a weak handle: focus does not keep an object alive, and null gives it up.
void Stage::set_focus(const DisplayRef& obj) { focus_ = obj; }

namespace {

// Callbacks are copied before the call: they may replace themselves or remove
// the button (which drops them) while running.
bool call(std::function<bool(Event&)> fn, Event& e) { return fn ? fn(e) : false; }

bool deliver_touch(Stage& stage, const DisplayRef& obj, Event& e, bool focused) {
  // Returns whether the touch is used up. A button takes focus on "began", so the later phases
  // reach it with `focused` set even when the finger has left it; lifting outside calls onEvent
  // but not onRelease.
  e.target = obj;
  if (obj->kind == Kind::Button) {
    auto* b = static_cast<Button*>(obj.get());
    bool handled = true;
    if (e.phase == "began") {
      stage.set_focus(obj);
      b->set_pressed(true);
      call(b->onEvent, e);
    } else if (!focused) {
      // A touch that started elsewhere and slides onto the button is not its own.
      handled = false;
    } else if (e.phase == "moved") {
      b->set_pressed(b->hit(e.x, e.y));
      call(b->onEvent, e);
    } else if (e.phase == "ended") {
      // Measured before onEvent runs, since that callback may move the button.
      bool inside = b->hit(e.x, e.y);
      b->set_pressed(false);
      call(b->onEvent, e);
      if (inside && !b->is_removed()) call(b->onRelease, e);
    } else {  // cancelled
      b->set_pressed(false);
      call(b->onEvent, e);
    }
    // The button's own listeners hear the touch too, but their answer does not change `handled`.
    if (!b->is_removed() && b->listeners.has("touch")) b->listeners.dispatch(e, true);
    return handled;
  }
  return obj->listeners.dispatch(e, true);
}

void collect_hits(const DisplayRef& o, double cx, double cy, const std::string& event_name, bool shown,
                  std::vector<DisplayRef>& out) {
  if (o->listening_count() == 0) return;  // nothing in here could take it
  // What a clipping group cuts away cannot be touched, the group included:
  // it only shows through its children.
  if (double x, y, w, h; clip_rect(*o, x, y, w, h)) {
    // The clip rectangle is in the group's own units, so the point is brought there first; its
    // edges count as inside.
    const Point p = o->content_to_local(cx, cy);
    if (!(p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h)) return;
  }
  // Hiding passes down to the children, but the walk goes on, as a hidden object below may be
  // marked hit-testable.
  shown = shown && o->isVisible && o->alpha > 0;
  const auto& kids = o->children();
  // Last child first and children before their parent, so `out` runs from front to back.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect_hits(*it, cx, cy, event_name, shown, out);
  // Most objects listen to nothing; asking that first spares them the field look-up.
  if (o->kind != Kind::Button && !o->listeners.has(event_name)) return;
  // Hidden objects take touches only when marked hit-testable.
  if (!shown && !o->fields.flag("isHitTestable")) return;
  if (o->hit(cx, cy)) out.push_back(o);
}

}  // namespace

void collect_tree(const DisplayRef& root, std::vector<std::weak_ptr<DisplayObject>>& out) {
  // Lists parents before their children, as weak handles, so the list keeps nothing alive.
  if (!root) return;
  out.push_back(root);
  for (const auto& c : root->children()) collect_tree(c, out);
}

bool clip_rect(const DisplayObject& o, double& x, double& y, double& w, double& h) {
  const auto cw = o.fields.number_opt("clipW"), ch = o.fields.number_opt("clipH");
  // Both sizes must be set for a group to clip; otherwise the outputs are left as they were.
  if (!cw || !ch) return false;
  x = o.fields.number("clipX");
  y = o.fields.number("clipY");
  w = *cw;
  h = *ch;
  return true;
}

std::vector<DisplayRef> Stage::hit_test(double cx, double cy, const std::string& event_name) const {
  // The list holds strong handles, so an object removed by one listener still exists when
  // dispatch_touch comes to it.
  std::vector<DisplayRef> out;
  collect_hits(root_, cx, cy, event_name, true, out);
  return out;
}

void Stage::dispatch_touch(Event& e) {
  e.target = nullptr;
  // Observers hear every touch first, with no target, and cannot stop it.
  observers_.dispatch(e, false);
  const bool last = e.phase == "ended" || e.phase == "cancelled";
  if (auto f = focus_.lock(); f && !f->is_removed()) {
    // The focused object gets the touch wherever it falls, and nothing below hears it, whether or
    // not it was used.
    deliver_touch(*this, f, e, true);
    // Checked again because a callback may have given the focus to another object, which must keep
    // it.
    if (last && focus_.lock() == f) focus_.reset();
    return;
  }
  focus_.reset();
  for (const auto& o : hit_test(e.x, e.y, "touch")) {
    if (o->is_removed()) continue;  // an earlier listener removed it
    // The first object to use the touch ends the round; those behind it and global_touch are not
    // told.
    if (deliver_touch(*this, o, e, false)) return;
  }
  // Each delivery above set the target to its own object, and that must not reach the global
  // listeners.
  e.target = nullptr;
  global_touch.dispatch(e, true);
}

}  // namespace wb
