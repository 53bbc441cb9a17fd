// The distance from a point to a polygon's outline, which the autopilot asks
// for millions of times a run, is to the bit what the hypot of every edge's
// nearest point gives, also where two edges are nearly or exactly as near
// (corners, points on the middle line of a thin box, points on the outline).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/course.h"

namespace wb {
namespace {

// Every edge's hypot, the least kept: the plain form of the measure.
double every_edge(const std::vector<Point>& pts, Point p) {
  const std::size_t n = pts.size();
  if (n == 0) return 1e18;
  double best = 1e18;
  bool in = n >= 3;
  double sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    double k = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0;
    k = std::clamp(k, 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - (a.x + k * ex), p.y - (a.y + k * ey)));
    const double cross = ex * (p.y - a.y) - ey * (p.x - a.x);
    if (cross != 0) {
      if (sign == 0) sign = cross;
      else if ((cross > 0) != (sign > 0)) in = false;
    }
  }
  return in ? -best : best;
}

std::vector<Point> box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// n corners evenly round a circle about `centre`, the first at angle a0.
std::vector<Point> regular_outline(int n, Point centre, double rad, double a0) {
  std::vector<Point> q;
  for (int k = 0; k < n; ++k) {
    const double a = a0 + 2 * M_PI * k / n;
    q.push_back({centre.x + rad * std::cos(a), centre.y + rad * std::sin(a)});
  }
  return q;
}

TEST(OutlineDistance, IsToTheBitTheLeastOfEveryEdge) {
  struct Case {
    const char* what;
    std::vector<Point> outline;
    Point p;
  };
  const Case cases[] = {
      {"a corner, two edges equally near", box(0, 0, 100, 50), {130, 90}},
      {"the middle line of a thin box", box(0, 0, 1000, 1e-7), {500, 5e-8}},
      {"on an edge", box(0, 0, 100, 50), {40, 50}},
      {"on a corner", box(0, 0, 100, 50), {100, 50}},
      {"inside, nearer the short side", box(0, 0, 100, 50), {97, 25}},
      {"a tilted pipe far off", {{8612.25, 310.5}, {8700.125, 331}, {8650, 545.75}, {8562.5, 525.25}}, {8100, 20}},
      {"a lone point", {{3, 4}}, {0, 0}},
      {"a segment", {{0, 0}, {10, 0}}, {5, -7}},
      {"no points", {}, {1, 1}},
      {"tiny gaps below the square's reach", box(0, 0, 1e-170, 1e-170), {2e-170, 3e-170}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outline_distance(c.outline, c.p), every_edge(c.outline, c.p)) << c.what;

  // Random convex quads and points around them, many of them near ties.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-300, 300);
  for (int i = 0; i < 20000; ++i) {
    const double cx = u(rng) * 30, cy = u(rng), w = std::abs(u(rng)) + 1e-3, h = std::abs(u(rng)) + 1e-3;
    const double a = u(rng) / 100;
    std::vector<Point> q;
    for (const Point c : {Point{-w, -h}, Point{w, -h}, Point{w, h}, Point{-w, h}})
      q.push_back({cx + c.x * std::cos(a) - c.y * std::sin(a), cy + c.x * std::sin(a) + c.y * std::cos(a)});
    // A quarter of the points lie near the middle line, a quarter beyond a corner.
    Point p{cx + u(rng), cy + u(rng)};
    if (i % 4 == 1) p = {cx + (p.x - cx) * 1e-9, p.y};
    if (i % 4 == 2) p = {q[2].x + std::abs(u(rng)), q[2].y + std::abs(u(rng))};
    ASSERT_EQ(outline_distance(q, p), every_edge(q, p)) << "case " << i;
  }

  // Outlines of every length from a triangle to more corners than are kept
  // on the stack, odd and even, and points inside, outside and on them.
  for (int i = 0; i < 4000; ++i) {
    const int n = 3 + i % 20;
    const double cx = u(rng) * 30, cy = u(rng), rad = std::abs(u(rng)) + 1e-3, a0 = u(rng);
    const std::vector<Point> q = regular_outline(n, {cx, cy}, rad, a0);
    Point p{cx + u(rng) * rad / 150, cy + u(rng) * rad / 150};
    if (i % 3 == 1) p = q[std::size_t(i) % q.size()];
    ASSERT_EQ(outline_distance(q, p), every_edge(q, p)) << "case " << i << ", " << n << " corners";
  }
}

// A caller that cares only for what lies within some bound gets the very
// measure below it, inside an outline too, and nothing nearer than the bound
// beyond it: at bounds just either side of the measure, nought, and none.
TEST(OutlineDistance, WithinABoundIsTheSameMeasure) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-300, 300);
  int beyond = 0;
  for (int i = 0; i < 20000; ++i) {
    const int n = 1 + i % 9;
    const double cx = u(rng) * 30, cy = u(rng), rad = std::abs(u(rng)) + 1e-3, a0 = u(rng);
    const std::vector<Point> q = regular_outline(n, {cx, cy}, rad, a0);
    // Points inside, on a corner, and out to a few radii away.
    Point p{cx + u(rng) * rad / 100, cy + u(rng) * rad / 100};
    if (i % 5 == 1) p = q[std::size_t(i) % q.size()];
    const double exact = outline_distance(q, p);
    const double gap = std::abs(exact);
    const double bounds[] = {std::nextafter(exact, 1e300), std::nextafter(exact, -1e300), exact, 0, gap * 0.5,
                             gap * 2, std::numeric_limits<double>::infinity()};
    for (const double far : bounds) {
      const double got = outline_distance(q, p, far);
      if (exact < far) ASSERT_EQ(got, exact) << "case " << i << ", bound " << far;
      else ASSERT_GE(got, far) << "case " << i << ", bound " << far;
      beyond += got == std::numeric_limits<double>::infinity() ? 1 : 0;
    }
  }
  EXPECT_GT(beyond, 1000);  // the bound did cut the measure short
}

}  // namespace
}  // namespace wb
