// The clear runs between two bounds hold no height any range holds, and
// every height between the bounds that none holds: ranges apart, touching,
// nested, overlapping, out of order, past either bound, empty ones; a range
// that is no number leaves no run at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "app/clear_heights.h"

namespace wb {
namespace {

std::vector<OpenRange> runs_of(const std::vector<HeightRange>& ranges, double above, double below) {
  std::vector<double> low, high;
  for (const HeightRange& m : ranges) low.push_back(m.lo), high.push_back(m.hi);
  std::vector<HeightRange> order;
  std::vector<OpenRange> runs{{-1, 1}};  // left over from before: cleared
  clear_heights(low, high, above, below, order, runs);
  return runs;
}

// Clear exactly where no range holds the height and it lies strictly
// between the bounds, at the ends of every range and run and between them.
void expect_clear_exactly(const std::vector<HeightRange>& ranges, double above, double below, const char* what) {
  const std::vector<OpenRange> runs = runs_of(ranges, above, below);
  std::vector<double> ys = {above, below};
  for (const HeightRange& m : ranges) ys.insert(ys.end(), {m.lo, m.hi});
  for (const OpenRange& r : runs) ys.insert(ys.end(), {r.lo, r.hi});
  const std::size_t ends = ys.size();
  for (std::size_t a = 0; a < ends; ++a) {
    ys.push_back(std::nextafter(ys[a], -1e300));
    ys.push_back(std::nextafter(ys[a], 1e300));
    for (std::size_t b = 0; b < ends; ++b) ys.push_back((ys[a] + ys[b]) / 2);
  }
  for (std::size_t k = 1; k < runs.size(); ++k) EXPECT_LE(runs[k - 1].hi, runs[k].lo) << what << ": runs in order";
  for (const double y : ys) {
    bool held = !(y > above && y < below);
    for (const HeightRange& m : ranges) held = held || m.holds(y);
    bool clear = false;
    for (const OpenRange& r : runs) clear = clear || r.holds(y);
    EXPECT_EQ(clear, !held) << what << ": height " << y;
  }
}

TEST(ClearHeights, HoldExactlyTheHeightsNoRangeHoldsBetweenTheBounds) {
  struct Case {
    const char* what;
    std::vector<HeightRange> ranges;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"one in the middle", {{40, 60}}},
      {"two apart, out of order", {{70, 90}, {10, 30}}},
      {"touching", {{10, 30}, {30, 50}}},
      {"nested", {{10, 90}, {20, 30}, {40, 50}}},
      {"overlapping", {{10, 40}, {30, 60}, {55, 70}}},
      {"past both bounds", {{-50, 10}, {90, 150}}},
      {"wholly outside", {{-50, -10}, {110, 150}}},
      {"covering all", {{-1e18, 1e18}}},
      {"a single height", {{50, 50}}},
      {"empty ones among others", {{60, 40}, {20, 30}, {1e9, -1e9}}},
  };
  for (const Case& c : cases) expect_clear_exactly(c.ranges, 0, 100, c.what);
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> at(-30, 130), span(0, 40);
  for (int i = 0; i < 300; ++i) {
    std::vector<HeightRange> ranges;
    for (int k = 0; k < i % 7; ++k) {
      const double lo = at(rng);
      ranges.push_back({lo, lo + span(rng)});
    }
    expect_clear_exactly(ranges, 0, 100, "random ranges");
  }
}

TEST(ClearHeights, LeavesNoRunForARangeThatIsNoNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const HeightRange bad : {HeightRange{nan, 10}, HeightRange{20, nan}, HeightRange{nan, nan}})
    EXPECT_TRUE(runs_of({{40, 60}, bad}, 0, 100).empty()) << bad.lo << " " << bad.hi;
  EXPECT_EQ(runs_of({{40, 60}}, 0, 100).size(), 2u);
}

}  // namespace
}  // namespace wb
