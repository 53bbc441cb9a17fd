// The display list: a tree of groups, images, shapes, texts and buttons.
// Objects are shared handles that outlive their removal: a removed object
// reports is_removed() and writes to it are harmless.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/object_data.h"
#include "engine/placement.h"
#include "engine/point.h"
#include "engine/value.h"

namespace wb {

struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// An image file cut into numbered frames (counted from 1).
struct ImageSheet {
  std::string file;  // resolved path of the sheet image
  std::vector<FrameRect> frames;
  int sheetContentWidth = 0, sheetContentHeight = 0;
};

// 2x3 affine transform: x' = a*x + c*y + tx; y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& o) const;  // this after o
  Affine inverse() const;
};

enum class Kind { Group, Image, Rect, Ellipse, Polygon, Text, Button, Custom };

// How a shape is filled.
struct Paint {
  enum class Type { Color, Gradient, Image } type = Type::Color;
  Color color{1, 1, 1, 1};
  Color color2{1, 1, 1, 1};  // gradient end colour
  int direction = 0;         // gradient direction: 1 left-to-right, 2 top-to-bottom, 4 diagonal
  std::string image;         // resolved image path for Type::Image
  std::shared_ptr<ImageSheet> sheet;  // optional sheet for the image fill
  int frame = 0;                      // sheet frame (1-based), 0 = whole image
};

class Painter;
class Stage;

