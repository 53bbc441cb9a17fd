// Particle emitters made from a parameter table (the vfx_<name>.rg files are
// JSON objects of these keys; anything missing takes the default in brackets):
//
//   maxParticles [50]            most particles alive at once
//   emissionRate                 particles per second [maxParticles / particleLifespan]
//   particleLifespan(+Variance)  seconds [1]
//   duration [-1]                seconds of emission; <= 0 endless. A one-shot
//                                (> 0) stops by itself and removes itself once
//                                its last particle is gone.
//   emitterType [0]              0 gravity, 1 radial
//   sourcePositionVariancex/y    spawn box half-size around the emitter
//   speed(+Variance), angle(+Variance)
//                                gravity mode start velocity; angle in degrees
//                                clockwise from +x (0 right, 90 down, 270 up)
//   gravityx / gravityy          units/s^2, screen axes (positive y pulls down)
//   radialAcceleration(+Variance), tangentialAcceleration(+Variance)
//   maxRadius(+Variance), minRadius(+Variance), rotatePerSecond(+Variance)
//                                radial mode: from maxRadius in to minRadius
//                                over the life, turning by degrees/s
//   startParticleSize(+Variance), finishParticleSize(+Variance)
//                                diameters in units; finish -1 keeps the start size
//   rotationStart(+Variance), rotationEnd(+Variance)  degrees
//   startColorRed/Green/Blue/Alpha(+startColorVarianceRed ...), and the same
//   for finishColor...           components 0..1, blended over the life
//   absolutePosition [false]     true: particles stay where they were emitted
//                                in the parent; false: they ride with the emitter
//   textureFileName              image in images/ drawn tinted per particle;
//                                without one particles are soft round dots
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"

namespace wb {

class Engine;

struct EmitterParams {
  int maxParticles = 50;
  double emissionRate = -1;  // < 0: derived
  double lifespan = 1, lifespanVar = 0;
  double duration = -1;
  int emitterType = 0;
  double srcVarX = 0, srcVarY = 0;
  double speed = 0, speedVar = 0, angle = 0, angleVar = 0;
  double gravityX = 0, gravityY = 0;
  double radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
  double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
  double rotatePerSecond = 0, rotatePerSecondVar = 0;
  double startSize = 8, startSizeVar = 0, finishSize = -1, finishSizeVar = 0;
  double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
  Color startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
  Color finishColor{1, 1, 1, 0}, finishColorVar{0, 0, 0, 0};
  bool absolutePosition = false;
  std::string texture;  // file name as given

  static EmitterParams from_json(const nlohmann::json& j);  // missing or non-numeric keys take defaults
};

class Emitter : public DisplayObject {
 public:
  Emitter(EmitterParams params, std::uint64_t seed);

  // What a test or effect can read of one live particle; position in the
  // emitter's parent frame.
  struct ParticleView {
    double x, y, size, rotation;
    Color color;
    double age, life;  // seconds
  };

  void start();
  void stop();  // no new particles; the live ones finish their lives
  bool is_emitting() const { return emitting_; }
  std::size_t particle_count() const { return particles_.size(); }
  std::vector<ParticleView> particles() const;
  const EmitterParams& params() const { return p_; }
  // Resolved texture path ("" draws soft dots).
  std::string texture_path;

  void tick(double dt_seconds) override;
  void draw_custom(Painter& painter, const Affine& transform, double alpha) override;

 private:
  struct Particle {
    double x, y;      // emitter frame, or parent frame when absolute
    double ox, oy;    // radial centre / gravity-mode origin
    double vx, vy;
    double radialA, tangentialA;
    double angle, radius, radiusDelta, degPerSec;  // radial mode
    double size0, size1, rot0, rot1;
    Color c0, c1;
    double age, life;
    // Where and how it was last drawn (in the emitter's frame), once it was.
    bool drawn;
    double drawn_x, drawn_y, drawn_h, drawn_r;
  };
  EmitterParams p_;
  std::mt19937_64 rng_;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  double elapsed_ = 0, accum_ = 0;
  double rand_pm();  // uniform in [-1, 1)
  void spawn();
  Color color_of(const Particle& q) const;
  double size_of(const Particle& q) const;
};

// An emitter at (x, y) in `parent` (the stage root when null), emitting at
// once, moving every frame, seeded from the engine's random source.
std::shared_ptr<Emitter> make_emitter(Engine& engine, const nlohmann::json& params, const DisplayRef& parent,
                                      double x, double y);

// Reads vfx_<name>.rg from <data dir>/vfx/ (or the data dir itself);
// nullopt (and one log line) when it is missing or not JSON.
std::optional<nlohmann::json> read_emitter_params(Engine& engine, const std::string& name);

}  // namespace wb
