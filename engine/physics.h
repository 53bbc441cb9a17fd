// The physics world: rigid bodies on display objects, stepped once per frame.
//
// Units. Lengths are canvas units, 30 units to the metre (Box2D works in
// metres underneath). Gravity is given in m/s² as layouts write it (0, 9.8 is
// 294 units/s² on screen). Linear velocities are units/s, angular velocities
// degrees/s (clockwise positive, like rotation). Mass comes from density in
// kg per square metre, so a 60-unit square of density 1 weighs 4 kg.
// Impulses (linear and the "postCollision" force) are kg·m/s and angular
// impulses kg·m²/s, i.e. Box2D's own numbers: a linear impulse J changes the
// speed of a body of mass m by 30·J/m units/s.
//
// Frames. The world lives in the frame of a reference group (the level's
// speed-(1,1) layer) or, with none, in content coordinates. A body on any
// display object is placed where its anchor point shows on screen, expressed
// in that frame, so bodies in differently scrolling layers meet exactly where
// they overlap on screen. Static, kinematic and sensor bodies follow their
// object and their layers before each step; dynamic bodies write their place
// back into their object after it (and follow script writes of x, y, rotation).
// A layer group carrying the field "repeat_width" tiles its bodies with that
// period, so a floor stays under the screen however far the camera goes.
//
// Events go to the objects' own listeners, both objects each time (target =
// self, other = the other object; fields "selfElement"/"otherElement" name
// the fixtures, counted from 1):
//  - "preCollision" during the step, with `contact` (clear isEnabled to let
//    the pair pass through for the rest of that step) and the contact point;
//  - "collision" (phase "began"/"ended") and "postCollision" (force = total
//    normal impulse, kg·m/s) queued and delivered right after the step, in
//    order; events of objects removed meanwhile are dropped.
// Points x, y are content coordinates (sensors: the middle of the overlap).
// Removing or replacing a body reports no "ended". The tile copies of a
// repeated layer count as one surface: sliding across them is one touch.
// Changes made while the world is locked (inside preCollision) are done right
// after the step, in the order they were asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/display.h"
#include "engine/events.h"
#include "engine/physics_bounds.h"

namespace wb {

class Engine;

constexpr double kUnitsPerMetre = 30.0;

// A contact met along its normal slower than this (units/s) does not bounce,
// whatever its bounce: the two bodies go on together along the normal.
constexpr double kBounceThreshold = 30.0;

// Static bodies never move, kinematic ones move only as they are told,
// dynamic ones are moved by forces and contacts.
enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };
// "static", "kinematic", "dynamic": the words layouts use.
const char* to_string(BodyType t);
// One of those words; nullopt for anything else.
std::optional<BodyType> parse_body_type(std::string_view text);

struct FixtureDef {
  enum class Shape { Round, Rectangle, Polygon };
  Shape shape = Shape::Rectangle;
  double radius = 0;            // Round: about the anchor point, unscaled
  std::vector<Point> vertices;  // Polygon: convex, 3 to 8, relative to the anchor
  double bounce = 0;
  double friction = 0.2;
  double density = 1;
  std::uint16_t categoryBits = 1;
  std::uint16_t maskBits = 0xFFFF;
  std::int16_t groupIndex = 0;
  bool isSensor = false;
};

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  std::vector<FixtureDef> fixtures;
  bool isFixedRotation = false;
  bool isSleepingAllowed = true;
  bool isBullet = false;
  double gravityScale = 1;
  bool isSensor = false;  // every fixture becomes a sensor
  // Its pairs are made however many the world holds, and it has room of its
  // own past the world's shapes (kMaxKeptShapes): the playing hero's, so that
  // a crowded world never lets a coin pass through it. Such a body's pairs
  // are bounded by its fixtures times the world's shapes.
  bool keepsContacts = false;
};

