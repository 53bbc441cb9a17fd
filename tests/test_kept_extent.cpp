// The extent the renderer keeps for each subtree is only sound if every
// change to what a subtree draws clears it, here and in every group above,
// and nothing else does (or nothing would ever be kept).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"

namespace wb {
namespace {

using State = DisplayObject::Extent::State;

// `c ? o.x : 0` must not compile: it would quietly come out an int.
template <class T>
concept MixesWithInt = requires(T& t, bool c) { c ? t : 0; };
template <class T>
concept MixesWithFloat = requires(T& t, bool c) { c ? t : 0.5f; };
static_assert(!MixesWithInt<Measure<0>>);
static_assert(!MixesWithFloat<Measure<0>>);
static_assert(!std::is_copy_constructible_v<Measure<0>>);  // `auto v = o.x` would lose its object

struct Tree {
  Stage stage;
  DisplayRef top = stage.new_group(stage.root());
  DisplayRef mid = stage.new_group(top);
  DisplayRef leaf = stage.new_rect(mid, 10, 10, 20, 20);
  DisplayRef sibling = stage.new_rect(top, 50, 50, 5, 5);
  std::shared_ptr<ImageSheet> sheet = std::make_shared<ImageSheet>();
  DisplayRef picture = stage.new_sheet_image(mid, sheet, 1, 10, 10);
  Tree() {
    sheet->frames = {{0, 0, 10, 10}, {10, 0, 40, 10}};
    picture->frameRefWidth = 10, picture->frameRefHeight = 10;
    all_known();
  }
  std::vector<DisplayObject*> all() {
    return {stage.root().get(), top.get(), mid.get(), leaf.get(), sibling.get(), picture.get()};
  }
  void all_known() {
    for (DisplayObject* o : all()) o->extent().state = State::Known;
  }
};

TEST(KeptExtent, EveryChangeToWhatIsDrawnClearsItHereAndAbove) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
    enum Own { Leaf, Picture, Groups } own;  // whose own extent goes (Groups: only those above)
  };
  const std::vector<Case> cases = {
      {"x", [](Tree& t) { t.leaf->x = 11; }, Case::Leaf},
      {"y", [](Tree& t) { t.leaf->y += 1; }, Case::Leaf},
      {"anchorX", [](Tree& t) { t.leaf->anchorX = 0; }, Case::Leaf},
      {"anchorY", [](Tree& t) { t.leaf->anchorY = 1; }, Case::Leaf},
      {"width", [](Tree& t) { t.leaf->width *= 2; }, Case::Leaf},
      {"height", [](Tree& t) { t.leaf->height -= 1; }, Case::Leaf},
      {"xScale", [](Tree& t) { t.leaf->xScale = -1; }, Case::Leaf},
      {"yScale", [](Tree& t) { t.leaf->yScale /= 2; }, Case::Leaf},
      {"rotation", [](Tree& t) { t.leaf->rotation = 30; }, Case::Leaf},
      {"strokeWidth", [](Tree& t) { t.leaf->strokeWidth = 4; }, Case::Leaf},
      {"a tween or script by name", [](Tree& t) { t.leaf->set_number("x", 99); }, Case::Leaf},
      {"copied from another object", [](Tree& t) { t.leaf->x = t.sibling->x; }, Case::Leaf},
      {"a NaN written over a NaN", [](Tree& t) {
         t.leaf->x = std::nan("");
         t.all_known();
         t.leaf->x = std::nan("");
       }, Case::Leaf},
      {"polygon points", [](Tree& t) { t.leaf->set_points({{0, 0}, {1, 0}, {0, 1}}); }, Case::Leaf},
      {"sheet", [](Tree& t) { t.picture->set_sheet(nullptr); }, Case::Picture},
      {"frame of a box made for a reference frame", [](Tree& t) { t.picture->set_frame(2); }, Case::Picture},
      {"reference frame size", [](Tree& t) { t.picture->frameRefWidth = 20; }, Case::Picture},
      {"a group's anchoring of its children", [](Tree& t) { t.mid->set_anchor_children(true); }, Case::Groups},
      {"a child added", [](Tree& t) { t.stage.new_rect(t.mid, 0, 0, 1, 1); }, Case::Groups},
      {"a child removed", [](Tree& t) { t.leaf->remove(); }, Case::Groups},
      {"a child moved to another group", [](Tree& t) { t.sibling->insert(t.leaf); }, Case::Groups},
  };
  for (const Case& c : cases) {
    Tree t;
    c.change(t);
    if (c.own != Case::Groups) {
      const DisplayObject& changed = c.own == Case::Leaf ? *t.leaf : *t.picture;
      EXPECT_EQ(changed.extent().state, State::Unknown) << c.what;
    }
    for (DisplayObject* o : {t.mid.get(), t.top.get(), t.stage.root().get()})
      EXPECT_EQ(o->extent().state, State::Unknown) << c.what << ": a group above keeps its extent";
    if (c.what != std::string("a child moved to another group")) {
      EXPECT_EQ(t.sibling->extent().state, State::Known) << c.what << ": the sibling's extent was not touched";
    }
  }
}

TEST(KeptExtent, WhatChangesNothingDrawnKeepsIt) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
  };
  const std::vector<Case> cases = {
      {"the same x again", [](Tree& t) { t.leaf->x = t.leaf->x; }},
      {"minus zero over zero", [](Tree& t) { t.leaf->rotation = -0.0; }},
      {"the same sheet frame again", [](Tree& t) { t.picture->set_frame(1); }},
      {"a frame of a picture sized for itself", [](Tree& t) {
         t.picture->frameRefWidth = 0;
         t.all_known();
         t.picture->set_frame(2);
       }},
      {"colour, alpha, visibility, fields", [](Tree& t) {
         t.leaf->fill.color = {1, 0, 0, 1};
         t.leaf->alpha = 0.5;
         t.leaf->isVisible = false;  // hidden objects count in their groups' extents
         t.leaf->fields.set("speed", 3.0);
       }},
      {"order among siblings", [](Tree& t) { t.leaf->to_back(); }},
  };
  for (const Case& c : cases) {
    Tree t;
    c.change(t);
    for (DisplayObject* o : t.all()) EXPECT_EQ(o->extent().state, State::Known) << c.what;
  }
  // The value is still written: -0 and 0 turn a picture apart under a
  // mirrored parent's arithmetic.
  Tree t;
  t.leaf->rotation = -0.0;
  EXPECT_TRUE(std::signbit(t.leaf->rotation.get()));
}

// Clearing climbs until a group that already lost its extent: every group
// above one that did has lost its own, so the climb can stop there.
TEST(KeptExtent, ClearingStopsAtTheFirstGroupAlreadyCleared) {
  Tree t;
  t.mid->extent().state = State::Unknown;
  t.top->extent().state = State::Unknown;
  t.stage.root()->extent().state = State::Known;  // not a state the renderer leaves, so it shows the stop
  t.leaf->x = 500;
  EXPECT_EQ(t.leaf->extent().state, State::Unknown);
  EXPECT_EQ(t.stage.root()->extent().state, State::Known);
  // A detached object clears only itself.
  t.leaf->remove();
  t.leaf->extent().state = State::Known;
  t.leaf->y = 3;
  EXPECT_EQ(t.leaf->extent().state, State::Unknown);
}

}  // namespace
}  // namespace wb
