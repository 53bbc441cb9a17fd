// A vertical scroll view: a clipped window onto a taller content group that
// the player drags up and down (the credits screen).
#pragma once
#include <memory>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/tween.h"

namespace wb {

// A group whose children are drawn clipped to the rectangle stored in its
// fields "clipX", "clipY", "clipW", "clipH" (the group's own coordinates).
// Children: [0] the background, [1] the content group that scrolls.
class ScrollView : public DisplayObject {
 public:
  // Placed with its top left corner at (left, top) in `parent`. The listener
  // hears the player's touches on the view (began/moved/ended/cancelled, the
  // event's target being the view), never scrolls made by the program.
  // With `tweens`, scroll_to_position can animate.
  static std::shared_ptr<ScrollView> create(Stage& stage, const DisplayRef& parent, double left, double top,
                                            double width, double height, Color background,
                                            Listener listener = nullptr, TweenManager* tweens = nullptr);

  ScrollView() : DisplayObject(Kind::Group) {}

  // Adds to the scrolling content (not to the frame). Called through a plain
  // DisplayObject pointer, insert() would add to the frame instead.
  void insert(const DisplayRef& obj);

  const DisplayRef& content() const { return content_; }
  const DisplayRef& background() const { return background_; }
  double view_width() const { return view_w_; }
  double view_height() const { return view_h_; }
  // The content's extent downwards from its top (its children's lower edge).
  double scroll_height() const;
  // The lowest content y a drag can reach: -(scroll height - view height), or 0.
  double min_scroll() const;

  // Content offset from the view's top left corner (y <= 0 once scrolled down).
  Point get_content_position() const;
  // Program scrolls are not clamped and tell the listener nothing. time_ms <= 0
  // (or no tween manager) moves at once; otherwise it glides there.
  void scroll_to_position(double y, double time_ms = 0);

  bool dragging() const { return drag_id_ >= 0; }

 private:
  bool on_touch(Event& e);
  void stop_glide();

  Stage* stage_ = nullptr;
  TweenManager* tweens_ = nullptr;
  Listener listener_;
  DisplayRef background_, content_;
  double view_w_ = 0, view_h_ = 0;
  int drag_id_ = -1;
  double drag_start_y_ = 0, content_start_y_ = 0;
  TweenId glide_ = 0;
};

}  // namespace wb
