// The course as the physics world holds it, read once a frame for the
// autopilot and the drive protocol: every body with its real fixtures, what
// touching it would do to the playing hero (by the hero's own contact rules
// and the fixtures' filters), and its motion, measured from frame to frame so
// that bodies moved by scripts and tweens count as moving too.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/body_facts.h"
#include "app/key_index.h"
#include "engine/display.h"
#include "engine/physics.h"
#include "gameplay/avatar.h"

namespace wb {

class Game;

struct CourseBody {
  std::uint64_t id = 0;  // stable while the body lives
  DisplayRef obj;
  ContactHarm harm = ContactHarm::Harmless;
  bool stomp_above = true;   // Stomp: the harmless side
  const char* kind = "";     // the drive protocol's old classes: "hazard", "pickup", "bound", "trigger"
  Point pos{0, 0};           // the body's anchor, world frame
  double angle = 0;          // degrees
  Point v{0, 0};             // units/s
  double turn = 0;           // rad/s: how fast v turns (an orbit)
  double spin = 0;           // rad/s: how fast the body itself turns
  // units/s²: the world's pull on a free body (a shot falling back), which
  // the stepping applies once a frame of `fall_step` seconds; 0 for the rest.
  double fall = 0, fall_step = 0;
  std::vector<FixtureShape> fixtures;  // every tile copy
  Aabb box;                  // the primary tile's fixtures
  double period = 0;         // tiled bodies: the tiling period along x
  // The largest radius of a hero fixture that meets one of the body's
  // fixtures (0: it never touches the hero as the filters stand).
  double reach = 0;
  double solid_reach = 0;    // the same for the hero's solid fixture only
  BodyFacts facts;           // what its fields say, as of this call
};

// A shot a shooter is due to fire soon (see npc_upcoming_volleys), as it
// will fly: unseen until fired, but its rhythm and line are on the screen.
struct CourseShot {
  std::uint64_t shooter = 0;  // the shooter's stable id
  double t = 0;               // seconds from now until it leaves
  Point from{0, 0};           // where it leaves, world frame
  Point v{0, 0};              // units/s
  double radius = 0;
  double life = 0;            // seconds it flies
  double stray = 0;           // radians it may turn from v either way
  double fall = 0;            // units/s² down its pull (a falling shot); 0 flies straight
  std::uint16_t category = 0, mask = 0;
};

// Where a shot is `age` seconds after it left, and how wide the place it may
// be in is (its radius, widened by how far it may have strayed).
Point course_shot_at(const CourseShot& s, double age);
double course_shot_reach(const CourseShot& s, double age);

struct CourseHero {
  DisplayRef obj;            // null without a playing hero
  Point pos{0, 0}, v{0, 0};
  // How fast the body's place moved since the last call (units/s): across
  // the screen it runs on with the camera (or a fight's tween) while v.x stays 0.
  std::optional<Point> moved;
  std::vector<FixtureShape> fixtures;
  double body_radius = 0;    // the solid fixture
  double ring_radius = 0;    // the pick-up ring
};

class Course {
 public:
  // Reads the world now; called once before each frame, so motion is measured
  // between calls (the first sight of a body takes the physics velocity).
  void update(Game& g);
  const std::vector<CourseBody>& bodies() const { return bodies_; }
  const CourseHero& hero() const { return hero_; }
  // Shots the paced turrets near the screen will fire within kShotHorizon seconds.
  const std::vector<CourseShot>& shots() const { return shots_; }
  static constexpr double kShotHorizon = 2.0;
  // A stable number for an object that has no body (a shooter).
  std::uint64_t id_of(const DisplayRef& obj);

