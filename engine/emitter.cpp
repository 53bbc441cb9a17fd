/*
 * Runs and draws a particle effect described by JSON settings. The settings are read into an
 * EmitterParams, make_emitter() places an emitter built from them in the display tree and starts
 * it, and each tick() ages, moves, drops and then spawns particles. Every particle gets its random
 * values once, at spawn; size, colour and rotation are later worked out from its age over its
 * life. The same list feeds draw_custom() and particles(), and its coordinates belong to the
 * parent's frame or the emitter's own, depending on absolutePosition.
 */
#include "engine/emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace wb {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads leniently: true counts as 1, false as 0, and a string as the number parse_number() finds
// in it. A missing key, null, an object or an unreadable string all give the fallback, so a
// misspelt key raises no error.
double num(const json& j, const char* key, double fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) {
    if (auto v = parse_number(it->get<std::string>())) return *v;
  }
  return fallback;
}

// The channel names are appended to the prefix: "startColor" reads startColorRed, startColorGreen,
// startColorBlue and startColorAlpha, each falling back by itself.
Color color(const json& j, const std::string& prefix, Color fallback) {
  return {num(j, (prefix + "Red").c_str(), fallback.r), num(j, (prefix + "Green").c_str(), fallback.g),
          num(j, (prefix + "Blue").c_str(), fallback.b), num(j, (prefix + "Alpha").c_str(), fallback.a)};
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

// Anything but a JSON object gives the defaults. The keys must be spelt exactly as here, uneven as
// they are (radialAcceleration, but radialAccelVariance).
EmitterParams EmitterParams::from_json(const json& j) {
  EmitterParams p;
  if (!j.is_object()) return p;
  // A negative limit becomes 0, with which tick() spawns nothing.
  p.maxParticles = std::max(0, static_cast<int>(num(j, "maxParticles", p.maxParticles)));
  p.emissionRate = num(j, "emissionRate", p.emissionRate);
  p.lifespan = num(j, "particleLifespan", p.lifespan);
  p.lifespanVar = num(j, "particleLifespanVariance", 0);
  p.duration = num(j, "duration", p.duration);
  p.emitterType = static_cast<int>(num(j, "emitterType", 0));
  p.srcVarX = num(j, "sourcePositionVariancex", 0);
  p.srcVarY = num(j, "sourcePositionVariancey", 0);
  p.speed = num(j, "speed", 0);
  p.speedVar = num(j, "speedVariance", 0);
  p.angle = num(j, "angle", 0);
  p.angleVar = num(j, "angleVariance", 0);
  p.gravityX = num(j, "gravityx", 0);
  p.gravityY = num(j, "gravityy", 0);
  p.radialAccel = num(j, "radialAcceleration", 0);
  p.radialAccelVar = num(j, "radialAccelVariance", 0);
  p.tangentialAccel = num(j, "tangentialAcceleration", 0);
  p.tangentialAccelVar = num(j, "tangentialAccelVariance", 0);
  p.maxRadius = num(j, "maxRadius", 0);
  p.maxRadiusVar = num(j, "maxRadiusVariance", 0);
  p.minRadius = num(j, "minRadius", 0);
  p.minRadiusVar = num(j, "minRadiusVariance", 0);
  p.rotatePerSecond = num(j, "rotatePerSecond", 0);
  p.rotatePerSecondVar = num(j, "rotatePerSecondVariance", 0);
  p.startSize = num(j, "startParticleSize", p.startSize);
  p.startSizeVar = num(j, "startParticleSizeVariance", 0);
  p.finishSize = num(j, "finishParticleSize", p.finishSize);
  p.finishSizeVar = num(j, "finishParticleSizeVariance", 0);
  p.rotStart = num(j, "rotationStart", 0);
  p.rotStartVar = num(j, "rotationStartVariance", 0);
  p.rotEnd = num(j, "rotationEnd", 0);
  p.rotEndVar = num(j, "rotationEndVariance", 0);
  p.startColor = color(j, "startColor", p.startColor);
  p.startColorVar = color(j, "startColorVariance", p.startColorVar);
  p.finishColor = color(j, "finishColor", p.finishColor);
  p.finishColorVar = color(j, "finishColorVariance", p.finishColorVar);
  // An absent key keeps the default, while one that is present but unreadable counts as false.
  if (auto it = j.find("absolutePosition"); it != j.end()) p.absolutePosition = num(j, "absolutePosition", 0) != 0;
  if (auto it = j.find("textureFileName"); it != j.end() && it->is_string()) p.texture = it->get<std::string>();
  return p;
}

// The up-front reservation stops at 4096 particles; a higher maxParticles still holds, and the
// list grows as needed.
Emitter::Emitter(EmitterParams params, std::uint64_t seed) : DisplayObject(Kind::Custom), p_(std::move(params)) {
  rng_.seed(seed);
  particles_.reserve(static_cast<std::size_t>(std::min(p_.maxParticles, 4096)));
}

double Emitter::rand_pm() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng_); }