// Axis-aligned box in the world's (reference) frame, canvas units.
struct Aabb {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One fixture as the world holds it now: its shape in the world frame
// (canvas units), filter and sensor flag. A tiled layer's body has one
// fixture per tile copy (copy 0 is the primary tile).
struct FixtureShape {
  bool circle = false;
  Point centre{0, 0};          // circle
  double radius = 0;           // circle; polygons: Box2D's skin, ignored by contacts here
  std::vector<Point> points;   // polygon, convex, in order
  std::uint16_t category = 0, mask = 0;
  bool sensor = false;
  int element = 1;  // counted from 1 in the order given to add_body
  int copy = 0;
};

// One contact the last step's solver pressed a body against: a touching,
// solid pair (no sensor, not let through by a handler), what the body met
// there and how fast that moves now, and the contact's normal, pointing from
// the body toward what it met (world frame, unit length).
struct BodyTouch {
  BodyType type = BodyType::Static;  // of what it met
  Point velocity{0, 0};              // of what it met, units/s
  Point normal{0, 0};
};

class PhysicsWorld;

// The body of one display object; stored in DisplayObject::body. Operations go
// through the world; this handle only answers what the body is.
class PhysicsBody {
 public:
  BodyType type() const { return type_; }
  bool is_sensor() const { return sensor_; }
  // False once the body was removed or replaced (or its world is gone).
  bool alive() const { return alive_; }
  std::weak_ptr<DisplayObject> object() const { return obj_; }

 private:
  friend class PhysicsWorld;
  struct Impl;
  BodyType type_ = BodyType::Dynamic;
  bool sensor_ = false;
  bool alive_ = true;
  std::weak_ptr<DisplayObject> obj_;
  std::unique_ptr<Impl> impl_;

 public:
  PhysicsBody();
  ~PhysicsBody();
};

// Result of add_body: the body (null only when the object itself is unusable:
// null, removed, NaN position or rotation) and one line per refused fixture.
struct AddBodyResult {
  std::shared_ptr<PhysicsBody> body;
  std::vector<std::string> errors;
  bool ok() const { return body && errors.empty(); }
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- settings ----
  void set_gravity(double gx, double gy);  // m/s²
  Point gravity() const;                   // m/s²
  void set_iterations(int position, int velocity);
  void set_time_step(double seconds) { time_step_ = seconds; }  // default 1/30
  // A paused world does not step (bodies keep their velocities).
  void set_paused(bool p) { paused_ = p; }
  bool paused() const { return paused_; }
  // World coordinates = this group's local coordinates (null: content coordinates).
  void set_reference(DisplayRef group);
  DisplayRef reference() const { return reference_.lock(); }

  // ---- stepping ----
  // Sync bodies from their objects, one Box2D step, write dynamic bodies back,
  // run deferred changes, deliver queued collision events. The engine's step
  // hook calls this once per frame.
  void step();
  // True inside the Box2D step (preCollision handlers): changes are deferred.
  bool locked() const { return in_step_; }

  // What the body touched in the last step, one entry per contact (a tiled
  // body's copies each count), into `out`.
  void touches(const DisplayObject& obj, std::vector<BodyTouch>& out) const;

  // ---- bodies ----
  // Adds a body to the object, replacing any it had (the new one starts at rest).
  AddBodyResult add_body(const DisplayRef& obj, const BodyDef& def);
  void remove_body(const DisplayRef& obj);
  bool has_body(const DisplayObject& obj) const;
  static std::shared_ptr<PhysicsBody> body_of(const DisplayObject& obj);
  // The same body without a share of it, for a look at it now.
  static const PhysicsBody* body_ptr(const DisplayObject& obj) { return static_cast<const PhysicsBody*>(obj.body.get()); }
  std::size_t body_count() const;
  // Every body's fixtures, tile copies and parked bodies' included: at most
  // kMaxWorldShapes, and kMaxKeptShapes more for bodies that keep their contacts.
  std::size_t shape_count() const;
  std::size_t contact_count() const;  // at most kMaxWorldContacts

  void set_body_type(const DisplayRef& obj, BodyType type);
  void set_sensor(const DisplayRef& obj, bool sensor);
  void set_active(const DisplayRef& obj, bool active);
  bool is_active(const DisplayObject& obj) const;
  void set_awake(const DisplayRef& obj, bool awake);
  void set_fixed_rotation(const DisplayRef& obj, bool fixed);
  void set_bullet(const DisplayRef& obj, bool bullet);
  void set_gravity_scale(const DisplayRef& obj, double scale);
  // Category and mask on every fixture of the body.
  void set_filter(const DisplayRef& obj, std::uint16_t category, std::uint16_t mask);
  // One fixture, counted from 1 in the order given to add_body.
  void set_fixture_filter(const DisplayRef& obj, int element, std::uint16_t category,
                          std::uint16_t mask);

