#include "app/lookahead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/checked_int.h"
#include "engine/engine.h"
#include "flow/game.h"

namespace wb {

namespace {

constexpr int kColumns = kLookColumns;  // looked at ...
constexpr double kStep = 0.1;      // ... this many seconds apart
constexpr double kBin = 16;        // units: the heights are told apart this finely
constexpr int kReach = 3;          // bins: how far a climb or a dive takes the hero in a step
constexpr double kMargin = 4;      // units of room kept from every shape
constexpr double kStill = 5;       // units/s: slower than this a body counts as standing

// The heights a fixture blocks at the hero's column: its shape within the
// slab the hero's body sweeps there, widened by the hero's reach.
bool slice(const FixtureShape& f, double x, double reach, double& y0, double& y1) {
  if (f.circle) {
    const double dx = std::abs(f.centre.x - x), rr = f.radius + reach;
    if (dx >= rr) return false;
    const double half = std::sqrt(rr * rr - dx * dx);
    y0 = f.centre.y - half;
    y1 = f.centre.y + half;
    return true;
  }
  const double xl = x - reach, xr = x + reach;
  y0 = 1e18;
  y1 = -1e18;
  const std::size_t n = f.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = f.points[i], b = f.points[(i + 1) % n];
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x;
    if (std::abs(dx) < 1e-9) {
      if (a.x < xl || a.x > xr) continue;
    } else {
      double ta = (xl - a.x) / dx, tb = (xr - a.x) / dx;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) continue;
    }
    const double ya = a.y + (b.y - a.y) * t0, yb = a.y + (b.y - a.y) * t1;
    y0 = std::min({y0, ya, yb});
    y1 = std::max({y1, ya, yb});
  }
  if (y0 > y1) return false;
  y0 -= reach;
  y1 += reach;
  return true;
}

// How far the farthest of the points lies from `from`, as the largest of
// their hypots: hypot, which is dear, is taken only of those whose squares
// come within rounding of the largest square (all of them when a square is
// not finite), and the others cannot be the largest.
double farthest(const std::vector<Point>& points, Point from, double out) {
  double most = 0;
  bool finite = true;
  for (const Point& p : points) {
    const double dx = p.x - from.x, dy = p.y - from.y, sq = dx * dx + dy * dy;
    finite = finite && std::isfinite(sq);
    most = std::max(most, sq);
  }
  const double within = finite ? most * (1 - 1e-9) : -1;
  for (const Point& p : points) {
    const double dx = p.x - from.x, dy = p.y - from.y;
    if (!finite || dx * dx + dy * dy >= within) out = std::max(out, std::hypot(dx, dy));
  }
  return out;
}

}  // namespace

bool WayAhead::leads_on(double y) const {
  if (open_.empty()) return true;
  const long b = std::lround(std::floor((y - top_) / bin_));
  return b >= 0 && b < long(open_.size()) && open_[std::size_t(b)];
}

std::array<double, kLookColumns> look_ahead_times(double t0) {
  std::array<double, kLookColumns> times{};
  for (int c = 0; c < kColumns; ++c) times[c] = t0 + kStep * c;
  return times;
}

