// Milliseconds since start. Headless runs use a virtual clock: each frame is
// exactly 1/fps seconds, so runs repeat exactly.
#pragma once
#include <cstdint>
#include <random>

namespace wb {

class Clock {
 public:
  explicit Clock(bool virtual_time = true, int fps = 30);
  bool is_virtual() const { return virtual_; }
  int fps() const { return fps_; }
  double now_ms() const;          // does not pause
  // Advances one frame; returns the frame's length in seconds.
  double advance_frame();
  std::uint64_t frame() const { return frame_; }
  double frame_seconds() const { return last_dt_; }

 private:
  bool virtual_;
  int fps_;
  std::uint64_t frame_ = 0;
  double virtual_frame_ms_;
  double virtual_ms_ = 0;
  double start_real_ms_ = 0;
  double last_frame_ms_ = 0;
  double last_dt_ = 0;
};

// The game's seeded random source.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  double next();                 // [0, 1)
  int range(int lo, int hi);     // whole number in [lo, hi]
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace wb
