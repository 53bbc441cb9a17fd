#include "app/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/armour.h"
#include "app/clear_heights.h"
#include "app/forecast.h"
#include "app/grain.h"
#include "app/key_index.h"
#include "app/lookahead.h"
#include "app/outline_reach.h"
#include "engine/checked_int.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "flow/tweak.h"
#include "gameplay/ai.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "layout/runtime.h"

namespace wb {

namespace {

constexpr int kBeam = 128;
constexpr int kTapGap = 2;        // frames between taps: a tap's touch ends after its frame
// Units: paths closer than this in place (and speed) are one. Which paths a
// merge keeps changes which ones the beam keeps: when nothing lives through,
// a finer grain is tried before the widened search.
constexpr double kYBucket = 10, kYBucketFine = 5;
constexpr double kVBucket = 60;   // units/s
constexpr double kBand = 20;      // units: a widened search keeps the best path of every band this high
constexpr int kLookFrames = 48;   // frames the look past the horizon reaches
constexpr int kSweptFrames = 8;   // frames: how far ahead the place a step moves the hero to is tested too
constexpr double kNear = 40;      // units: closer than this to a hazard costs
constexpr double kMarginBase = 3;     // units of safety at once ...
constexpr double kMarginGrowth = 0.2; // ... and this much more a frame ahead (the guess ages)
constexpr double kSureGrowth = 0.1;  // the same for what stands still or moves by a known rule
constexpr double kDeadEnd = 2000;       // what ending the horizon at a height that leads nowhere costs
constexpr double kKnockBack = 400;      // a supersized touch that knocks the serpent back
constexpr double kBossStomp = 10;       // what a stomp on a boss is worth, against a coin's 1
// Cost a frame of being a whole screen from its middle. Shooters aim at the
// hero and their shots are unseen until fired: a hero lured to the top by
// coins has no room left to dodge one coming up at it. In a boss fight, or
// with something to stomp on the way, the pull is weak: it must climb to
// what it fights.
constexpr double kMidPull = 15;
constexpr double kMidPullStomp = 2;
// Upright followers (ai "follow", follow_no_rotate) close on the hero's
// height each frame: each path carries where the nearest few would be had the
// hero flown it. (One that turns toward the hero changes shape as it goes and
// is taken at its measured motion, as before.)
constexpr int kFollowMax = 4;
constexpr double kFollowBucket = 20;  // units: paths with followers this close are one
// A safe bound (a ceiling) stops the hero and throws it back with the
// bounce of the hero's body; slower than a metre a second it just stops.
constexpr double kBoundBounce = 0.4;
constexpr double kBounceAbove = 30;  // units/s
constexpr double kBoundCost = 30;    // what meeting it costs a path

// A span of milliseconds as the whole frames it covers, held far past any
// search's reach: a layout's grow_duration of 1e300 makes no int out of range.
int whole_frames(double ms, double dt) {
  constexpr int kMost = 1 << 24;
  return checked_int(std::floor(ms / 1000 / dt), -kMost, kMost, 0);
}

// A fixture's shape at one frame: a circle, or a polygon whose points lie in
// the frame's shared list of points (so a piece owns no memory of its own).
struct Shape {
  bool circle = false, sensor = false;
  Point centre{0, 0};
  double radius = 0;
  std::uint32_t first = 0, count = 0;  // the polygon's points
};

// An upright box around a shape.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Whether p lies further than `far` from the box, and so from all it holds
  // (by more than any rounding of the distance to the shape itself).
  bool beyond(Point p, double far) const {
    const double gx = std::max(std::max(x0 - p.x, p.x - x1), 0.0), gy = std::max(std::max(y0 - p.y, p.y - y1), 0.0);
    const double f = far + 1e-3;
    return gx * gx + gy * gy > f * f;
  }
};

// One fixture the hero may meet in the horizon, at each frame it is near.
struct Piece {
  ContactHarm harm;
  double reach;        // the radius of the hero fixture that meets it
  double value;        // pick-ups: what taking it is worth
  std::uint64_t body;  // body id (one stomp or pick-up per body)
  int slot;            // pick-ups and stomps: the bit that marks them taken
  bool stomp_above;
  Shape shape;         // where it is at that frame
  double anchor_y;     // the body's anchor then (stomps: above or below it)
  double y0, y1;       // the hero's y range that can reach it then
  Box box;             // the shape's box then
  int follow = -1;     // a follower: its index; the shape stands at anchor_y, moved to the path's follower
  bool yields = false; // a hazard an armoured hero goes through (a floor hurts a blinking one still)
  bool knock = false;  // the serpent: a supersized hero's touch knocks it back
  double grow = 0;     // a supersize power-up: its seconds
  bool sure = false;   // it stands still or moves by a known rule: where it is needs no growing margin
  bool boss = false;   // a boss stomped stays, and hurts from below as before
};

// A body that moves only to keep the hero's height, follow_speed a frame.
struct Follower {
  double y, speed;
};

// Heights a safe bound (a ceiling) fills across the hero's way at one frame.
struct Span {
  double y0, y1;
};

// A path the search follows. Where the followers would be on it is kept
// beside it (Chase), only in a level that has them.
struct Node {
  double y, vy;
  int since_tap;
  bool first_tap;
  double score;
  std::uint64_t taken;  // slots taken on this path
  int armour = 0, big = 0;  // frames until the hero on this path can be hurt again, and until it shrinks
};

// The followers' anchors on a path.
using Chase = std::array<double, kFollowMax>;

// A path one frame on, as the search first meets it: the path of the frame
// it comes from, whether it tapped, and what the frame's step changed. All
// else is its parent's, so a step is a few words until it is kept, and only
// the paths kept are written out whole.
struct Step {
  double score, y, vy;
  std::uint32_t parent;  // in the frame's paths
  bool tap;
  std::uint8_t grade;  // its merge key's low part: the taps' pace, the first tap, the armour and growth it has

