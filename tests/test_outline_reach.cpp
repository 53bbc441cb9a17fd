// The heights along an upright line that may come within a distance of a
// polygon's outline hold every height that does, and every height inside it:
// boxes, slopes, thin slivers, steep and level edges, outlines turning either
// way, lines through corners and just beside edges; an outline whose edges
// all lie along one line holds every height, and one out of reach none.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/course.h"
#include "app/outline_reach.h"

namespace wb {
namespace {

void expect_holds_all_within(const std::vector<Point>& outline, double x, double far, const char* what) {
  const HeightRange r = outline_reach(outline, x, far);
  double y0 = 1e18, y1 = -1e18;
  for (const Point& q : outline) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  // Heights across the outline and a reach beyond it, finely and at its corners.
  std::vector<double> ys;
  for (int k = 0; k <= 4000; ++k) ys.push_back(y0 - 2 * far + (y1 - y0 + 4 * far) * k / 4000.0);
  for (const Point& q : outline)
    for (const double d : {-far, 0.0, far}) ys.push_back(q.y + d);
  for (const double y : ys) {
    const double d = outline_distance(outline, {x, y});
    if (d < far) {
      ASSERT_TRUE(r.holds(y)) << what << ": x " << x << " y " << y << " distance " << d << " far " << far;
    }
  }
}

TEST(OutlineReach, HoldsEveryHeightWithinReachOrInside) {
  struct Case {
    const char* what;
    std::vector<Point> outline;
  };
  const std::vector<Case> cases = {
      {"box", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
      {"box the other way round", {{0, 0}, {0, 50}, {100, 50}, {100, 0}}},
      {"slope", {{0, 0}, {300, 120}, {300, 140}, {0, 20}}},
      {"steep sliver", {{10, 0}, {10.001, 400}, {10.5, 400}}},
      {"level sliver", {{0, 10}, {500, 10.0001}, {500, 10.002}}},
      {"triangle", {{0, 0}, {80, 200}, {-60, 150}}},
      {"octagon", {{30, 0}, {70, 0}, {100, 30}, {100, 70}, {70, 100}, {30, 100}, {0, 70}, {0, 30}}},
  };
  for (const Case& c : cases) {
    double x0 = 1e18, x1 = -1e18;
    for (const Point& q : c.outline) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    for (const double far : {0.5, 12.0, 40.0, 61.5})
      for (int k = 0; k <= 60; ++k) expect_holds_all_within(c.outline, x0 - far - 5 + (x1 - x0 + 2 * far + 10) * k / 60, far, c.what);
    for (const Point& q : c.outline) expect_holds_all_within(c.outline, q.x, 40, c.what);
  }
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> at(-300, 300), far(0.1, 80);
  for (int i = 0; i < 300; ++i) {
    std::vector<Point> outline;
    const int n = 3 + i % 6;
    for (int k = 0; k < n; ++k) outline.push_back({at(rng), at(rng)});
    expect_holds_all_within(outline, at(rng), far(rng), "random outline");
  }
}

TEST(OutlineReach, GivesEveryHeightForEdgesAlongOneLineAndNoneOutOfReach) {
  // Points on their line count as inside, however far along it.
  const std::vector<Point> flat = {{0, 0}, {10, 10}, {20, 20}};
  const HeightRange all = outline_reach(flat, 500, 1);
  EXPECT_TRUE(all.holds(500));
  EXPECT_TRUE(all.holds(-1e9));
  EXPECT_LT(outline_distance(flat, {500, 500}), 0);
  const std::vector<Point> box = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  const HeightRange none = outline_reach(box, 200, 40);
  for (const double y : {-100.0, 0.0, 25.0, 50.0, 1e9}) EXPECT_FALSE(none.holds(y)) << y;
  EXPECT_FALSE(outline_reach({}, 0, 40).holds(0));
}

}  // namespace
}  // namespace wb
