#include "app/course.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/field_text.h"
#include "engine/engine.h"
#include "flow/bullets.h"
#include "flow/game.h"
#include "flow/npc.h"
#include "layout/level_contract.h"
#include "layout/object_class.h"
#include "layout/runtime.h"
#include "services/helpers.h"

namespace wb {

namespace {

bool inside(const DisplayObject* obj, const DisplayObject* group) {
  for (; obj; obj = obj->parent_ptr())
    if (obj == group) return true;
  return false;
}

// Whether an object lies within the hero's group or a follower's. Most
// bodies share a few parents (a layer, a gate's group), so what is found for
// a parent is kept for the rest of one reading of the world, which moves
// nothing.
class HeroSide {
 public:
  HeroSide(const DisplayObject* hero, const std::vector<DisplayRef>& followers) {
    if (hero) side_.push_back(hero);
    for (const auto& f : followers)
      if (f) side_.push_back(f.get());
  }
  bool holds(const DisplayObject* obj) {
    if (!obj) return false;
    if (is_side(obj)) return true;
    const DisplayObject* parent = obj->parent_ptr();
    if (!parent) return false;
    Kept& k = kept_[(reinterpret_cast<std::uintptr_t>(parent) >> 4) % kept_.size()];
    if (k.parent != parent) {
      k.parent = parent;
      k.inside = false;
      for (const DisplayObject* o = parent; o && !k.inside; o = o->parent_ptr()) k.inside = is_side(o);
    }
    return k.inside;
  }

