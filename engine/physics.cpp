// Box2D underneath our display objects. See physics.h for units and frames.
#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/lines_per_kind.h"
#include "engine/shown_text.h"

namespace wb {

const char* to_string(BodyType t) {
  switch (t) {
    case BodyType::Static: return "static";
    case BodyType::Kinematic: return "kinematic";
    case BodyType::Dynamic: return "dynamic";
  }
  return "dynamic";
}

std::optional<BodyType> parse_body_type(std::string_view text) {
  for (BodyType t : {BodyType::Static, BodyType::Kinematic, BodyType::Dynamic})
    if (text == to_string(t)) return t;
  return std::nullopt;
}

namespace {

b2BodyType box2d_type(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;
constexpr double kTileMargin = 120.0;  // units beyond the screen edge kept covered

bool finite(double v) { return std::isfinite(v); }

std::uint64_t bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

bool near(const Affine& p, const Affine& q) {
  constexpr double lin = 1e-10, move = 1e-7;
  return std::fabs(p.a - q.a) <= lin && std::fabs(p.b - q.b) <= lin && std::fabs(p.c - q.c) <= lin &&
         std::fabs(p.d - q.d) <= lin && std::fabs(p.tx - q.tx) <= move && std::fabs(p.ty - q.ty) <= move;
}

b2Vec2 to_m(double x, double y) {
  return b2Vec2(static_cast<float>(x / kUnitsPerMetre), static_cast<float>(y / kUnitsPerMetre));
}

std::string describe(const DisplayObject& o) {
  std::ostringstream s;
  if (!o.name.empty())
    s << "'" << shown_text(o.name) << "'";
  else
    s << "unnamed object at (" << o.x << ", " << o.y << ")";
  return s.str();
}

// Fixture user data: which fixture of the body (from 1) and which tile copy.
std::uintptr_t pack_tag(int element, int copy) {
  return static_cast<std::uintptr_t>(element) | (static_cast<std::uintptr_t>(copy + 32768) << 16);
}
int tag_element(b2Fixture* f) { return static_cast<int>(f->GetUserData().pointer & 0xFFFF); }
int tag_copy(b2Fixture* f) {
  return static_cast<int>((f->GetUserData().pointer >> 16) & 0xFFFF) - 32768;
}

// The convex hull Box2D would build, in floats, so we can refuse what would
// trip its assertions (fewer than 3 hull points, no area).
bool convex_hull(const std::vector<b2Vec2>& in, std::vector<b2Vec2>& hull) {
  std::vector<b2Vec2> ps;
  for (const b2Vec2& v : in) {
    bool unique = true;
    for (const b2Vec2& p : ps)
      if (b2DistanceSquared(v, p) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop)) {
        unique = false;
        break;
      }
    if (unique) ps.push_back(v);
  }
  int n = static_cast<int>(ps.size());
  if (n < 3) return false;
  int i0 = 0;
  float x0 = ps[0].x;
  for (int i = 1; i < n; ++i) {
    float x = ps[i].x;
    if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  std::vector<int> idx;
  int ih = i0;
  for (int guard = 0; guard <= n; ++guard) {
    idx.push_back(ih);
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      b2Vec2 r = ps[ie] - ps[idx.back()];
      b2Vec2 v = ps[j] - ps[idx.back()];
      float c = b2Cross(r, v);
      if (c < 0.0f) ie = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ih = ie;
    if (ie == i0) break;
  }
  if (idx.size() < 3 || idx.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  hull.clear();
  for (int i : idx) hull.push_back(ps[i]);
  double area = 0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const b2Vec2& a = hull[i];
    const b2Vec2& b = hull[(i + 1) % hull.size()];
    area += 0.5 * (static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y);
  }
  return std::fabs(area) > 1e-5;  // m²; about 0.01 square units
}

}  // namespace

// ---------------------------------------------------------------------------

// One validated fixture in the body's frame, metres, primary tile.
struct ShapeData {
  bool circle = false;
  float radius = 0;
  std::vector<b2Vec2> verts;
  float friction = 0.2f, restitution = 0, density = 1;
  b2Filter filter;
  bool sensor = false;
  int element = 1;
  float reach = 0;  // farthest x from the anchor, metres (for tiling)
};

// Where a parent group sits in the world this frame.
struct Frame {
  Affine M;     // parent local -> world
  Affine Minv;  // world -> parent local
  double rot = 0;     // parent rotation relative to the world, degrees
  double period = 0;  // repeat_width of a tiled layer, 0 when not tiled
  double centre_x = 0;  // screen centre in parent-local x (tiled layers)
};

// A parent group's frame as of the current sync.
struct GroupCache {
  std::weak_ptr<DisplayObject> group;
  const DisplayObject* raw = nullptr;  // what `group` held when the entry was made
  std::uint64_t stamp = 0;
  Frame f;
  bool changed = true;
  // What the frame was computed from: while these stay the same, so does it.
  Affine content;
  std::uint64_t fields_version = 0;
};

bool same(const Affine& p, const Affine& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

// What the per-step passes read of one body, kept in one array beside the
// world's body list (same index), so a step over a level's bodies walks memory
// in order instead of chasing three pointers per body.
struct Watch {
  DisplayObject* obj = nullptr;
  // Set by the removal hook the moment the object is removed or destroyed, so
  // the per-frame passes can use `obj` without locking the weak handle.
  bool gone = false;
  bool moves = false;  // not static: the step may move it, so it is written back
  // What we last put into (or read from) the object, to see script writes.
  const DisplayObject* parent = nullptr;
  double lx = NAN, ly = NAN, lrot = NAN;
  GroupCache* group = nullptr;  // cache entry of `parent`, valid while group_gen matches
  std::uint64_t group_gen = 0;
};

struct PhysicsBody::Impl {
  b2Body* body = nullptr;
  const DisplayObject* raw = nullptr;
  std::vector<ShapeData> shapes;
  bool fixed_rotation = false, sleeping_allowed = true, bullet = false;
  double gravity_scale = 1;
  std::size_t index = 0;  // in the world's body list and its watch list
  long tile = 0;          // which tile copy of a repeated layer the anchor uses
  double built_period = 0;  // tiling the fixtures were built with
  std::uint64_t shapes_mark = 0;  // the world's number for its fixtures as they are
  bool nan_logged = false;
  bool keeps_contacts = false;
};

PhysicsBody::PhysicsBody() : impl_(std::make_unique<Impl>()) {}
PhysicsBody::~PhysicsBody() = default;

struct PhysicsWorld::Impl : public b2ContactListener, public b2ContactFilter, public PlacementWatcher {
  PhysicsWorld& self;
  Engine& engine;
  b2World world{b2Vec2(0.0f, 9.8f)};
  int velocity_iterations = 8, position_iterations = 3;

  std::vector<std::shared_ptr<PhysicsBody>> bodies;
  std::vector<Watch> watch;  // watch[i] describes bodies[i]
  // Indices of the bodies the step may move, so writing back walks only
  // them; made again after bodies come, go or change type.
  std::vector<std::size_t> movers;
  bool movers_stale = true;
  std::unordered_map<const DisplayObject*, std::shared_ptr<PhysicsBody>> by_obj;
  std::unordered_map<const DisplayObject*, std::weak_ptr<DisplayObject>> hooked;

  std::unordered_map<const DisplayObject*, GroupCache> groups;
  std::uint64_t groups_gen = 1;  // bumped when entries are erased
  // Objects of bodies whose place or group changed since their last look
  // (told by the display list); only keys, never read through: one may be
  // gone by the time the step looks. While no group moved, the step looks
  // at these alone.
  std::vector<const DisplayObject*> moved, told;
  // Every body is looked at in the next step: a body came (its group may
  // not be known yet) or went.
  bool look_at_all = true;
  // Another world watches one of our objects, so we cannot rely on being told.
  bool watch_shared = false;
  std::uint64_t frame = 0;
  Affine R, Rinv;  // reference content transform, as of the last sync
  bool reference_moved = true;  // R or the stage size changed in this sync
  double stage_w = NAN, stage_h = NAN;

  std::uint64_t shapes_marks = 0;  // the last number given to a body's fixtures
  // Its fixtures changed: readers that kept them read them again.
  void reshaped(PhysicsBody& pb) { pb.impl_->shapes_mark = ++shapes_marks; }

  std::vector<std::function<void()>> deferred;
  struct Queued {
    Event e;
    bool global = false;
    int self_element = 0, other_element = 0;
    int self_copy = 0, other_copy = 0;  // tile copies of the two fixtures
    bool dropped = false;
  };
  std::vector<Queued> queue;
  std::unordered_set<b2Contact*> disabled;
  // Touching fixture pairs per (body, element) pair, tile copies counted
  // together: a tiled floor is one surface, so sliding over a seam between
  // two copies is neither an end nor a beginning.
  std::map<std::tuple<const PhysicsBody*, int, const PhysicsBody*, int>, int> touching;
  bool suppress_end = false;
  bool stepping = false;
  bool full_logged = false;  // a body was refused for room
  bool cut_logged = false;   // a tiled body was given fewer copies for room
  // Every fixture of every body, enabled or not (a body parked now counts
  // for when it comes back): what kMaxWorldShapes bounds.
  int shapes_held = 0;
  bool crowded = false, crowd_logged = false;  // a pair was let through for want of contacts
  // Bodies and fixtures refused, and bodies left in place, since the last
  // step: a layout can ask for hundreds of bad ones at once (a ring of coins
  // turned past every number), and the log says a few of each kind.
  LinesPerKind refused;
  void log_refused(std::string_view kind, const std::string& line) {
    if (refused.take(kind)) log(line);
  }

  Impl(PhysicsWorld& s, Engine& e) : self(s), engine(e) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // Nothing here applies forces (only impulses and velocities), so every
    // body's force stays zero and clearing them all each step is wasted.
    world.SetAutoClearForces(false);
  }

  void log(const std::string& line) { engine.system.log(LogArea::Physics, LogLevel::Warn, "physics: " + line); }

  static PhysicsBody* owner(b2Fixture* f) {
    return reinterpret_cast<PhysicsBody*>(f->GetBody()->GetUserData().pointer);
  }

  PhysicsBody* find(const DisplayObject* o) const {
    auto it = by_obj.find(o);
    return it == by_obj.end() ? nullptr : it->second.get();
  }
  b2Body* b2of(const DisplayObject& o) const {
    PhysicsBody* b = find(&o);
    return b ? b->impl_->body : nullptr;
  }
  // The world frame's period along x of a tiled body (0: not tiled, or none).
  double tile_period(PhysicsBody* pb) const;

  // ---- frames ----
  void refresh_reference() {
    DisplayRef ref = self.reference_.lock();
    Affine r = ref && !ref->is_removed() ? ref->content_transform() : Affine{};
    reference_moved = !same(r, R) || engine.stage.content_width != stage_w || engine.stage.content_height != stage_h;
    if (reference_moved) {
      R = r;
      Rinv = R.inverse();
      stage_w = engine.stage.content_width;
      stage_h = engine.stage.content_height;
    }
  }

  Frame compute_frame(const DisplayObject* parent, const Affine& rinv) const {
    Frame f;
    if (!parent) {
      f.M = rinv;
    } else {
      Affine C = parent->content_transform();
      f.M = rinv * C;
      double p = parent->fields.number("repeat_width", 0);
      if (finite(p) && p > 0) {
        f.period = p;
        f.centre_x = C.inverse()
                         .apply({engine.stage.content_width * 0.5, engine.stage.content_height * 0.5})
                         .x;
      }
    }
    f.Minv = f.M.inverse();
    f.rot = std::atan2(f.M.b, f.M.a) * kDeg;
    return f;
  }

  Frame fresh_frame(const DisplayObject* parent) const {
    DisplayRef ref = self.reference_.lock();
    Affine rinv = (ref && !ref->is_removed()) ? ref->content_transform().inverse() : Affine{};
    return compute_frame(parent, rinv);
  }

  // The frame of a parent group as of this sync (computed once per frame).
  GroupCache& refresh(GroupCache& g, DisplayObject* parent) {
    if (g.stamp == frame) return g;  // checked and computed earlier in this sync
    if (g.raw != parent || g.group.expired()) {
      g = GroupCache{};
      g.group = parent->weak_from_this();
      g.raw = parent;
      g.content = parent->content_transform();
      g.fields_version = parent->fields.version();
      g.f = compute_frame(parent, Rinv);
      g.changed = true;
      g.stamp = frame;
      return g;
    }
    // The common case of a still layer: nothing the frame depends on moved.
    Affine content = parent->content_transform();
    std::uint64_t version = parent->fields.version();
    if (!reference_moved && version == g.fields_version && same(content, g.content)) {
      g.changed = false;
      g.stamp = frame;
      return g;
    }
    g.content = content;
    g.fields_version = version;
    {
      Frame f = compute_frame(parent, Rinv);
      // Keep the frame the bodies were placed with unless it really moved, so
      // rounding in the reference's inverse never re-places a whole layer.
      g.changed = !near(f.M, g.f.M) || f.period != g.f.period ||
                  (f.period > 0 && f.centre_x != g.f.centre_x);
      if (g.changed) g.f = f;
      g.stamp = frame;
    }
    return g;
  }

  // ---- fixtures ----
  // How many copies of a tiled body's shapes each side of its anchor's copy.
  int tile_copies(const std::vector<ShapeData>& shapes, const Frame& f) const {
    if (f.period <= 0 || shapes.empty()) return 0;
    float reach = 0;
    for (const ShapeData& s : shapes) reach = std::max(reach, s.reach);
    // The anchor sits at the copy nearest the screen centre, so copy k is
    // needed while k·P - P/2 - reach still reaches the screen plus margin.
    double x = (engine.stage.content_width * 0.5 + kTileMargin + reach * kUnitsPerMetre) / f.period + 0.5;
    return std::clamp(static_cast<int>(std::ceil(x)) - 1, 0, kMaxTileCopies);
  }

  static int fixture_count(const b2Body& body) {
    int n = 0;
    for (const b2Fixture* fx = body.GetFixtureList(); fx; fx = fx->GetNext()) ++n;
    return n;
  }

  // Why `wanted` more shapes do not fit beside `held`, or "" when they do.
  static std::string shapes_past_cap(int held, int wanted, int cap = kMaxWorldShapes) {
    if (held + wanted <= cap) return "";
    return "the world holds " + std::to_string(held) + " shapes, and " + std::to_string(wanted) + " more would pass its " +
           std::to_string(cap);
  }

  // Why the world cannot take a body of `shapes` on `obj` (which may have
  // one already, given up for it), or "" when it can.
  std::string no_room(const DisplayObject& obj, const std::vector<ShapeData>& shapes, BodyType type, bool keeps) {
    int held = shapes_held, dynamic = 0;
    for (const auto& b : bodies) dynamic += b->type_ == BodyType::Dynamic;
    if (PhysicsBody* old = find(&obj); old && old->impl_->body) {
      held -= fixture_count(*old->impl_->body);
      dynamic -= old->type_ == BodyType::Dynamic;
    }
    DisplayRef parent = obj.parent();
    const int wanted = static_cast<int>(shapes.size()) * (2 * tile_copies(shapes, fresh_frame(parent.get())) + 1);
    // The bodies that take coins have room past the rest, so a world that
    // later bodies and tile copies filled still gives them theirs.
    const int cap = kMaxWorldShapes + (keeps ? kMaxKeptShapes : 0);
    if (std::string why = shapes_past_cap(held, wanted, cap); !why.empty()) return why;
    if (type == BodyType::Dynamic && dynamic >= kMaxWorldDynamicBodies)
      return "the world holds " + std::to_string(dynamic) + " dynamic bodies, its most";
    return "";
  }

  void build_fixtures(PhysicsBody& pb, const Frame& f) {
    PhysicsBody::Impl& bi = *pb.impl_;
    b2Body* body = bi.body;
    suppress_end = true;
    for (b2Fixture* fx = body->GetFixtureList(); fx;) {
      b2Fixture* next = fx->GetNext();
      disabled_forget(fx);
      body->DestroyFixture(fx);
      --shapes_held;
      fx = next;
    }
    suppress_end = false;
    const int copies = copies_with_room(pb, tile_copies(bi.shapes, f));
    b2Vec2 step(0, 0);
    if (copies > 0) {
      // One period along the layer's x axis, expressed in the body's frame.
      b2Vec2 w = to_m(f.M.a * f.period, f.M.b * f.period);
      step = b2MulT(b2Rot(body->GetAngle()), w);
    }
    bi.built_period = f.period;
    reshaped(pb);
    for (int k = -copies; k <= copies; ++k) {
      b2Vec2 off(step.x * k, step.y * k);
      for (const ShapeData& s : bi.shapes) {
        b2FixtureDef fd;
        b2CircleShape circle;
        b2PolygonShape poly;
        if (s.circle) {
          circle.m_radius = s.radius;
          circle.m_p = off;
          fd.shape = &circle;
        } else {
          std::vector<b2Vec2> v = s.verts;
          for (b2Vec2& p : v) p += off;
          poly.Set(v.data(), static_cast<int32>(v.size()));
          fd.shape = &poly;
        }
        fd.friction = s.friction;
        fd.restitution = s.restitution;
        fd.restitutionThreshold = static_cast<float>(kBounceThreshold / kUnitsPerMetre);
        fd.density = s.density;
        fd.filter = s.filter;
        fd.isSensor = s.sensor;
        fd.userData.pointer = pack_tag(s.element, k);
        body->CreateFixture(&fd);
        ++shapes_held;
      }
    }
    if (body->GetType() == b2_dynamicBody) body->ResetMassData();
  }

  // The copies a side a tiled body gets of the `wanted` its layer's period
  // asks for: a period that comes after the body was made (a layer tiles
  // once its objects are built) adds copies the world had not counted, so
  // it gets as many as fit beside the shapes the world holds, down to its
  // own shapes alone, which it was given room for when it came. Its own
  // fixtures are gone already.
  int copies_with_room(PhysicsBody& pb, int wanted) {
    const int n = static_cast<int>(pb.impl_->shapes.size());
    if (n == 0 || wanted == 0) return wanted;
    const std::string why = shapes_past_cap(shapes_held, n * (2 * wanted + 1));
    if (why.empty()) return wanted;
    const int room = kMaxWorldShapes - shapes_held;
    const int copies = std::clamp((room / n - 1) / 2, 0, wanted);
    if (!cut_logged) {
      const DisplayObject* obj = watch[pb.impl_->index].obj;
      log((obj ? describe(*obj) : std::string("a body")) + ": " + std::to_string(copies) + " tile copies a side, not " +
          std::to_string(wanted) + ": " + why + " (later bodies cut for room are not logged)");
    }
    cut_logged = true;
    return copies;
  }

  void disabled_forget(b2Fixture* fx) {
    if (disabled.empty()) return;
    for (b2ContactEdge* ce = fx->GetBody()->GetContactList(); ce; ce = ce->next)
      if (ce->contact->GetFixtureA() == fx || ce->contact->GetFixtureB() == fx) disabled.erase(ce->contact);
  }

  // ---- placement ----
  // Puts the body where its object shows; false when the object's numbers are not finite.
  bool place(PhysicsBody& pb, DisplayObject& obj, const DisplayObject* parent, const Frame& f) {
    PhysicsBody::Impl& bi = *pb.impl_;
    if (!finite(obj.x) || !finite(obj.y) || !finite(obj.rotation)) {
      if (!bi.nan_logged)
        log_refused("bodies left in place at a position or rotation that is not a number",
                    describe(obj) + ": position or rotation is not a number; body left in place");
      bi.nan_logged = true;
      return false;
    }
    bi.nan_logged = false;
    double lx = obj.x;
    long tile = 0;
    if (f.period > 0) {
      tile = std::lround((f.centre_x - obj.x) / f.period);
      lx += tile * f.period;
    }
    Point w = f.M.apply({lx, obj.y});
    double angle = (f.rot + obj.rotation) / kDeg;
    if (!finite(w.x) || !finite(w.y) || !finite(angle)) return false;
    bi.body->SetTransform(to_m(w.x, w.y), static_cast<float>(angle));
    Watch& wt = watch[bi.index];
    wt.parent = parent;
    wt.lx = obj.x;
    wt.ly = obj.y;
    wt.lrot = obj.rotation;
    bi.tile = tile;
    if (bi.built_period != f.period) build_fixtures(pb, f);
    return true;
  }

  void writeback(PhysicsBody& pb, Watch& wt, DisplayObject& obj, const Frame& f) {
    PhysicsBody::Impl& bi = *pb.impl_;
    b2Vec2 p = bi.body->GetPosition();
    Point l = f.Minv.apply({p.x * kUnitsPerMetre, p.y * kUnitsPerMetre});
    if (f.period > 0) l.x -= bi.tile * f.period;
    double rot = bi.body->GetAngle() * kDeg - f.rot;
    if (!finite(l.x) || !finite(l.y) || !finite(rot)) return;
    obj.x = l.x;
    obj.y = l.y;
    if (!bi.fixed_rotation || std::fabs(rot - obj.rotation) > 1e-4) obj.rotation = rot;
    wt.lx = obj.x;
    wt.ly = obj.y;
    wt.lrot = obj.rotation;
  }

  // ---- body lifetime ----
  void detach_list(PhysicsBody& pb) {
    std::size_t i = pb.impl_->index;
    if (i < bodies.size() && bodies[i].get() == &pb) {
      bodies[i] = std::move(bodies.back());
      watch[i] = watch.back();
      bodies[i]->impl_->index = i;
      bodies.pop_back();
      watch.pop_back();
      movers_stale = true;
    }
  }

  void destroy(const std::shared_ptr<PhysicsBody>& b) {
    PhysicsBody::Impl& bi = *b->impl_;
    if (bi.body) {
      for (b2Fixture* fx = bi.body->GetFixtureList(); fx; fx = fx->GetNext()) disabled_forget(fx);
      suppress_end = true;
      shapes_held -= fixture_count(*bi.body);
      world.DestroyBody(bi.body);
      suppress_end = false;
      bi.body = nullptr;
    }
    b->alive_ = false;
    detach_list(*b);
    auto it = by_obj.find(bi.raw);
    if (it != by_obj.end() && it->second == b) by_obj.erase(it);
    if (DisplayRef o = b->obj_.lock()) {
      if (o->body == b) o->body.reset();
      if (o->placement_watcher() == this) o->watch_placement(nullptr);
    }
  }

  void remove_raw(const DisplayObject* o) {
    auto it = by_obj.find(o);
    if (it == by_obj.end()) return;
    std::shared_ptr<PhysicsBody> b = it->second;
    destroy(b);
  }

  void hook(const DisplayRef& obj) {
    auto it = hooked.find(obj.get());
    if (it != hooked.end() && it->second.lock() == obj) return;
    hooked[obj.get()] = obj;
    std::weak_ptr<int> tok = self.token_;
    Impl* me = this;
    obj->on_removed([tok, me](DisplayObject& o) {
      if (tok.expired()) return;
      const DisplayObject* raw = &o;
      me->hooked.erase(raw);
      if (PhysicsBody* b = me->find(raw)) me->mark_gone(*b);
      if (me->self.in_step_)
        me->deferred.push_back([tok, me, raw] {
          if (!tok.expired()) me->remove_raw(raw);
        });
      else
        me->remove_raw(raw);
    });
  }

  void mark_gone(PhysicsBody& b) {
    std::size_t i = b.impl_->index;
    if (i < bodies.size() && bodies[i].get() == &b) watch[i].gone = true;
    look_at_all = true;
  }

  void install(const DisplayRef& obj, const std::shared_ptr<PhysicsBody>& b) {
    if (!b->alive_) return;  // removed again before it was made
    if (obj->is_removed()) {
      b->alive_ = false;
      if (obj->body == b) obj->body.reset();
      return;
    }
    if (auto it = by_obj.find(obj.get()); it != by_obj.end() && it->second != b) {
      std::shared_ptr<PhysicsBody> old = it->second;
      destroy(old);
    }
    PhysicsBody::Impl& bi = *b->impl_;
    b2BodyDef bd;
    bd.type = box2d_type(b->type_);
    bd.fixedRotation = bi.fixed_rotation;
    bd.allowSleep = bi.sleeping_allowed;
    bd.bullet = bi.bullet;
    bd.gravityScale = static_cast<float>(bi.gravity_scale);
    bd.userData.pointer = reinterpret_cast<std::uintptr_t>(b.get());
    bi.body = world.CreateBody(&bd);
    DisplayRef parent = obj->parent();
    Frame f = fresh_frame(parent.get());
    bi.built_period = -1;  // force the first build
    bi.index = bodies.size();
    bodies.push_back(b);
    Watch w;
    w.obj = obj.get();
    w.moves = bd.type != b2_staticBody;
    watch.push_back(w);
    movers_stale = true;
    if (!place(*b, *obj, parent.get(), f)) build_fixtures(*b, f);
    by_obj[obj.get()] = b;
    obj->body = b;
    hook(obj);
    arm(*obj);
    look_at_all = true;  // its group may not be known to the step yet
  }

  // Runs now, or right after the step when the world is locked.
  template <class F>
  void mutate(const DisplayRef& obj, F fn) {
    if (!obj) return;
    if (self.in_step_) {
      deferred.push_back([this, obj, fn] { mutate(obj, fn); });
      return;
    }
    PhysicsBody* b = find(obj.get());
    if (!b || !b->impl_->body) return;
    fn(*b, *b->impl_->body);
  }

  // ---- validation ----
  // On a refusal `err` says it in full and `why` alone, the same for every
  // fixture refused alike: what differs from one to the next (a count) is
  // only in `err`.
  bool make_shape(const DisplayObject& obj, const FixtureDef& fd, int element, ShapeData& s, std::string& err,
                  std::string& why_refused) {
    auto fail = [&](const std::string& why, const std::string& detail = "") {
      why_refused = why;
      err = describe(obj) + ": fixture " + std::to_string(element) + " refused: " + why + detail;
      return false;
    };
    if (!finite(fd.friction) || !finite(fd.bounce) || !finite(fd.density) || fd.density < 0 ||
        fd.friction < 0 || fd.bounce < 0)
      return fail("friction, bounce and density must be non-negative numbers");
    s.friction = static_cast<float>(fd.friction);
    s.restitution = static_cast<float>(fd.bounce);
    s.density = static_cast<float>(fd.density);
    s.filter.categoryBits = fd.categoryBits;
    s.filter.maskBits = fd.maskBits;
    s.filter.groupIndex = fd.groupIndex;
    s.element = element;
    switch (fd.shape) {
      case FixtureDef::Shape::Round: {
        if (!finite(fd.radius) || fd.radius <= 0) return fail("radius must be a positive number");
        s.circle = true;
        s.radius = static_cast<float>(fd.radius / kUnitsPerMetre);
        s.reach = s.radius;
        return true;
      }
      case FixtureDef::Shape::Rectangle: {
        double x0, y0, x1, y1;
        if (obj.kind == Kind::Group && (obj.width <= 0 || obj.height <= 0)) {
          if (!obj.local_bounds(x0, y0, x1, y1)) return fail("the group shows nothing to size a rectangle");
        } else {
          x0 = -obj.anchorX * obj.width;
          x1 = x0 + obj.width;
          y0 = -obj.anchorY * obj.height;
          y1 = y0 + obj.height;
        }
        double ax = x0 * obj.xScale, bx = x1 * obj.xScale, ay = y0 * obj.yScale, by = y1 * obj.yScale;
        if (!finite(ax) || !finite(bx) || !finite(ay) || !finite(by))
          return fail("size is not a number");
        if (ax > bx) std::swap(ax, bx);
        if (ay > by) std::swap(ay, by);
        if (bx - ax < 0.1 || by - ay < 0.1) return fail("zero size");
        s.verts = {to_m(ax, ay), to_m(bx, ay), to_m(bx, by), to_m(ax, by)};
        break;
      }
      case FixtureDef::Shape::Polygon: {
        std::size_t n = fd.vertices.size();
        if (n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices))
          return fail("a polygon needs 3 to 8 vertices", ", got " + std::to_string(n));
        std::vector<b2Vec2> in;
        for (const Point& p : fd.vertices) {
          if (!finite(p.x) || !finite(p.y)) return fail("vertex is not a number");
          in.push_back(to_m(p.x, p.y));
        }
        std::vector<b2Vec2> hull;
        if (!convex_hull(in, hull)) return fail("collinear or degenerate polygon");
        s.verts = hull;
        break;
      }
    }
    for (const b2Vec2& v : s.verts) s.reach = std::max(s.reach, std::fabs(v.x));
    return true;
  }