void Emitter::start() {
  emitting_ = true;
  elapsed_ = 0;
  accum_ = 0;
}

// Live particles play out their lives. Afterwards tick() removes the emitter only if it has a
// positive duration; an endless one stays and can be started again.
void Emitter::stop() { emitting_ = false; }

// Each varied value is its base plus the variance times a random number from -1 to 1. The values
// come from one generator in sequence, so adding, dropping or moving a rand_pm() call changes what
// a given seed produces.
void Emitter::spawn() {
  Particle q{};
  q.life = p_.lifespan + p_.lifespanVar * rand_pm();
  // Later code divides by life, so a particle with none is never stored. Written this way round,
  // the test also turns away NaN.
  if (!(q.life > 0)) return;
  // Absolute particles live in the parent's frame from the moment they leave.
  q.ox = p_.absolutePosition ? double(x) : 0.0;
  q.oy = p_.absolutePosition ? double(y) : 0.0;
  q.x = q.ox + p_.srcVarX * rand_pm();
  q.y = q.oy + p_.srcVarY * rand_pm();
  double a = (p_.angle + p_.angleVar * rand_pm()) * kPi / 180;
  double v = p_.speed + p_.speedVar * rand_pm();
  q.vx = std::cos(a) * v;
  q.vy = std::sin(a) * v;
  q.radialA = p_.radialAccel + p_.radialAccelVar * rand_pm();
  q.tangentialA = p_.tangentialAccel + p_.tangentialAccelVar * rand_pm();
  q.angle = a;
  q.radius = std::max(0.0, p_.maxRadius + p_.maxRadiusVar * rand_pm());
  double rmin = std::max(0.0, p_.minRadius + p_.minRadiusVar * rand_pm());
  // The radius runs from the outer to the inner one in exactly one life: from 100 to 20 over 2
  // seconds is -40 per second.
  q.radiusDelta = (rmin - q.radius) / q.life;
  q.degPerSec = p_.rotatePerSecond + p_.rotatePerSecondVar * rand_pm();
  if (p_.emitterType == 1) {
    // Radial particles circle the emitter's place, not their jittered spawn point.
    q.ox = p_.absolutePosition ? double(x) : 0.0;
    q.oy = p_.absolutePosition ? double(y) : 0.0;
    q.x = q.ox + std::cos(q.angle) * q.radius;
    q.y = q.oy + std::sin(q.angle) * q.radius;
  }
  q.size0 = std::max(0.0, p_.startSize + p_.startSizeVar * rand_pm());
  // A negative finish size means the particle keeps its starting size.
  q.size1 = p_.finishSize < 0 ? q.size0 : std::max(0.0, p_.finishSize + p_.finishSizeVar * rand_pm());
  q.rot0 = p_.rotStart + p_.rotStartVar * rand_pm();
  q.rot1 = p_.rotEnd + p_.rotEndVar * rand_pm();
  auto jitter = [&](const Color& c, const Color& var) {
    return Color{clamp01(c.r + var.r * rand_pm()), clamp01(c.g + var.g * rand_pm()),
                 clamp01(c.b + var.b * rand_pm()), clamp01(c.a + var.a * rand_pm())};
  };
  q.c0 = jitter(p_.startColor, p_.startColorVar);
  q.c1 = jitter(p_.finishColor, p_.finishColorVar);
  q.age = 0;
  particles_.push_back(q);
}