 private:
  bool is_side(const DisplayObject* obj) const {
    for (const DisplayObject* s : side_)
      if (obj == s) return true;
    return false;
  }
  struct Kept {
    const DisplayObject* parent = nullptr;
    bool inside = false;
  };
  std::vector<const DisplayObject*> side_;
  std::array<Kept, 16> kept_{};
};

// std::hypot(v.x, v.y) > 5, the hypot taken only where the square lies
// within rounding of 25 (or is not a number).
bool faster_than_5(Point v) {
  const double sq = v.x * v.x + v.y * v.y;
  if (sq < 25 * (1 - 1e-9)) return false;
  if (sq > 25 * (1 + 1e-9)) return true;
  return std::hypot(v.x, v.y) > 5;
}

}  // namespace

void Course::update(Game& g) {
  // Last call's bodies give their fixtures to this call's bodies that stayed
  // as they were, and the rest lend their room.
  last_.swap(bodies_);
  bodies_.clear();
  seen_of_.clear();
  hero_ = CourseHero{};
  PhysicsWorld& physics = g.physics;
  const double fps = std::max(1, g.engine.clock.fps());
  // Frames of the game's own clock, which a pause holds: motion measured
  // across a pause is the motion of the frames that ran.
  const std::uint64_t frame = std::uint64_t(std::llround(g.globals.Frametime_total_ms * fps / 1000));

  const DisplayRef hero = g.session->Avatar && !g.session->Avatar->is_removed() && physics.has_body(*g.session->Avatar) ? g.session->Avatar : nullptr;
  if (hero) {
    hero_.obj = hero;
    hero_.pos = physics.body_position(*hero);
    hero_.v = physics.linear_velocity(*hero);
    hero_.fixtures = physics.fixtures(*hero);
    for (const auto& f : hero_.fixtures) {
      if (!f.circle) continue;
      if (f.category & category_hero) hero_.body_radius = std::max(hero_.body_radius, f.radius);
      else hero_.ring_radius = std::max(hero_.ring_radius, f.radius);
    }
    if (hero_was_.lock() == hero && hero_frame_ < frame) {
      const double dt = double(frame - hero_frame_) / fps;
      hero_.moved = Point{(hero_.pos.x - hero_at_.x) / dt, (hero_.pos.y - hero_at_.y) / dt};
    }
    if (hero_frame_ < frame || hero_was_.lock() != hero) {
      hero_was_ = hero;
      hero_at_ = hero_.pos;
      hero_frame_ = frame;
    }
  }

  // Which layer a body's object lies in decides a sensor's old class: the
  // Boundries layer's ceilings and floors are bounds, other sensors triggers.
  const DisplayObject* bounds_layer = nullptr;
  if (g.session->myLevel)
    if (Layer* l = g.session->myLevel->find_layer(layer_name::Boundries)) bounds_layer = l->view.get();

  ++call_;
  seen_now_at_.clear();
  // What touching a body does depends on the hero's size, the same for all of them.
  const bool big = g.session->Avatar && g.session->Avatar->fields.flag("supersized");
  HeroSide hero_side(hero.get(), g.session->Followers);
  physics.read_each_body([&](const DisplayRef& obj, const PhysicsBody& body, bool, std::uint16_t category) {
    // A body of the hero's category alone is the hero side's own (its laser
    // shots, a hero falling after a take-over) and never meets the hero; one
    // that is more (the chicken's shots) is what its other bits say.
    if (!obj || category == category_none || !(category & ~category_hero)) return;
    if (hero_side.holds(obj.get())) return;
    // Its activity, place, angle, tiling and mark, in one look.
    PhysicsWorld::BodyReading read;
    if (!physics.read_active_body(body, read)) return;

    // What it was at the last call, found by its object's address; what its
    // fields say, read again only when they were written since.
    const std::int64_t key = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(obj.get()));
    const std::size_t at = seen_at_.find(key);
    const Seen* was = at == KeyIndex::npos ? nullptr : &seen_[at];
    // The same object still, not another at its address: the same owner
    // (the record's hold keeps a gone object's owner apart from any new one).
    if (was && (was->obj.owner_before(obj) || obj.owner_before(was->obj))) was = nullptr;

    CourseBody& b = bodies_.emplace_back();
    // Fixtures and box as the last call read them while the mark holds
    // (the same body met twice in one call finds them taken, and reads them).
    CourseBody* kept = was && was->mark == read.mark && was->slot < last_.size() ? &last_[was->slot] : nullptr;
    if (kept && kept->id == was->id) {
      b.fixtures = std::move(kept->fixtures);
      b.box = kept->box;
      kept->id = 0;
    } else {
      if (!room_.empty()) {
        b.fixtures = std::move(room_.back());
        room_.pop_back();
      }
      physics.body_fixtures(body, b.fixtures);
      b.box = physics.body_box(body);
    }
    b.obj = obj;
    b.pos = read.pos;
    b.angle = read.angle;
    b.period = read.period;
    if (category & category_hazard) b.kind = "hazard";
    else if (category & category_pickup) b.kind = "pickup";
    else if (object_class(*obj) == ObjectClass::Ceiling || object_class(*obj) == ObjectClass::Floor ||
             (bounds_layer && inside(obj.get(), bounds_layer)))
      b.kind = "bound";
    else b.kind = "trigger";
    for (const auto& f : b.fixtures)
      for (const auto& h : hero_.fixtures)
        if (fixtures_meet(f.category, f.mask, h.category, h.mask)) {
          b.reach = std::max(b.reach, h.radius);
          if (h.category & category_hero) b.solid_reach = std::max(b.solid_reach, h.radius);
        }

    // This call's record: the last call's, or a new one. An object met
    // twice in one call is measured from the last call again, and one that
    // had none starts anew.
    const std::size_t room = was ? at : free_.empty() ? seen_.size() : free_.back();
    const auto [i, fresh] = seen_now_at_.emplace(key, room);
    if (fresh && !was) {
      if (room == seen_.size()) seen_.emplace_back();
      else free_.pop_back();
    } else if (!was) {
      seen_[i] = Seen{};
    }
    Seen& s = seen_[i];
    if (s.call != call_) {
      s.before = s.now;
      s.call = call_;
    }
    const Motion& m = s.before;
    s.mark = read.mark;
    seen_of_.push_back(std::uint32_t(i));
    b.facts = s.facts.get(*g.session, *obj);
    b.harm = big ? b.facts.harm_big : b.facts.harm;
    b.stomp_above = b.facts.stomp_above;

    // A free body no behaviour moves flies the world's pull (a shot falling
    // back): its bend is a fall, not an orbit.
    if (body.type() == BodyType::Dynamic) {
      if (b.facts.ai == BodyFacts::Ai::None) {
        b.fall = physics.gravity().y * kUnitsPerMetre * physics.gravity_scale(*obj);
        b.fall_step = 1 / fps;
      }
    }

    // Motion, measured since the last call; a tiled body's jump to its next
    // copy is no motion.
    if (was && m.frame < frame) {
      const double dt = double(frame - m.frame) / fps;
      Point d{b.pos.x - m.pos.x, b.pos.y - m.pos.y};
      if (b.period > 0 && std::abs(d.x) > b.period / 2) d.x -= std::round(d.x / b.period) * b.period;
      const Point v{d.x / dt, d.y / dt};
      b.v = v;
      b.spin = wrap_pi((b.angle - m.angle) * M_PI / 180) / dt;
      if (m.has_v && b.fall == 0 && faster_than_5(v) && faster_than_5(m.v)) {
        const double cross = m.v.x * v.y - m.v.y * v.x, dot = m.v.x * v.x + m.v.y * v.y;
        // Along one line, the way it went: atan2 gives the nought as it is.
        const double a = cross == 0 && dot > 0 ? cross : std::atan2(cross, dot);
        // A sharp turn is a bounce or a reversal, not an orbit.
        if (std::abs(a) < 0.5) b.turn = a / dt;
      }
      s.now.has_v = true;
    } else if (was) {
      b.v = m.v;  // called twice in one frame: keep what was measured
      s.now.has_v = m.has_v;
    } else {
      s.obj = obj;
      s.id = next_id_++;
      b.v = physics.linear_velocity(*obj);
      b.spin = physics.angular_velocity(*obj) * M_PI / 180;
    }
    b.id = s.id;
    s.now.pos = b.pos;
    s.now.angle = b.angle;
    s.now.v = b.v;
    s.now.frame = frame;
  });
  for (CourseBody& b : last_)
    if (b.fixtures.capacity()) room_.push_back(std::move(b.fixtures));
  last_.clear();
  // Records of objects gone since the last call are let go.
  for (std::size_t i = 0; i < seen_.size(); ++i)
    if (seen_[i].call != call_ && seen_[i].call != 0) {
      seen_[i] = Seen{};
      free_.push_back(std::uint32_t(i));
    }
  std::swap(seen_at_, seen_now_at_);
  update_shots(g, frame, fps);
  // The world's own order changes as bodies come and go: ids keep the list
  // steady. The ids are sorted, and each record then moved once to its place.
  order_.clear();
  for (std::size_t i = 0; i < bodies_.size(); ++i) order_.push_back({bodies_[i].id, std::uint32_t(i)});
  // Mostly the world lists the same bodies in the same order as at the last
  // look, and the sort comes out as it did then.
  if (order_ == order_was_) {
    order_ = sorted_was_;
  } else {
    order_was_ = order_;
    std::sort(order_.begin(), order_.end());
    sorted_was_ = order_;
  }
  const bool unique = std::adjacent_find(order_.begin(), order_.end(), [](const auto& a, const auto& b) {
                        return a.first == b.first;
                      }) == order_.end();
  if (!unique) {
    // One object met twice: the records sort as they always did, and the
    // next call reads every body's fixtures again.
    std::sort(bodies_.begin(), bodies_.end(), [](const CourseBody& a, const CourseBody& b) { return a.id < b.id; });
    for (Seen& s : seen_) s.slot = npos;
  } else if (!std::is_sorted(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.second < b.second; })) {
    sorted_.clear();
    for (const auto& [id, i] : order_) {
      seen_[seen_of_[i]].slot = sorted_.size();
      sorted_.push_back(std::move(bodies_[i]));
    }
    bodies_.swap(sorted_);
  } else {
    for (std::size_t k = 0; k < bodies_.size(); ++k) seen_[seen_of_[k]].slot = k;
  }
}