class DisplayObject : public std::enable_shared_from_this<DisplayObject>,
                      public Tweenable,
                      private EventDispatcher::Watcher,
                      public Placement {
 public:
  explicit DisplayObject(Kind k) : kind(k), listening_(k == Kind::Button ? 1 : 0) {}
  ~DisplayObject() override;

  const Kind kind;

  // What a frame reads of every object, shown or not, comes first and
  // together: a level holds many times more objects than the screen shows,
  // and each one looked at only to be passed by should cost one or two
  // cache lines, not five.
  bool isVisible = true;

 protected:
  bool removed_ = false;
  std::uint32_t listening_;  // see listening_count(), kept by insert, detach and the listeners

 public:
  // What the renderer keeps of this subtree's drawn extent between frames,
  // in the parent's frame. Cleared (back to Unknown) whenever the object or
  // anything below it moves, changes size or shape, or gains or loses
  // children; kept otherwise. Unknown here means all the groups above are
  // Unknown too, which the renderer keeps true by filling in a subtree's
  // objects before the subtree itself.
  struct Extent {
    enum class State : std::uint8_t { Unknown, Known, Unbounded };
    State state = State::Unknown;
    bool any = false;  // Known with nothing drawn
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Extent& extent() const { return extent_; }
  // Clears the kept extent here and above (Placement calls it on writes).
  void extent_changed() noexcept;

 protected:
  mutable Extent extent_;

 public:
  // Geometry (x, y, anchors, size, scales, rotation) comes from Placement.
  double alpha = 1;

 protected:
  std::vector<std::shared_ptr<DisplayObject>> children_;

 public:

  Paint fill;
  Color tint{1, 1, 1, 1};  // multiplies the fill (images included)
  Color stroke{0, 0, 0, 1};
  double cornerRadius = 0;  // Rect
  std::string image;        // an image's resolved path

  // Text.
  std::string text;
  std::string font;  // a layout's font name; the renderer maps it to a shipped file
  double fontSize = 24;
  std::string align = "center";  // "left", "center", "right" for boxed multi-line text
  double boxWidth = 0;           // > 0: wrap within this width
  bool embossed = false;
  Color embossHighlight{1, 1, 1, 1};
  Color embossShadow{0, 0, 0, 1};

  // Group.
  // When true, anchorX/Y apply to the children's bounds.
  bool anchorChildren() const { return anchor_children_; }
  void set_anchor_children(bool on);
  // While set, nothing inside ticks: animations and emitters hold (a pause).
  bool frozen = false;

  std::string name;
  std::string cls;  // the layout "class"
  // The class as the layout code parsed it (layout/object_class.h), so rules
  // run at every contact switch on a number; 0 for a class without rules.
  std::uint8_t class_id = 0;
  PropStore fields;  // custom properties and script fields
  ObjectDataSet data;  // typed state of the layers above (engine/object_data.h)
  EventDispatcher listeners{this};  // "touch", "tap", "collision", "preCollision", "postCollision", ...

  // Opaque slots owned by other engine parts (the physics body, an emitter...).
  std::shared_ptr<void> body;

  // Polygon outline, relative to the anchor point.
  const std::vector<Point>& points() const { return points_; }
  void set_points(std::vector<Point> pts);
  // Image: a whole file or one frame of a sheet; when a sheet is set,
  // frame() picks the rectangle (counted from 1).
  const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
  void set_sheet(std::shared_ptr<ImageSheet> s);
  int frame() const { return frame_; }
  void set_frame(int f);

  // ---- tree ----
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  std::shared_ptr<DisplayObject> parent() const { return parent_.lock(); }
  // The same without taking a handle, for per-frame passes: null once the
  // object is detached or its parent is gone.
  DisplayObject* parent_ptr() const { return link.p_; }
  // Who hears of the next change of place or group (see PlacementWatcher).
  PlacementWatcher* placement_watcher() const { return link.watcher_; }
  void watch_placement(PlacementWatcher* w) { link.watcher_ = w; }
  // Tells the watcher, once (placement.h calls it on writes of x, y, rotation).
  void tell_placement_watcher();
  // Appends (re-parents when already in another group); the child draws on top.
  void insert(const std::shared_ptr<DisplayObject>& child);
  void insert_at(std::size_t index, const std::shared_ptr<DisplayObject>& child);
  void to_front();
  void to_back();
  // Removes the object and its subtree: detaches it, runs removal hooks
  // (bodies, emitters), clears listeners. Idempotent.
  void remove();
  bool is_removed() const final { return removed_; }
  // How many objects of this subtree (itself included) are buttons or have
  // listeners: a touch looks for what it lands on only where some do, not
  // through every coin and sprite part of a level.
  std::uint32_t listening_count() const { return listening_; }
  // Hooks run once when the object is removed (physics frees its body here).
  void on_removed(std::function<void(DisplayObject&)> hook);

  // ---- transforms ----
  Affine local_transform() const;  // own frame -> parent frame
  Affine content_transform() const;  // own frame -> content (stage) coordinates
  Point local_to_content(double lx, double ly) const;
  Point content_to_local(double cx, double cy) const;
  // Shown size, scale included (unsigned).
  double content_width() const;
  double content_height() const;
  // Own-frame box of drawn content: for a group the union of its children.
  bool local_bounds(double& x0, double& y0, double& x1, double& y1) const;
  // Content-space axis-aligned bounds; false when nothing is drawn.
  bool content_bounds(double& x0, double& y0, double& x1, double& y1) const;
  // Whether a content point lies on the object (its box, ellipse or polygon).
  bool hit(double cx, double cy) const;
  // Visible and alpha-effective along the whole parent chain and attached to a stage.
  bool effectively_visible() const;

  // ---- named properties, for tweens and scripts ----
  // The built-in names: x, y, width, height, xScale, yScale, rotation, alpha,
  // anchorX, anchorY, isVisible, strokeWidth, fontSize; anything else is a field.
  double get_number(std::string_view key) const override;
  void set_number(std::string_view key, double v) override;

  // Custom drawing (emitters and the like).
  virtual void draw_custom(Painter&, const Affine&, double /*alpha*/) {}
  // Called once per frame for objects that registered with Stage::add_ticker.
  virtual void tick(double /*dt_seconds*/) {}

  // Which stage this object is attached to (the root's owner), if any.
  Stage* stage() const;

 protected:
  friend class Stage;
  std::weak_ptr<DisplayObject> parent_;
  void listening_changed(bool listening) override;
  // Adds n (may wrap below zero: a count that falls is never read then) to
  // this object's count and its ancestors'.
  void add_listening(std::uint32_t n);
  Stage* root_stage_ = nullptr;  // only set on a stage's root group
  Stage* ticks_on_ = nullptr;    // the stage whose tickers hold it, so adding it twice costs no search
  std::vector<std::function<void(DisplayObject&)>> removal_hooks_;
  struct Turn {
    double deg = 0, s = 0, c = 1;
  };
  mutable Turn turn_;  // local_transform's sine and cosine of `rotation`
  std::vector<Point> points_;
  std::shared_ptr<ImageSheet> sheet_;
  int frame_ = 0;
  bool anchor_children_ = false;
  void detach();
};

using DisplayRef = std::shared_ptr<DisplayObject>;

// The rectangle a group clips its children to, in the group's own frame: its
// number fields "clipW" and "clipH" (with "clipX", "clipY", default 0). False
// when the object does not clip.
bool clip_rect(const DisplayObject& o, double& x, double& y, double& w, double& h);

// Adds `root` and everything under it to `out`, held weakly: what of a tree
// is still alive once its owner has let it go.
void collect_tree(const DisplayRef& root, std::vector<std::weak_ptr<DisplayObject>>& out);

// Button: normal and pressed looks plus a caption. Children: [0] normal look,
// [1] pressed look (may be absent), [last] label. Keeps its touch from
// "began" to "ended" and calls onEvent for each phase, onRelease on "ended"
// inside its bounds.
class Button : public DisplayObject {
 public:
  Button() : DisplayObject(Kind::Button) {}
  DisplayRef normal, pressed, label;
  bool is_pressed = false;
  std::function<bool(Event&)> onEvent;
  std::function<bool(Event&)> onRelease;
  void set_pressed(bool p);
};

// Text size measurement and image sizes come from the renderer's resources.
class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;
  // Pixel size of an image file; false when it cannot be read.
  virtual bool image_size(const std::string& path, int& w, int& h) = 0;
  // Size of rendered text (wrapped to box_width when > 0).
  virtual void text_size(const std::string& text, const std::string& font, double size,
                         double box_width, double& w, double& h) = 0;
};

