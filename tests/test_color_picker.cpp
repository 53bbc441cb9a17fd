// The colour picker: its 216 colours plus the grey row, its placing and
// scaling, and the "colorPickerTouch" event a real touch on a chip sends.
#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "screens/color_picker.h"

namespace wb {
namespace {

namespace cp = color_picker;

EngineOptions engine_options() {
  EngineOptions o;
  o.headless = true;
  o.data_dir = WB_SOURCE_DIR;
  return o;
}

// The 12 rows of 18 hold 216 chips, as many as six levels of red, green and blue can combine (6 *
// 6 * 6), so a set of 216 different keys proves that no colour is missing or repeated.
TEST(ColorPicker, EveryCombinationOfSixLevelsOnceThenAGreyRamp) {
  std::set<std::array<int, 3>> seen;
  for (int r = 1; r <= 12; ++r)
    for (int c = 1; c <= 18; ++c) {
      Color col = cp::chip_color(r, c);
      // Turns a component back into its level: levels step by 51/256, so 0.3984375 gives 2. Adding
      // 0.5 before the cut to int keeps a tiny rounding error from dropping a level.
      std::array<int, 3> k{int(col.r * 256 / 51 + 0.5), int(col.g * 256 / 51 + 0.5), int(col.b * 256 / 51 + 0.5)};
      const std::array<double, 3> comp{col.r, col.g, col.b};
      // Rounding alone would hide a component that lies between two levels, so the exact value is
      // rebuilt from the level and compared.
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(comp[i], k[i] * 51 / 256.0);
      seen.insert(k);
    }
  EXPECT_EQ(seen.size(), 216u);
  struct Case {
    int r, c;
    Color want;
  };
  // Row 13 is the grey row, where each component is the column over 18: column 9 gives 0.5 and
  // column 18 full white. The colour rows stop at 5 * 51/256 = 0.99609375.
  for (const Case& e : {Case{1, 1, {0.19921875, 0, 0, 1}}, Case{6, 18, {0.99609375, 0.99609375, 0.99609375, 1}},
                        Case{7, 1, {0, 0, 0.99609375, 1}}, Case{12, 1, {0, 0, 0, 1}}, Case{13, 9, {0.5, 0.5, 0.5, 1}},
                        Case{13, 1, {1 / 18.0, 1 / 18.0, 1 / 18.0, 1}}, Case{13, 18, {1, 1, 1, 1}},
                        Case{1, 7, {0.3984375, 0.99609375, 0, 1}}})
    EXPECT_EQ(cp::chip_color(e.r, e.c), e.want) << e.r << "," << e.c;
}

TEST(ColorPicker, PlacedCentredAndScaledToTheWidthAsked) {
  Engine engine(engine_options());
  auto picker = cp::create(engine, 480, 320);
  EXPECT_EQ(picker->parent(), engine.stage.root());
  auto chips = cp::rects(picker);
  ASSERT_EQ(chips.size(), 234u);
  EXPECT_DOUBLE_EQ(chips[0]->width, 16);
  // Chips are listed row by row while rows and columns count from 1, so row 2, column 3 is index
  // 20.
  EXPECT_DOUBLE_EQ(chips[(2 - 1) * 18 + 3 - 1]->x, 2 * 16);
  EXPECT_DOUBLE_EQ(chips[(2 - 1) * 18 + 3 - 1]->y, 16 + 40);
  EXPECT_DOUBLE_EQ(picker->xScale, 1);
  double x0, y0, x1, y1;
  ASSERT_TRUE(picker->content_bounds(x0, y0, x1, y1));
  EXPECT_NEAR((x0 + x1) / 2, 480, 1e-9);
  EXPECT_NEAR((y0 + y1) / 2, 320, 1e-9);
  EXPECT_NEAR(x1 - x0, 18 * 16, 1e-9);
  EXPECT_NEAR(y1 - y0, 13 * 16, 1e-9);

  auto parent = engine.stage.new_group(engine.stage.root());
  auto scaled = cp::create(engine, parent, 100, 100, 20, 360.0);
  EXPECT_EQ(scaled->parent(), parent);
  // The divisor is one more than the 360 the chips span, so asking for 360 still shrinks x
  // slightly, to 360/361. Height is not scaled.
  EXPECT_DOUBLE_EQ(scaled->xScale, 360 / (18 * 20 + 1.0));
  EXPECT_DOUBLE_EQ(scaled->yScale, 1);
}

TEST(ColorPicker, EveryTouchPhaseOnAChipIsAnnouncedWithItsColour) {
  Engine engine(engine_options());
  auto picker = cp::create(engine, 480, 320);
  std::vector<Event> got;
  engine.runtime.add(cp::kEvent, [&](Event& e) {
    got.push_back(e);
    return false;
  });
  int behind = 0;
  // Counts touches that get past the chip to the stage-wide listener; it must be in place before
  // the first touch.
  engine.stage.global_touch.add("touch", [&](Event&) {
    ++behind;
    return false;
  });
  auto first = cp::rects(picker)[0];
  Point p = first->local_to_content(0, 0);
  engine.touch("began", p.x, p.y);
  engine.touch("moved", p.x + 2, p.y + 1);
  engine.touch("ended", p.x + 3, p.y);
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> phases;
  for (const auto& e : got) {
    phases.push_back(e.phase);
    EXPECT_EQ(e.target, first);
    EXPECT_EQ(e.fields.object("chip"), first);
    EXPECT_EQ(cp::event_color(e), (std::array<double, 3>{0.19921875, 0, 0}));
    EXPECT_DOUBLE_EQ(e.fields.number("r"), 0.19921875);
    // The start stays where the touch began, while x follows the finger.
    EXPECT_DOUBLE_EQ(e.xStart, p.x);
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_DOUBLE_EQ(got[2].x, p.x + 3);
  EXPECT_EQ(behind, 0) << "a chip keeps its touch";

  // Emptied so that the count below covers this touch alone. Index 233 is row 13, column 18, the
  // white end of the greys.
  got.clear();
  Point last = cp::rects(picker)[233]->local_to_content(0, 0);
  engine.touch("began", last.x, last.y);
  engine.touch("ended", last.x, last.y);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(cp::event_color(got[1]), (std::array<double, 3>{1, 1, 1}));
}

}  // namespace
}  // namespace wb