  // ---- contacts ----
  bool wants(const DisplayObject* o, const std::string& name) const {
    return o && !o->is_removed() && o->listeners.has(name);
  }

  // Contact point in world metres: the manifold's points, or for sensors and
  // separating pairs the middle of where the two boxes overlap.
  b2Vec2 contact_point(b2Contact* c) const {
    if (c->IsTouching() && c->GetManifold()->pointCount > 0 && !c->GetFixtureA()->IsSensor() &&
        !c->GetFixtureB()->IsSensor()) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      int n = c->GetManifold()->pointCount;
      b2Vec2 sum(0, 0);
      for (int i = 0; i < n; ++i) sum += wm.points[i];
      return b2Vec2(sum.x / n, sum.y / n);
    }
    b2AABB a, b;
    c->GetFixtureA()->GetShape()->ComputeAABB(&a, c->GetFixtureA()->GetBody()->GetTransform(), c->GetChildIndexA());
    c->GetFixtureB()->GetShape()->ComputeAABB(&b, c->GetFixtureB()->GetBody()->GetTransform(), c->GetChildIndexB());
    float x0 = std::max(a.lowerBound.x, b.lowerBound.x), x1 = std::min(a.upperBound.x, b.upperBound.x);
    float y0 = std::max(a.lowerBound.y, b.lowerBound.y), y1 = std::min(a.upperBound.y, b.upperBound.y);
    if (x0 > x1) x0 = x1 = 0.5f * (x0 + x1);
    if (y0 > y1) y0 = y1 = 0.5f * (y0 + y1);
    return b2Vec2(0.5f * (x0 + x1), 0.5f * (y0 + y1));
  }