WayAhead look_ahead(const Game& g, const Course& course, const LookaheadSpec& spec) {
  WayAhead way;
  // The heights a path may take: below the ceiling, as far beyond the
  // screen's edges as the search lets it.
  const double lo = std::max(spec.top - spec.radius, spec.cap + spec.radius), hi = spec.bottom + spec.radius;
  if (!(hi > lo) || !(spec.radius > 0) || !spec.camera) return way;
  const int bins = int(std::ceil((hi - lo) / kBin));
  way.top_ = lo;
  way.bin_ = kBin;
  // The first where the horizon ends: between it and the next lie some frames the search does not fly.
  const std::array<double, kColumns> times = look_ahead_times(spec.t0);
  std::array<double, kColumns> xs{};
  for (int c = 0; c < kColumns; ++c) xs[c] = spec.x0 + spec.pace * kStep * c;
  const double x_first = std::min(spec.x0, xs[kColumns - 1]), x_last = std::max(spec.x0, xs[kColumns - 1]);

  // clear[c * bins + b]: the band b is clear of every shape at column c.
  std::vector<char> clear(std::size_t(kColumns * bins), 1);
  std::array<Point, kColumns> shift{};
  FixtureShape moved;
  // A body's motion at each column, once known (room kept for them all).
  std::array<CourseAt, kColumns> at;
  std::array<bool, kColumns> at_known{};
  std::optional<TweenedNow> own;
  if (!spec.tweened) own.emplace(g.engine.tweens);
  const TweenedNow& tweened = spec.tweened ? *spec.tweened : *own;
  CourseBody m;
  for (std::size_t index = 0; index < course.bodies().size(); ++index) {
    const CourseBody& b = course.bodies()[index];
    const bool stomp = b.harm == ContactHarm::Stomp;
    if (!(b.reach > 0) || (b.harm != ContactHarm::Deadly && b.harm != ContactHarm::BoundDeadly && !stomp)) continue;
    // Only what stands, turns in place, moves at a steady speed or by a
    // known rule: another mover's measured flight says little so far on.
    shift.fill({0, 0});
    // Its motion alone, written into one scratch body.
    copy_course_motion(b, m);
    const BodyForecast* taken =
        spec.forecasts && index < spec.forecasts->size() && (*spec.forecasts)[index].asked ? &(*spec.forecasts)[index] : nullptr;
    if (taken) shift = taken->shift;
    if (const Forecast f = taken ? taken->known : forecast_shift(g, tweened, b, *spec.camera, times, shift)) {
      m.v.y = 0;
      if (f.x) m.v.x = 0;
      m.turn = 0;
    } else if ((std::hypot(b.v.x, b.v.y) > kStill && !moves_steadily(b)) || b.fall != 0) {
      continue;
    }
    double moves = std::abs(m.v.x) * times[kColumns - 1];
    for (const Point& d : shift) moves = std::max(moves, std::abs(d.x));
    // Its motion at each column, worked out once for all its fixtures and
    // points. A turn moves every point as course_predict moves it, and
    // leaves the anchor where it is (a place off nought, plus or less a
    // finite turn's products with nought): a body whose every shape is a
    // round one about its anchor needs no turn's sines.
    bool anchored = true;
    for (const FixtureShape& f0 : b.fixtures)
      anchored = anchored && f0.circle && f0.centre.x == m.pos.x && f0.centre.y == m.pos.y;
    anchored = anchored && m.pos.x != 0 && m.pos.y != 0;
    at_known.fill(false);
    auto motion = [&](int c) -> const CourseAt& {
      if (!at_known[c]) {
        at[c] = course_at(m, times[c], m.spin != 0 && !(anchored && std::isfinite(m.spin * times[c])));
        at_known[c] = true;
      }
      return at[c];
    };
    for (const FixtureShape& f0 : b.fixtures) {
      // Its reach out from the body's anchor, which a turn sweeps round.
      const double out = farthest(
          f0.points, m.pos, f0.circle ? std::hypot(f0.centre.x - m.pos.x, f0.centre.y - m.pos.y) + f0.radius : 0);
      if (m.pos.x + moves + out + b.reach < x_first || m.pos.x - moves - out - b.reach > x_last) continue;
      for (int c = 0; c < kColumns; ++c) {
        // Moved into one scratch shape, whose points keep their room.
        const CourseAt& then = motion(c);
        moved.circle = f0.circle;
        moved.centre = f0.centre;
        moved.radius = f0.radius;
        moved.points.assign(f0.points.begin(), f0.points.end());
        if (moved.circle) {
          moved.centre = course_predict(then, moved.centre);
          moved.centre.x += shift[c].x;
          moved.centre.y += shift[c].y;
        } else {
          for (Point& q : moved.points) {
            q = course_predict(then, q);
            q.x += shift[c].x;
            q.y += shift[c].y;
          }
        }
        double y0, y1;
        if (!slice(moved, xs[c], b.reach, y0, y1)) continue;
        if (stomp) {
          // Met from the side it may be stomped, it only throws the hero back.
          const double anchor = course_predict(then, m.pos).y + shift[c].y;
          if (b.stomp_above) y0 = std::max(y0, anchor);
          else y1 = std::min(y1, anchor);
        }
        y0 -= kMargin;
        y1 += kMargin;
        // Held to the bands (a layout's shape may lie 1e20 away, or at NaN):
        // a band past either end, or none at all, blocks nothing.
        const int b0 = checked_int(std::floor((y0 - lo) / kBin), 0, bins, bins);
        const int b1 = checked_int(std::floor((y1 - lo) / kBin), -1, bins - 1, -1);
        for (int k = b0; k <= b1; ++k) {
          // A band is blocked when its middle is: the bands are finer than the hero.
          const double y = lo + (k + 0.5) * kBin;
          if (y > y0 && y < y1) clear[std::size_t(c * bins + k)] = 0;
        }
      }
    }
  }

  // From the far end back: a band leads on when it is clear and some band in
  // reach at the next column does; the first column is where the hero is.
  // The bands (each 0 or 1) lie kReach in from either end of a row of
  // noughts, so that every band's reach is the same run of the row.
  const std::size_t rows = std::size_t(bins) + 2 * kReach;
  std::vector<char> ok(rows, 0), prev(rows, 0);
  std::copy(clear.begin() + std::ptrdiff_t((kColumns - 1) * bins), clear.end(), ok.begin() + kReach);
  for (int c = kColumns - 2; c >= 0; --c) {
    const char* const next = ok.data();
    const char* const here = clear.data() + std::size_t(c * bins);
    char* const out = prev.data() + kReach;
    for (int k = 0; k < bins; ++k) {
      char near = 0;
      for (int d = 0; d <= 2 * kReach; ++d) near |= next[k + d];
      out[k] = char(near & here[k]);
    }
    ok.swap(prev);
  }
  way.open_.assign(ok.begin() + kReach, ok.begin() + kReach + bins);
  return way;
}

}  // namespace wb
