// Where a point fixed to a body will be, which the autopilot asks for every
// point of every body it meets at every frame it looks at, is to the bit what
// the plain sums give, whether the motion is worked out once for many points
// or for one: turning bodies, orbits, falls, and the anchor of a turning body,
// which keeps its place without its turn's sines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/course.h"

namespace wb {
namespace {

// The plain form: the turn, the fall and the path, all from the body.
Point plain(const CourseBody& b, Point p, double t) {
  if (b.spin != 0) {
    const double a = b.spin * t, c = std::cos(a), s = std::sin(a);
    const double dx = p.x - b.pos.x, dy = p.y - b.pos.y;
    p = {b.pos.x + c * dx - s * dy, b.pos.y + s * dx + c * dy};
  }
  p.y += 0.5 * b.fall * t * (t + b.fall_step);
  const double w = b.turn;
  if (std::abs(w * t) < 1e-6) return {p.x + b.v.x * t, p.y + b.v.y * t};
  const double sn = std::sin(w * t) / w, cs = (1 - std::cos(w * t)) / w;
  return {p.x + sn * b.v.x - cs * b.v.y, p.y + sn * b.v.y + cs * b.v.x};
}

CourseBody body(Point pos, Point v, double spin, double turn, double fall) {
  CourseBody b;
  b.pos = pos;
  b.v = v;
  b.spin = spin;
  b.turn = turn;
  b.fall = fall;
  b.fall_step = fall != 0 ? 1.0 / 30 : 0;
  return b;
}

bool same(Point a, Point b) {
  return std::signbit(a.x) == std::signbit(b.x) && std::signbit(a.y) == std::signbit(b.y) && a.x == b.x && a.y == b.y;
}

TEST(CoursePredict, IsToTheBitThePlainSums) {
  struct Case {
    const char* what;
    CourseBody b;
  };
  const Case cases[] = {
      {"standing still", body({812.5, 301.25}, {0, 0}, 0, 0, 0)},
      {"sliding", body({812.5, 301.25}, {-180, 12.5}, 0, 0, 0)},
      {"a turning bar", body({4410.75, 233.5}, {0, 0}, 2.7, 0, 0)},
      {"a turning bar carried along", body({4410.75, 233.5}, {-90, 40}, -1.3, 0, 0)},
      {"an orbit", body({1500, 200}, {120, -60}, 0, 3.1, 0)},
      {"an orbit turning as it goes", body({1500, 200}, {120, -60}, 0.8, -2.2, 0)},
      {"a shot falling back", body({900, 100}, {300, -400}, 0, 0, 490)},
      {"a turning body at nought along x", body({0, 250}, {50, 0}, 1.5, 0, 0)},
      {"a turning body at minus nought", body({-0.0, -0.0}, {-0.0, -0.0}, 1.5, 0, 0)},
  };
  for (const Case& c : cases) {
    const CourseBody& b = c.b;
    // The anchor, points about it, and the points of a box beside it.
    const std::vector<Point> points = {b.pos, {b.pos.x + 30, b.pos.y}, {b.pos.x, b.pos.y - 45.5},
                                       {b.pos.x - 12.25, b.pos.y + 7}, {b.pos.x + 200, b.pos.y + 300}};
    for (int j = 0; j <= 48; ++j) {
      const double t = j / 30.0;
      const CourseAt then = course_at(b, t);
      for (const Point& p : points) {
        const Point want = plain(b, p, t);
        EXPECT_TRUE(same(course_predict(b, p, t), want)) << c.what << ", frame " << j << ", point " << p.x << "," << p.y;
        EXPECT_TRUE(same(course_predict(then, p), want)) << c.what << ", frame " << j << ", point " << p.x << "," << p.y;
      }
    }
  }
}

}  // namespace
}  // namespace wb
