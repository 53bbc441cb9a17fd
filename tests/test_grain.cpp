// A grain count taken by a product is the count the division gives, to the
// bit, one at a time or two side by side: at and a step either side of
// every whole multiple, where a product and a quotient round apart, at
// widths whose reciprocals are inexact, far out where only the division is
// trusted, and at random places between; and a memo of counts gives the
// very counts the grain does.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/grain.h"

namespace wb {
namespace {

TEST(Grain, CountsAsTheDivisionDoesNearEveryWholeMultiple) {
  std::mt19937_64 rng(11);
  for (const double width : {5.0, 10.0, 20.0, 60.0, 0.1, 3.0, 7.3}) {
    const Grain grain(width);
    // Each value is also counted in a pair with the one before it, either
    // way round: a pair where one lane must fall back to the division and
    // the other need not gives each its own count.
    double before = 0;
    auto same = [&](double v) {
      const long long count = floor_whole(v / width), count_before = floor_whole(before / width);
      ASSERT_EQ(grain.of(v), count) << "v " << v << " width " << width;
      const auto [a, b] = grain.of_pair(before, v);
      const auto [c, d] = grain.of_pair(v, before);
      ASSERT_TRUE(a == count_before && b == count && c == count && d == count_before)
          << "v " << v << " paired with " << before << " width " << width;
      before = v;
    };
    // Near nought, and far out where a product strays from the quotient by
    // more than any hair (but still fits 32 bits).
    std::vector<double> multiples;
    for (int k = -3000; k <= 3000; ++k) multiples.push_back(k);
    for (const double k0 : {3e6, -4e7, 1.5e9, -2.1e9})
      for (int k = 0; k < 200; ++k) multiples.push_back(k0 + k);
    for (const double k : multiples) {
      // A multiple as the product of two doubles, and as a sum: each lands a
      // rounding off the true one in its own way.
      for (const double at : {k * width, std::trunc(k / 7) * width * 7 + std::fmod(k, 7) * width}) {
        same(at);
        same(std::nextafter(at, -1e300));
        same(std::nextafter(at, 1e300));
        same(std::nextafter(std::nextafter(at, -1e300), -1e300));
        same(std::nextafter(std::nextafter(at, 1e300), 1e300));
      }
    }
    std::uniform_real_distribution<double> near(-5000, 5000), far(-1e15, 1e15);
    for (int i = 0; i < 20000; ++i) {
      same(near(rng));
      same(far(rng));
    }
    for (const double v : {0.0, -0.0, 1e-300, -1e-300, 1e6 * width, -1e6 * width, 4e18, -4e18, 1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan("")}) same(v);
  }
}

// Past long long's reach the count is held at the bound rather than left to
// an undefined conversion; a NaN counts as none.
TEST(Grain, HoldsCountsOutOfRangeAtTheBound) {
  EXPECT_EQ(floor_whole(1e300), 1LL << 62);
  EXPECT_EQ(floor_whole(-1e300), -(1LL << 62));
  EXPECT_EQ(floor_whole(std::nan("")), 0);
  EXPECT_EQ(floor_whole(-2.5), -3);
  EXPECT_EQ(floor_whole(std::ldexp(1.0, 61)), 1LL << 61);
  EXPECT_EQ(Grain(0.1).of(4e18), 1LL << 62);
}

// A memo of counts gives the count of the value asked for, whatever it held
// before: values asked again and again, values sharing a slot and pushing
// each other out, and the odd ones (either zero, NaNs of either sign, the
// infinities, far out).
TEST(Grain, AMemoGivesTheCountOfTheValueAskedFor) {
  std::mt19937_64 rng(5);
  for (const double width : {60.0, 7.3}) {
    std::vector<double> pool = {0.0, -0.0, std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -4e18};
    std::uniform_real_distribution<double> speed(-3000, 3000);
    for (int i = 0; i < 500; ++i) pool.push_back(speed(rng));
    for (int k = -50; k <= 50; ++k) pool.push_back(std::nextafter(k * width, k < 0 ? -1e300 : 1e300));
    GrainMemo memo(width);
    const Grain grain(width);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int i = 0; i < 50000; ++i) {
      const double v = pool[i < int(pool.size()) ? std::size_t(i) : pick(rng)];
      ASSERT_EQ(memo.of(v), grain.of(v)) << "v " << v << " width " << width << " ask " << i;
    }
  }
}

}  // namespace
}  // namespace wb