void Course::update_shots(Game& g, std::uint64_t frame, double fps) {
  shots_.clear();
  std::unordered_map<const DisplayObject*, Shooter> now;
  if (g.session->npc) {
    PhysicsWorld& physics = g.physics;
    const double pull = physics.gravity().y * kUnitsPerMetre;
    const auto& views = g.session->npc->views;
    if (fire_modes_.size() < views.size()) fire_modes_.resize(views.size());
    for (std::size_t at = 0; at < views.size(); ++at) {
      const DisplayRef& v = views[at].view;
      if (!v || v->is_removed()) continue;
      FireMode& mode = fire_modes_[at];
      // The same view as before (the same owner) with its fields as they were.
      if (mode.obj.owner_before(v) || v.owner_before(mode.obj) || mode.version != v->fields.version()) {
        mode.obj = v;
        mode.version = v->fields.version();
        mode.blank = field_blank(v->fields, "fire_mode");
      }
      if (mode.blank) continue;
      // Only a paced turret's rhythm says where its shots will fly; a boss's
      // bursts, aimed or falling shots are seen once they fly.
      if (!npc_is_active(g, *v) || !npc_is_paced_turret(g, *v)) continue;
      const Point c = npc_content_position(*v);
      Shooter sh{v, physics.content_to_world(c.x, c.y), frame, {0, 0}};
      if (auto it = shooters_.find(v.get()); it != shooters_.end() && it->second.obj.lock() == v) {
        if (it->second.frame < frame) {
          const double dt = double(frame - it->second.frame) / fps;
          sh.v = {(sh.pos.x - it->second.pos.x) / dt, (sh.pos.y - it->second.pos.y) / dt};
        } else {
          sh.v = it->second.v;
        }
      }
      now[v.get()] = sh;
      const BulletRecord* kind = bullet_type(v->fields.string("bullet_type"));
      if (!kind || !v->parent()) continue;
      for (const NpcVolley& volley : npc_upcoming_volleys(g, *v, kShotHorizon * 1000)) {
        for (double a : volley.angles) {
          CourseShot s;
          s.shooter = id_of(v);
          s.t = volley.in_ms / 1000;
          s.from = {sh.pos.x + sh.v.x * s.t, sh.pos.y + sh.v.y * s.t};
          const double r = a * M_PI / 180;
          s.v = {kind->speed * std::cos(r), kind->speed * std::sin(r)};
          s.radius = kind->radius;
          s.life = kind->duration / 1000;
          s.stray = volley.stray * M_PI / 180;
          s.fall = kind->body_type == BodyType::Dynamic ? pull : 0;
          s.category = category_hazard;  // as npc_fire makes them
          s.mask = category_hero;
          shots_.push_back(s);
        }
      }
    }
  }
  shooters_ = std::move(now);
}