  Point content_point(b2Vec2 p) const { return R.apply({p.x * kUnitsPerMetre, p.y * kUnitsPerMetre}); }

  // The object of a body, or null once it is gone; no handle is locked, so
  // the per-contact callbacks can ask who listens before paying for one.
  const DisplayObject* live_object(const PhysicsBody* pb) const {
    std::size_t i = pb->impl_->index;
    if (i >= bodies.size() || bodies[i].get() != pb || watch[i].gone) return nullptr;
    return watch[i].obj;
  }

  void queue_pair(b2Contact* c, const std::string& name, const std::string& phase, double force,
                  const std::string& gate) {
    PhysicsBody* pa = owner(c->GetFixtureA());
    PhysicsBody* pb = owner(c->GetFixtureB());
    if (!pa || !pb) return;
    bool global = self.listeners.has(name);
    if (!gate.empty() && !global) {
      const DisplayObject* ra = live_object(pa);
      const DisplayObject* rb = live_object(pb);
      if (!wants(ra, gate) && !wants(rb, gate)) return;
    }
    DisplayRef a = pa->obj_.lock(), b = pb->obj_.lock();
    if (!a || !b) return;
    Point p = content_point(contact_point(c));
    int ea = tag_element(c->GetFixtureA()), eb = tag_element(c->GetFixtureB());
    int ca = tag_copy(c->GetFixtureA()), cb = tag_copy(c->GetFixtureB());
    auto make = [&](const DisplayRef& t, const DisplayRef& o, int se, int oe) {
      Queued q;
      q.self_element = se;
      q.other_element = oe;
      q.self_copy = t == a ? ca : cb;
      q.other_copy = t == a ? cb : ca;
      q.e.name = name;
      q.e.phase = phase;
      q.e.x = p.x;
      q.e.y = p.y;
      q.e.target = t;
      q.e.other = o;
      q.e.force = force;
      q.e.fields.set("selfElement", static_cast<double>(se));
      q.e.fields.set("otherElement", static_cast<double>(oe));
      return q;
    };
    queue.push_back(make(a, b, ea, eb));
    queue.push_back(make(b, a, eb, ea));
    if (global) {
      Queued g = make(a, b, ea, eb);
      g.global = true;
      queue.push_back(std::move(g));
    }
  }