// A straight blend by the share of life spent: at age 0.5 of 2, an alpha going from 1 to 0 stands
// at 0.75.
Color Emitter::color_of(const Particle& q) const {
  double f = std::clamp(q.age / q.life, 0.0, 1.0);
  return {q.c0.r + (q.c1.r - q.c0.r) * f, q.c0.g + (q.c1.g - q.c0.g) * f, q.c0.b + (q.c1.b - q.c0.b) * f,
          q.c0.a + (q.c1.a - q.c0.a) * f};
}

double Emitter::size_of(const Particle& q) const {
  double f = std::clamp(q.age / q.life, 0.0, 1.0);
  return q.size0 + (q.size1 - q.size0) * f;
}

void Emitter::tick(double dt) {
  if (is_removed() || !(dt > 0)) return;
  // Age and move the live particles.
  for (auto& q : particles_) {
    q.age += dt;
    if (p_.emitterType == 1) {
      q.angle += q.degPerSec * kPi / 180 * dt;
      q.radius = std::max(0.0, q.radius + q.radiusDelta * dt);
      q.x = q.ox + std::cos(q.angle) * q.radius;
      q.y = q.oy + std::sin(q.angle) * q.radius;
    } else {
      double rx = q.x - q.ox, ry = q.y - q.oy;
      double len = std::hypot(rx, ry);
      // A particle right on its origin has no direction; its zero vector stays, leaving gravity
      // alone to act on it.
      if (len > 0) rx /= len, ry /= len;
      // The tangential pull acts along (-ry, rx), the outward direction turned by a quarter.
      double ax = p_.gravityX + rx * q.radialA - ry * q.tangentialA;
      double ay = p_.gravityY + ry * q.radialA + rx * q.tangentialA;
      q.vx += ax * dt;
      q.vy += ay * dt;
      q.x += q.vx * dt;
      q.y += q.vy * dt;
    }
  }
  // The dead go before spawning, so their places under maxParticles are free within this same
  // tick.
  std::erase_if(particles_, [](const Particle& q) { return q.age >= q.life; });

  if (emitting_) {
    // A negative rate means one that keeps the emitter about full: 100 particles living 2 seconds
    // gives 50 per second.
    double rate = p_.emissionRate >= 0 ? p_.emissionRate : (p_.lifespan > 0 ? p_.maxParticles / p_.lifespan : 0);
    double span = dt;
    // The last tick counts only the time left: with duration 1, elapsed 0.9 and dt 0.3, just 0.1
    // seconds of particles are due.
    if (p_.duration > 0) span = std::min(dt, std::max(0.0, p_.duration - elapsed_));
    // The fraction carries over to the next tick, so low rates still emit: 10 per second at dt
    // 0.05 gives one particle every second tick.
    accum_ += rate * span;
    while (accum_ >= 1) {
      accum_ -= 1;
      // A particle due while the emitter is full is dropped, not owed, so no burst follows when
      // room appears.
      if (static_cast<int>(particles_.size()) >= p_.maxParticles) continue;
      spawn();
    }
    elapsed_ += dt;
    if (p_.duration > 0 && elapsed_ >= p_.duration) emitting_ = false;
  }
  // A one-shot cleans up after itself once it has nothing left to show.
  if (!emitting_ && p_.duration > 0 && particles_.empty()) remove();
}

// Positions come out in the parent's frame in both modes; sizes and rotations are not scaled by
// the emitter's transform.
std::vector<Emitter::ParticleView> Emitter::particles() const {
  std::vector<ParticleView> out;
  out.reserve(particles_.size());
  Affine to_parent = local_transform();
  for (const auto& q : particles_) {
    Point p = p_.absolutePosition ? Point{q.x, q.y} : to_parent.apply({q.x, q.y});
    double f = std::clamp(q.age / q.life, 0.0, 1.0);
    out.push_back({p.x, p.y, size_of(q), q.rot0 + (q.rot1 - q.rot0) * f, color_of(q), q.age, q.life});
  }
  return out;
}

