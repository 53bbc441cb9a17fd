/*
 * Builds a scrolling view over a taller column and checks its clipping, drag limits, programmed
 * scrolling and touch handling. The fixture creates the stage, the tween manager and the view for
 * each test, then inserts the column. Most tests send touches straight to the view's listeners,
 * while others go through the stage to cover hit testing and focus. Content position runs from 0
 * at the top down to a negative limit, and the listener's record of phases shows which touches the
 * view accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scroll_view.h"

using namespace wb;

namespace {

// A 200 by 100 window at (100, 50) over a column 400 high.
class ScrollViewTest : public ::testing::Test {
 protected:
  // Order matters here: members are built top to bottom, and the view's initializer uses the
  // stage, the parent and the address of the tween manager.
  Stage stage;
  TweenManager tweens;
  DisplayRef parent = stage.new_group(stage.root());
  std::vector<std::string> heard;
  std::shared_ptr<ScrollView> sv = ScrollView::create(
      stage, parent, 100, 50, 200, 100, Color{0, 0, 0, 0.2},
      [this](Event& e) {
        heard.push_back(e.phase);
        // Reading sv here works because the listener runs on a touch, after the member has been
        // initialized.
        EXPECT_EQ(e.target.get(), sv.get());
        return true;
      },
      &tweens);

  void SetUp() override {
    auto column = stage.new_rect(nullptr, 0, 0, 200, 400);
    column->anchorX = column->anchorY = 0;
    sv->insert(column);
  }

  // Delivers a touch straight to the view, as the stage does once it has focus.
  bool touch(const std::string& phase, double x, double y, int id = 0) {
    Event e;
    e.name = "touch";
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.id = id;
    return sv->listeners.dispatch(e, true);
  }
  double y() const { return sv->get_content_position().y; }
};

}  // namespace

TEST_F(ScrollViewTest, FramesItsContentInAClippedWindow) {
  EXPECT_EQ(sv->parent(), parent);
  EXPECT_EQ(sv->kind, Kind::Group);
  EXPECT_DOUBLE_EQ(sv->x, 100);
  EXPECT_DOUBLE_EQ(sv->y, 50);
  ASSERT_EQ(sv->children().size(), 2u);
  EXPECT_EQ(sv->children()[0], sv->background());
  EXPECT_EQ(sv->children()[1], sv->content());
  EXPECT_EQ(sv->background()->fill.color, (Color{0, 0, 0, 0.2}));
  EXPECT_EQ(sv->fields.number("clipX", -1), 0);
  EXPECT_EQ(sv->fields.number("clipY", -1), 0);
  EXPECT_EQ(sv->fields.number("clipW"), 200);
  EXPECT_EQ(sv->fields.number("clipH"), 100);
  EXPECT_DOUBLE_EQ(sv->scroll_height(), 400);
  // Window height less content height: 100 - 400 = -300.
  EXPECT_DOUBLE_EQ(sv->min_scroll(), -300);

  auto tail = stage.new_rect(nullptr, 0, 500, 10, 20);
  tail->anchorX = tail->anchorY = 0;
  sv->insert(tail);
  // The height reaches the lowest bottom edge, 500 + 20, so the empty gap below the column counts
  // too.
  EXPECT_DOUBLE_EQ(sv->scroll_height(), 520);
}

TEST_F(ScrollViewTest, ShortContentDoesNotScroll) {
  // Loops over a copy, since remove() changes the child list being walked.
  for (auto& c : std::vector<DisplayRef>(sv->content()->children())) c->remove();
  auto line = stage.new_rect(nullptr, 0, 0, 200, 40);
  line->anchorX = line->anchorY = 0;
  sv->insert(line);
  // 100 - 40 would give a positive limit of 60, so the limit stops at 0.
  EXPECT_DOUBLE_EQ(sv->min_scroll(), 0);
  touch("began", 150, 100);
  touch("moved", 150, 20);
  EXPECT_DOUBLE_EQ(y(), 0);
}

TEST_F(ScrollViewTest, DraggingStaysWithinTheLimits) {
  struct Case {
    double from, dy, expected;
  } cases[] = {
      {0, -50, -50}, {0, -1000, -300}, {0, 200, 0}, {-100, 30, -70}, {-100, -500, -300}, {-300, -1, -300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.dy);
    sv->scroll_to_position(c.from);
    ASSERT_TRUE(touch("began", 150, 100));
    // Two moves show that offsets are not added twice: from -100 by 30, the content passes -85 and
    // ends at -70.
    EXPECT_TRUE(touch("moved", 150, 100 + c.dy / 2));
    EXPECT_TRUE(touch("moved", 150, 100 + c.dy));
    EXPECT_DOUBLE_EQ(y(), c.expected);
    EXPECT_TRUE(touch("ended", 150, 100 + c.dy));
    EXPECT_FALSE(sv->dragging());
    EXPECT_DOUBLE_EQ(y(), c.expected);
  }
}

TEST_F(ScrollViewTest, ListenerHearsOnlyThePlayersTouches) {
  sv->scroll_to_position(-120);
  EXPECT_DOUBLE_EQ(y(), -120);
  sv->scroll_to_position(-5000);  // the program may go past the limits
  EXPECT_DOUBLE_EQ(y(), -5000);
  sv->scroll_to_position(-10, 200);
  tweens.update(0);
  tweens.update(200);
  EXPECT_DOUBLE_EQ(y(), -10);
  EXPECT_TRUE(heard.empty());

  // Below the window the column is clipped away: not the view's touch.
  EXPECT_FALSE(touch("began", 150, 170));
  // This point is inside the window, yet a move without an accepted "began" is refused.
  EXPECT_FALSE(touch("moved", 150, 100));
  EXPECT_TRUE(heard.empty());

  touch("began", 150, 100, 1);
  touch("moved", 150, 90, 2);  // a second finger does not drag
  EXPECT_DOUBLE_EQ(y(), -10);
  touch("moved", 150, 80, 1);
  touch("cancelled", 150, 80, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"began", "moved", "cancelled"}));
  // Only finger 1 counts: -10 + (80 - 100) = -30, and cancelling keeps that position.
  EXPECT_DOUBLE_EQ(y(), -30);
}

TEST_F(ScrollViewTest, TouchingStopsAGlide) {
  sv->scroll_to_position(-200, 1000);
  tweens.update(0);
  tweens.update(500);
  const double at = y();
  EXPECT_LT(at, 0);
  EXPECT_GT(at, -200);
  touch("began", 150, 100);
  // A glide still running would reach -200 by now.
  tweens.update(1000);
  EXPECT_DOUBLE_EQ(y(), at);
  touch("ended", 150, 100);
}

TEST_F(ScrollViewTest, StageDeliversTheDragEvenOutsideTheWindow) {
  Event e;
  e.name = "touch";
  e.phase = "began";
  e.x = e.xStart = 200;
  e.y = e.yStart = 120;
  stage.dispatch_touch(e);
  EXPECT_EQ(stage.focus(), sv);
  e.phase = "moved";
  e.y = 600;  // far below the window: still the view's drag
  e.x = 900;
  stage.dispatch_touch(e);
  // The drag is measured from its start at 120, giving 60 - 120 = -60. Adding steps from the
  // clamped position would give 60 - 600 = -540, held at -300.
  e.y = 60;
  stage.dispatch_touch(e);
  EXPECT_DOUBLE_EQ(y(), -60);
  e.phase = "ended";
  stage.dispatch_touch(e);
  EXPECT_EQ(stage.focus(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
}

TEST_F(ScrollViewTest, GoesWithItsParent) {
  auto column = sv->content()->children().at(0);
  parent->remove();
  EXPECT_TRUE(sv->is_removed());
  EXPECT_TRUE(column->is_removed());
  // Even a direct dispatch is refused once the view is removed.
  EXPECT_FALSE(touch("began", 150, 100));
  EXPECT_TRUE(heard.empty());
}

// What the window cuts away cannot be touched: a row scrolled out of sight
// ignores taps, and the view ignores touches on content beyond its frame.
TEST_F(ScrollViewTest, ClippedAwayContentIsNotHit) {
  auto row = stage.new_rect(nullptr, 0, 300, 300, 40);  // content y 300..340, wider than the window
  row->anchorX = row->anchorY = 0;
  row->listeners.add("tap", [](Event&) { return true; });
  sv->insert(row);
  struct Case {
    const char* what;
    double parent_scale, scroll, x, y;
    bool row_hit, view_hit;
  };
  // At scroll -260 the row covers y 90 to 130, since 50 + 300 - 260 = 90. Its x range is 100 to
  // 400, so 350 is on the row but past the window's edge at 300.
  const Case cases[] = {
      {"row below the window", 1, 0, 150, 360, false, false},
      {"row scrolled into the window", 1, -260, 150, 100, true, true},
      {"column above the window once scrolled", 1, -260, 150, 40, false, false},
      {"inside the window, off the row", 1, 0, 150, 100, false, true},
      {"row beyond the window's right edge", 1, -260, 350, 100, false, false},
      // Scaled by its parent, the window spans x 200..600: the clip scales too.
      {"scaled window, inside", 2, -260, 590, 100, true, true},
      {"scaled window, beyond the clip's right edge", 2, -260, 610, 100, false, false},
  };
  for (const Case& c : cases) {
    parent->xScale = c.parent_scale;
    sv->scroll_to_position(c.scroll);
    // The same point is asked about twice because the row listens for "tap" and the view for
    // "touch".
    const auto taps = stage.hit_test(c.x, c.y, "tap");
    const auto touches = stage.hit_test(c.x, c.y, "touch");
    EXPECT_EQ(!taps.empty() && taps.front() == row, c.row_hit) << c.what;
    EXPECT_EQ(!touches.empty() && touches.front() == sv, c.view_hit) << c.what;
  }
}