  std::tuple<const PhysicsBody*, int, const PhysicsBody*, int> touch_key(b2Contact* c) {
    const PhysicsBody* a = owner(c->GetFixtureA());
    const PhysicsBody* b = owner(c->GetFixtureB());
    int ea = tag_element(c->GetFixtureA()), eb = tag_element(c->GetFixtureB());
    if (b < a || (b == a && eb < ea)) return {b, eb, a, ea};
    return {a, ea, b, eb};
  }

  void BeginContact(b2Contact* c) override {
    if (++touching[touch_key(c)] == 1) queue_pair(c, "collision", "began", 0, "");
  }

  void EndContact(b2Contact* c) override {
    disabled.erase(c);
    auto it = touching.find(touch_key(c));
    bool last = true;
    if (it != touching.end()) {
      last = --it->second <= 0;
      if (last) touching.erase(it);
    }
    if (suppress_end || !last) return;
    queue_pair(c, "collision", "ended", 0, "");
  }

  void PreSolve(b2Contact* c, const b2Manifold*) override {
    if (!disabled.empty() && disabled.count(c)) {
      c->SetEnabled(false);
      return;
    }
    PhysicsBody* pa = owner(c->GetFixtureA());
    PhysicsBody* pb = owner(c->GetFixtureB());
    if (!pa || !pb) return;
    static const std::string kPre = "preCollision";
    bool ga = wants(live_object(pa), kPre), gb = wants(live_object(pb), kPre);
    bool gg = self.listeners.has(kPre);
    if (!ga && !gb && !gg) return;
    DisplayRef a = pa->obj_.lock(), b = pb->obj_.lock();
    if (!a || !b) return;
    Contact ct;
    Point p = content_point(contact_point(c));
    auto send = [&](const DisplayRef& t, const DisplayRef& o, int se, int oe, EventDispatcher& d) {
      Event e;
      e.name = "preCollision";
      e.x = p.x;
      e.y = p.y;
      e.target = t;
      e.other = o;
      e.contact = &ct;
      e.fields.set("selfElement", static_cast<double>(se));
      e.fields.set("otherElement", static_cast<double>(oe));
      d.dispatch(e);
    };
    int ea = tag_element(c->GetFixtureA()), eb = tag_element(c->GetFixtureB());
    if (ga) send(a, b, ea, eb, a->listeners);
    if (gb && !b->is_removed()) send(b, a, eb, ea, b->listeners);
    if (gg) send(a, b, ea, eb, self.listeners);
    if (!ct.isEnabled) {
      c->SetEnabled(false);
      disabled.insert(c);
    }
  }

