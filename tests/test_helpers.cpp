/*
 * Pins down the numeric, text, copying and bit set helpers with plain inputs, with no engine or
 * game behind them. Most tests are tables: an array of inputs with the wanted result beside them,
 * walked by a loop that prints the inputs of a row that misses. Results are compared to the bit or
 * nearly so where the value is exact, and with a tolerance where trigonometry rounds. The tests
 * share no state beyond the row type the two approach tests use, so they may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "services/bitset.h"
#include "services/helpers.h"

using namespace wb;

namespace {

// The rows fill these by position, so the order of the fields is part of every table built from
// them.
struct Approach {
  double value, goal, step, want;
};

// The step is a size without a sign; the goal gives the direction. From 5 to 6 by 3 would pass the
// goal and so stops at 6, from 10 to 0 by 4 goes down to 6, and a step of 0 stays put.
TEST(Helpers, NumApproachStepsWithoutOvershoot) {
  const Approach cases[] = {
      {5, 6, 3, 6},    {5, 5, 3, 5},   {-2, -10, 3, -5}, {0, 10, 2.5, 2.5},
      {10, 0, 4, 6},   {1, 0, 4, 0},   {-3, 3, 0, -3},   {-1, 1, 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(num_approach(c.value, c.goal, c.step), c.want)
        << c.value << " -> " << c.goal << " by " << c.step;
}

// The wanted value is to minus from, brought by whole turns into the range above -180 up to and
// including 180. From 350 to 10 is -340, which becomes 20; 180 to 0 is -180, which becomes 180, so
// a half turn has one answer whichever way it is asked.
TEST(Helpers, ShortestAngleWrapsAndPrefersPlusHalfTurn) {
  struct Case { double from, to, want; };
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20},  {0, 180, 180},   {180, 0, 180},
      {0, 0, 0},      {-10, 10, 20},  {720, 0, 0},     {-90, 90, 180},
      {-350, 350, -20}, {45, -45, -90}, {370, -370, -20}, {0, 181, -179},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(get_shortest_angle(c.from, c.to), c.want) << c.from << " -> " << c.to;
}

// A layout's number of any size comes back at once (the search that reads a
// body's turn each frame once spun for ever on 1e20), the finite ones inside
// [-pi, pi]; an angle within a few turns, as the game's own are, lands on the
// very bits whole turns taken off one at a time give, so play keeps them.
TEST(Helpers, WrapPiIsAtOnceForAnyAngleAndKeepsTheBitsOfOrdinaryOnes) {
  constexpr double pi = std::numbers::pi, inf = std::numeric_limits<double>::infinity();
  for (const double a : {1e20, -1e20, 1e15, -1e15, 1e300, 64 * 2 * pi + 1, std::nan(""), inf, -inf}) {
    SCOPED_TRACE(a);
    const double w = wrap_pi(a);
    if (std::isfinite(a)) {
      EXPECT_GE(w, -pi);
      EXPECT_LE(w, pi);
    } else {
      // Neither an infinity nor a NaN has a remainder after whole turns, so NaN must come out; a
      // range check could not express this, since comparisons with NaN are false.
      EXPECT_TRUE(std::isnan(w));
    }
  }
  EXPECT_NEAR(wrap_pi(1e6 * 2 * pi + 1), 1, 1e-6) << "the turns come off, the rest stays";
  for (const double a : {0.0, pi, -pi, 3.5, -3.5, 20.0, -47.89, 47.89, 401.0, -401.0}) {
    SCOPED_TRACE(a);
    // The strict comparisons leave pi and -pi as they are, so both ends of the range are kept and
    // neither is folded onto the other.
    double stepped = a;
    while (stepped > pi) stepped -= 2 * pi;
    while (stepped < -pi) stepped += 2 * pi;
    // Exact equality is meant here: a shorter formula that is off by one rounding would fail.
    EXPECT_EQ(wrap_pi(a), stepped);
  }
}

// The step follows the shortest angle, and the result may leave 0 to 360. From 0 to 200 the short
// way is -160, so a step of 10 gives -10, not 350. From 355 to 10 only 15 degrees remain, so a
// step of 20 lands on the goal as written, 10 and not 370.
TEST(Helpers, AngleApproachTurnsTheShortWayAndIsNotWrapped) {
  const Approach cases[] = {
      {350, 10, 5, 355}, {10, 350, 5, 5},   {0, 3, 5, 3},    {355, 10, 20, 10},
      {0, 180, 10, 10},  {-170, 170, 5, -175}, {90, 90, 0, 90}, {0, 200, 10, -10},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(angle_approach(c.value, c.goal, c.step), c.want)
        << c.value << " -> " << c.goal << " by " << c.step;
}

// The vector is changed in place, so the new y must be worked out from the x of before. With the
// new x, (1, 0) turned a quarter would end near (0, 0) instead of (0, 1); the half turn of (3, 4)
// would not show the mistake.
TEST(Helpers, VectorRotateUsesTheOldCoordinates) {
  Point v{1, 0};
  vector_rotate(v, std::numbers::pi / 2);
  EXPECT_NEAR(v.x, 0, 1e-12);
  EXPECT_NEAR(v.y, 1, 1e-12);
  Point w{3, 4};
  vector_rotate(w, std::numbers::pi);
  EXPECT_NEAR(w.x, -3, 1e-12);
  EXPECT_NEAR(w.y, -4, 1e-12);
}

TEST(Helpers, VectorDistance) {
  EXPECT_DOUBLE_EQ(vector_distance(Point{1, 2}, Point{4, 6}), 5);
  EXPECT_DOUBLE_EQ(vector_distance(Point{-1, -1}, Point{-1, -1}), 0);
}

// Degrees grow clockwise from straight up: right is 90, down is 180, left is -90. Two points at
// the same place have no direction and give 0.
TEST(Helpers, VectorAngleBetweenIsAHeadingFromUp) {
  struct Case { double bx, by, want; };
  // From the origin; y grows downward.
  const Case cases[] = {
      {10, 0, 90},   {10, -10, 45},  {-10, 0, -90}, {-10, -10, -45},
      {10, 10, 135}, {-10, 10, -135}, {0, -10, 0},  {0, 10, 180},
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    const double got = vector_angle_between(Point{0, 0}, Point{c.bx, c.by});
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, c.want, 1e-9) << "to (" << c.bx << ", " << c.by << ")";
  }
  // Below and just off the vertical: near +180 on the right, near -180 on the left.
  EXPECT_GT(vector_angle_between(Point{0, 0}, Point{0.001, 100}), 179.9);
  // The heading jumps by almost a whole turn across the downward vertical. An x of 0.001 over 100
  // is about 0.0006 degrees off it, well inside the 0.1 allowed here.
  EXPECT_LT(vector_angle_between(Point{0, 0}, Point{-0.001, 100}), -179.9);
  EXPECT_DOUBLE_EQ(vector_angle_between(Point{5, 7}, Point{5, 7}), 0);
}

TEST(Helpers, Lerp) {
  EXPECT_DOUBLE_EQ(lerp(2, 4, 0.5), 3);
  EXPECT_DOUBLE_EQ(lerp(2, 4, 2), 6);  // not limited to 0..1
  EXPECT_DOUBLE_EQ(lerp(2, 4, -1), 0);
}

// Hue runs from 0 to 360 with both ends red, saturation and lightness from 0 to 1. Anything
// outside gives black but keeps the alpha, as saturation 1.5 with alpha 0.7 shows. For hue 180 at
// lightness 0.75 the colour spread is 0.5 above a floor of 0.5, hence (0.5, 1, 1).
TEST(Helpers, HSLConversionTable) {
  struct Case { double h, s, l, a; Color want; };
  const Case cases[] = {
      {0, 1, 0.5, 1, {1, 0, 0, 1}},          {90, 1, 0.5, 1, {0.5, 1, 0, 1}},
      {240, 1, 0.5, 0.3, {0, 0, 1, 0.3}},    {400, 1, 0.5, 1, {0, 0, 0, 1}},
      {120, 0, 0.25, 1, {0.25, 0.25, 0.25, 1}}, {360, 1, 0.5, 1, {1, 0, 0, 1}},
      {-1, 1, 0.5, 1, {0, 0, 0, 1}},         {0, 1.5, 0.5, 0.7, {0, 0, 0, 0.7}},
      {0, 1, -0.1, 1, {0, 0, 0, 1}},         {300, 1, 0.5, 1, {1, 0, 1, 1}},
      {180, 1, 0.75, 1, {0.5, 1, 1, 1}},     {60, 1, 1, 1, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const Color got = HSL(c.h, c.s, c.l, c.a);
    EXPECT_NEAR(got.r, c.want.r, 1e-12) << "h=" << c.h << " s=" << c.s << " l=" << c.l;
    EXPECT_NEAR(got.g, c.want.g, 1e-12) << "h=" << c.h << " s=" << c.s << " l=" << c.l;
    EXPECT_NEAR(got.b, c.want.b, 1e-12) << "h=" << c.h << " s=" << c.s << " l=" << c.l;
    EXPECT_DOUBLE_EQ(got.a, c.want.a);
  }
}

// Commas group only the whole part, and the sign is not counted as a digit: -999 stays without a
// comma, while 1234567.125 keeps its fraction ungrouped. Negative zero loses its sign.
TEST(Helpers, NumberCommaFormatTable) {
  struct Case { double n; const char* want; };
  const Case cases[] = {
      {1234567, "1,234,567"}, {123456, "123,456"}, {999, "999"},      {1000, "1,000"},
      {0, "0"},               {-0.0, "0"},         {-1234.5, "-1,234.5"}, {-999, "-999"},
      {-1000, "-1,000"},      {12, "12"},          {0.25, "0.25"},     {1e15, "1,000,000,000,000,000"},
      {1234567.125, "1,234,567.125"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_comma_format(c.n), c.want) << c.n;
}

// The text is minutes, seconds and hundredths, cut off rather than rounded: 61234 ms is 1 minute,
// 1 second and 234 ms, shown as 23 hundredths, and 59999 does not round up to a minute. Negative
// time shows as zero, and minutes may pass two digits.
TEST(Helpers, TimeCountdownFormatTable) {
  struct Case { double ms; const char* want; };
  const Case cases[] = {
      {61234, "01:01:23"}, {59999, "00:59:99"}, {-1, "00:00:00"}, {0, "00:00:00"},
      {9, "00:00:00"},     {10, "00:00:01"},    {60000, "01:00:00"}, {6000000, "100:00:00"},
      {1234.9, "00:01:23"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_countdown_format(c.ms), c.want) << c.ms;
}

TEST(Helpers, ShallowCopySharesNestedRecords) {
  auto nested = std::make_shared<Record>();
  nested->fields.set("hp", 3.0);
  auto rec = std::make_shared<Record>();
  rec->fields.set("name", std::string("boss"));
  rec->fields.set("speed", 2.0);
  rec->fields.set("stats", std::any(nested));

  auto copy = table_shallow_copy(rec);
  ASSERT_NE(copy, rec);
  EXPECT_EQ(copy->fields.string("name"), "boss");
  EXPECT_DOUBLE_EQ(copy->fields.number("speed"), 2);
  copy->fields.set("speed", 9.0);
  EXPECT_DOUBLE_EQ(rec->fields.number("speed"), 2);  // fields are the copy's own
  // The lookup names the exact type put in the any, a shared pointer to Record.
  auto* shared = copy->fields.any_ptr<std::shared_ptr<Record>>("stats");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->get(), nested.get());  // records inside are shared

  PropStore store = table_shallow_copy(rec->fields);
  EXPECT_EQ(store.string("name"), "boss");

  // A value holding a record copies the record; any other value is itself.
  Value as_value = std::any(rec);
  Value copied = table_shallow_copy(as_value);
  auto* got = std::any_cast<std::shared_ptr<Record>>(&std::get<std::any>(copied));
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got->get(), rec.get());
  EXPECT_DOUBLE_EQ((*got)->fields.number("speed"), 2);
  EXPECT_EQ(std::get<double>(table_shallow_copy(Value(4.0))), 4.0);
  EXPECT_EQ(table_shallow_copy(std::shared_ptr<Record>()), nullptr);
}

TEST(BitSet, SerializeRoundTrip) {
  BitSet s;
  bitarray::set(s, 1);
  bitarray::set(s, 3);
  bitarray::serialize(s);
  EXPECT_TRUE(s.members.empty());
  ASSERT_TRUE(s.data.has_value());
  // The character at place n, counted from 1, stands for member n, and one more zero follows the
  // highest member: 1 and 3 give four characters. The members move into the text and back, so only
  // one of the two forms is filled after each call.
  EXPECT_EQ(*s.data, "1010");

  bitarray::deserialize(s);
  EXPECT_FALSE(s.data.has_value());
  EXPECT_TRUE(bitarray::test(s, 1));
  EXPECT_FALSE(bitarray::test(s, 2));
  EXPECT_TRUE(bitarray::test(s, 3));
  EXPECT_EQ(bitarray::count_ones(s), 2);
}

TEST(BitSet, EdgeCases) {
  BitSet empty;
  bitarray::serialize(empty);
  EXPECT_EQ(empty.data, std::optional<std::string>(""));

  BitSet none;
  bitarray::set(none, 2);
  bitarray::deserialize(none);  // no stored text: nothing changes
  EXPECT_EQ(none.members, (std::set<int>{2}));

  BitSet s;
  bitarray::set(s, 1);
  s.data = "0011x1";  // characters other than "1" add nothing; members already present stay
  bitarray::deserialize(s);
  // The ones stand at places 3, 4 and 6; they join member 1, which was already there although the
  // text has a zero at its place.
  EXPECT_EQ(s.members, (std::set<int>{1, 3, 4, 6}));

  bitarray::clear(s, 3);
  bitarray::clear(s, 40);
  EXPECT_EQ(s.members, (std::set<int>{1, 4, 6}));
  // Members count from 1, so 0 is refused; clearing a member that is absent, as 40 above, does
  // nothing.
  EXPECT_THROW(bitarray::set(s, 0), std::invalid_argument);

  BitSet big;
  bitarray::set(big, 70);
  bitarray::serialize(big);
  EXPECT_EQ(big.data->size(), 71u);
  EXPECT_EQ(big.data->at(69), '1');
  EXPECT_EQ(big.data->back(), '0');
}

}  // namespace