void Emitter::draw_custom(Painter& painter, const Affine& xf, double alpha) {
  if (particles_.empty()) return;
  // Absolute particles are already in the parent's frame, so the emitter's own transform is taken
  // back out of xf; otherwise it would count twice.
  Affine tf = p_.absolutePosition ? xf * local_transform().inverse() : xf;
  constexpr int kSegments = 12;
  std::vector<Point> pts;
  std::vector<Color> cols;
  for (auto& q : particles_) {
    Color c = color_of(q);
    c.a *= alpha;
    if (c.a <= 0) continue;
    double h = size_of(q) / 2;
    if (h <= 0) continue;
    if (!texture_path.empty()) {
      double f = std::clamp(q.age / q.life, 0.0, 1.0);
      double r = (q.rot0 + (q.rot1 - q.rot0) * f) * kPi / 180;
      // Half the size is folded into the sine and cosine, so corners at plus or minus 1 give the
      // turned square: size 10 unturned puts the first corner at (x - 5, y - 5).
      double cs = std::cos(r) * h, sn = std::sin(r) * h;
      auto corner = [&](double u, double v) { return tf.apply({q.x + u * cs - v * sn, q.y + u * sn + v * cs}); };
      const std::array<Point, 4> quad{corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
      // One that moved since its last draw is seldom where it stands next.
      const bool moved = q.drawn && (q.x != q.drawn_x || q.y != q.drawn_y || h != q.drawn_h || r != q.drawn_r);
      // Recorded only after the comparison above, which needs the previous draw's values. A first
      // draw never counts as moved.
      q.drawn = true, q.drawn_x = q.x, q.drawn_y = q.y, q.drawn_h = h, q.drawn_r = r;
      if (moved)
        painter.moving_quad(texture_path, FrameRect{}, quad, c);
      else
        painter.image_quad(texture_path, FrameRect{}, quad, c);
    } else {
      // Without a texture the particle is a round spot: its centre in full colour, then 13 rim
      // points with alpha 0, the last one back on the first to close the ring.
      pts.clear();
      cols.clear();
      pts.push_back(tf.apply({q.x, q.y}));
      cols.push_back(c);
      Color edge = c;
      edge.a = 0;
      for (int i = 0; i <= kSegments; ++i) {
        double a = 2 * kPi * i / kSegments;
        pts.push_back(tf.apply({q.x + std::cos(a) * h, q.y + std::sin(a) * h}));
        cols.push_back(edge);
      }
      painter.fill_polygon(pts, cols);
    }
  }
}

// The seed is drawn from the engine's generator, so each emitter made also advances that one. A
// null parent means the stage's root.
std::shared_ptr<Emitter> make_emitter(Engine& engine, const json& params, const DisplayRef& parent, double x,
                                      double y) {
  auto e = std::make_shared<Emitter>(EmitterParams::from_json(params), engine.random.generator()());
  e->anchorX = engine.stage.default_anchor_x;
  e->anchorY = engine.stage.default_anchor_y;
  e->x = x;
  e->y = y;
  const std::string& tex = e->params().texture;
  if (!tex.empty()) {
    // An image that cannot be resolved leaves texture_path as it was, and draw_custom() picks its
    // drawing by that path, not by the parameter.
    if (auto path = engine.system.resource_path("images", tex)) e->texture_path = *path;
  }
  (parent ? parent : engine.stage.root())->insert(e);
  engine.stage.add_ticker(e);
  e->start();
  return e;
}

// Looks in the vfx folder first, then in the data folder itself. Any valid JSON is returned, even
// if it is not an object; failures are logged and give nullopt.
std::optional<json> read_emitter_params(Engine& engine, const std::string& name) {
  std::string file = "vfx_" + name + ".rg";
  // Checked before any path is built, since the name becomes part of one.
  if (!is_plain_name(file)) {
    engine.system.log("emitter: bad effect name '" + name + "'");
    return std::nullopt;
  }
  for (const std::string& path : {engine.system.data_dir + "/vfx/" + file, engine.system.data_dir + "/" + file}) {
    if (auto text = engine.system.read_file(path)) {
      try {
        return json::parse(*text);
      } catch (const std::exception& e) {
        engine.system.log("emitter: " + file + " is not JSON: " + e.what());
        // A file that is found but broken ends the search; the second folder is not tried.
        return std::nullopt;
      }
    }
  }
  engine.system.log("emitter: no " + file);
  return std::nullopt;
}

}  // namespace wb
