/*
 * Drives the easing curves, TweenManager and Timers by hand-fed millisecond clocks, so each
 * expected value can be worked out exactly. Tweens write named numbers into a Box through the
 * Tweenable interface, and the tests read them back between updates. A tween or timer counts its
 * time from its manager's last update, or from zero on a fresh one, so the order of update and to
 * or after calls decides each result. The TweenTest fixture shares one manager, one box and two
 * callback counters. Tests that loop over variants make a local manager and reset the counters
 * they check, so that no round leaks into the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/tween.h"

using namespace wb;

namespace {

// A tween target with named numbers and a removal switch.
struct Box : Tweenable {
  // The transparent comparator lets find take a string_view without building a std::string for
  // each read.
  std::map<std::string, double, std::less<>> v;
  bool removed = false;
  // An unset name reads as 0 and is not inserted, so a tween on a fresh property starts from 0.
  double get_number(std::string_view k) const override {
    auto it = v.find(k);
    return it == v.end() ? 0 : it->second;
  }
  void set_number(std::string_view k, double x) override { v[std::string(k)] = x; }
  bool is_removed() const override { return removed; }
};

struct EasingCase {
  const char* name;
  double (*fn)(double);
  // The time to sample and the value there, held to 1e-9; the ends are checked apart and exactly.
  double t, expected;  // one interior point
};

// The values follow from the curve formulas: inOutQuad at 0.25 is 2 * 0.25² = 0.125, inOutCubic is
// 4 * 0.25³ = 0.0625, and inBounce at 0.5 is 1 - outBounce(0.5) = 1 - 0.765625. The back curves
// leave the 0 to 1 range on purpose, so -0.0877 and 1.0877 are right.
const EasingCase kEasings[] = {
    {"linear", easing::linear, 0.3, 0.3},
    {"inOutQuad", easing::in_out_quad, 0.25, 0.125},
    {"inCubic", easing::in_cubic, 0.5, 0.125},
    {"inBack", easing::in_back, 0.5, -0.0876975},
    {"outBack", easing::out_back, 0.5, 1.0876975},
    {"inOutBack", easing::in_out_back, 0.25, -0.09968184375},
    {"inBounce", easing::in_bounce, 0.5, 0.234375},
    {"outBounce", easing::out_bounce, 0.9, 0.988125},
    {"inSine", easing::in_sine, 0.25, 0.07612046748871326},
    {"outSine", easing::out_sine, 0.5, std::sqrt(0.5)},
    {"inOutSine", easing::in_out_sine, 0.5, 0.5},
    {"inQuad", easing::in_quad, 0.5, 0.25},
    {"outQuad", easing::out_quad, 0.5, 0.75},
    {"outCubic", easing::out_cubic, 0.5, 0.875},
    {"inOutCubic", easing::in_out_cubic, 0.25, 0.0625},
};

}  // namespace

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndHitsItsShape) {
  for (const auto& c : kEasings) {
    SCOPED_TRACE(c.name);
    Easing byName = easing::by_name(c.name);
    Easing prefixed = easing::by_name(std::string("easing.") + c.name);
    // The ends are compared with no tolerance: a curve that stopped a rounding error short of 1
    // would leave a property visibly off its target value.
    EXPECT_EQ(c.fn(0), 0.0);
    EXPECT_EQ(c.fn(1), 1.0);
    EXPECT_EQ(byName(0), 0.0);
    EXPECT_EQ(byName(1), 1.0);
    EXPECT_NEAR(c.fn(c.t), c.expected, 1e-9);
    EXPECT_NEAR(byName(c.t), c.expected, 1e-9);
    EXPECT_NEAR(prefixed(c.t), c.expected, 1e-9);
    // Out-of-range time clamps to the ends rather than extrapolating.
    EXPECT_EQ(c.fn(-0.5), 0.0);
    EXPECT_EQ(c.fn(1.5), 1.0);
  }
}

// An in-out curve turned half round its middle is itself, so f(t) + f(1 - t) = 1; in_bounce is
// out_bounce turned the same way. This ties the whole curve down where the table above holds just
// one interior point.
TEST(Easing, MirroredCurvesAreSymmetric) {
  for (double t : {0.1, 0.3, 0.45}) {
    EXPECT_NEAR(easing::in_out_back(t) + easing::in_out_back(1 - t), 1, 1e-12);
    EXPECT_NEAR(easing::in_out_sine(t) + easing::in_out_sine(1 - t), 1, 1e-12);
    EXPECT_NEAR(easing::in_bounce(t), 1 - easing::out_bounce(1 - t), 1e-12);
  }
}

// Lookup is case-sensitive ("OutBack" is not "outBack"), and a prefix with nothing or nonsense
// after it counts as unknown. Linear returns its input, so 0.37 in must give 0.37 out.
TEST(Easing, UnknownNamesFallBackToLinear) {
  for (const char* n : {"", "bogus", "easing.", "OutBack", "easing.nope"})
    EXPECT_DOUBLE_EQ(easing::by_name(n)(0.37), 0.37) << n;
}

class TweenTest : public ::testing::Test {
 protected:
  TweenManager tm;
  std::shared_ptr<Box> box = std::make_shared<Box>();
  int started = 0, completed = 0;

  // Delay, iterations, tag and transition stay at their defaults, which give one linear run that
  // begins at once. The callbacks capture the fixture, so a test that replaces onStart or
  // onComplete also stops that counter from moving.
  TweenParams params(std::map<std::string, double> to, double time) {
    TweenParams p;
    p.to = std::move(to);
    p.time = time;
    p.onStart = [this] { ++started; };
    p.onComplete = [this] { ++completed; };
    return p;
  }
  double x() const { return box->get_number("x"); }
};

TEST_F(TweenTest, RunsFromStartToExactEndOverTime) {
  box->v["x"] = 10;
  box->v["y"] = 50;
  tm.to(box, params({{"x", 0.3}, {"y", 0}}, 1000));
  // onStart fires at the first update, not inside to(), when the tween has a duration.
  tm.update(0);
  EXPECT_DOUBLE_EQ(x(), 10);
  EXPECT_EQ(started, 1);
  tm.update(500);
  // Halfway: 10 + (0.3 - 10) * 0.5 = 5.15.
  EXPECT_DOUBLE_EQ(x(), 5.15);
  EXPECT_DOUBLE_EQ(box->get_number("y"), 25);
  EXPECT_EQ(completed, 0);
  tm.update(999);
  tm.update(1000);
  // 10 + (0.3 - 10) * 1 is not 0.3 in doubles: the end must be set, not computed.
  EXPECT_EQ(x(), 0.3);
  EXPECT_EQ(box->get_number("y"), 0.0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tm.active(), 0u);
  // An update long after the end must not fire the callbacks again.
  tm.update(5000);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, EasingShapesTheWayIncludingCustomFunctions) {
  auto p = params({{"x", 100}}, 100);
  p.transition = [](double t) { return t * t; };
  tm.to(box, p);
  // Changing p after the first to() must not touch the tween already made: x still runs on t * t,
  // giving 100 * 0.5² = 25, while y runs on outBack.
  p.to = {{"y", 100}};
  p.transition = easing::by_name("outBack");
  tm.to(box, p);
  tm.update(50);
  EXPECT_DOUBLE_EQ(x(), 25);
  EXPECT_NEAR(box->get_number("y"), 108.76975, 1e-9);  // overshoots before settling
  tm.update(100);
  EXPECT_EQ(box->get_number("y"), 100.0);
}

TEST_F(TweenTest, DelayReadsStartValuesWhenItEnds) {
  // Moves the manager's clock to 1000 first, so the delay runs from there to 1500 and the tween
  // from 1500 to 2500.
  tm.update(1000);
  auto p = params({{"x", 100}}, 1000);
  p.delay = 500;
  tm.to(box, p);
  tm.update(1250);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(x(), 0.0);  // untouched during the delay
  box->v["x"] = 50;     // something else moves it meanwhile
  tm.update(1500);
  EXPECT_EQ(started, 1);
  EXPECT_DOUBLE_EQ(x(), 50);
  tm.update(2000);
  // The start value is the 50 met at 1500, so halfway is 50 + (100 - 50) * 0.5 = 75; a start read
  // when the tween was made would give 50.
  EXPECT_DOUBLE_EQ(x(), 75);
  tm.update(2500);
  EXPECT_EQ(x(), 100.0);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DeltaAddsToStartAndIterationsRestartFromIt) {
  box->v["x"] = 10;
  auto p = params({{"x", 5}}, 100);
  p.delta = true;
  p.iterations = 3;
  tm.to(box, p);
  tm.update(50);
  EXPECT_DOUBLE_EQ(x(), 12.5);
  tm.update(150);  // second round, halfway: back from 10, not from 15
  EXPECT_DOUBLE_EQ(x(), 12.5);
  EXPECT_EQ(completed, 0);
  // Three rounds of 100 end at 300, so 299 is still inside the last one. onStart belongs to the
  // whole tween, not to each round.
  tm.update(299);
  EXPECT_EQ(completed, 0);
  tm.update(300);
  EXPECT_EQ(x(), 15.0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, ZeroOrNegativeIterationsRunForever) {
  for (int iterations : {0, -1}) {
    SCOPED_TRACE(iterations);
    TweenManager m;
    box->v["x"] = 0;
    auto p = params({{"x", 100}}, 100);
    p.iterations = iterations;
    completed = 0;
    m.to(box, p);
    // One jump over a thousand rounds lands on a round's edge; 50 ms later the value is halfway
    // through the next, with no completion in between.
    m.update(100000);
    m.update(100050);
    EXPECT_DOUBLE_EQ(x(), 50);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(m.active(), 1u);
  }
}

TEST_F(TweenTest, ZeroTimeEndsAtOnceWithEndValues) {
  tm.update(100);
  box->v["x"] = 0.1;
  tm.to(box, params({{"x", 0.3}}, 0));
  // Immediately, before any update.
  EXPECT_EQ(x(), 0.3);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tm.active(), 0u);

  // With a delay it ends on the first update at or after the delay.
  auto p = params({{"x", 7}}, -5);
  p.delay = 50;
  tm.to(box, p);
  tm.update(149);
  EXPECT_EQ(completed, 1);
  tm.update(150);
  EXPECT_EQ(x(), 7.0);
  EXPECT_EQ(completed, 2);
  tm.update(1000);
  EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, FromJumpsToGivenValuesAndReturnsToCurrentOnes) {
  box->v["x"] = 100;
  box->v["alpha"] = 1;
  auto p = params({{"x", 0}, {"alpha", 0}}, 100);
  p.delay = 100;
  // The current values, 100 and 1, are taken as the goal before the given ones are written over
  // them. With the delay ending at 100, update(150) is halfway back.
  tm.from(box, p);
  EXPECT_EQ(x(), 0.0);  // already at the start during the delay
  tm.update(150);
  EXPECT_DOUBLE_EQ(x(), 50);
  EXPECT_DOUBLE_EQ(box->get_number("alpha"), 0.5);
  tm.update(200);
  EXPECT_EQ(x(), 100.0);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, WithoutPropertiesItIsATimer) {
  for (bool with_target : {false, true}) {
    SCOPED_TRACE(with_target);
    TweenManager m;
    completed = started = 0;
    auto p = params({}, 300);
    p.delay = 200;
    // A null target is accepted when there are no properties to move. Delay and time add up: start
    // at 200, end at 500.
    m.to(with_target ? box : nullptr, p);
    m.update(199);
    EXPECT_EQ(started, 0);
    m.update(200);
    EXPECT_EQ(started, 1);
    m.update(499);
    EXPECT_EQ(completed, 0);
    m.update(500);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, CancellingStopsWithoutCompletion) {
  enum Mode { ById, ByTag, ByTarget, All };
  for (Mode mode : {ById, ByTag, ByTarget, All}) {
    SCOPED_TRACE(mode);
    TweenManager m;
    auto other = std::make_shared<Box>();
    box->v["x"] = 0;
    completed = 0;
    auto p = params({{"x", 100}}, 100);
    p.tag = "slide";
    TweenId id = m.to(box, p);
    p.tag = "keep";
    m.to(other, p);
    m.update(50);
    switch (mode) {
      case ById: m.cancel(id); break;
      case ByTag: m.cancel_tag("slide"); break;
      case ByTarget: m.cancel_target(box.get()); break;
      case All: m.cancel_all(); break;
    }
    m.update(200);
    EXPECT_DOUBLE_EQ(x(), 50);  // frozen where it was
    // Both tweens count into the same completed, so 1 means the one on the other box ended and the
    // cancelled one did not.
    EXPECT_EQ(completed, mode == All ? 0 : 1);  // only the other tween finished
    EXPECT_EQ(other->get_number("x"), mode == All ? 50.0 : 100.0);
    EXPECT_EQ(m.active(), 0u);
  }
}

// Sprites by the thousand (a chest's burst), each cancelled as it goes:
// cancelling one target looks at its own tweens alone, and the others run
// on and end in the order they were made.
TEST_F(TweenTest, CancellingATargetCostsWhatItHas) {
  for (const int n : {1, 100, 10000}) {
    SCOPED_TRACE(n);
    TweenManager m;
    std::vector<std::shared_ptr<Box>> boxes;
    std::vector<int> ended;
    for (int i = 0; i < n; ++i) {
      boxes.push_back(std::make_shared<Box>());
      boxes.back()->v["x"] = 0;
      m.to(boxes.back(), params({{"x", 100}}, 100));
      auto p = params({{"y", 100}}, 100);
      p.onComplete = [&ended, i] { ended.push_back(i); };
      m.to(boxes.back(), p);
    }
    m.update(50);
    for (int i = 0; i < n; i += 2) m.cancel_target(boxes[i].get());
    // Even-numbered boxes are cancelled, (n + 1) / 2 of them with two tweens each: for n = 100
    // that is 50 boxes and 100 looks. A scan of the whole list per cancel would count far more.
    EXPECT_EQ(m.cancel_looks(), 2u * ((n + 1) / 2));
    m.update(100);
    std::vector<int> want;
    for (int i = 1; i < n; i += 2) want.push_back(i);
    EXPECT_EQ(ended, want);
    for (int i = 0; i < n; ++i) ASSERT_DOUBLE_EQ(boxes[i]->v["x"], i % 2 ? 100 : 50) << i;
    // Ended tweens are let go: cancelling their target finds none.
    m.cancel_target(boxes.back().get());
    EXPECT_EQ(m.cancel_looks(), 2u * ((n + 1) / 2));
  }
  // A target made where a gone one was: cancelling it stops its own tween,
  // and the gone one's still ends without a word.
  TweenManager m;
  completed = 0;
  auto gone = std::make_shared<Box>();
  m.to(gone, params({{"x", 100}}, 100));
  gone.reset();
  // The allocator may reuse the address that gone had, which would confuse a lookup keyed on the
  // bare pointer. The checks below hold whether or not it does.
  auto fresh = std::make_shared<Box>();
  fresh->v["x"] = 0;
  m.to(fresh, params({{"x", 100}}, 100));
  m.update(50);
  m.cancel_target(fresh.get());
  m.update(200);
  EXPECT_DOUBLE_EQ(fresh->v["x"], 50);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(m.active(), 0u);
}

// Untagged tweens carry an empty tag, so if "" matched as a group, cancelling or pausing it would
// hit each of them.
TEST_F(TweenTest, EmptyTagIsNotAGroup) {
  tm.to(box, params({{"x", 100}}, 100));
  tm.cancel_tag("");
  tm.pause_tag("");
  tm.update(100);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RemovedOrExpiredTargetEndsSilently) {
  auto gone = std::make_shared<Box>();
  tm.to(box, params({{"x", 100}}, 100));
  tm.to(gone, params({{"x", 100}}, 100));
  tm.update(50);
  box->removed = true;
  // The manager must not keep its target alive: were it an owner, this tween would run on and
  // raise completed.
  gone.reset();
  tm.update(60);
  EXPECT_DOUBLE_EQ(x(), 50);  // not written after removal
  tm.update(200);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tm.active(), 0u);
}

// With zero time the whole run happens inside to(), so the removal check has to come again after
// onStart and before the end values are written.
TEST_F(TweenTest, TargetRemovedByOnStartGetsNoWrites) {
  auto p = params({{"x", 100}}, 0);
  p.onStart = [this] { box->removed = true; };
  tm.to(box, p);
  EXPECT_EQ(x(), 0.0);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, CallbacksMayAddAndCancelTweens) {
  Box& b = *box;
  std::vector<std::string> log;
  // Captured by reference and filled in after the callback is made; the callback runs only in
  // update, when the id is already set.
  TweenId second = 0;
  auto first = params({{"x", 100}}, 100);
  first.onComplete = [&] {
    log.push_back("first");
    // Chain a move that starts at this update's time.
    tm.to(box, params({{"y", 10}}, 100));
    tm.cancel(second);
  };
  tm.to(box, first);
  auto p = params({{"z", 1}}, 100);
  p.onComplete = [&] { log.push_back("second"); };
  second = tm.to(box, p);
  tm.update(100);
  // Both tweens are due at 100 and run in the order made, so the first cancels the second before
  // its turn comes, in the same pass.
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_EQ(b.get_number("y"), 0.0);  // added during the pass: waits for the next one
  tm.update(150);
  EXPECT_DOUBLE_EQ(b.get_number("y"), 5);
  tm.update(200);
  EXPECT_EQ(completed, 1);  // the chained one
  EXPECT_EQ(tm.active(), 0u);
}

TEST_F(TweenTest, CancelAllFromACallbackIsSafe) {
  auto p = params({{"x", 1}}, 10);
  p.onComplete = [this] {
    ++completed;
    tm.cancel_all();
    tm.to(box, params({{"y", 1}}, 10));
  };
  tm.to(box, p);
  tm.to(box, p);
  tm.update(10);
  EXPECT_EQ(completed, 1);
  // The second tween was due in this same pass but is cancelled before its turn. The one added
  // after cancel_all survives, so one is left.
  EXPECT_EQ(tm.active(), 1u);
}

TEST_F(TweenTest, PausedTagKeepsItsRemainingTime) {
  auto p = params({{"x", 100}}, 1000);
  p.tag = "hud";
  tm.to(box, p);
  tm.to(box, params({{"y", 100}}, 1000));
  tm.update(500);
  tm.pause_tag("hud");
  tm.update(1500);
  EXPECT_DOUBLE_EQ(x(), 50);
  EXPECT_EQ(box->get_number("y"), 100.0);  // untagged one ran on
  tm.resume_tag("hud");
  // Paused with 500 ms left and resumed at 1500, the tween now ends at 2000, so 1750 is at three
  // quarters.
  tm.update(1750);
  EXPECT_DOUBLE_EQ(x(), 75);
  tm.update(2000);
  EXPECT_EQ(x(), 100.0);
  EXPECT_EQ(completed, 2);
}

// What a look ahead says a property will be is what the updates then make
// of it: eased runs, one not begun whose start is the value it meets, a
// delta not begun, a loop, a paused one, an ended one, and one tween taking
// over from another on the same property.
TEST_F(TweenTest, ValueAheadIsWhatTheUpdatesWillMakeOfIt) {
  auto other = std::make_shared<Box>();
  box->v = {{"x", 10}, {"y", 0}, {"z", 5}, {"w", 0}, {"s", 0}};
  other->v = {{"x", 7}};
  tm.update(1000);
  auto eased = params({{"x", 110}}, 1000);
  eased.transition = easing::in_back;
  tm.to(box, eased);
  auto later = params({{"x", 0}}, 500);  // takes over once the first has run its course
  later.delay = 1000;
  tm.to(box, later);
  auto delta = params({{"z", 20}}, 400);
  delta.delta = true;
  delta.delay = 300;
  tm.to(box, delta);
  auto loop = params({{"w", 100}}, 200);
  loop.iterations = 0;
  tm.to(box, loop);
  auto held = params({{"s", 100}}, 1000);
  held.tag = "held";
  tm.to(box, held);
  tm.update(1100);
  tm.pause_tag("held");

  EXPECT_FALSE(tm.value_ahead(*box, "q", 0).has_value()) << "no tween moves it";
  EXPECT_FALSE(tm.value_ahead(*other, "x", 0).has_value()) << "another target's tweens are not its own";
  // Counted from 1100, these fall on the present, before the delta begins at 1300, inside its run,
  // 1 ms before the first x tween hands over at 2000, inside the second x tween, on its end at
  // 2500, and long after.
  const double aheads[] = {0, 150, 450, 899, 1200, 1400, 3000};
  std::map<std::string, std::vector<double>> said;
  for (const char* name : {"x", "z", "w", "s"})
    for (double a : aheads) {
      const auto v = tm.value_ahead(*box, name, a);
      ASSERT_TRUE(v.has_value()) << name;
      said[name].push_back(*v);
    }
  // Asked at every ahead at once, the same to the bit; and the box is among
  // what the tweens move, the other is not.
  for (const char* name : {"x", "z", "w", "s", "q"}) {
    // Filled with a value no tween gives, so a slot that values_ahead fails to clear for "q" shows
    // up as a mismatch.
    std::vector<std::optional<double>> all(std::size(aheads), 123.0);
    tm.values_ahead(*box, name, aheads, all);
    for (std::size_t i = 0; i < std::size(aheads); ++i) {
      const auto one = tm.value_ahead(*box, name, aheads[i]);
      ASSERT_EQ(all[i].has_value(), one.has_value()) << name;
      if (one) {
        EXPECT_EQ(*all[i], *one) << name << " " << aheads[i] << " ms ahead";
      }
    }
  }
  std::vector<const Tweenable*> moved;
  tm.moved_targets(moved);
  EXPECT_NE(std::find(moved.begin(), moved.end(), box.get()), moved.end());
  EXPECT_EQ(std::find(moved.begin(), moved.end(), other.get()), moved.end());
  // The predictions are all gathered before this, since each update moves the clock and the box
  // for good.
  for (std::size_t i = 0; i < std::size(aheads); ++i) {
    tm.update(1100 + aheads[i]);
    for (const char* name : {"x", "z", "w", "s"})
      EXPECT_NEAR(said[name][i], box->get_number(name), 1e-9) << name << " " << aheads[i] << " ms ahead";
  }
  EXPECT_EQ(box->get_number("x"), 0.0);
  EXPECT_DOUBLE_EQ(box->get_number("z"), 25);
  EXPECT_DOUBLE_EQ(box->get_number("s"), 10) << "a paused tween stands still";
}

TEST_F(TweenTest, TimeSourceStartsTweensMadeBetweenUpdates) {
  double clock = 0;
  tm.time_source = [&] { return clock; };
  tm.update(0);
  clock = 100;  // a frame later, inside a frame listener, before update
  // The start comes from time_source, 100, not from the last update at 0; otherwise the next
  // update would find the tween already finished.
  tm.to(box, params({{"x", 100}}, 100));
  tm.update(100);
  EXPECT_EQ(x(), 0.0);
  tm.update(150);
  EXPECT_DOUBLE_EQ(x(), 50);
}

TEST(Timers, FiresEveryPeriodForItsIterations) {
  Timers t;
  int calls = 0;
  t.after(100, [&] { ++calls; }, 3);
  std::vector<int> seen;
  for (double now : {99.0, 100.0, 150.0, 200.0, 300.0, 400.0, 1000.0}) {
    t.update(now);
    seen.push_back(calls);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 3, 3, 3}));
  EXPECT_EQ(t.active(), 0u);
}

// A stall of 1000 ms spans a hundred periods of 10 but gives one call; the updates at 1010 and
// 1020 then add one each, making 3.
TEST(Timers, ForeverFiresAtMostOncePerUpdate) {
  for (int iterations : {0, -1}) {
    Timers t;
    int calls = 0;
    t.after(10, [&] { ++calls; }, iterations);
    t.update(1000);  // a long stall does not burst
    EXPECT_EQ(calls, 1);
    t.update(1010);
    t.update(1020);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(t.active(), 1u);
  }
}

TEST(Timers, PauseKeepsTheRemainingTime) {
  Timers t;
  int calls = 0;
  TimerId id = t.after(1000, [&] { ++calls; });
  t.update(400);
  t.pause(id);
  t.update(5000);
  EXPECT_EQ(calls, 0);
  t.resume(id);
  // 600 ms were left at the pause and count again from the resume at 5000, so the timer is due at
  // 5600.
  t.update(5599);
  EXPECT_EQ(calls, 0);
  t.update(5600);
  EXPECT_EQ(calls, 1);
}

TEST(Timers, CallbacksMayCancelAndAddTimers) {
  Timers t;
  std::vector<std::string> log;
  TimerId self = 0, victim = 0;
  int self_calls = 0;
  self = t.after(100, [&] {
    log.push_back("self");
    if (++self_calls == 2) t.cancel(self);
  }, 0);
  t.after(100, [&] {
    log.push_back("killer");
    t.cancel(victim);
    t.after(50, [&] { log.push_back("added"); });
  });
  victim = t.after(100, [&] { log.push_back("victim"); });
  t.update(100);
  // All three are due at 100 and fire in the order made, so the victim is cancelled before its
  // turn.
  EXPECT_EQ(log, (std::vector<std::string>{"self", "killer"}));
  t.update(150);
  t.update(200);
  t.update(300);
  // The timer added at 100 with 50 ms fires at 150; self fires again at 200, cancels itself there,
  // and so is silent at 300.
  EXPECT_EQ(log, (std::vector<std::string>{"self", "killer", "added", "self"}));
  EXPECT_EQ(t.active(), 0u);

  // The clock stands at 300, so both are due at 310, and cancel_all in the first must stop the
  // second within the same update.
  t.after(10, [&] { t.cancel_all(); }, 0);
  t.after(10, [&] { log.push_back("late"); });
  t.update(310);
  EXPECT_EQ(log.back(), "self");
  EXPECT_EQ(t.active(), 0u);
}