  // Box2D asks before it makes a contact (and again for one whose filter
  // changed): the filters decide, then the room left, which a body that
  // keeps its contacts does without; a contact the world holds already keeps
  // its place.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    if (world.GetContactCount() < kMaxWorldContacts) return true;
    const auto keeps = [](b2Fixture* f) {
      const PhysicsBody* pb = owner(f);
      return pb && pb->impl_->keeps_contacts;
    };
    if (keeps(a) || keeps(b)) return true;
    for (b2ContactEdge* e = a->GetBody()->GetContactList(); e; e = e->next) {
      const b2Contact* c = e->contact;
      if ((c->GetFixtureA() == a && c->GetFixtureB() == b) || (c->GetFixtureA() == b && c->GetFixtureB() == a)) return true;
    }
    crowded = true;
    return false;
  }

  void PostSolve(b2Contact* c, const b2ContactImpulse* impulse) override {
    double force = 0;
    for (int i = 0; i < impulse->count; ++i) force += impulse->normalImpulses[i];
    queue_pair(c, "postCollision", "", force, "postCollision");
  }

  // ---- the step ----
  void placement_changed(DisplayObject& o) override { moved.push_back(&o); }

  // Asks to hear of the object's next move.
  void arm(DisplayObject& o) {
    PlacementWatcher* cur = o.placement_watcher();
    if (cur == this) return;
    if (cur) {
      watch_shared = true;
      return;
    }
    o.watch_placement(this);
  }

  // Whether some group with bodies in it moved in this sync (or is gone).
  bool any_group_moved() {
    for (auto& [raw, g] : groups) {
      DisplayRef group = g.group.lock();
      if (!group) return true;
      if (refresh(g, group.get()).changed) return true;
    }
    return false;
  }

  // Places body i again if its object moved, its group moved or it changed
  // group; collects it in `gone` when its object is gone.
  void look_at(std::size_t i, std::vector<std::shared_ptr<PhysicsBody>>& gone) {
    Watch& w = watch[i];
    // The removal hook marks `gone` the moment the object goes, so the
    // object's own flag need not be read here.
    if (w.gone) {
      gone.push_back(bodies[i]);
      return;
    }
    DisplayObject* obj = w.obj;
    arm(*obj);
    DisplayObject* parent = obj->parent_ptr();
    if (!parent) return;  // detached but alive: leave the body where it is
    GroupCache* gp = w.group;
    if (parent != w.parent || !gp || w.group_gen != groups_gen) {
      gp = &groups[parent];
      w.group = gp;
      w.group_gen = groups_gen;
    }
    GroupCache& g = gp->stamp == frame ? *gp : refresh(*gp, parent);
    // Bits, not values: three loads and no NaN branches per body; a sign
    // of zero seen as a move only places the body again where it is.
    bool moved_here = ((bits(obj->x) ^ bits(w.lx)) | (bits(obj->y) ^ bits(w.ly)) |
                       (bits(obj->rotation) ^ bits(w.lrot))) != 0;
    if (moved_here || g.changed || w.parent != parent) place(*bodies[i], *obj, parent, g.f);
  }

  void sync() {
    ++frame;
    refresh_reference();
    std::vector<std::shared_ptr<PhysicsBody>> gone;
    if (!look_at_all && !watch_shared && !reference_moved && !any_group_moved()) {
      // Nothing the bodies' places are reckoned from moved: only bodies told
      // of need a look. Their objects are keys until found among ours.
      told.swap(moved);  // a look may move an object again: that is news for the next step
      for (const DisplayObject* o : told) {
        auto it = by_obj.find(o);
        if (it == by_obj.end()) continue;
        const std::size_t i = it->second->impl_->index;
        if (i < bodies.size() && bodies[i] == it->second) look_at(i, gone);
      }
      told.clear();
    } else {
      look_at_all = false;
      moved.clear();
      const std::size_t n = watch.size();
      constexpr std::size_t kAhead = 8;
      for (std::size_t i = 0; i < n; ++i) {
        // What is read of each object (place, turn, group) shares one line:
        // asking for it a few bodies early hides the wait.
        if (i + kAhead < n && !watch[i + kAhead].gone) __builtin_prefetch(&watch[i + kAhead].obj->x);
        look_at(i, gone);
      }
    }
    for (const auto& b : gone) destroy(b);
    // Forget groups that are gone so the cache stays the size of the level.
    if (frame % 64 == 0)
      for (auto it = groups.begin(); it != groups.end();) {
        if (it->second.group.expired()) {
          it = groups.erase(it);
          ++groups_gen;
        } else {
          ++it;
        }
      }
  }

  void write_back_all() {
    if (movers_stale) {
      movers.clear();
      for (std::size_t i = 0; i < watch.size(); ++i)
        if (watch[i].moves) movers.push_back(i);
      movers_stale = false;
    }
    for (std::size_t i : movers) {
      Watch& w = watch[i];
      if (w.gone) continue;
      PhysicsBody& pb = *bodies[i];
      b2Body* body = pb.impl_->body;
      if (!body || body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
      if (body->GetType() == b2_kinematicBody && body->GetLinearVelocity().LengthSquared() == 0 &&
          body->GetAngularVelocity() == 0)
        continue;
      DisplayObject* obj = w.obj;
      if (obj->is_removed()) continue;
      DisplayObject* parent = obj->parent_ptr();
      if (!parent || parent != w.parent) continue;  // re-parented: the next sync places it
      if (w.group && w.group_gen == groups_gen && w.group->stamp == frame)
        writeback(pb, w, *obj, w.group->f);
      else
        writeback(pb, w, *obj, compute_frame(parent, Rinv));
    }
  }

  void run_deferred() {
    for (std::size_t i = 0; i < deferred.size(); ++i) {
      std::function<void()> fn = std::move(deferred[i]);
      fn();
    }
    deferred.clear();
  }

  // A tiled body that moved on to its next tile copy ends the touch of one
  // copy and begins the same touch on its neighbour in one step: the pair
  // stays touching on screen, so neither event is news. Each ended touch is
  // matched among the began ones of its own pair, in queue order, not
  // against the whole queue: a step may end thousands.
  void drop_tile_handovers() {
    auto is = [](const Queued& q, const char* phase) {
      return !q.dropped && q.e.name == "collision" && q.e.phase == phase;
    };
    auto pair_of = [&](std::size_t i) {
      const Queued& q = queue[i];
      return std::tuple(q.global, q.e.target.get(), q.e.other.get(), q.self_element, q.other_element);
    };
    std::vector<std::size_t> began;
    bool ended = false;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      if (is(queue[i], "began")) began.push_back(i);
      ended = ended || is(queue[i], "ended");
    }
    if (began.empty() || !ended) return;
    // By pair, and within a pair in queue order.
    std::sort(began.begin(), began.end(),
              [&](std::size_t a, std::size_t b) { return std::tuple(pair_of(a), a) < std::tuple(pair_of(b), b); });
    for (std::size_t i = 0; i < queue.size(); ++i) {
      Queued& en = queue[i];
      if (!is(en, "ended")) continue;
      const auto pair = pair_of(i);
      auto j = std::lower_bound(began.begin(), began.end(), pair,
                                [&](std::size_t b, const auto& p) { return pair_of(b) < p; });
      for (; j != began.end() && pair_of(*j) == pair; ++j) {
        Queued& be = queue[*j];
        if (be.dropped || (be.self_copy == en.self_copy && be.other_copy == en.other_copy)) continue;
        be.dropped = en.dropped = true;
        break;
      }
    }
  }

  void deliver() {
    for (std::size_t i = 0; i < queue.size(); ++i) {
      Queued q = std::move(queue[i]);
      if (q.dropped) continue;
      if (!q.e.target || q.e.target->is_removed() || (q.e.other && q.e.other->is_removed())) continue;
      if (q.global)
        self.listeners.dispatch(q.e);
      else
        q.e.target->listeners.dispatch(q.e);
    }
    queue.clear();
  }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(*this, engine)), token_(std::make_shared<int>(0)) {
  std::weak_ptr<int> tok = token_;
  engine_.step_hooks.push_back([tok, this](double) {
    if (!tok.expired()) step();
  });
}

