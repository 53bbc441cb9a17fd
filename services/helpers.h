// Small numeric, vector, colour and text helpers the gameplay code shares.
// Angles are degrees unless a name says radians; y grows downward.
#pragma once

#include <cmath>
#include <concepts>
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/value.h"

namespace wb {

// Any record with numeric x and y members (Point, DisplayObject, ...).
template <class V>
concept XYRecord = requires(V v) {
  { v.x } -> std::convertible_to<double>;
  { v.y } -> std::convertible_to<double>;
};

// Moves value toward goal by step (>= 0), never past it.
double num_approach(double value, double goal, double step);
// Turns angle toward goal the shorter way by at most step; the goal itself
// when within step. Not wrapped into [0, 360).
double angle_approach(double angle, double goal, double step);
// Signed turn from `from` to `to` in (-180, 180]; a half turn is +180.
double get_shortest_angle(double from, double to);
// An angle in radians brought into [-pi, pi] by whole turns, at once however
// large (a layout's 1e20); NaN for NaN and the infinities.
double wrap_pi(double radians);
double lerp(double a, double b, double t);

// Rotates v in place by `radians`.
template <XYRecord V>
void vector_rotate(V& v, double radians) {
  const double x = v.x, y = v.y;
  const double c = std::cos(radians), s = std::sin(radians);
  v.x = x * c - y * s;
  v.y = x * s + y * c;
}

template <XYRecord A, XYRecord B>
double vector_distance(const A& a, const B& b) {
  const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
  return std::sqrt(dx * dx + dy * dy);
}

double vector_angle_between_xy(double ax, double ay, double bx, double by);

// Heading from a to b in degrees: 0 points up (smaller y), 90 right, -90 left;
// points below come out near +180 (right side) and -180 (left side). This is
// the rotation that turns a sprite drawn pointing up toward b. Straight above
// is 0, straight below 180, and coincident points give 0.
template <XYRecord A, XYRecord B>
double vector_angle_between(const A& a, const B& b) {
  return vector_angle_between_xy(a.x, a.y, b.x, b.y);
}

// Hue in degrees [0, 360], saturation and lightness in [0, 1]; out of range
// gives black with the given alpha.
Color HSL(double hue, double saturation, double lightness, double alpha = 1);

// "1,234,567", "-1,234.5".
std::string number_comma_format(double n);
// Minutes, seconds and hundredths: "01:01:23"; negative gives "00:00:00".
std::string time_countdown_format(double ms);

// A new record with the same fields; object and record values are shared.
PropStore table_shallow_copy(const PropStore& t);
std::shared_ptr<Record> table_shallow_copy(const std::shared_ptr<Record>& t);
// A value holding a record (std::any of shared_ptr<Record>) gives a copy of
// the record; any other value comes back unchanged.
Value table_shallow_copy(const Value& v);

}  // namespace wb