// The primitive drawing interface the renderer offers to custom objects.
class Painter {
 public:
  virtual ~Painter() = default;
  // A convex or fan-shaped polygon in content coordinates, one colour per vertex.
  virtual void fill_polygon(const std::vector<Point>& pts, const std::vector<Color>& colors) = 0;
  // A textured quad: corners in content coordinates (tl, tr, br, bl), source
  // rectangle in image pixels (whole image when src.width == 0).
  virtual void image_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                          Color modulate) = 0;
  // The same for a quad that moved since it was last drawn (a particle in
  // flight): no copy of it is worth keeping to be laid down again.
  virtual void moving_quad(const std::string& path, FrameRect src, const std::array<Point, 4>& quad,
                           Color modulate) {
    image_quad(path, src, quad, modulate);
  }
  // The whole view shaded with `shade` (its alpha: how dark) as one layer,
  // but for a pool of light about `centre`: clear within `lit`, darkening
  // smoothly to the shade at `fade` (content units).
  virtual void shade_around(Point centre, double lit, double fade, Color shade) = 0;
};

// The root of the display tree plus the defaults and services that object
// creation needs. Factories create objects at (0,0) with the stage's default
// anchors, not yet in any group unless a parent is given.
class Stage {
 public:
  Stage();
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  double content_width = 960, content_height = 640;
  Color background{0, 0, 0, 1};
  double default_anchor_x = 0.5, default_anchor_y = 0.5;
  bool wireframe = false;
  ResourceProvider* resources = nullptr;  // set by the back end
  std::string images_dir;                 // where plain image names resolve

  const DisplayRef& root() const { return root_; }

  DisplayRef new_group(const DisplayRef& parent = nullptr);
  // Own size when w/h are <= 0 (needs resources; 0x0 when the file cannot be read).
  DisplayRef new_image(const DisplayRef& parent, const std::string& path, double w = 0, double h = 0);
  DisplayRef new_sheet_image(const DisplayRef& parent, const std::shared_ptr<ImageSheet>& sheet, int frame,
                             double w = 0, double h = 0);
  DisplayRef new_rect(const DisplayRef& parent, double x, double y, double w, double h);
  DisplayRef new_rounded_rect(const DisplayRef& parent, double x, double y, double w, double h, double radius);
  DisplayRef new_circle(const DisplayRef& parent, double x, double y, double r);
  DisplayRef new_ellipse(const DisplayRef& parent, double x, double y, double w, double h);
  // Points in parent coordinates; the object is placed at their bounds' centre.
  DisplayRef new_polygon(const DisplayRef& parent, const std::vector<Point>& pts);
  DisplayRef new_text(const DisplayRef& parent, const std::string& text, double x, double y,
                      const std::string& font, double size, double box_width = 0);
  std::shared_ptr<Button> new_button(const DisplayRef& parent);
  // Re-measures a text object after its text/font/size changed.
  void measure_text(DisplayObject& t);

  // Objects whose tick() runs every frame while they are not removed; each
  // once, however often it is added.
  void add_ticker(const DisplayRef& obj);
  // Entries looked at while adding tickers (only an object another stage
  // ticks is searched for).
  std::uint64_t ticker_looks() const { return ticker_looks_; }
  void tick(double dt_seconds);

  // ---- touch dispatch ----
  // Observers see every touch first (the focus cursor) and cannot stop it.
  ListenerId add_touch_observer(Listener fn);
  void remove_touch_observer(ListenerId id);
  // Touches not handled by any object go to these.
  EventDispatcher global_touch;
  // While an object has focus, every touch goes to it alone.
  void set_focus(const DisplayRef& obj);
  DisplayRef focus() const { return focus_.lock(); }
  // Delivers a touch: observers, then the focused object or the objects under
  // the point front to back (first that handles it stops it), then global.
  void dispatch_touch(Event& e);

  // Front-to-back list of visible objects under a content point that have a
  // listener for `event_name` (buttons always count).
  std::vector<DisplayRef> hit_test(double cx, double cy, const std::string& event_name) const;

 private:
  DisplayRef root_;
  // The raw pointer spares the per-frame passes taking a handle of every
  // ticker only to look at it.
  struct Ticker {
    std::weak_ptr<DisplayObject> handle;
    DisplayObject* raw = nullptr;
  };
  std::vector<Ticker> tickers_;
  std::uint64_t ticker_looks_ = 0;
  EventDispatcher observers_;
  std::weak_ptr<DisplayObject> focus_;
  DisplayRef init(DisplayRef obj, const DisplayRef& parent);
};

}  // namespace wb