Point course_shot_at(const CourseShot& s, double age) {
  return {s.from.x + s.v.x * age, s.from.y + s.v.y * age + 0.5 * s.fall * age * age};
}

double course_shot_reach(const CourseShot& s, double age) {
  // The whole cone a "random" shot may take only near the muzzle: farther
  // on it has been seen flying on its own line long before it comes close,
  // and a cone as wide as the spread would close every way past a turret.
  constexpr double kConeSeconds = 0.4;
  return s.radius + std::hypot(s.v.x, s.v.y) * std::min(age, kConeSeconds) * std::sin(std::min(s.stray, M_PI / 2));
}

std::uint64_t Course::id_of(const DisplayRef& obj) {
  std::erase_if(others_, [](const auto& e) { return e.first.expired(); });
  for (const auto& [w, id] : others_)
    if (w.lock() == obj) return id;
  others_.push_back({obj, next_id_});
  return next_id_++;
}

Point course_predict(const CourseBody& b, Point p, double t) {
  // A body turning about its anchor leaves the anchor where it is: a place
  // off nought, plus or less a finite turn's products with nought, is
  // itself, so the turn's sines are not worked out for it.
  const bool anchor = p.x == b.pos.x && p.y == b.pos.y && b.pos.x != 0 && b.pos.y != 0 && std::isfinite(b.spin * t);
  return course_predict(course_at(b, t, b.spin != 0 && !anchor), p);
}

CourseBody course_motion(const CourseBody& b) {
  CourseBody m;
  copy_course_motion(b, m);
  return m;
}

double fixture_distance(const FixtureShape& f, Point p) {
  if (f.circle) return std::hypot(p.x - f.centre.x, p.y - f.centre.y) - f.radius;
  return outline_distance(f.points, p);
}

double outline_distance(std::span<const Point> points, Point p) {
  return outline_distance(points, p, std::numeric_limits<double>::infinity());
}