PhysicsWorld::~PhysicsWorld() {
  token_.reset();
  // Bodies handed out stay harmless: they report !alive() and objects lose them.
  for (const auto& b : impl_->bodies) {
    b->alive_ = false;
    b->impl_->body = nullptr;
    if (DisplayRef o = b->obj_.lock()) {
      if (o->body == b) o->body.reset();
      if (o->placement_watcher() == impl_.get()) o->watch_placement(nullptr);
    }
  }
  impl_->world.SetContactListener(nullptr);
}

void PhysicsWorld::set_gravity(double gx, double gy) {
  if (!finite(gx) || !finite(gy)) {
    impl_->log("gravity must be numbers");
    return;
  }
  impl_->world.SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}

Point PhysicsWorld::gravity() const {
  b2Vec2 g = impl_->world.GetGravity();
  return {g.x, g.y};
}

void PhysicsWorld::set_iterations(int position, int velocity) {
  impl_->position_iterations = std::max(1, position);
  impl_->velocity_iterations = std::max(1, velocity);
}

void PhysicsWorld::set_reference(DisplayRef group) { reference_ = group; }

void PhysicsWorld::step() {
  Impl& m = *impl_;
  if (paused_ || m.stepping) return;
  m.stepping = true;
  m.sync();
  for (const auto& more : m.refused.more()) m.log(more);
  in_step_ = true;
  m.world.Step(static_cast<float>(time_step_), m.velocity_iterations, m.position_iterations);
  in_step_ = false;
  if (m.crowded && !m.crowd_logged) {
    m.log(std::to_string(kMaxWorldContacts) + " pairs of shapes touch at once, the world's most: the pairs past them pass "
          "through each other while it stays that full");
    m.crowd_logged = true;
  }
  // Clearing an empty hash set still wipes its buckets; most steps disable nothing.
  if (!m.disabled.empty()) m.disabled.clear();
  m.write_back_all();
  m.run_deferred();
  m.drop_tile_handovers();
  m.deliver();
  m.stepping = false;
}

AddBodyResult PhysicsWorld::add_body(const DisplayRef& obj, const BodyDef& def) {
  AddBodyResult r;
  Impl& m = *impl_;
  if (!obj || obj->is_removed()) {
    r.errors.push_back("cannot add a body to a missing or removed object");
    m.log_refused("bodies for a missing or removed object", r.errors.back());
    return r;
  }
  if (!finite(obj->x) || !finite(obj->y) || !finite(obj->rotation)) {
    r.errors.push_back(describe(*obj) + ": position or rotation is not a number; no body");
    m.log_refused("bodies at a position or rotation that is not a number", r.errors.back());
    return r;
  }
  auto b = std::make_shared<PhysicsBody>();
  b->type_ = def.type;
  b->sensor_ = def.isSensor;
  b->obj_ = obj;
  PhysicsBody::Impl& bi = *b->impl_;
  bi.raw = obj.get();
  bi.fixed_rotation = def.isFixedRotation;
  bi.sleeping_allowed = def.isSleepingAllowed;
  bi.bullet = def.isBullet;
  bi.gravity_scale = finite(def.gravityScale) ? def.gravityScale : 1.0;
  bi.keeps_contacts = def.keepsContacts;
  int element = 0;
  for (const FixtureDef& fd : def.fixtures) {
    ++element;
    ShapeData s;
    std::string err, why;
    if (!m.make_shape(*obj, fd, element, s, err, why)) {
      r.errors.push_back(err);
      m.log_refused("fixtures refused for " + why, err);
      continue;
    }
    s.sensor = fd.isSensor || def.isSensor;
    bi.shapes.push_back(std::move(s));
  }
  if (std::string why = m.no_room(*obj, bi.shapes, def.type, def.keepsContacts); !why.empty()) {
    r.errors.push_back(describe(*obj) + ": no body: " + why);
    // Once: a level past the bounds would say it for every body after.
    if (!m.full_logged) m.log(r.errors.back() + " (later bodies refused for room are not logged)");
    m.full_logged = true;
    return r;
  }
  r.body = b;
  if (in_step_) {
    obj->body = b;
    m.deferred.push_back([&m, obj, b] { m.install(obj, b); });
  } else {
    m.install(obj, b);
  }
  return r;
}