 private:
  // What a body's motion was measured from.
  struct Motion {
    Point pos{0, 0};
    double angle = 0;
    Point v{0, 0};
    bool has_v = false;
    std::uint64_t frame = 0;
  };
  // A body's record, kept in place from one call to the next.
  struct Seen {
    std::weak_ptr<DisplayObject> obj;
    std::uint64_t id = 0;
    Motion now;
    // As of the last call, for an object met twice in one call: the second
    // meeting is measured from the last call as the first was.
    Motion before;
    std::uint64_t call = 0;  // the call that last met it (0: a free record)
    BodyFactsCache facts;
    // Its body's mark at this call and its place in this call's list (npos:
    // none): the next call takes the fixtures from there while the mark holds.
    PhysicsWorld::BodyMark mark;
    std::size_t slot = npos;
  };
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  struct Shooter {
    std::weak_ptr<DisplayObject> obj;
    Point pos{0, 0};
    std::uint64_t frame = 0;
    Point v{0, 0};
  };
  void update_shots(Game& g, std::uint64_t frame, double fps);
  // Whether each NPC view, by its place in the NPC list, has a blank
  // fire_mode: most never fire, and a field's look-up costs more than the
  // rest of the look at a view that does not. Read again only when the view
  // or its fields' version changed.
  struct FireMode {
    std::weak_ptr<DisplayObject> obj;
    std::uint64_t version = 0;
    bool blank = true;
  };
  std::vector<FireMode> fire_modes_;
  std::vector<CourseBody> bodies_, sorted_;  // sorted_: room for the next call's sort
  std::vector<CourseBody> last_;  // the last call's bodies while this one reads the world
  std::vector<std::uint32_t> seen_of_;  // each body's record in seen_, by its place in bodies_
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;  // ids and places, to sort
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order_was_, sorted_was_;  // the last look's, and sorted
  std::vector<std::vector<FixtureShape>> room_;  // fixture lists kept for the next call
  std::vector<CourseShot> shots_;
  std::unordered_map<const DisplayObject*, Shooter> shooters_;
  CourseHero hero_;
  std::weak_ptr<DisplayObject> hero_was_;
  Point hero_at_{0, 0};
  std::uint64_t hero_frame_ = 0;
  // The bodies' records, and those free for new bodies; each found by its
  // object's address as of the last call, and of this one while it reads
  // the world.
  std::vector<Seen> seen_;
  std::vector<std::uint32_t> free_;
  std::uint64_t call_ = 0;
  KeyIndex seen_at_, seen_now_at_;
  std::uint64_t next_id_ = 1;
  std::vector<std::pair<std::weak_ptr<DisplayObject>, std::uint64_t>> others_;
};

// Where a point fixed to the body will be `t` seconds on, its motion kept.
Point course_predict(const CourseBody& b, Point p, double t);
// What of that depends on the body and the time alone, worked out once for
// the many points of a body at one time (the turns' sines above all).
struct CourseAt {
  Point pos{0, 0};
  bool spins = false, straight = true;
  double cos = 1, sin = 0;  // the body's own turn
  double fall = 0;          // along y, by the world's pull
  double ax = 0, ay = 0, bx = 0, by = 0;  // along its path: x + ax - bx, y + ay + by
};
// course_at with the body's own turn left out where `spins` is false (it
// moves no point asked about). Written here, as course_predict of a CourseAt
// below, so that the many points the autopilot moves cost no call apiece.
inline CourseAt course_at(const CourseBody& b, double t, bool spins) {
  CourseAt m;
  m.pos = b.pos;
  m.spins = spins;
  if (m.spins) {
    const double a = b.spin * t;
    m.cos = std::cos(a);
    m.sin = std::sin(a);
  }
  // Stepped a frame at a time, the pull moves it half a frame's worth further than a smooth fall.
  m.fall = 0.5 * b.fall * t * (t + b.fall_step);
  const double w = b.turn;
  m.straight = std::abs(w * t) < 1e-6;
  if (m.straight) {
    m.ax = b.v.x * t;
    m.ay = b.v.y * t;
  } else {
    const double sn = std::sin(w * t) / w, cs = (1 - std::cos(w * t)) / w;
    m.ax = sn * b.v.x;
    m.bx = cs * b.v.y;
    m.ay = sn * b.v.y;
    m.by = cs * b.v.x;
  }
  return m;
}
inline CourseAt course_at(const CourseBody& b, double t) { return course_at(b, t, b.spin != 0); }
inline Point course_predict(const CourseAt& m, Point p) {
  if (m.spins) {
    const double dx = p.x - m.pos.x, dy = p.y - m.pos.y;
    p = {m.pos.x + m.cos * dx - m.sin * dy, m.pos.y + m.sin * dx + m.cos * dy};
  }
  p.y += m.fall;
  if (m.straight) return {p.x + m.ax, p.y + m.ay};
  return {p.x + m.ax - m.bx, p.y + m.ay + m.by};
}
// The body's anchor and motion alone, all course_predict reads (its
// fixtures and the rest stay behind, so a copy to change the motion of
// costs no allocation).
CourseBody course_motion(const CourseBody& b);
// The same written into m, whose other fields stay as they are (a scratch
// body used for one body after another).
inline void copy_course_motion(const CourseBody& b, CourseBody& m) {
  m.pos = b.pos;
  m.angle = b.angle;
  m.v = b.v;
  m.turn = b.turn;
  m.spin = b.spin;
  m.fall = b.fall;
  m.fall_step = b.fall_step;
}

// Distance from p to a fixture's outline (negative inside a polygon).
double fixture_distance(const FixtureShape& f, Point p);
// The same for a polygon given by its points alone (none: far away).
double outline_distance(std::span<const Point> points, Point p);
// The same for a caller to whom anything from `far` on is as far as can be:
// the very value outline_distance gives where that is below `far`, else
// infinity or that value (the hypot is taken only of an outline that may
// come within `far`).
double outline_distance(std::span<const Point> points, Point p, double far);

}  // namespace wb
