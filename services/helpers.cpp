/*
 * Stateless helpers for stepping values, angles, colours, text formats and shallow copies. The
 * shortest-angle and approach functions work in degrees and build on mod360, whereas wrap_pi takes
 * radians.
 */
#include "services/helpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace wb {

// The last step is cut short to land on the goal: 0.9 towards 1 by 0.2 gives 1.
double num_approach(double value, double goal, double step) {
  if (value < goal) return std::min(value + step, goal);
  if (value > goal) return std::max(value - step, goal);
  return value;
}

// fmod keeps the sign of its argument, so -90 stays -90 until a turn is added, giving 270.
static double mod360(double a) {
  double m = std::fmod(a, 360.0);
  if (m < 0) m += 360.0;
  if (m >= 360.0) m -= 360.0;  // -1e-18 + 360 rounds to 360
  return m;
}

// The signed turn, above -180 and up to 180. From 350 to 10 the difference is -340, which mod360
// makes 20.
double get_shortest_angle(double from, double to) {
  double d = mod360(mod360(to) - mod360(from));
  if (d > 180) d -= 360;
  return d;
}

double wrap_pi(double a) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // Within a few turns, as every angle the game makes itself is, whole turns
  // come off one at a time, as they always have, to the same bits; only a
  // larger one is first brought near by one exact remainder.
  if (!(std::fabs(a) <= 64 * kTurn)) {
    if (!std::isfinite(a)) return std::numeric_limits<double>::quiet_NaN();
    a = std::remainder(a, kTurn);
  }
  while (a > std::numbers::pi) a -= kTurn;
  while (a < -std::numbers::pi) a += kTurn;
  return a;
}

// The result is not wrapped: 350 towards 20 by 15 gives 365. Within one step it returns the goal
// itself.
double angle_approach(double angle, double goal, double step) {
  const double d = get_shortest_angle(angle, goal);
  if (d > step) return angle + step;
  if (d < -step) return angle - step;
  return goal;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// With y growing downward, 0 is up, 90 right, 180 down and -90 left. Equal points give 0.
double vector_angle_between_xy(double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  if (dx == 0) return dy > 0 ? 180 : 0;
  const double theta = std::atan(dy / dx) * 180.0 / M_PI;
  return ax < bx ? theta + 90 : theta - 90;
}

// Out-of-range or NaN input gives black with the alpha passed in. Hue 120 at s = 1, l = 0.5 has c
// = 1, x = 0 and m = 0, which is pure green.
Color HSL(double h, double s, double l, double alpha) {
  if (!(h >= 0 && h <= 360 && s >= 0 && s <= 1 && l >= 0 && l <= 1)) return {0, 0, 0, alpha};
  const double c = (1 - std::fabs(2 * l - 1)) * s;
  const double hh = h / 60;
  const double x = c * (1 - std::fabs(std::fmod(hh, 2.0) - 1));
  double r, g, b;
  if (hh < 1) r = c, g = x, b = 0;
  else if (hh < 2) r = x, g = c, b = 0;
  else if (hh < 3) r = 0, g = c, b = x;
  else if (hh < 4) r = 0, g = x, b = c;
  else if (hh < 5) r = x, g = 0, b = c;
  else r = c, g = 0, b = x;
  const double m = l - c / 2;
  return {r + m, g + m, b + m, alpha};
}

std::string number_comma_format(double n) {
  if (!std::isfinite(n)) return "";
  if (n == 0) n = 0;  // no "-0"
  // Fixed notation can be long: the largest double has 309 digits.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
  std::string text(buf, res.ptr);
  std::string sign, digits, fraction;
  std::size_t i = 0;
  if (text[i] == '-') sign.push_back('-'), ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i++];
  if (i + 1 < text.size() && text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
    fraction.push_back('.');
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) fraction += text[i++];
  }
  std::string grouped;
  const std::size_t len = digits.size();
  for (std::size_t k = 0; k < len; ++k) {
    // A comma goes in where the digits left are a multiple of three, so 1234567.5 becomes
    // "1,234,567.5".
    if (k > 0 && (len - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return sign + grouped + fraction;
}

// Minutes, seconds and hundredths, rounded down: 61234 ms gives "01:01:23". Minutes may take more
// than two digits; negative or NaN input shows zeros.
std::string time_countdown_format(double ms) {
  if (!(ms >= 0)) return "00:00:00";
  // Past a few thousand years the minutes stop mattering; keep the integer sane.
  const long long total = static_cast<long long>(std::floor(std::min(ms, 1e15)));
  const long long minutes = total / 60000;
  const long long rest = total % 60000;
  const long long seconds = rest / 1000;
  const long long hundredths = (rest % 1000) / 10;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", minutes, seconds, hundredths);
  return buf;
}

PropStore table_shallow_copy(const PropStore& t) { return t; }

std::shared_ptr<Record> table_shallow_copy(const std::shared_ptr<Record>& t) {
  if (!t) return nullptr;
  auto copy = std::make_shared<Record>();
  copy->fields = t->fields;
  return copy;
}

// Only a record held in the any is duplicated, one level deep; records inside its fields stay
// shared.
Value table_shallow_copy(const Value& v) {
  if (auto* a = std::get_if<std::any>(&v)) {
    if (auto* rec = std::any_cast<std::shared_ptr<Record>>(a))
      return std::any(table_shallow_copy(*rec));
  }
  return v;
}

}  // namespace wb