void PhysicsWorld::remove_body(const DisplayRef& obj) {
  if (!obj) return;
  Impl& m = *impl_;
  if (in_step_) {
    m.deferred.push_back([this, obj] { remove_body(obj); });
    return;
  }
  m.remove_raw(obj.get());
}

bool PhysicsWorld::has_body(const DisplayObject& obj) const {
  PhysicsBody* b = impl_->find(&obj);
  return b && b->alive_;
}

std::shared_ptr<PhysicsBody> PhysicsWorld::body_of(const DisplayObject& obj) {
  return std::static_pointer_cast<PhysicsBody>(obj.body);
}

std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }

void PhysicsWorld::touches(const DisplayObject& obj, std::vector<BodyTouch>& out) const {
  out.clear();
  b2Body* b = impl_->b2of(obj);
  if (!b) return;
  // Until the next step the contacts stand as its solver left them: touching
  // as it found them, enabled unless a handler let the pair through.
  for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    const float way = c->GetFixtureA()->GetBody() == b ? 1.0f : -1.0f;  // Box2D's normal points from A to B
    const b2Vec2 v = e->other->GetLinearVelocity();
    BodyTouch t;
    t.type = e->other->GetType() == b2_dynamicBody ? BodyType::Dynamic
             : e->other->GetType() == b2_kinematicBody ? BodyType::Kinematic
                                                      : BodyType::Static;
    t.velocity = {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
    t.normal = {way * m.normal.x, way * m.normal.y};
    out.push_back(t);
  }
}

std::size_t PhysicsWorld::shape_count() const { return static_cast<std::size_t>(impl_->shapes_held); }

std::size_t PhysicsWorld::contact_count() const { return static_cast<std::size_t>(impl_->world.GetContactCount()); }

void PhysicsWorld::set_body_type(const DisplayRef& obj, BodyType type) {
  const b2BodyType t = box2d_type(type);
  Impl* m = impl_.get();
  impl_->mutate(obj, [m, t, type](PhysicsBody& pb, b2Body& b) {
    if (type == BodyType::Dynamic && pb.type_ != BodyType::Dynamic) {
      int dynamic = 0;
      for (const auto& other : m->bodies) dynamic += other->type_ == BodyType::Dynamic;
      if (dynamic >= kMaxWorldDynamicBodies) {
        if (DisplayRef o = pb.obj_.lock())
          m->log_refused("bodies kept from turning dynamic, the world holding its most",
                         describe(*o) + ": stays " + to_string(pb.type_) + ": the world holds " +
                             std::to_string(dynamic) + " dynamic bodies, its most");
        return;
      }
    }
    b.SetType(t);
    pb.type_ = type;
    std::size_t i = pb.impl_->index;
    if (i < m->bodies.size() && m->bodies[i].get() == &pb) m->watch[i].moves = t != b2_staticBody;
    m->movers_stale = true;
  });
}

void PhysicsWorld::set_sensor(const DisplayRef& obj, bool sensor) {
  impl_->mutate(obj, [m = impl_.get(), sensor](PhysicsBody& pb, b2Body& b) {
    m->reshaped(pb);
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
    for (ShapeData& s : pb.impl_->shapes) s.sensor = sensor;
    pb.sensor_ = sensor;
    b.SetAwake(true);
  });
}

void PhysicsWorld::set_active(const DisplayRef& obj, bool active) {
  impl_->mutate(obj, [active](PhysicsBody&, b2Body& b) { b.SetEnabled(active); });
}

bool PhysicsWorld::is_active(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  return b && b->IsEnabled();
}

void PhysicsWorld::set_awake(const DisplayRef& obj, bool awake) {
  impl_->mutate(obj, [awake](PhysicsBody&, b2Body& b) { b.SetAwake(awake); });
}

void PhysicsWorld::set_fixed_rotation(const DisplayRef& obj, bool fixed) {
  impl_->mutate(obj, [fixed](PhysicsBody& pb, b2Body& b) {
    b.SetFixedRotation(fixed);
    pb.impl_->fixed_rotation = fixed;
  });
}

void PhysicsWorld::set_bullet(const DisplayRef& obj, bool bullet) {
  impl_->mutate(obj, [bullet](PhysicsBody& pb, b2Body& b) {
    b.SetBullet(bullet);
    pb.impl_->bullet = bullet;
  });
}

void PhysicsWorld::set_gravity_scale(const DisplayRef& obj, double scale) {
  if (!finite(scale)) return;
  impl_->mutate(obj, [scale](PhysicsBody& pb, b2Body& b) {
    b.SetGravityScale(static_cast<float>(scale));
    b.SetAwake(true);
    pb.impl_->gravity_scale = scale;
  });
}

void PhysicsWorld::set_filter(const DisplayRef& obj, std::uint16_t category, std::uint16_t mask) {
  impl_->mutate(obj, [m = impl_.get(), category, mask](PhysicsBody& pb, b2Body& b) {
    m->reshaped(pb);
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      b2Filter fl = f->GetFilterData();
      fl.categoryBits = category;
      fl.maskBits = mask;
      f->SetFilterData(fl);
    }
    for (ShapeData& s : pb.impl_->shapes) {
      s.filter.categoryBits = category;
      s.filter.maskBits = mask;
    }
  });
}

void PhysicsWorld::set_fixture_filter(const DisplayRef& obj, int element, std::uint16_t category,
                                      std::uint16_t mask) {
  impl_->mutate(obj, [m = impl_.get(), element, category, mask](PhysicsBody& pb, b2Body& b) {
    m->reshaped(pb);
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      if (tag_element(f) != element) continue;
      b2Filter fl = f->GetFilterData();
      fl.categoryBits = category;
      fl.maskBits = mask;
      f->SetFilterData(fl);
    }
    for (ShapeData& s : pb.impl_->shapes)
      if (s.element == element) {
        s.filter.categoryBits = category;
        s.filter.maskBits = mask;
      }
  });
}

Point PhysicsWorld::linear_velocity(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  if (!b) return {};
  b2Vec2 v = b->GetLinearVelocity();
  return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

void PhysicsWorld::set_linear_velocity(const DisplayRef& obj, double vx, double vy) {
  if (!finite(vx) || !finite(vy)) return;
  impl_->mutate(obj, [vx, vy](PhysicsBody&, b2Body& b) { b.SetLinearVelocity(to_m(vx, vy)); });
}

double PhysicsWorld::angular_velocity(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  return b ? b->GetAngularVelocity() * kDeg : 0;
}

void PhysicsWorld::set_angular_velocity(const DisplayRef& obj, double deg_per_s) {
  if (!finite(deg_per_s)) return;
  impl_->mutate(obj, [deg_per_s](PhysicsBody&, b2Body& b) {
    b.SetAngularVelocity(static_cast<float>(deg_per_s / kDeg));
  });
}

void PhysicsWorld::apply_linear_impulse(const DisplayRef& obj, double ix, double iy, double px, double py) {
  if (!finite(ix) || !finite(iy) || !finite(px) || !finite(py)) return;
  impl_->mutate(obj, [ix, iy, px, py](PhysicsBody&, b2Body& b) {
    b.ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), to_m(px, py), true);
  });
}

