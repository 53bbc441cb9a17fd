/*
 * Tests the display tree and its Stage: parents and order, removal, transforms and bounds, hit
 * testing, the factories, touch dispatch and per-frame ticks. Objects are shared handles made by a
 * Stage, and a handle may outlive both its removal and its stage, so many tests check what a dead
 * object still answers. Geometry is checked from tables in content coordinates, with y growing
 * downwards and positive angles turning clockwise. The touch tests share a fixture whose listeners
 * log their calls, so the order of delivery is compared as one list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display.h"

using namespace wb;

namespace {

// Bare pointers in drawing order, back to front, so a test can compare identity and order in one
// step.
std::vector<DisplayObject*> kids(const DisplayRef& g) {
  std::vector<DisplayObject*> v;
  for (auto& c : g->children()) v.push_back(c.get());
  return v;
}

// Walks one small tree through each way of placing a child. Later steps rely on the order left by
// earlier ones.
TEST(DisplayTree, InsertAppendsReparentsAndReorders) {
  Stage st;
  auto g = st.new_group(st.root());
  auto g2 = st.new_group(st.root());
  auto a = st.new_rect(g, 0, 0, 1, 1);
  auto b = st.new_rect(g, 0, 0, 1, 1);
  auto c = st.new_rect(g, 0, 0, 1, 1);
  EXPECT_EQ(kids(g), (std::vector<DisplayObject*>{a.get(), b.get(), c.get()}));
  EXPECT_EQ(a->parent(), g);

  // Inserting a child its group already holds must move it, not list it twice.
  g->insert(a);  // re-inserting moves it on top
  EXPECT_EQ(kids(g), (std::vector<DisplayObject*>{b.get(), c.get(), a.get()}));

  // Taking the child out of the old list changes the very element the argument refers to, so
  // insert needs a handle of its own before it detaches anything.
  g2->insert(g->children()[0]);  // a reference into the old parent's own list
  EXPECT_EQ(kids(g), (std::vector<DisplayObject*>{c.get(), a.get()}));
  EXPECT_EQ(kids(g2), (std::vector<DisplayObject*>{b.get()}));
  EXPECT_EQ(b->parent(), g2);

  g->insert_at(0, b);
  // The group holds three children at this point, so index 99 becomes the end and the new one is
  // fourth.
  g->insert_at(99, st.new_rect(nullptr, 0, 0, 1, 1));  // index clamps
  ASSERT_EQ(g->children().size(), 4u);
  EXPECT_EQ(g->children()[0], b);
  EXPECT_TRUE(g2->children().empty());

  a->to_back();
  EXPECT_EQ(g->children()[0], a);
  a->to_front();
  EXPECT_EQ(g->children().back(), a);
  b->to_front();
  EXPECT_EQ(g->children().back(), b);
  EXPECT_EQ(g->children().size(), 4u);

  // No cycles: a group cannot go into its own subtree, nor into itself.
  g->insert(g2);
  // g2 now lies inside g, so this would close a loop. It and the next two calls must leave the
  // tree as it was; a loop would keep any walk up or down from ending.
  g2->insert(g);
  g->insert(st.root());
  g->insert(g);
  EXPECT_EQ(g2->parent(), g);
  EXPECT_EQ(g->parent(), st.root());

  auto loose = st.new_rect(nullptr, 0, 0, 1, 1);
  // Also covers an object that was never put on a stage: it has neither parent nor stage to
  // report.
  loose->to_front();  // no parent: nothing to do
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_EQ(loose->stage(), nullptr);
  EXPECT_EQ(a->stage(), &st);
}

// Removing a group takes its whole subtree with it. Hooks run from the innermost object outwards,
// each once, even when a hook removes its object again.
TEST(DisplayTree, RemoveMarksSubtreeRunsHooksOnceChildFirst) {
  Stage st;
  auto outer = st.new_group(st.root());
  auto inner = st.new_group(outer);
  auto leaf = st.new_rect(inner, 0, 0, 10, 10);
  auto sibling = st.new_rect(st.root(), 0, 0, 10, 10);
  std::vector<std::string> order;
  outer->on_removed([&](DisplayObject&) { order.push_back("outer"); });
  inner->on_removed([&](DisplayObject&) { order.push_back("inner"); });
  leaf->on_removed([&](DisplayObject& o) {
    order.push_back("leaf");
    // The mark is set before the hooks run, which is what stops the nested call below from running
    // them a second time.
    EXPECT_TRUE(o.is_removed());
    o.remove();  // re-entrant removal is a no-op
  });
  leaf->listeners.add("touch", [](Event&) { return true; });

  outer->remove();
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "inner", "outer"}));
  // Each object in the subtree is cut loose individually, so a handle kept to the leaf does not
  // still lead to its old group.
  for (auto* o : {outer.get(), inner.get(), leaf.get()}) {
    EXPECT_TRUE(o->is_removed());
    EXPECT_TRUE(o->children().empty());
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_EQ(o->stage(), nullptr);
    EXPECT_FALSE(o->effectively_visible());
  }
  // Removal drops the listeners, and with them whatever their functions had captured.
  EXPECT_FALSE(leaf->listeners.has("touch"));
  EXPECT_EQ(kids(st.root()), (std::vector<DisplayObject*>{sibling.get()}));

  // Removing the group again, or a part of it, adds nothing to the list.
  outer->remove();
  leaf->remove();
  EXPECT_EQ(order.size(), 3u);

  // Handles stay valid; writes and inserts are harmless.
  leaf->x = 5;
  leaf->set_number("alpha", 0.5);
  leaf->set_number("custom", 2);
  EXPECT_EQ(leaf->get_number("custom"), 2);
  // Removal is final: a removed object cannot be put back, and a removed group takes no children,
  // so the sibling keeps its parent.
  st.root()->insert(leaf);
  outer->insert(sibling);
  EXPECT_EQ(leaf->parent(), nullptr);
  EXPECT_EQ(sibling->parent(), st.root());
  // A hook added after removal is not run, neither now nor when the last handle is dropped.
  leaf->on_removed([&](DisplayObject&) { order.push_back("late"); });
  leaf.reset();
  EXPECT_EQ(order.size(), 3u);
}

// In the first block nothing calls remove, so destruction has to run the hook. In the second,
// remove has run it and destruction must not do so again.
TEST(DisplayTree, DestroyingUnremovedObjectRunsHooksOnce) {
  int runs = 0;
  {
    Stage st;
    auto g = st.new_group(st.root());
    auto r = st.new_rect(g, 0, 0, 1, 1);
    r->on_removed([&](DisplayObject&) { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  runs = 0;
  {
    Stage st;
    auto r = st.new_rect(st.root(), 0, 0, 1, 1);
    r->on_removed([&](DisplayObject&) { ++runs; });
    r->remove();
  }
  EXPECT_EQ(runs, 1);
}

TEST(DisplayTree, HandleOutlivesStage) {
  DisplayRef r;
  {
    Stage st;
    // The handle is kept past the end of the block, so the object lives on while its stage is gone
    // and must no longer point to it.
    r = st.new_rect(st.root(), 0, 0, 1, 1);
  }
  EXPECT_EQ(r->stage(), nullptr);
  EXPECT_FALSE(r->effectively_visible());
}

// One object inside one group; a local point of the object maps to content.
struct ConvCase {
  // Position, rotation and scales of the group (g...), the same for the object (o...), the local
  // point (lx, ly) and the content point expected for it (cx, cy).
  const char* what;
  double gx, gy, grot, gxs, gys;
  double ox, oy, orot, oxs, oys;
  double lx, ly;
  double cx, cy;
};

// Scale is applied first, then rotation, then position, for the object and after it for the group.
// In "both rotated", (5, 0) turns to (0, 5), moves to (10, 5), turns in the group to (-5, 10) and
// ends at (45, 60).
TEST(DisplayTransform, LocalContentConversions) {
  const ConvCase cases[] = {
      {"plain", 0, 0, 0, 1, 1, 100, 50, 0, 1, 1, 10, 5, 110, 55},
      {"rotated quarter turn clockwise", 0, 0, 0, 1, 1, 100, 100, 90, 1, 1, 10, 0, 100, 110},
      {"rotated half turn", 0, 0, 0, 1, 1, 100, 100, 180, 1, 1, 10, 5, 90, 95},
      {"rotated minus quarter", 0, 0, 0, 1, 1, 100, 100, -90, 1, 1, 10, 0, 100, 90},
      {"scaled", 0, 0, 0, 1, 1, 100, 50, 0, 2, 3, 10, 5, 120, 65},
      {"mirrored", 0, 0, 0, 1, 1, 100, 50, 0, -1, 1, 10, 5, 90, 55},
      {"flipped", 0, 0, 0, 1, 1, 100, 50, 0, 1, -1, 10, 5, 110, 45},
      {"scaled group", 200, 100, 0, 2, 2, 10, 10, 0, 1, 1, 0, 0, 220, 120},
      {"rotated group", 0, 0, 90, 1, 1, 10, 0, 0, 1, 1, 0, 0, 0, 10},
      {"scale then rotate", 0, 0, 0, 1, 1, 0, 0, 90, 2, 1, 1, 0, 0, 2},
      {"both rotated", 50, 50, 90, 1, 1, 10, 0, 90, 1, 1, 5, 0, 45, 60},
      {"mirrored group", 100, 0, 0, -1, 1, 10, 0, 0, 1, 1, 1, 0, 89, 0},
  };
  for (const auto& c : cases) {
    Stage st;
    auto g = st.new_group(st.root());
    g->x = c.gx, g->y = c.gy, g->rotation = c.grot, g->xScale = c.gxs, g->yScale = c.gys;
    auto o = st.new_rect(g, c.ox, c.oy, 20, 10);
    o->rotation = c.orot, o->xScale = c.oxs, o->yScale = c.oys;
    Point p = o->local_to_content(c.lx, c.ly);
    EXPECT_NEAR(p.x, c.cx, 1e-9) << c.what;
    EXPECT_NEAR(p.y, c.cy, 1e-9) << c.what;
    // The way back has to undo scale, mirroring and rotation of both levels.
    Point back = o->content_to_local(p.x, p.y);
    EXPECT_NEAR(back.x, c.lx, 1e-9) << c.what;
    EXPECT_NEAR(back.y, c.ly, 1e-9) << c.what;
  }
}

// An object keeps its angle's sine and cosine between transforms: turned
// again, back, or to the same angle, it must place points exactly as a fresh
// object at that angle does.
TEST(DisplayTransform, ATurnedObjectPlacesPointsAsAFreshOneAtItsAngle) {
  Stage st;
  auto o = st.new_rect(st.root(), 100, 50, 20, 10);
  // The list repeats 30 so that the kept values are used again, and returns to 45 and 0 after
  // other angles so that stale ones would show. 720.5 is more than two full turns.
  for (double deg : {0.0, 30.0, 30.0, 90.0, -0.0, 45.0, 720.5, 45.0, -90.0, 0.0}) {
    SCOPED_TRACE(deg);
    o->rotation = deg;
    auto fresh = st.new_rect(st.root(), 100, 50, 20, 10);
    fresh->rotation = deg;
    // Compared exactly, without a tolerance: kept values must be the same numbers that a fresh
    // calculation gives.
    const Point p = o->local_to_content(3, 7), q = fresh->local_to_content(3, 7);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
  }
}

TEST(DisplayTransform, AffineComposesRightToLeftAndInverts) {
  // The last two numbers are the shift, so move adds 10 to x.
  Affine move{1, 0, 0, 1, 10, 0}, twice{2, 0, 0, 2, 0, 0};
  // (1, 1) doubles to (2, 2) and then moves to (12, 2); the other order would give (22, 2).
  Point p = (move * twice).apply({1, 1});  // scale first, then move
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 2);
  // Skewed and unevenly scaled, with a determinant of 0.3 * 2.0 + 1.2 * 0.7 = 1.44, so an inverse
  // exists and none of its terms is trivially zero.
  Affine m{0.3, -1.2, 0.7, 2.0, 5, -3};
  Affine id = m * m.inverse();
  EXPECT_NEAR(id.a, 1, 1e-12);
  EXPECT_NEAR(id.b, 0, 1e-12);
  EXPECT_NEAR(id.c, 0, 1e-12);
  EXPECT_NEAR(id.d, 1, 1e-12);
  EXPECT_NEAR(id.tx, 0, 1e-12);
  EXPECT_NEAR(id.ty, 0, 1e-12);
}

// Anchor, rotation and scales of a 20 by 10 rectangle at (100, 50), then the left, top, right and
// bottom edges expected on the content.
struct BoundsCase {
  const char* what;
  double ax, ay, rot, xs, ys;
  double x0, y0, x1, y1;
};

TEST(DisplayTransform, ContentBoundsFollowAnchorsRotationAndScale) {
  // The row that uses this doubles the height of 10, which makes the box square; turned by 45
  // degrees it reaches half its diagonal, about 14.14, to each side.
  const double h = 10 * std::sqrt(2.0);  // a 20x20 box turned 45 degrees
  const BoundsCase cases[] = {
      {"centred", 0.5, 0.5, 0, 1, 1, 90, 45, 110, 55},
      {"top-left anchor", 0, 0, 0, 1, 1, 100, 50, 120, 60},
      {"bottom-right anchor", 1, 1, 0, 1, 1, 80, 40, 100, 50},
      {"mirrored top-left", 0, 0, 0, -1, 1, 80, 50, 100, 60},
      {"quarter turn", 0.5, 0.5, 90, 1, 1, 95, 40, 105, 60},
      {"top-left quarter turn", 0, 0, 90, 1, 1, 90, 50, 100, 70},
      {"eighth turn", 0.5, 0.5, 45, 1, 2, 100 - h, 50 - h, 100 + h, 50 + h},
  };
  for (const auto& c : cases) {
    Stage st;
    auto o = st.new_rect(st.root(), 100, 50, 20, 10);
    o->anchorX = c.ax, o->anchorY = c.ay, o->rotation = c.rot, o->xScale = c.xs, o->yScale = c.ys;
    double x0, y0, x1, y1;
    // The bounds are upright edges around the turned box. With a top-left anchor and a quarter
    // turn, the 20 by 10 box covers x from 90 to 100 and y from 50 to 70.
    ASSERT_TRUE(o->content_bounds(x0, y0, x1, y1)) << c.what;
    EXPECT_NEAR(x0, c.x0, 1e-9) << c.what;
    EXPECT_NEAR(y0, c.y0, 1e-9) << c.what;
    EXPECT_NEAR(x1, c.x1, 1e-9) << c.what;
    EXPECT_NEAR(y1, c.y1, 1e-9) << c.what;
  }
}

// A group has no size of its own: its bounds are those of its children, and with none there are no
// bounds at all.
TEST(DisplayTransform, GroupBoundsSizesAndAnchorChildren) {
  Stage st;
  auto g = st.new_group(st.root());
  double x0, y0, x1, y1;
  EXPECT_FALSE(g->content_bounds(x0, y0, x1, y1)) << "empty group draws nothing";
  EXPECT_EQ(g->content_width(), 0);
  auto a = st.new_rect(g, 0, 0, 20, 10);   // [-10,10] x [-5,5]
  auto b = st.new_rect(g, 50, 20, 10, 10);  // [45,55] x [15,25]
  ASSERT_TRUE(g->local_bounds(x0, y0, x1, y1));
  EXPECT_EQ(x0, -10);
  EXPECT_EQ(y0, -5);
  EXPECT_EQ(x1, 55);
  EXPECT_EQ(y1, 25);
  // A mirrored group still has a positive width: 65 * 2 = 130. The named number "width" stays at
  // the unscaled 65.
  g->xScale = -2;
  EXPECT_EQ(g->content_width(), 130);
  EXPECT_EQ(g->content_height(), 30);
  EXPECT_EQ(g->get_number("width"), 65);
  EXPECT_EQ(a->content_width(), 20);
  a->xScale = -3;
  EXPECT_EQ(a->content_width(), 60);
  a->xScale = 1;
  g->xScale = 1;

  // With anchorChildren the children's bounds centre sits at the group's position.
  g->set_anchor_children(true);
  // The children's bounds have their centre at (22.5, 10). The group shifts them by that much, so
  // the first child, at the local origin, lands at (277.5, 190).
  g->x = 300, g->y = 200;
  Point p = a->local_to_content(0, 0);
  EXPECT_NEAR(p.x, 300 - 22.5, 1e-9);
  EXPECT_NEAR(p.y, 200 - 10, 1e-9);
  ASSERT_TRUE(g->content_bounds(x0, y0, x1, y1));
  EXPECT_NEAR((x0 + x1) / 2, 300, 1e-9);
  EXPECT_NEAR((y0 + y1) / 2, 200, 1e-9);
  // With both anchors at 0 the top left corner of the bounds sits at the group's position, in
  // place of the centre.
  g->anchorX = 0, g->anchorY = 0;
  ASSERT_TRUE(g->content_bounds(x0, y0, x1, y1));
  EXPECT_NEAR(x0, 300, 1e-9);
  EXPECT_NEAR(y0, 200, 1e-9);
}

struct HitCase {
  const char* what;
  double x, y;
  bool hit;
};

// Hits follow the drawn shape, not just its bounding box, and a group is hit where one of its
// visible children is.
TEST(DisplayHit, BoxEllipsePolygonAndGroup) {
  Stage st;
  auto rect = st.new_rect(st.root(), 100, 100, 40, 20);
  rect->rotation = 90;  // now 20 wide, 40 tall
  // The point (308, 108) is inside the circle's 20 by 20 box but about 11.3 from the centre,
  // beyond the radius of 10.
  auto circle = st.new_circle(st.root(), 300, 100, 10);
  // The slanted side is the line x + y = 640: (505, 105) adds up to 610 and is inside, (535, 135)
  // to 670 and is outside, though within the box.
  auto tri = st.new_polygon(st.root(), {{500, 100}, {540, 100}, {500, 140}});
  auto g = st.new_group(st.root());
  // Moves the children to 700 and 800, with the hidden one between them at 750.
  g->x = 700;
  st.new_rect(g, 0, 0, 10, 10);
  st.new_rect(g, 100, 0, 10, 10);
  auto hidden = st.new_rect(g, 50, 0, 10, 10);
  hidden->isVisible = false;

  // A polygon is placed at the centre of its points' bounds, here (520, 120), and its points are
  // kept relative to that: (500, 100) becomes (-20, -20).
  EXPECT_NEAR(tri->x, 520, 1e-12);
  EXPECT_NEAR(tri->y, 120, 1e-12);
  ASSERT_EQ(tri->points().size(), 3u);
  EXPECT_NEAR(tri->points()[0].x, -20, 1e-12);
  EXPECT_NEAR(tri->points()[0].y, -20, 1e-12);

  struct Set {
    DisplayRef obj;
    std::vector<HitCase> cases;
  };
  const Set sets[] = {
      {rect, {{"rect centre", 100, 100, true}, {"rect turned edge", 109, 119, true},
              {"rect old width", 115, 100, false}, {"rect edge inclusive", 110, 120, true}}},
      {circle, {{"circle centre", 300, 100, true}, {"circle rim", 309.9, 100, true},
                {"circle box corner", 308, 108, false}, {"circle outside", 311, 100, false}}},
      {tri, {{"triangle inside", 505, 105, true}, {"triangle beyond hypotenuse", 535, 135, false},
             {"triangle outside box", 545, 105, false}}},
      {g, {{"group first child", 702, 2, true}, {"group second child", 800, 0, true},
           {"group gap", 730, 0, false}, {"group hidden child", 750, 0, false}}},
  };
  for (const auto& s : sets)
    for (const auto& c : s.cases) EXPECT_EQ(s.obj->hit(c.x, c.y), c.hit) << c.what;

  // With a scale of zero the transform has no inverse, so a content point cannot be taken back to
  // a local one.
  rect->xScale = 0;  // squashed flat: nothing to touch, not everything
  EXPECT_FALSE(rect->hit(100, 100));
  EXPECT_FALSE(rect->hit(0, 0));
}

// An object shows only if it and every group above it are visible with an alpha above zero, and
// the chain ends at a stage.
TEST(DisplayObjectProps, VisibilityChainAndNamedNumbers) {
  Stage st;
  auto g = st.new_group(st.root());
  auto r = st.new_rect(g, 0, 0, 1, 1);
  EXPECT_TRUE(r->effectively_visible());
  g->isVisible = false;
  EXPECT_FALSE(r->effectively_visible());
  g->isVisible = true;
  g->alpha = 0;
  EXPECT_FALSE(r->effectively_visible());
  g->alpha = 1;
  auto loose = st.new_rect(nullptr, 0, 0, 1, 1);
  EXPECT_FALSE(loose->effectively_visible()) << "not on a stage";

  for (const char* k : {"x", "y", "width", "height", "xScale", "yScale", "rotation", "alpha", "anchorX",
                        "anchorY", "strokeWidth", "fontSize"}) {
    // The named access that tweens and layouts can use must reach the real member. A copy in the
    // free-form fields would leave the object itself unchanged.
    r->set_number(k, 0.25);
    EXPECT_EQ(r->get_number(k), 0.25) << k;
    EXPECT_FALSE(r->fields.has(k)) << k << " is built in";
  }
  EXPECT_EQ(r->x, 0.25);
  EXPECT_EQ(r->fontSize, 0.25);
  // The flag is read and written as a number, 0 for hidden.
  r->set_number("isVisible", 0);
  EXPECT_FALSE(r->isVisible);
  EXPECT_EQ(r->get_number("isVisible"), 0);
  // A name that is not built in goes to the fields, where a string of digits also reads back as
  // its number.
  r->set_number("speed", 3);
  EXPECT_EQ(r->get_number("speed"), 3);
  r->fields.set("label", std::string("12"));
  EXPECT_EQ(r->get_number("label"), 12);
}

// Knows a single image, 64 by 32, and measures text as its character count times the font size, so
// expected sizes can be worked out by hand.
class FakeResources : public ResourceProvider {
 public:
  bool image_size(const std::string& path, int& w, int& h) override {
    if (path != "img/ok.png") return false;
    w = 64, h = 32;
    return true;
  }
  void text_size(const std::string& text, const std::string&, double size, double, double& w,
                 double& h) override {
    w = static_cast<double>(text.size()) * size;
    h = size;
  }
};

TEST(StageFactories, SizesAnchorsAndParents) {
  Stage st;
  // Neither default is the usual centre, so an object that ignored the stage's anchors would stand
  // out.
  st.default_anchor_x = 0;
  st.default_anchor_y = 1;
  auto img = st.new_image(st.root(), "img/ok.png");
  EXPECT_EQ(img->width, 0) << "no resources: 0x0, no crash";
  EXPECT_EQ(img->anchorX, 0);
  EXPECT_EQ(img->anchorY, 1);
  EXPECT_EQ(img->parent(), st.root());

  FakeResources res;
  // The stage is given a plain pointer to a local of this test and asks it for sizes from here on.
  st.resources = &res;
  img = st.new_image(nullptr, "img/ok.png");
  EXPECT_EQ(img->width, 64);
  EXPECT_EQ(img->height, 32);
  EXPECT_EQ(img->parent(), nullptr);
  // Width and height are filled in separately: 10 is kept, and the 0 is replaced by the file's
  // height of 32.
  img = st.new_image(nullptr, "img/ok.png", 10, 0);
  EXPECT_EQ(img->width, 10);
  EXPECT_EQ(img->height, 32);
  img = st.new_image(nullptr, "img/missing.png");
  EXPECT_EQ(img->width, 0);
  EXPECT_EQ(img->height, 0);
  // The folder is put in front of the name, and the joined path is both stored and used to look up
  // the size.
  st.images_dir = "img";
  img = st.new_image(nullptr, "ok.png");
  EXPECT_EQ(img->image, "img/ok.png");
  EXPECT_EQ(img->width, 64);

  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = "img/sheet.png";
  // Each frame is x, y, width and height in the sheet. Frames are counted from 1, so frame 2 is
  // the second entry, 30 by 40.
  sheet->frames = {{0, 0, 10, 20}, {10, 0, 30, 40}};
  auto s = st.new_sheet_image(nullptr, sheet, 2);
  EXPECT_EQ(s->width, 30);
  EXPECT_EQ(s->height, 40);
  EXPECT_EQ(s->image, "img/sheet.png");
  // A frame past the end gives an object without size and must not read beyond the list.
  s = st.new_sheet_image(nullptr, sheet, 7);  // no such frame
  EXPECT_EQ(s->width, 0);

  auto t = st.new_text(nullptr, "abcd", 5, 6, "body", 10);
  EXPECT_EQ(t->width, 40);
  EXPECT_EQ(t->height, 10);
  EXPECT_EQ(t->x, 5);
  t->text = "ab";
  // Measures the changed text again: two characters at size 10 give 20.
  st.measure_text(*t);
  EXPECT_EQ(t->width, 20);
  // With no provider the size is estimated. For four characters at size 10 that is 24 by 12: 0.6
  // of the font size per character, and 1.2 of it for the height.
  st.resources = nullptr;
  t = st.new_text(nullptr, "abcd", 0, 0, "body", 10);
  EXPECT_NEAR(t->width, 24, 1e-9);
  EXPECT_NEAR(t->height, 12, 1e-9);

  auto rr = st.new_rounded_rect(nullptr, 1, 2, 3, 4, 5);
  EXPECT_EQ(rr->kind, Kind::Rect);
  EXPECT_EQ(rr->cornerRadius, 5);
  // The argument is a radius, so the width and height are twice that, 14.
  auto c = st.new_circle(nullptr, 0, 0, 7);
  EXPECT_EQ(c->kind, Kind::Ellipse);
  EXPECT_EQ(c->width, 14);
  EXPECT_EQ(c->height, 14);
}

// A stage with a few touchable objects whose listeners record their calls.
struct TouchFixture : ::testing::Test {
  Stage st;
  std::vector<std::string> calls;

  DisplayRef touchable(const std::string& tag, double x, double y, bool handles,
                       const DisplayRef& parent = nullptr) {
    auto r = st.new_rect(parent ? parent : st.root(), x, y, 100, 100);
    r->name = tag;
    // Logs "tag:phase" and adds "!target" when the event does not name this object as its target,
    // so a wrong target fails the same list comparison as a wrong order.
    r->listeners.add("touch", [this, tag, handles](Event& e) {
      calls.push_back(tag + ":" + e.phase + (e.target && e.target->name == tag ? "" : "!target"));
      return handles;
    });
    return r;
  }
  // Goes straight to the stage's dispatch, without an engine or any input handling in between.
  void touch(const std::string& phase, double x, double y) {
    Event e;
    e.name = "touch";
    e.phase = phase;
    e.x = x, e.y = y;
    st.dispatch_touch(e);
  }
  std::shared_ptr<Button> button(double x, double y) {
    auto b = st.new_button(st.root());
    b->x = x, b->y = y;
    b->normal = st.new_rect(b, 0, 0, 50, 50);
    b->pressed = st.new_rect(b, 0, 0, 50, 50);
    b->label = st.new_text(b, "Go", 0, 0, "", 10);
    // Called once both faces are set, so that the pressed one starts hidden.
    b->set_pressed(false);
    // Phases and the release are logged separately, which lets a test see whether a release was
    // called for and in what order.
    b->onEvent = [this](Event& e) {
      calls.push_back("button:" + e.phase);
      return true;
    };
    b->onRelease = [this](Event&) {
      calls.push_back("release");
      return true;
    };
    return b;
  }
};

TEST_F(TouchFixture, ObserversFirstThenFrontToBackUntilHandled) {
  st.add_touch_observer([this](Event& e) {
    calls.push_back("observer:" + e.phase);
    return true;  // cannot stop the touch
  });
  // The object created first lies at the back. Touches are offered from the front, so the two in
  // the group, created later, come before it.
  touchable("back", 100, 100, true);
  auto g = st.new_group(st.root());
  touchable("middle", 100, 100, false, g);
  touchable("front", 100, 100, false, g);
  // Not reached by the first touch, because the back object handles it; the second touch meets no
  // object and does get here.
  st.global_touch.add("touch", [this](Event& e) {
    calls.push_back("global:" + e.phase);
    return true;
  });

  touch("began", 100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"observer:began", "front:began", "middle:began", "back:began"}));

  calls.clear();
  touch("began", 500, 500);  // nothing under the point
  EXPECT_EQ(calls, (std::vector<std::string>{"observer:began", "global:began"}));

  calls.clear();
  // Hiding the group takes both its children out of the running.
  g->isVisible = false;
  touch("began", 100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"observer:began", "back:began"}));
}

TEST_F(TouchFixture, UnhandledFallsThroughToGlobalAndObserversCanBeRemoved) {
  auto id = st.add_touch_observer([this](Event&) {
    calls.push_back("observer");
    return false;
  });
  // It sees the touch but does not handle it, so the touch goes on to the global listener.
  touchable("r", 100, 100, false);
  st.global_touch.add("touch", [this](Event&) {
    calls.push_back("global");
    return false;
  });
  touch("began", 100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"observer", "r:began", "global"}));
  calls.clear();
  st.remove_touch_observer(id);
  touch("began", 100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:began", "global"}));
}

TEST_F(TouchFixture, HiddenObjectsTakeTouchesOnlyWhenHitTestable) {
  auto r = touchable("r", 100, 100, true);
  // An object with an alpha of zero is skipped, unless the field set below asks for it to be
  // touchable all the same.
  r->alpha = 0;
  EXPECT_TRUE(st.hit_test(100, 100, "touch").empty());
  r->fields.set("isHitTestable", true);
  EXPECT_EQ(st.hit_test(100, 100, "touch").size(), 1u);
  EXPECT_TRUE(st.hit_test(100, 100, "tap").empty()) << "only objects listening for that event";
}

// A touch skips groups where nothing listens, so the count of listening
// objects each group keeps must follow listeners and buttons as they come,
// go and move between groups.
TEST_F(TouchFixture, ListenersDeepInGroupsAreFoundAsTheyComeGoAndMove) {
  auto outer = st.new_group(st.root());
  auto inner = st.new_group(outer);
  auto other = st.new_group(st.root());
  auto r = st.new_rect(inner, 100, 100, 40, 40);
  // Asks the stage itself, so the result shows whether groups are skipped wrongly, while
  // listening_count shows the counts behind it.
  auto hits = [&] { return st.hit_test(100, 100, "touch").size(); };
  EXPECT_EQ(hits(), 0u);
  const ListenerId id = r->listeners.add("touch", [](Event&) { return false; });
  r->listeners.add("collision", [](Event&) { return false; });
  EXPECT_EQ(hits(), 1u);
  EXPECT_EQ(st.root()->listening_count(), 1u) << "one object, however many listeners";
  // The move has to lower the count of both old groups and raise that of the new one; otherwise
  // the touch would skip the group that now holds the object.
  other->insert(r);
  EXPECT_EQ(outer->listening_count(), 0u);
  EXPECT_EQ(hits(), 1u) << "found in its new group";
  // The object still counts as listening because of its other listener, so its group is searched,
  // but it is no target for a touch.
  r->listeners.remove(id);
  EXPECT_EQ(hits(), 0u) << "listening to collisions only";
  // Takes off the last listener, which must bring the count at the root down to zero.
  r->listeners.remove("collision", nullptr);
  EXPECT_EQ(st.root()->listening_count(), 0u);
  r->listeners.add("touch", [](Event&) { return false; });
  inner->insert(r);
  auto b = button(300, 100);
  inner->insert(b);
  // The rectangle with its new listener and the button, both in the inner group, seen from the
  // group above it.
  EXPECT_EQ(outer->listening_count(), 2u);
  EXPECT_EQ(st.hit_test(300, 100, "touch").size(), 1u) << "a button counts without listeners";
  r->remove();
  EXPECT_EQ(outer->listening_count(), 1u);
  // Removing a group must withdraw at once everything that was counted inside it.
  outer->remove();
  EXPECT_EQ(st.root()->listening_count(), 0u);
  EXPECT_EQ(hits() + st.hit_test(300, 100, "touch").size(), 0u);
}

TEST_F(TouchFixture, FocusKeepsTheTouchUntilItEnds) {
  auto a = touchable("a", 100, 100, false);
  touchable("b", 400, 100, true);
  // A second listener on the same object, run after the one that logs. It holds a handle to the
  // object it belongs to; removing the object further down drops the listener and so breaks that
  // circle.
  a->listeners.add("touch", [this, a](Event& e) {
    if (e.phase == "began") st.set_focus(a);
    return false;
  });
  touch("began", 100, 100);
  // This point is well inside b, which spans 350 to 450, yet b must hear nothing until the touch
  // has ended.
  touch("moved", 400, 100);  // over b, but a has the focus
  touch("ended", 400, 100);
  touch("began", 400, 100);  // focus was dropped at "ended"
  EXPECT_EQ(calls, (std::vector<std::string>{"a:began", "a:moved", "a:ended", "b:began"}));
  EXPECT_EQ(st.focus(), nullptr);

  calls.clear();
  // Set by hand, so that the focus is already on an object when that object is removed.
  st.set_focus(a);
  a->remove();  // a removed focus is ignored
  touch("began", 400, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"b:began"}));
}

// The button takes the focus when it is pressed, so it goes on receiving the touch outside its own
// area. Its pressed look follows the pointer, and onRelease is called only when the touch ends
// inside.
TEST_F(TouchFixture, ButtonPressAndReleaseInsideOrOutside) {
  // Lies behind the button with the same centre and would handle any touch the button lets
  // through.
  touchable("under", 100, 100, true);
  auto b = button(100, 100);
  EXPECT_TRUE(b->normal->isVisible);
  EXPECT_FALSE(b->pressed->isVisible);

  touch("began", 110, 110);
  EXPECT_TRUE(b->is_pressed);
  EXPECT_EQ(st.focus(), b);
  EXPECT_FALSE(b->normal->isVisible);
  EXPECT_TRUE(b->pressed->isVisible);
  touch("moved", 300, 300);  // slid off: looks unpressed, keeps the touch
  EXPECT_FALSE(b->is_pressed);
  touch("moved", 105, 105);
  EXPECT_TRUE(b->is_pressed);
  touch("ended", 105, 105);
  EXPECT_FALSE(b->is_pressed);
  EXPECT_EQ(st.focus(), nullptr);
  // The "ended" phase is reported before the release is called.
  EXPECT_EQ(calls, (std::vector<std::string>{"button:began", "button:moved", "button:moved", "button:ended",
                                             "release"}));

  calls.clear();
  touch("began", 100, 100);
  // The focus brings the end of the touch to the button, but the point is outside its 75 to 125
  // square.
  touch("ended", 300, 300);  // released outside: no release
  EXPECT_EQ(calls, (std::vector<std::string>{"button:began", "button:ended"}));

  calls.clear();
  touch("ended", 100, 100);  // a touch the button never began passes on
  EXPECT_EQ(calls, (std::vector<std::string>{"under:ended"}));
}

TEST_F(TouchFixture, ButtonRemovedByItsOwnReleaseIsSafe) {
  auto b = button(100, 100);
  // Tells whether the button is still alive without keeping it so.
  std::weak_ptr<Button> weak = b;
  b->onRelease = [this, b](Event&) {  // captures itself, as screen code does
    calls.push_back("release");
    b->remove();
    return true;
  };
  // From here the button is held by the stage and by its own callback. The removal happens while
  // that callback is running, so the button must last until the call has returned.
  b.reset();
  touch("began", 100, 100);
  touch("ended", 100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"button:began", "button:ended", "release"}));
  EXPECT_EQ(st.focus(), nullptr);
  EXPECT_TRUE(weak.expired()) << "removal drops the callbacks that kept the button alive";
  calls.clear();
  touch("began", 100, 100);
  EXPECT_TRUE(calls.empty());
}

// Counts its ticks and can run a function in the middle of one, which is how the tests change the
// ticker list during a frame.
struct Counter : DisplayObject {
  Counter() : DisplayObject(Kind::Custom) {}
  int ticks = 0;
  std::function<void()> on_tick;
  void tick(double) override {
    // Counted before the function runs, so a tick that removes or adds objects is itself included.
    ++ticks;
    if (on_tick) on_tick();
  }
};

TEST(StageTickers, LiveOnlyAndAddedDuringTickWaitAFrame) {
  Stage st;
  auto a = std::make_shared<Counter>();
  auto b = std::make_shared<Counter>();
  auto late = std::make_shared<Counter>();
  st.root()->insert(a);
  st.add_ticker(a);
  st.add_ticker(a);  // once only
  st.add_ticker(b);
  // Changes the list while the stage is going through it. It runs on each tick of a, so the second
  // frame also repeats both calls, without effect.
  a->on_tick = [&] {
    st.add_ticker(late);
    b->remove();
  };
  st.tick(1.0 / 30);
  EXPECT_EQ(a->ticks, 1);
  EXPECT_EQ(b->ticks, 0) << "removed earlier in the same frame";
  EXPECT_EQ(late->ticks, 0);
  // The object added during the first frame now gets its first tick.
  st.tick(1.0 / 30);
  EXPECT_EQ(a->ticks, 2);
  EXPECT_EQ(late->ticks, 1);
  a->remove();
  st.tick(1.0 / 30);
  EXPECT_EQ(a->ticks, 2);
  EXPECT_EQ(late->ticks, 2);
  // This was its only owner, as it was never inserted in the tree, so the stage must not keep it
  // alive or call it in the next tick.
  late.reset();  // a dropped handle is forgotten
  st.tick(1.0 / 30);
}

// Sprites by the thousand (a layout's coin rings) each become a ticker: adding
// one, even again, looks at no other, and each ticks once a frame however
// often it was added. One another stage ticks too is searched for there.
TEST(StageTickers, AddingOneLooksAtNoOther) {
  for (const int n : {1, 100, 10000}) {
    SCOPED_TRACE(n);
    Stage st;
    std::vector<std::shared_ptr<Counter>> all;
    for (int i = 0; i < n; ++i) {
      all.push_back(std::make_shared<Counter>());
      st.root()->insert(all.back());
      // Added twice in a row to show that the repeat is recognised without a search; a single tick
      // per frame is checked below.
      st.add_ticker(all.back());
      st.add_ticker(all.back());
    }
    st.tick(1.0 / 30);
    EXPECT_EQ(st.ticker_looks(), 0u);
    // Stops at the first failure, which keeps a fault in the largest case from printing thousands
    // of lines.
    for (const auto& c : all) ASSERT_EQ(c->ticks, 1);
    all.front()->remove();
    st.add_ticker(all.front());  // removed: never again
    st.tick(1.0 / 30);
    EXPECT_EQ(all.front()->ticks, 1);
    // With a single object the first and the last are the same one, already removed, so there is
    // no second count to check.
    if (n > 1) {
      EXPECT_EQ(all.back()->ticks, 2);
    }
  }
  auto shared = std::make_shared<Counter>();
  // Held by pointer so that this stage can be destroyed in the middle of the test, before the last
  // one is made.
  auto other = std::make_unique<Stage>();
  {
    Stage st;
    st.add_ticker(shared);
    other->add_ticker(shared);
    // The object was added to another stage first, so this repeat has to be found by a search, and
    // the search looks at one entry.
    other->add_ticker(shared);
    EXPECT_EQ(other->ticker_looks(), 1u) << "the one other stage's entry";
    st.tick(1.0 / 30);
    other->tick(1.0 / 30);
    EXPECT_EQ(shared->ticks, 2) << "once on each stage";
  }
  // A stage made where a gone one was does not take it for its own.
  other.reset();
  Stage again;
  // The object still carries what it noted about earlier stages, both now gone. The new stage must
  // enter it regardless, which the third tick shows.
  again.add_ticker(shared);
  again.tick(1.0 / 30);
  EXPECT_EQ(shared->ticks, 3);
}

}  // namespace