  // A step that ran into a safe bound: the hero stops at it and is thrown
  // back. Meeting it is no death, but it leaves no room to dodge what comes
  // at the hero from its side, and a good player does not fly there for long.
  void bump(const Span& w, double was, double r) {
    if (y + r <= w.y0 || y - r >= w.y1) return;
    const bool from_below = was > (w.y0 + w.y1) / 2;
    y = from_below ? w.y1 + r : w.y0 - r;
    if ((from_below && vy < 0) || (!from_below && vy > 0)) vy = std::abs(vy) > kBounceAbove ? -kBoundBounce * vy : 0;
    score -= kBoundCost;
  }
};

// A grain's best step and its score, side by side: the merge compares a
// later step with it and the ranking sorts by it without a look back into
// the steps.
struct Ranked {
  double score;
  std::uint32_t at;  // in the frame's steps
};

// Merged: a grain's first step, or a better one later, stands for it. The
// merge numbers the grains as they come, so a new grain's number is the
// count of grains so far; `best` takes each grain's step. On its own, its
// loop's values held in registers rather than shared with the whole search.
[[gnu::noinline]] std::size_t merge_steps(const Step* step, std::size_t kids, const Grain& y_grain, GrainMemo& v_memo,
                                          const Chase* chase, const Grain& follow_grain, KeyIndex& merged,
                                          Ranked* best) {
  merged.clear();
  KeyIndex::Run merge(merged, kids);
  // A level with followers keys its steps by where they are too; one loop
  // for each, so the other asks nothing of them. The heights' grains are
  // taken two steps at a time.
  auto run = [&](auto followed) {
    Ranked* fresh = best;
    auto put = [&](std::size_t k, long long y_count) [[gnu::always_inline]] {
      const Step& c = step[k];
      long long key = (y_count * 4096 + v_memo.of(c.vy)) * 16 + c.grade;
      if constexpr (followed)
        key = key * 64 + std::clamp(follow_grain.of(chase[c.parent][0] - c.y), -31LL, 31LL) + 32;
      const std::size_t grains = merge.size(), i = merge.number(key);
      if (i == grains) *fresh++ = {c.score, std::uint32_t(k)};  // a new grain's place is the next
      else if (c.score > best[i].score) best[i] = {c.score, std::uint32_t(k)};
    };
    std::size_t k = 0;
    for (; k + 1 < kids; k += 2) {
      const auto [a, b] = y_grain.of_pair(step[k].y, step[k + 1].y);
      put(k, a);
      put(k + 1, b);
    }
    if (k < kids) put(k, y_grain.of(step[k].y));
  };
  if (chase) run(std::true_type{});
  else run(std::false_type{});
  return merge.size();
}

// A height folded back into [lo, hi] as a bounce off both ends would.
double fold(double y, double lo, double hi) {
  const double span = hi - lo;
  if (!(span > 0)) return y;
  // fmod, which is dear, only where the height is more than a bounce away:
  // within one, what it gives is the height itself, and between one and two
  // the height less one whole bounce (2 * span), a subtraction that is exact.
  const double whole = 2 * span, from = y - lo;
  double u;
  if (from > -whole && from < whole) u = from;
  else if (from >= whole && from < 2 * whole) u = from - whole;
  else u = std::fmod(from, whole);
  if (u < 0) u += 2 * span;
  return u <= span ? lo + u : hi - (u - span);
}

// A ball's court: the faces of the paddles (bodies that meet hazards) on
// either side of it; none found, the whole level.
struct Court {
  double x0 = -1e18, x1 = 1e18;
};

// The paddles: bodies other than balls that meet hazards. Found once a
// frame, at the first ball that asks.
struct Paddles {
  std::vector<const CourseBody*> bodies;
  bool known = false;
};

const std::vector<const CourseBody*>& paddles_of(const std::vector<CourseBody>& bodies, Paddles& p) {
  if (p.known) return p.bodies;
  p.known = true;
  p.bodies.clear();
  for (const CourseBody& o : bodies) {
    if (object_class(*o.obj) == ObjectClass::Ball) continue;
    for (const auto& f : o.fixtures)
      if (f.category & category_hazard && f.mask & category_hazard) {
        p.bodies.push_back(&o);
        break;
      }
  }
  return p.bodies;
}

Court court_of(const CourseBody& ball, const std::vector<const CourseBody*>& paddles) {
  Court c;
  for (const CourseBody* o : paddles) {
    if (o == &ball) continue;
    if (o->box.x1 <= ball.box.x0) c.x0 = std::max(c.x0, o->box.x1);
    if (o->box.x0 >= ball.box.x1) c.x1 = std::min(c.x1, o->box.x0);
  }
  return c;
}

// Distance from p to a piece's shape, moved dy along y (negative inside a polygon).
double shape_distance(const Shape& s, const std::vector<Point>& pool, Point p, double dy,
                      std::vector<Point>& shifted, double far = std::numeric_limits<double>::infinity()) {
  if (s.circle) return std::hypot(p.x - s.centre.x, p.y - (s.centre.y + dy)) - s.radius;
  const std::span<const Point> points(pool.data() + s.first, s.count);
  if (dy == 0) return outline_distance(points, p, far);
  shifted.assign(points.begin(), points.end());
  for (Point& q : shifted) q.y += dy;
  return outline_distance(shifted, p, far);
}

// How far a ball, flown straight on to p, is off where bouncing between the
// top and the bottom of the screen (the retro bounds, bounce 1) and between
// its court's paddles puts it.
Point ball_shift(const CourseBody& b, const Court& c, Point p, double top, double bottom) {
  const double hw = (b.box.x1 - b.box.x0) / 2, hh = (b.box.y1 - b.box.y0) / 2;
  const double x = c.x0 > -1e17 && c.x1 < 1e17 ? fold(p.x, c.x0 + hw, c.x1 - hw) : p.x;
  return {x - p.x, fold(p.y, top + hh, bottom - hh) - p.y};
}

struct BallFlight {
  const CourseBody* ball;
  std::array<Point, Autopilot::kHorizon + 1> at, straight;  // bouncing, and flown straight on
};

constexpr double kPongLookMs = 150;  // how often a paddle looks for its ball again

// The largest of the shifts' lengths, as the largest of their hypots: hypot,
// which is dear, is taken only of those whose squares come within rounding
// of the largest square (all of them when a square is not finite).
double longest(std::span<const Point> shifts) {
  double most = 0;
  bool finite = true;
  for (const Point& d : shifts) {
    const double sq = d.x * d.x + d.y * d.y;
    finite = finite && std::isfinite(sq);
    most = std::max(most, sq);
  }
  if (most == 0 && finite) return 0;  // every shift nought (or its negative), and so each hypot
  const double within = finite ? most * (1 - 1e-9) : -1;
  double best = 0;
  Point last{NAN, NAN};  // a shift as the one before it has its hypot already
  for (const Point& d : shifts)
    if ((!finite || d.x * d.x + d.y * d.y >= within) && !(d.x == last.x && d.y == last.y)) {
      best = std::max(best, std::hypot(d.x, d.y));
      last = d;
    }
  return best;
}

double pickup_value(const CourseBody& b) {
  if (b.harm == ContactHarm::Cage) return 12;
  if (object_class(*b.obj) == ObjectClass::Powerup) return 4;
  return b.facts.coins;
}

}  // namespace