void PhysicsWorld::apply_angular_impulse(const DisplayRef& obj, double impulse) {
  if (!finite(impulse)) return;
  impl_->mutate(obj, [impulse](PhysicsBody&, b2Body& b) {
    b.ApplyAngularImpulse(static_cast<float>(impulse), true);
  });
}

Point PhysicsWorld::body_position(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  if (!b) return {};
  b2Vec2 p = b->GetPosition();
  return {p.x * kUnitsPerMetre, p.y * kUnitsPerMetre};
}

double PhysicsWorld::body_angle(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  return b ? b->GetAngle() * kDeg : 0;
}

double PhysicsWorld::mass(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  return b ? b->GetMass() : 0;
}

double PhysicsWorld::gravity_scale(const DisplayObject& obj) const {
  b2Body* b = impl_->b2of(obj);
  return b ? b->GetGravityScale() : 0;
}

std::vector<FixtureShape> PhysicsWorld::fixtures(const DisplayObject& obj) const {
  std::vector<FixtureShape> out;
  fixtures(obj, out);
  return out;
}

namespace {

void fixtures_of(b2Body* b, std::vector<FixtureShape>& out) {
  std::size_t n = 0;
  if (b) {
    const b2Transform& xf = b->GetTransform();
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      const b2Shape* shape = f->GetShape();
      if (shape->GetType() != b2Shape::e_circle && shape->GetType() != b2Shape::e_polygon) continue;
      if (n == out.size()) out.emplace_back();
      FixtureShape& s = out[n++];
      s.circle = false;
      s.centre = {0, 0};
      s.points.clear();
      s.radius = shape->m_radius * kUnitsPerMetre;
      if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 p = b2Mul(xf, c->m_p);
        s.circle = true;
        s.centre = {p.x * kUnitsPerMetre, p.y * kUnitsPerMetre};
      } else {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        // Written in place, their room made once, and the centre summed
        // point by point in the same order as ever.
        const std::size_t count = poly->m_count > 0 ? std::size_t(poly->m_count) : 0;
        s.points.resize(count);
        Point* const at = s.points.data();
        for (std::size_t i = 0; i < count; ++i) {
          const b2Vec2 p = b2Mul(xf, poly->m_vertices[i]);
          at[i] = {p.x * kUnitsPerMetre, p.y * kUnitsPerMetre};
        }
        const double share = double(count);
        double cx = 0, cy = 0;
        for (std::size_t i = 0; i < count; ++i) {
          cx += at[i].x / share;
          cy += at[i].y / share;
        }
        s.centre = {cx, cy};
      }
      s.category = f->GetFilterData().categoryBits;
      s.mask = f->GetFilterData().maskBits;
      s.sensor = f->IsSensor();
      s.element = tag_element(f);
      s.copy = tag_copy(f);
    }
  }
  out.resize(n);
}

}  // namespace

void PhysicsWorld::fixtures(const DisplayObject& obj, std::vector<FixtureShape>& out) const {
  fixtures_of(impl_->b2of(obj), out);
}

double PhysicsWorld::tile_period(const DisplayObject& obj) const { return impl_->tile_period(impl_->find(&obj)); }

bool PhysicsWorld::read_active_body(const DisplayObject& obj, BodyReading& out, std::vector<FixtureShape>& fixtures) const {
  PhysicsBody* pb = impl_->find(&obj);
  if (!pb || !read_active_body(*pb, out)) return false;
  fixtures_of(pb->impl_->body, fixtures);
  return true;
}

bool PhysicsWorld::read_active_body(const PhysicsBody& body, BodyReading& out) const {
  b2Body* b = body.impl_->body;
  if (!b || !b->IsEnabled()) return false;
  const b2Transform& xf = b->GetTransform();
  out.pos = {xf.p.x * kUnitsPerMetre, xf.p.y * kUnitsPerMetre};
  out.angle = b->GetAngle() * kDeg;
  out.period = impl_->tile_period(const_cast<PhysicsBody*>(&body));
  out.mark.shapes = body.impl_->shapes_mark;
  out.mark.place[0] = std::bit_cast<std::uint32_t>(xf.p.x);
  out.mark.place[1] = std::bit_cast<std::uint32_t>(xf.p.y);
  out.mark.place[2] = std::bit_cast<std::uint32_t>(xf.q.s);
  out.mark.place[3] = std::bit_cast<std::uint32_t>(xf.q.c);
  return true;
}

void PhysicsWorld::body_fixtures(const PhysicsBody& body, std::vector<FixtureShape>& out) const {
  fixtures_of(body.impl_->body, out);
}

Aabb PhysicsWorld::body_box(const PhysicsBody& body) const {
  DisplayRef obj;
  Aabb box;
  bool sensor = false;
  std::uint16_t category = 0;
  body_entry(body, obj, &box, sensor, category);
  return box;
}

double PhysicsWorld::Impl::tile_period(PhysicsBody* pb) const {
  if (!pb || !pb->impl_->body || !(pb->impl_->built_period > 0)) return 0;
  std::size_t i = pb->impl_->index;
  if (i >= watch.size() || bodies[i].get() != pb) return 0;
  const DisplayObject* parent = watch[i].parent;
  if (!parent) return 0;
  const Frame f = fresh_frame(parent);
  return std::hypot(f.M.a, f.M.b) * pb->impl_->built_period;
}

void PhysicsWorld::for_each_body(
    const std::function<void(const DisplayRef&, const Aabb&, bool, std::uint16_t)>& fn) const {
  // A copy, so the callback may add or remove bodies.
  std::vector<std::shared_ptr<PhysicsBody>> all = impl_->bodies;
  for (const auto& pb : all) {
    DisplayRef obj;
    Aabb out;
    bool sensor = false;
    std::uint16_t category = 0;
    if (body_entry(*pb, obj, &out, sensor, category)) fn(obj, out, sensor, category);
  }
}

void PhysicsWorld::read_each_body_(BodyReader fn, void* context) const {
  for (const auto& pb : impl_->bodies) {
    DisplayRef obj;
    bool sensor = false;
    std::uint16_t category = 0;
    if (body_entry(*pb, obj, nullptr, sensor, category)) fn(context, obj, *pb, sensor, category);
  }
}

bool PhysicsWorld::body_entry(const PhysicsBody& pb, DisplayRef& obj, Aabb* out, bool& sensor, std::uint16_t& category) {
  b2Body* b = pb.impl_->body;
  if (!b) return false;
  obj = pb.obj_.lock();
  if (!obj || obj->is_removed()) return false;
  bool any = false;
  b2AABB box;  // b2Vec2 does not initialise itself, and the compiler cannot see box is set before use
  box.lowerBound.SetZero();
  box.upperBound.SetZero();
  category = 0;
  sensor = pb.sensor_;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    if (tag_copy(f) != 0) continue;
    if (!any) {
      category = f->GetFilterData().categoryBits;
      sensor = sensor || f->IsSensor();
      any = true;
      if (!out) break;  // the rest is the box alone
      f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
    } else {
      b2AABB a;
      f->GetShape()->ComputeAABB(&a, b->GetTransform(), 0);
      box.Combine(a);
    }
  }
  if (!out) return true;
  if (!any) {
    b2Vec2 p = b->GetPosition();
    box.lowerBound = box.upperBound = p;
  }
  *out = {box.lowerBound.x * kUnitsPerMetre, box.lowerBound.y * kUnitsPerMetre, box.upperBound.x * kUnitsPerMetre,
          box.upperBound.y * kUnitsPerMetre};
  return true;
}

Point PhysicsWorld::world_to_content(double wx, double wy) const {
  DisplayRef ref = reference_.lock();
  if (!ref || ref->is_removed()) return {wx, wy};
  return ref->local_to_content(wx, wy);
}

Point PhysicsWorld::content_to_world(double cx, double cy) const {
  DisplayRef ref = reference_.lock();
  if (!ref || ref->is_removed()) return {cx, cy};
  return ref->content_to_local(cx, cy);
}

}  // namespace wb