double outline_distance(std::span<const Point> points, Point p, double far) {
  const std::size_t n = points.size();
  if (n == 0) return 1e18;
  const Point* const pts = points.data();
  // The gap from p to each edge's nearest point, with its square (a body's
  // polygons have a few points; a longer outline goes to the heap).
  constexpr std::size_t kKept = 16;
  double kept[3 * kKept];
  std::vector<double> more;
  double* gx = kept;
  if (n > kKept) {
    more.resize(3 * n);
    gx = more.data();
  }
  double* const gy = gx + n;
  double* const g2 = gy + n;
  // p lies inside when no two edges see it on opposite sides.
  bool left = false, right = false;
  double least = std::numeric_limits<double>::infinity();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Two edges at a time, each in a lane of its own, by the very sums of one
  // at a time below (a clamp as max and min, a zero length as a mask); the
  // corners are read as they lie, a point's two coordinates together, and
  // parted into the lanes.
  if (n >= 2) {
    const __m128d px = _mm_set1_pd(p.x), py = _mm_set1_pd(p.y), zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
    __m128d lefts = zero, rights = zero, least2 = _mm_set1_pd(least);
    __m128d a = _mm_loadu_pd(&pts[0].x);
    for (; i + 2 <= n; i += 2) {
      const __m128d b = _mm_loadu_pd(&pts[i + 1].x), c = _mm_loadu_pd(&pts[i + 2 < n ? i + 2 : 0].x);
      const __m128d ax = _mm_unpacklo_pd(a, b), ay = _mm_unpackhi_pd(a, b);
      const __m128d ex = _mm_sub_pd(_mm_unpacklo_pd(b, c), ax), ey = _mm_sub_pd(_mm_unpackhi_pd(b, c), ay);
      a = c;
      const __m128d len2 = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
      const __m128d wx = _mm_sub_pd(px, ax), wy = _mm_sub_pd(py, ay);
      __m128d k = _mm_div_pd(_mm_add_pd(_mm_mul_pd(wx, ex), _mm_mul_pd(wy, ey)), len2);
      k = _mm_and_pd(k, _mm_cmpgt_pd(len2, zero));
      k = _mm_min_pd(one, _mm_max_pd(zero, k));  // 0 > k ? 0 : k, then 1 < k ? 1 : k
      const __m128d dx = _mm_sub_pd(px, _mm_add_pd(ax, _mm_mul_pd(k, ex)));
      const __m128d dy = _mm_sub_pd(py, _mm_add_pd(ay, _mm_mul_pd(k, ey)));
      const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
      _mm_storeu_pd(gx + i, dx);
      _mm_storeu_pd(gy + i, dy);
      _mm_storeu_pd(g2 + i, d2);
      least2 = _mm_min_pd(d2, least2);
      const __m128d cross = _mm_sub_pd(_mm_mul_pd(ex, wy), _mm_mul_pd(ey, wx));
      const __m128d pos = _mm_cmpgt_pd(cross, zero);
      lefts = _mm_or_pd(lefts, pos);
      rights = _mm_or_pd(rights, _mm_andnot_pd(pos, _mm_cmpneq_pd(cross, zero)));
    }
    left = _mm_movemask_pd(lefts) != 0;
    right = _mm_movemask_pd(rights) != 0;
    least = std::min(least, std::min(_mm_cvtsd_f64(least2), _mm_cvtsd_f64(_mm_unpackhi_pd(least2, least2))));
  }
#endif
  for (; i < n; ++i) {
    const Point a = pts[i], b = pts[i + 1 < n ? i + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    const double wx = p.x - a.x, wy = p.y - a.y;
    double k = len2 > 0 ? (wx * ex + wy * ey) / len2 : 0;
    k = std::clamp(k, 0.0, 1.0);
    const double dx = p.x - (a.x + k * ex), dy = p.y - (a.y + k * ey);
    gx[i] = dx;
    gy[i] = dy;
    g2[i] = dx * dx + dy * dy;
    least = std::min(least, g2[i]);
    const double cross = ex * wy - ey * wx;
    left = left || cross > 0;
    right = right || (cross != 0 && !(cross > 0));
  }
  const bool in = n >= 3 && !(left && right);
  // Outside, with every edge's square beyond the bound's by more than any
  // rounding of the two, every hypot lies beyond the bound.
  if (!in && far >= 0 && least > far * far * (1 + 1e-9)) return std::numeric_limits<double>::infinity();
  // The edges are ranked by their squared gaps; hypot, which is dear, is
  // taken only of those whose squares come within rounding of the least, so
  // the least of the hypots is the one every edge's would give.
  const double within = least * (1 + 1e-9) + 1e-300;
  double best = 1e18;
  std::size_t e = 0;
#if defined(__SSE2__)
  // The squares two at a time, the hypot only where one is within.
  const __m128d near = _mm_set1_pd(within);
  for (; e + 2 <= n; e += 2) {
    const int m = _mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(g2 + e), near));
    if (m & 1) best = std::min(best, std::hypot(gx[e], gy[e]));
    if (m & 2) best = std::min(best, std::hypot(gx[e + 1], gy[e + 1]));
  }
#endif
  for (; e < n; ++e)
    if (g2[e] <= within) best = std::min(best, std::hypot(gx[e], gy[e]));
  return in ? -best : best;
}

}  // namespace wb