bool Autopilot::wants_tap(Game& g) {
  const HeroState state = g.avatar_state();
  if (state == HeroState::Ready) return true;  // the first tap starts the run
  if (state != HeroState::Normal || !g.session->myLevel) return false;
  course_.update(g);
  const CourseHero& hero = course_.hero();
  if (!hero.obj || !(hero.body_radius > 0)) return false;
  if (hero.obj->fields.flag("dying")) return false;

  armour_.update(g, course_);
  const double dt = 1.0 / std::max(1, g.engine.clock.fps());
  const int armour0 = whole_frames(armour_.armour_ms(), dt), big0 = whole_frames(armour_.big_ms(), dt);
  const double speed = g.session->myLevel->fields.number("level_speed", 0);
  const bool reversed = g.session->myLevel->flag("gravity_reverse");
  const bool big = hero.obj->fields.flag("supersized");
  const double gy = g.physics.gravity().y * kUnitsPerMetre * g.physics.gravity_scale(*hero.obj);
  const double jump = g.tweak.avatar.jump_speed * (big ? 2 : 1);
  const double bounce = g.tweak.npc.bounce_speed, lowest = g.tweak.avatar.jump_lowest_speed;
  const Point top_left = g.physics.content_to_world(0, 0);
  const Point bottom_right = g.physics.content_to_world(g.engine.stage.content_width, g.engine.stage.content_height);
  const double top = std::min(top_left.y, bottom_right.y), bottom = std::max(top_left.y, bottom_right.y);
  const double mid = (top + bottom) / 2, r = hero.body_radius;
  const double x0 = hero.pos.x;
  // Across the screen: the hero is held at its place, which runs on with the
  // camera; away from it (coming back after a save point, a fight moving it
  // to the other side) it closes in at the pace it had. Held there, the pace
  // it had is the camera's, whatever the level's speed says.
  const Layer* player = g.session->myLevel->find_layer(layer_name::Player);
  const double place = (player ? player->offset.x : 0) + g.engine.stage.content_width * g.globals.Avatar_globals->restrict_x_pct;
  const double gap = place - hero.obj->x;
  std::array<double, kHorizon> hxs{};
  // Held at its place, the hero runs on at the pace it had, and its place
  // on the screen glides as a fight's timed entry moves it.
  const CameraRun camera(g, kHorizon + kLookFrames);
  const TweenedNow tweened(g.engine.tweens);
  const double W = g.engine.stage.content_width, now_ms = g.engine.clock.now_ms();
  for (int j = 0; j < kHorizon; ++j) {
    const double t = dt * (j + 1);
    if (std::abs(gap) < 2) {
      const double to = ctrans_value_ahead(g.ctrans, now_ms, *g.globals.Avatar_globals, "restrict_x_pct", 1000 * t)
                            .value_or(g.globals.Avatar_globals->restrict_x_pct);
      hxs[j] = x0 + (hero.moved ? hero.moved->x : speed) * t + W * (to - g.globals.Avatar_globals->restrict_x_pct);
    } else {
      const double closing = hero.moved ? std::max(0.0, (gap > 0 ? 1 : -1) * (hero.moved->x - speed)) : 0;
      hxs[j] = x0 + speed * t + (gap > 0 ? 1 : -1) * std::min(std::abs(gap), closing * t);
    }
  }
  const double xlo = std::min(x0, *std::min_element(hxs.begin(), hxs.end())),
               xhi = std::max(x0, *std::max_element(hxs.begin(), hxs.end()));

  // What lies on the way, frame by frame, the polygons' points in one list,
  // and the safe bounds across the hero's way each frame: the heights it
  // cannot enter. The lists keep their room from one frame to the next.
  static thread_local std::array<std::vector<Piece>, kHorizon> at;
  static thread_local std::array<std::vector<Span>, kHorizon> walls;
  static thread_local std::vector<Point> pool, shifted;
  for (auto& pieces : at) pieces.clear();
  for (auto& spans : walls) spans.clear();
  pool.clear();
  Paddles paddles;
  std::array<double, kHorizon> times{};
  for (int j = 0; j < kHorizon; ++j) times[j] = dt * (j + 1);
  // A body forecast for the search is forecast at the look's times past the
  // horizon in the same call, which the look then takes as it is.
  std::array<double, kHorizon + kLookColumns> all_times{};
  std::copy(times.begin(), times.end(), all_times.begin());
  const std::array<double, kLookColumns> look_times = look_ahead_times(dt * kHorizon);
  std::copy(look_times.begin(), look_times.end(), all_times.begin() + kHorizon);
  static thread_local std::vector<BodyForecast> forecasts;
  forecasts.assign(course_.bodies().size(), BodyForecast{});
  std::array<Point, kHorizon + kLookColumns> shift{};

  // Every ball's flight from now (at[0]) to the horizon: where the balls
  // go, and what the paddles chase.
  std::vector<BallFlight> balls;
  for (const CourseBody& o : course_.bodies()) {
    if (object_class(*o.obj) != ObjectClass::Ball) continue;
    BallFlight f{&o, {}, {}};
    const Court c = court_of(o, paddles_of(course_.bodies(), paddles));
    for (int k = 0; k <= kHorizon; ++k) {
      const Point p = course_predict(o, o.pos, dt * k), d = ball_shift(o, c, p, top, bottom);
      f.straight[k] = p;
      f.at[k] = {p.x + d.x, p.y + d.y};
    }
    balls.push_back(f);
  }

  std::vector<Follower> followers;
  int slots = 0;
  std::unordered_map<std::uint64_t, int> slot_of;
  // An armoured hero meets what it will meet once the armour is gone; the
  // paths know until when they go through it.
  const bool armoured = armour0 > 0;
  for (const CourseBody& b : course_.bodies()) {
    const ContactHarm harm = armoured ? unarmoured_harm(b) : b.harm;
    double body_reach = b.reach;
    if (armoured)
      for (const FixtureShape& f : b.fixtures) body_reach = std::max(body_reach, unarmoured_reach(g, f));
    if (!(body_reach > 0)) continue;
    if (b.harm == ContactHarm::BoundSafe && b.solid_reach > 0) {
      for (const FixtureShape& f : b.fixtures) {
        bool stops = false;
        for (const auto& h : hero.fixtures)
          stops = stops || (!h.sensor && fixtures_meet(f.category, f.mask, h.category, h.mask));
        if (f.sensor || f.points.empty() || !stops) continue;
        // The box its points fill t seconds on. A tiled bound's copies cover
        // the whole way: where it stands is enough, as for one standing still.
        const bool stands = b.period > 0 || (b.v.x == 0 && b.v.y == 0 && b.spin == 0 && b.turn == 0);
        auto box_at = [&](double t) {
          Aabb q{1e18, 1e18, -1e18, -1e18};
          for (const Point& q0 : f.points) {
            const Point p = stands ? q0 : course_predict(b, q0, t);
            q = {std::min(q.x0, p.x), std::min(q.y0, p.y), std::max(q.x1, p.x), std::max(q.y1, p.y)};
          }
          return q;
        };
        const Aabb at_rest = box_at(0);
        if (stands && (at_rest.x1 < xlo || at_rest.x0 > xhi)) continue;
        for (int j = 0; j < kHorizon; ++j) {
          const Aabb q = stands ? at_rest : box_at(dt * (j + 1));
          if (q.x0 <= hxs[j] && hxs[j] <= q.x1) walls[j].push_back({q.y0, q.y1});
        }
      }
      continue;
    }
    const bool deadly = harm == ContactHarm::Deadly || harm == ContactHarm::BoundDeadly;
    const bool stomp = harm == ContactHarm::Stomp;
    const bool pickup = harm == ContactHarm::Pickup || harm == ContactHarm::Cage;
    if (!deadly && !stomp && !pickup) continue;
    // A follower's measured climb or dive is its chase of the hero so far:
    // the paths say where it goes next.
    int follow = -1;
    const bool near = b.box.x1 + body_reach + kNear >= xlo - r && b.box.x0 - body_reach - kNear <= xhi + r;
    const BodyFacts& facts = b.facts;
    if (deadly && near && facts.ai == BodyFacts::Ai::Follow && facts.follow_no_rotate && !facts.dying &&
        followers.size() < kFollowMax) {
      follow = int(followers.size());
      followers.push_back({b.pos.y, facts.follow_speed});
    }
    // A pong paddle chases the height of the ball it chose, within its limits.
    const bool pong = deadly && facts.ai == BodyFacts::Ai::Pong && !facts.dying;
    // How far it moves, frame by frame, beyond its motion: nought all the
    // way unless `lifted` (its room kept, not cleared, from body to body).
    static thread_local std::array<Point, kHorizon> lift;
    bool lifted = false;
    // A wave the camera or the clock drives, a tween, a flapping enemy's
    // rhythm: known all the way.
    Forecast known;
    if (follow < 0 && !pong) {
      // A forecast leaves the shifts of a body it does not know as they
      // were (all nought), so they are cleared only after one it knew.
      known = forecast_shift(g, tweened, b, camera, all_times, shift);
      BodyForecast& taken = forecasts[std::size_t(&b - course_.bodies().data())];
      taken.asked = true;
      taken.known = known;
      if (known) {
        std::copy_n(shift.begin(), kHorizon, lift.begin());
        lifted = true;
        std::copy_n(shift.begin() + kHorizon, kLookColumns, taken.shift.begin());
        shift.fill({0, 0});
      }
    }
    std::optional<CourseBody> still;
    if (follow >= 0 || pong || known) {
      still = course_motion(b);
      still->v.y = 0;  // it may drift along x as it goes
      if (known.x) still->v.x = 0;
      still->turn = 0;
    }
    const CourseBody& m = still ? *still : b;
    double drift = std::hypot(m.v.x, m.v.y) * dt * (kHorizon + 1);
    if (known) drift = std::max(drift, longest(lift));
    if (object_class(*b.obj) == ObjectClass::Ball) {
      for (const BallFlight& f : balls)
        if (f.ball == &b) {
          lifted = true;
          for (int j = 0; j < kHorizon; ++j) {
            const Point p = f.straight[j + 1];
            lift[j] = {f.at[j + 1].x - p.x, f.at[j + 1].y - p.y};
          }
        }
    } else if (pong) {
      // Every 150 ms it looks again for the ball nearest along x (within
      // 0.4 of the width), so it may turn to another; between looks it
      // closes on the height its ball had when the frame began.
      const double W = g.engine.stage.content_width, H = g.engine.stage.content_height;
      const double step = b.obj->fields.number("pong_speed", 0), now = g.globals.Frametime_total_ms;  // the paddle's clock
      const DisplayRef chosen = b.obj->fields.object("best_ball");
      const BallFlight* ball = nullptr;
      for (const BallFlight& f : balls)
        if (chosen && f.ball->obj == chosen) ball = &f;
      std::optional<double> timer = b.obj->fields.number_opt("best_ball_timer");
      double y = b.pos.y;
      for (int j = 0; j < kHorizon; ++j) {
        const double at_ms = now + 1000 * dt * (j + 1);
        if (!timer || *timer < at_ms) {
          timer = at_ms + kPongLookMs;
          ball = nullptr;
          double best = 0.4 * W;
          for (const BallFlight& f : balls)
            if (const double d = std::abs(f.at[j].x - b.pos.x); d < best) {
              best = d;
              ball = &f;
            }
        }
        const double target = std::clamp(ball ? ball->at[j].y : 0.5 * H, 0.1 * H, 0.9 * H);
        y = y < target ? std::min(y + step, target) : std::max(y - step, target);
        lift[j] = {0, y - b.pos.y};
        lifted = true;
      }
    }
    const double reach_any = body_reach + kNear + drift;
    // What each of its pieces says of the body, the same at every frame.
    const bool boss = g.session->Boss_npc == b.obj || facts.boss;
    const double value = pickup ? pickup_value(b) : boss ? kBossStomp : 3;
    const bool yields = (deadly || stomp) && facts.harm_big != harm;
    const bool sure = static_cast<bool>(known) || moves_steadily(b) ||
                      (b.v.x == 0 && b.v.y == 0 && b.spin == 0 && b.turn == 0 && b.fall == 0 &&
                       object_class(*b.obj) != ObjectClass::Ball);
    const bool knock = facts.head != nullptr;
    const double grow_s = pickup && object_class(*b.obj) == ObjectClass::Powerup ? facts.grow : 0;
    // Its motion at each frame, worked out once for all its fixtures and points.
    static thread_local std::array<CourseAt, kHorizon> motions;
    std::array<bool, kHorizon> moved_at{};
    // A body with no motion of its own (one standing, or one whose moves
    // the lift carries) is where it is at every frame: nought times any
    // time, so its motion is worked out once for them all.
    const bool motionless = m.v.x == 0 && m.v.y == 0 && m.turn == 0 && m.spin == 0 && m.fall == 0 &&
                            std::isfinite(m.fall_step);
    bool moved_once = false;
    auto motion_at = [&](int j) -> const CourseAt& {
      if (motionless) {
        if (!moved_once) {
          motions[0] = course_at(m, dt * (j + 1));
          moved_once = true;
        }
        return motions[0];
      }
      if (!moved_at[j]) {
        motions[j] = course_at(m, dt * (j + 1));
        moved_at[j] = true;
      }
      return motions[j];
    };
    for (const FixtureShape& f : b.fixtures) {
      // The body's reach is that of the widest hero fixture meeting any of its
      // fixtures; one fixture's own filter may meet only the solid one.
      double reach = 0;
      for (const auto& h : hero.fixtures)
        if (fixtures_meet(f.category, f.mask, h.category, h.mask)) reach = std::max(reach, h.radius);
      if (armoured) reach = std::max(reach, unarmoured_reach(g, f));
      if (!(reach > 0)) continue;
      double fx0 = f.centre.x - f.radius, fx1 = f.centre.x + f.radius;
      for (const Point& p : f.points) {
        fx0 = std::min(fx0, p.x);
        fx1 = std::max(fx1, p.x);
      }
      if (m.spin != 0) {
        // A turning bar reaches as far as its ends sweep, not only where it points now.
        double reach_out = f.circle ? std::hypot(f.centre.x - m.pos.x, f.centre.y - m.pos.y) + f.radius : 0;
        for (const Point& p : f.points) reach_out = std::max(reach_out, std::hypot(p.x - m.pos.x, p.y - m.pos.y));
        fx0 = std::min(fx0, m.pos.x - reach_out);
        fx1 = std::max(fx1, m.pos.x + reach_out);
      }
      if (fx1 + reach_any < xlo - r || fx0 - reach_any > xhi + r) continue;
      int slot = -1;
      if ((pickup || stomp || knock) && slots < 64) {
        auto [it, fresh] = slot_of.emplace(b.id, slots);
        if (fresh) ++slots;
        slot = it->second;
      }
      for (int j = 0; j < kHorizon; ++j) {
        const double hx = hxs[j];
        const double room = reach + (deadly || stomp ? kNear : 0) + drift;
        if (fx1 + room < hx || fx0 - room > hx) continue;
        Piece p{harm, reach, value, b.id, slot, b.stomp_above,
                Shape{f.circle, f.sensor, f.centre, f.radius, std::uint32_t(pool.size()), 0}, 0, 0, 0, {}};
        p.boss = boss;
        p.yields = yields;
        p.sure = sure;
        p.knock = knock;
        p.grow = grow_s;
        double y0 = 1e18, y1 = -1e18, px0 = 1e18, px1 = -1e18;
        auto grow = [&](Point q) {
          y0 = std::min(y0, q.y);
          y1 = std::max(y1, q.y);
          px0 = std::min(px0, q.x);
          px1 = std::max(px1, q.x);
        };
        const CourseAt& then = motion_at(j);
        if (f.circle) {
          p.shape.centre = course_predict(then, f.centre);
          grow({p.shape.centre.x - f.radius, p.shape.centre.y - f.radius});
          grow({p.shape.centre.x + f.radius, p.shape.centre.y + f.radius});
        } else {
          for (const Point& q : f.points) {
            pool.push_back(course_predict(then, q));
            grow(pool.back());
          }
          p.shape.count = std::uint32_t(f.points.size());
        }
        if (lifted && (lift[j].x != 0 || lift[j].y != 0)) {
          const Point d = lift[j];
          p.shape.centre.x += d.x;
          p.shape.centre.y += d.y;
          for (std::uint32_t i = p.shape.first; i < p.shape.first + p.shape.count; ++i)
            pool[i].x += d.x, pool[i].y += d.y;
          y0 += d.y;
          y1 += d.y;
          px0 += d.x;
          px1 += d.x;
        }
        const double pad = reach + (deadly || stomp ? kNear : 0);
        if (px1 + pad < hx || px0 - pad > hx) {
          pool.resize(p.shape.first);
          continue;
        }
        p.anchor_y = course_predict(then, b.pos).y + (lifted ? lift[j].y : 0.0);
        p.y0 = y0 - pad;
        p.y1 = y1 + pad;
        p.box = {px0, y0, px1, y1};
        if (follow >= 0) {
          p.follow = follow;
          p.y0 = -1e18, p.y1 = 1e18;  // anywhere its chase takes it
        }
        at[j].push_back(std::move(p));
      }
    }
  }

  // Shots not fired yet, where they will fly: a turret's rhythm and line of
  // fire show on the screen, and a hero waiting in that line is hit the
  // moment the shot leaves.
  double shot_reach = 0;
  for (const auto& h : hero.fixtures)
    if (fixtures_meet(category_hazard, category_hero, h.category, h.mask)) shot_reach = std::max(shot_reach, h.radius);
  if (shot_reach > 0) {
    for (const CourseShot& s : course_.shots()) {
      for (int j = 0; j < kHorizon; ++j) {
        const double age = dt * (j + 1) - s.t;
        if (age < 0 || age > s.life) continue;
        const Point c = course_shot_at(s, age);
        const double rad = course_shot_reach(s, age);
        if (c.x + rad + shot_reach + kNear < hxs[j] || c.x - rad - shot_reach - kNear > hxs[j]) continue;
        Piece p{ContactHarm::Deadly, shot_reach, 3, s.shooter, -1, true, Shape{}, c.y, 0, 0, {}};
        p.shape.circle = true;
        p.shape.centre = c;
        p.shape.radius = rad;
        p.box = {c.x - rad, c.y - rad, c.x + rad, c.y + rad};
        p.y0 = c.y - rad - shot_reach - kNear;
        p.y1 = c.y + rad + shot_reach + kNear;
        at[j].push_back(std::move(p));
      }
    }
  }

  bool stomp_ahead = static_cast<bool>(g.session->Boss_npc);
  for (const auto& pieces : at)
    for (const Piece& p : pieces) stomp_ahead = stomp_ahead || p.harm == ContactHarm::Stomp;
  const double mid_pull = stomp_ahead ? kMidPullStomp : kMidPull;

  // The lowest ceiling over the way, for the look past the horizon: no way
  // on leads through it.
  double cap = -1e18;
  for (const CourseBody& b : course_.bodies()) {
    if (b.harm != ContactHarm::BoundSafe || !(b.solid_reach > 0)) continue;
    for (const FixtureShape& f : b.fixtures) {
      if (f.circle || f.sensor || f.points.empty()) continue;
      double fx0 = 1e18, fx1 = -1e18, fy1 = -1e18;
      for (const Point& q : f.points) fx0 = std::min(fx0, q.x), fx1 = std::max(fx1, q.x), fy1 = std::max(fy1, q.y);
      if (fx1 >= xlo - r && fx0 <= xhi + r && fy1 < mid) cap = std::max(cap, fy1);
    }
  }

  // Past the horizon, the heights that do not lead on are all but deaths.
  LookaheadSpec ahead;
  ahead.t0 = dt * kHorizon;
  ahead.x0 = hxs[kHorizon - 1];
  ahead.pace = (hxs[kHorizon - 1] - hxs[kHorizon - 2]) / dt;
  ahead.camera = &camera;
  ahead.tweened = &tweened;
  ahead.radius = r;
  ahead.top = top;
  ahead.bottom = bottom;
  ahead.cap = cap;
  ahead.forecasts = &forecasts;
  const WayAhead way = look_ahead(g, course_, ahead);

  // The search: every path alive at a frame, merged when alike, the best
  // kept. Kept by score alone, the beam can lose every path through a gap
  // whose reward lies beyond what it has met so far (a gate passing from
  // behind, its coin not yet reached): when nothing lives through, or
  // nothing that does ends where the way leads on, it searches again
  // keeping the best path of every height band too.
  struct Outcome {
    bool survived = false, leads_on = false, tap = false;
    int dead_frame = -1;
    // Better: living through the horizon at a height that leads on, then
    // living through it at all, then lasting longer.
    bool beats(const Outcome& o) const {
      if (survived != o.survived) return survived;
      if (leads_on != o.leads_on) return leads_on;
      return !survived && dead_frame > o.dead_frame;
    }
  };
  // The search's buffers keep their room from one frame to the next.
  static thread_local std::vector<Node> beam, later;
  static thread_local std::vector<Chase> chase, chase_later;  // beside beam and later
  static thread_local std::vector<Step> next;  // a frame's steps
  static thread_local std::vector<Ranked> bests;  // the best step of each grain
  static thread_local std::vector<std::uint32_t> chosen, alive;  // in the frame's steps; in beam
  // A path's death, numbered in the order the paths meet theirs: by path,
  // and a path's fall before its flap.
  struct Death {
    std::uint32_t seq;
    bool first_tap;
    double score;
  };
  static thread_local std::vector<Death> parent_deaths, step_deaths;
  static thread_local std::vector<double> lo, hi;
  struct Gap {
    double x2, far2;  // a piece's gap along x from the hero, squared, and the square of its reach
  };
  static thread_local std::vector<Gap> gaps;
  static thread_local std::vector<HeightRange> near_at;
  static thread_local std::vector<char> near_known;
  static thread_local std::vector<std::uint32_t> strikes;
  static thread_local std::vector<OpenRange> clears;
  static thread_local std::vector<HeightRange> by_height;
  static thread_local KeyIndex merged, seen;
  const Grain follow_grain(kFollowBucket), band_grain(kBand);
  // The paths' speeds come again and again, in a search and from one frame
  // to the next (a flap gives the same speed whenever it is taken).
  static thread_local GrainMemo v_memo(kVBucket);
  auto search = [&](bool bands, double y_bucket) {
    const Grain y_grain(y_bucket);
    beam.assign(1, Node{hero.pos.y, hero.v.y, since_tap_, false, 0, 0, armour0, big0});
    chase.assign(1, Chase{});
    for (std::size_t k = 0; k < followers.size(); ++k) chase[0][k] = followers[k].y;
    double dead_score = 0;
    bool dead_tap = false;
    Outcome out;
    auto died = [&](double score, bool first_tap, int j) {
      if (j > out.dead_frame || (j == out.dead_frame && score > dead_score)) {
        dead_score = score;
        dead_tap = first_tap;
        out.dead_frame = j;
      }
    };
    // What every path's step reads, held in locals: a write to a path could
    // otherwise alias what the search captures, and each be read again for
    // every path.
    const double above = top - r, below = bottom + r, middle = mid, height = bottom - top, pull_scale = mid_pull;
    const double flap = jump, fall = gy * dt, step_dt = dt, radius = r;
    const bool upward = reversed;
    const double grow_by = big0 == 0 ? g.tweak.supersize.size_scale - 1 : 0;
    int most_big = big0;  // the last frame any path of the search is grown to
    for (int j = 0; j < kHorizon; ++j) {
      const double hx = hxs[j];
      const double margin = kMarginBase + kMarginGrowth * j, sure_margin = kMarginBase + kSureGrowth * j;
      // Whether the path's armour lets it through the piece at this frame.
      auto goes_through = [&](const Node& n, const Piece& p) {
        return p.yields && j < n.armour && (p.harm != ContactHarm::BoundDeadly || j < n.big);
      };
      // The step moves the hero before it looks for impacts with bodies that
      // do not move within it: the place it falls or climbs to meets them
      // where they stand this frame (a body passing from behind, or one just
      // passed, strikes there a frame before the next test would see it).
      // That test is the world's own, so a touch counts, not a margin.
      // The heights each piece of the frame may be met from, margin
      // included, side by side so a path skips those far off at a glance;
      // and the pieces a step's move may strike.
      // The frame's lists are read through plain pointers: the loops below
      // write the paths, which the compiler cannot tell from the lists' own
      // fields, and would otherwise read their sizes again at every step.
      const std::span<const Piece> pieces = at[j];
      const std::span<const Span> spans = walls[j];
      const std::size_t count = pieces.size();
      lo.resize(count);
      hi.resize(count);
      gaps.resize(count);
      near_at.assign(count, HeightRange{1, 0});
      near_known.assign(count, 0);
      double* const low = lo.data();
      double* const high = hi.data();
      // The box test of a path not grown, Box::beyond's own sums: its far
      // reach, and the hero's gap along x, are the same for every path.
      Gap* const gap = gaps.data();
      strikes.clear();
      for (std::size_t i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        low[i] = p.y0 - margin;
        high[i] = p.y1 + margin;
        const double gx = std::max(std::max(p.box.x0 - hx, hx - p.box.x1), 0.0), f = kNear + p.reach + 1e-3;
        gap[i] = {gx * gx, f * f};
        if (p.follow < 0 && !p.shape.sensor && (p.harm == ContactHarm::Deadly || p.harm == ContactHarm::BoundDeadly))
          strikes.push_back(std::uint32_t(i));
      }
      const std::span<const std::uint32_t> strike = strikes;
      // Whether a polygon piece may come within kNear of the hero at height
      // y: its distance, which is dear, is measured only then. Worked out
      // at the first path that asks.
      HeightRange* const near_range = near_at.data();
      char* const near_done = near_known.data();
      auto may_near = [&](std::size_t i, double y) {
        if (!near_done[i]) {
          const Piece& p = pieces[i];
          near_range[i] = outline_reach(std::span<const Point>(pool.data() + p.shape.first, p.shape.count), hx,
                                        kNear + p.reach);
          near_done[i] = 1;
        }
        return near_range[i].holds(y);
      };
      // A step from path n to height y.
      auto swept_into = [&](const Node& n, double y) {
        if (j >= kSweptFrames) return false;
        for (const std::uint32_t i : strike) {
          const Piece& p = pieces[i];
          if (goes_through(n, p)) continue;
          if (y < low[i] || y > high[i]) continue;
          if (p.box.beyond({hx, y}, p.reach)) continue;
          if (!p.shape.circle && !may_near(i, y)) continue;
          if (shape_distance(p.shape, pool, {hx, y}, 0, shifted) < p.reach) return true;
        }
        return false;
      };
      // The frame's paths and their steps through plain pointers too; the
      // steps' list is made long enough for every path's two before they
      // are written. First what the frame's pieces do to each path where it
      // stands, then the living paths' steps: two plain loops, each with
      // few values to hold.
      const std::size_t paths = beam.size();
      Node* const path = beam.data();
      if (next.size() < 2 * paths) {
        next.resize(2 * paths);
        bests.resize(2 * paths);
      }
      Step* const step = next.data();
      Ranked* const best = bests.data();
      if (alive.size() < paths) alive.resize(paths);
      std::uint32_t* const living = alive.data();
      std::size_t lives = 0;
      parent_deaths.clear();
      step_deaths.clear();
      const std::size_t chasers = followers.size();
      // None of the search grown past this frame, no path is: each is then
      // tested against the heights alone.
      const bool any_grown = grow_by != 0 && j < most_big;
      // The followers take this frame's step toward each path's height.
      if (chasers != 0)
        for (std::uint32_t at = 0; at < paths; ++at) {
          Chase& fy = chase[at];
          const double y = path[at].y;
          for (std::size_t k = 0; k < chasers; ++k) {
            const double s = followers[k].speed;
            fy[k] = fy[k] < y ? std::min(fy[k] + s, y) : std::max(fy[k] - s, y);
          }
        }
      // The heights on the screen from which no piece of the frame can be
      // met (a grown path reaches further): a path there meets nothing and
      // lives on, as most do.
      if (any_grown) clears.clear();
      else clear_heights({low, count}, {high, count}, above, below, by_height, clears);
      const OpenRange* const clear = clears.data();
      const std::size_t clear_count = clears.size();
      for (std::size_t at = 0; at < paths; ++at) {
        Node& n = path[at];  // its steps go on from what the frame makes of it
        {
          const double y = n.y;
          std::size_t k = 0;
          while (k < clear_count && !clear[k].holds(y)) ++k;
          if (k < clear_count) {
            living[lives++] = std::uint32_t(at);
            continue;
          }
        }
        const Chase* const fy = chasers != 0 ? &chase[at] : nullptr;
        // Contacts are tested where the hero stands as the frame's step begins.
        bool dead = false;
        // Grown on this path (not yet when the frame was read), it reaches further.
        const bool grows = any_grown && j < n.big;
        const double grown = grows ? grow_by : 0;
        for (std::size_t i = 0;; ++i) {
          double wider = 0;
          if (!grows) {
            const double y = n.y;
            while (i < count && (y < low[i] || y > high[i])) ++i;
            if (i == count) break;
          } else {
            if (i == count) break;
            wider = grown * pieces[i].reach;
            if (n.y < pieces[i].y0 - margin - wider || n.y > pieces[i].y1 + margin + wider) continue;
          }
          const Piece& p = pieces[i];
          const bool taken = p.slot >= 0 && (n.taken >> p.slot & 1);
          if (taken && !p.boss) continue;  // taken, or stomped and falling
          // Beyond kNear from its shape a piece neither harms, gives nor
          // costs a path anything.
          if (p.follow < 0) {
            if (!grows) {
              const double gy = std::max(std::max(p.box.y0 - n.y, n.y - p.box.y1), 0.0);
              if (gap[i].x2 + gy * gy > gap[i].far2) continue;
            } else if (p.box.beyond({hx, n.y}, kNear + p.reach + wider)) {
              continue;
            }
            if (!p.shape.circle && !grows && !may_near(i, n.y)) continue;
          }
          const double dy = p.follow >= 0 ? (*fy)[p.follow] - p.anchor_y : 0;
          // Anything from kNear on counts for nothing: the measure may stop there.
          double d = shape_distance(p.shape, pool, {hx, n.y}, dy, shifted, kNear + p.reach + wider) - p.reach;
          d -= wider;
          if (goes_through(n, p)) {
            if (p.knock && j < n.big && d < 0 && p.slot >= 0) {
              n.taken |= std::uint64_t(1) << p.slot;
              n.score += kKnockBack;
            }
            continue;
          }
          if (p.harm == ContactHarm::Pickup || p.harm == ContactHarm::Cage) {
            if (d < -2 && p.slot >= 0) {
              n.taken |= std::uint64_t(1) << p.slot;
              n.score += 50 * p.value * (1 - 0.01 * j);
              if (p.grow > 0) {
                n.big = std::max(n.big, j + whole_frames(supersize_ms(g.tweak, p.grow), dt));
                n.armour = std::max(n.armour, n.big + int(kInvincibleMs / 1000 / dt));
                most_big = std::max(most_big, n.big);
              }
            }
            continue;
          }
          if (p.harm == ContactHarm::Stomp) {
            // Higher on the screen than its middle is above, whichever way gravity pulls.
            const bool from_side = p.stomp_above ? n.y < p.anchor_y - radius / 2 : n.y > p.anchor_y + radius / 2;
            if (from_side && p.slot >= 0) {
              if (d < 0) {
                if (!taken) n.score += 60 * p.value;
                n.taken |= std::uint64_t(1) << p.slot;
                double vy = n.vy + (p.stomp_above ? -bounce : bounce);
                if (p.stomp_above) vy = std::min(vy, -lowest);
                n.vy = upward ? -vy : vy;
              }
              continue;
            }
          }
          if (d < (p.sure ? sure_margin : margin)) {
            dead = true;
            break;
          }
          if (d < kNear) n.score -= (kNear - d) * 0.4;
        }
        // Above the screen nothing is seen; below it the fall ends.
        if (n.y < above || n.y > below) dead = true;
        if (dead) {
          parent_deaths.push_back({std::uint32_t(2 * at), n.first_tap, n.score});
          continue;
        }
        living[lives++] = std::uint32_t(at);
      }
      // Each living path's fall, then its flap: the frame's steps, in the
      // order the merge meets them.
      std::size_t kids = 0;
      for (std::size_t k = 0; k < lives; ++k) {
        const std::uint32_t at = living[k];
        const Node& n = path[at];
        // Its pull toward the middle, after what the frame's pieces did to it.
        const double y = n.y, vy = n.vy, score = n.score - std::abs(y - middle) / height * pull_scale;
        const int since = n.since_tap, held = (n.armour > j ? 2 : 0) + (n.big > j ? 1 : 0);
        const int first = n.first_tap ? 1 : 0;
        const double v = vy + fall;
        step[kids++] = {score, y + v * step_dt, v, at, false,
                        std::uint8_t((std::min(since + 1, kTapGap) * 2 + (j == 0 ? 0 : first)) * 4 + held)};
        if (since >= kTapGap) {
          const double up = (upward ? std::max(vy + flap, flap) : std::min(vy - flap, -flap)) + fall;
          step[kids++] = {score - 0.5, y + up * step_dt, up, at, true, std::uint8_t((2 + (j == 0 ? 1 : first)) * 4 + held)};
        }
      }
      // Each bound in turn, over every step (a step meets the bounds in the
      // order they are listed either way), the steps far from it passed over
      // at a glance: by more than any rounding of the bump's own test.
      for (const Span& w : spans) {
        const double slack = 1e-9 * (std::abs(w.y0) + std::abs(w.y1) + radius + 1);
        const double y0 = w.y0 - radius - slack, y1 = w.y1 + radius + slack;
        for (std::size_t k = 0; k < kids; ++k)
          if (!(step[k].y <= y0) && !(step[k].y >= y1)) step[k].bump(w, path[step[k].parent].y, radius);
      }
      if (j < kSweptFrames && !strike.empty()) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < kids; ++k) {
          const Step c = step[k];
          const Node& n = path[c.parent];
          if (swept_into(n, c.y)) {
            step_deaths.push_back({2 * c.parent + (c.tap ? 1 : 0), j == 0 ? c.tap : n.first_tap, c.score});
            continue;
          }
          step[kept++] = c;
        }
        kids = kept;
      }
      // Merged: a grain's first step, or a better one later, stands for it.
      const std::size_t steps =
          merge_steps(step, kids, y_grain, v_memo, chasers != 0 ? chase.data() : nullptr, follow_grain, merged, best);
      // The frame's deaths in the order the paths met them.
      for (std::size_t a = 0, b = 0; a < parent_deaths.size() || b < step_deaths.size();) {
        const bool from_parent =
            b == step_deaths.size() || (a < parent_deaths.size() && parent_deaths[a].seq < step_deaths[b].seq);
        const Death& d = from_parent ? parent_deaths[a++] : step_deaths[b++];
        died(d.score, d.first_tap, j);
      }
      if (steps == 0) break;
      // The steps kept: the grains' best steps, all of them or those the
      // ranking keeps. Ranked in place by score alone, the grains move as
      // the paths themselves would: the same comparisons, the same order.
      std::size_t picks = steps;
      const std::uint32_t* pick = nullptr;  // in the frame's steps, when not the first of best
      if (steps > static_cast<std::size_t>(kBeam)) {
        const auto better = [](const Ranked& a, const Ranked& b) { return a.score > b.score; };
        if (!bands) {
          std::nth_element(best, best + kBeam, best + steps, better);
          picks = kBeam;
        } else {
          std::stable_sort(best, best + steps, better);
          auto band = [&](std::size_t i) { return band_grain.of(step[best[i].at].y); };
          chosen.clear();
          seen.clear();
          for (int i = 0; i < kBeam; ++i) {
            chosen.push_back(best[i].at);
            seen.emplace(band(i), 0);
          }
          for (std::size_t i = kBeam; i < steps; ++i)
            if (seen.emplace(band(i), 0).second) chosen.push_back(best[i].at);
          picks = chosen.size();
          pick = chosen.data();
        }
      }
      // The steps kept become the next frame's paths, written in place.
      later.resize(picks);
      Node* const out_path = later.data();
      if (chasers != 0) chase_later.resize(picks);
      Chase* const out_chase = chase_later.data();
      const Chase* const in_chase = chase.data();
      for (std::size_t k = 0; k < picks; ++k) {
        const Step& c = step[pick ? pick[k] : best[k].at];
        if (chasers != 0) out_chase[k] = in_chase[c.parent];
        Node& m = out_path[k];
        m = path[c.parent];
        m.y = c.y;
        m.vy = c.vy;
        m.score = c.score;
        m.since_tap = (c.tap ? 0 : m.since_tap) + 1;
        if (j == 0) m.first_tap = c.tap;
      }
      beam.swap(later);
      chase.swap(chase_later);
      if (j == kHorizon - 1) out.survived = true;
    }
    if (out.survived) {
      double best = -1e300;
      for (const Node& n : beam) {
        const bool on = n.armour > kHorizon || way.leads_on(n.y);
        const double s = n.score - (on ? 0 : kDeadEnd);
        out.leads_on = out.leads_on || on;
        if (s > best) {
          best = s;
          out.tap = n.first_tap;
        }
      }
    } else {
      out.tap = dead_tap;  // nothing lives through the horizon: last the longest
    }
    return out;
  };
  Outcome out = search(false, kYBucket);
  for (const bool bands : {false, true}) {
    if (out.survived && out.leads_on) break;
    const Outcome other = search(bands, bands ? kYBucket : kYBucketFine);
    if (other.beats(out)) out = other;
  }
  return out.tap;
}

}  // namespace wb