  // Velocities in units/s and degrees/s (world frame).
  Point linear_velocity(const DisplayObject& obj) const;
  void set_linear_velocity(const DisplayRef& obj, double vx, double vy);
  double angular_velocity(const DisplayObject& obj) const;
  void set_angular_velocity(const DisplayRef& obj, double deg_per_s);
  // Impulse in kg·m/s at a world point (canvas units).
  void apply_linear_impulse(const DisplayRef& obj, double ix, double iy, double px, double py);
  void apply_angular_impulse(const DisplayRef& obj, double impulse);
  // Where the body is in the world frame (its anchor point) and its angle in degrees.
  Point body_position(const DisplayObject& obj) const;
  double body_angle(const DisplayObject& obj) const;
  double mass(const DisplayObject& obj) const;  // kg
  double gravity_scale(const DisplayObject& obj) const;  // 0 without a body
  // The body's fixtures as they stand now (nothing without a body).
  std::vector<FixtureShape> fixtures(const DisplayObject& obj) const;
  // The same into `out`, whose shapes keep their room (for a reader each frame).
  void fixtures(const DisplayObject& obj, std::vector<FixtureShape>& out) const;
  // The world frame's period along x of a tiled body (0: not tiled).
  double tile_period(const DisplayObject& obj) const;
  // What a reader of every body asks of each one a frame, found once: false
  // for a body that is not active (is_active), and nothing read; else its
  // body_position, body_angle and tile_period, its mark, and its fixtures
  // into `fixtures` as fixtures() gives them.
  //
  // The mark tells a reader that keeps what it read whether the body's
  // fixtures could have changed since: two readings of one world with the
  // same mark have the same fixtures and box, to the bit (a new number is
  // given whenever fixtures are built, filtered or made sensors, and the
  // transform is compared by its bits).
  struct BodyMark {
    std::uint64_t shapes = 0;
    std::uint32_t place[4] = {0, 0, 0, 0};
    bool operator==(const BodyMark&) const = default;
  };
  struct BodyReading {
    Point pos{0, 0};
    double angle = 0, period = 0;
    BodyMark mark;
  };
  bool read_active_body(const DisplayObject& obj, BodyReading& out, std::vector<FixtureShape>& fixtures) const;
  // The same of a body met by read_each_body, its fixtures left to body_fixtures.
  bool read_active_body(const PhysicsBody& body, BodyReading& out) const;
  void body_fixtures(const PhysicsBody& body, std::vector<FixtureShape>& out) const;
  // The box for_each_body gives of the body.
  Aabb body_box(const PhysicsBody& body) const;

  // Every body: its object, its box (primary tile only), whether it is a
  // sensor and its first fixture's category.
  void for_each_body(const std::function<void(const DisplayRef&, const Aabb&, bool sensor,
                                              std::uint16_t category)>& fn) const;
  // The same for a reader that adds and removes no body: the world's own
  // list is walked, not a copy of it, and the callback is called directly
  // with the body itself in place of its box, which body_box gives to a
  // reader that needs it.
  template <class F>
  void read_each_body(F&& fn) const {
    read_each_body_(
        [](void* f, const DisplayRef& obj, const PhysicsBody& body, bool sensor, std::uint16_t category) {
          (*static_cast<std::remove_reference_t<F>*>(f))(obj, body, sensor, category);
        },
        &fn);
  }

  // Content point of a world point and back.
  Point world_to_content(double wx, double wy) const;
  Point content_to_world(double cx, double cy) const;

  // Runtime-wide copies of "collision", "preCollision" and "postCollision"
  // (target = first body's object, other = the second's).
  EventDispatcher listeners;

  struct Impl;

 private:
  using BodyReader = void (*)(void*, const DisplayRef&, const PhysicsBody&, bool, std::uint16_t);
  void read_each_body_(BodyReader fn, void* context) const;
  // What both give the callback of one body (the box only where asked for);
  // false for one whose object is gone or removed.
  static bool body_entry(const PhysicsBody& pb, DisplayRef& obj, Aabb* box, bool& sensor, std::uint16_t& category);
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  std::weak_ptr<DisplayObject> reference_;
  double time_step_ = 1.0 / 30.0;
  bool paused_ = false;
  bool in_step_ = false;
  std::shared_ptr<int> token_;  // step hook and removal hooks hold it weakly
};

}  // namespace wb
