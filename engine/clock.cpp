#include "engine/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace wb {

namespace {
double steady_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A virtual frame lasts 1000/fps ms rounded up to a whole 2^-28 ms: sums and
// differences of such times are exact (for the first nine hours of virtual
// time), so a stretch of frames lasts the same to the bit whenever it runs,
// and tweens and timers held over a pause go on as if it never came.
double virtual_frame_ms(int fps) { return std::ceil(1000.0 / fps * 0x1p28) / 0x1p28; }
}  // namespace

Clock::Clock(bool virtual_time, int fps)
    : virtual_(virtual_time), fps_(fps > 0 ? fps : 30), virtual_frame_ms_(virtual_frame_ms(fps_)) {
  if (!virtual_) {
    start_real_ms_ = steady_ms();
    last_frame_ms_ = 0;
  }
}

double Clock::now_ms() const {
  if (virtual_) return virtual_ms_;
  return steady_ms() - start_real_ms_;
}

double Clock::advance_frame() {
  const double nominal = 1.0 / fps_;
  if (virtual_) {
    virtual_ms_ += virtual_frame_ms_;
    last_dt_ = nominal;
  } else {
    double now = now_ms();
    // A long stall (debugger, window drag) must not make the game jump.
    last_dt_ = frame_ == 0 ? nominal : std::clamp((now - last_frame_ms_) / 1000.0, 0.0, 0.1);
    last_frame_ms_ = now;
  }
  ++frame_;
  return last_dt_;
}

// 53 random bits scaled into [0, 1); generate_canonical may return 1.0.
double Random::next() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }

int Random::range(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(gen_);
}

}  // namespace wb
