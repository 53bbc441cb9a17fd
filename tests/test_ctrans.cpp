/*
 * Checks Ctrans, which runs timers and timed property changes on targets, by moving its clock by
 * hand and reading the values, callbacks and table that each step leaves. An entry made by to or
 * timer begins at the clock's reading, waits out its delay, writes its values at each step and
 * leaves the table before its completion callback runs. The fixture's clock, Ctrans and log are
 * made afresh for each case, so no entry carries over. The CtransEngine cases let a real engine's
 * frame and system events do the driving instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "services/ctrans.h"

using namespace wb;

namespace {

// Builds a target that holds nothing but named numbers, so a case can read back exactly what
// Ctrans wrote without needing a display object.
std::shared_ptr<Record> record(std::initializer_list<std::pair<const char*, double>> fields) {
  auto r = std::make_shared<Record>();
  for (auto& [k, v] : fields) r->fields.set(k, v);
  return r;
}

double num(const std::shared_ptr<Record>& r, const char* key) { return r->fields.number(key); }

// Ctrans driven by hand: frame(t) moves the clock to t and steps.
class CtransTest : public ::testing::Test {
 protected:
  double clock = 0;
  // The lambda reads the member at each call, so assigning clock changes the time that to, pause,
  // resume and cancel see without stepping any entry.
  Ctrans ct{[this] { return clock; }};
  std::vector<std::string> log;

  void frame(double t) {
    clock = t;
    // The step takes its time from the argument and not from the clock, which is why both are set
    // here. A case that only assigns clock acts between two frames.
    ct.onEnterFrame(t);
  }
  CtransCallback note(std::string what) {
    // The text is captured by value, since the callback runs long after note has returned.
    return [this, what] { log.push_back(what); };
  }
};

// A delay has to be exceeded, not just reached: made at 5000 with 1000 to wait, the timer is still
// waiting at 6000 and fires at 6001. The frame listener lives only as long as the table holds an
// entry.
TEST_F(CtransTest, TimerRunsOnceAtTheFirstFrameAfterItsDelay) {
  clock = 5000;
  std::shared_ptr<Tweenable> got_target;
  CtransRef got_entry;
  int calls = 0;
  CtransRef t = ct.timer(1000, [&](const std::shared_ptr<Tweenable>& target, const CtransRef& e) {
    ++calls;
    got_target = target;
    got_entry = e;
  });
  EXPECT_TRUE(ct.frame_listener_registered());
  frame(5500);
  frame(6000);  // not yet: the time must exceed 6000
  EXPECT_EQ(calls, 0);
  frame(6001);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got_entry, t);
  // A timer has no target of its own, yet its callback is handed an empty Record and not null. The
  // cast is checked first because the next line relies on it.
  ASSERT_NE(dynamic_cast<Record*>(got_target.get()), nullptr);
  EXPECT_TRUE(static_cast<Record*>(got_target.get())->fields.all().empty());
  EXPECT_TRUE(t->completed);
  EXPECT_TRUE(ct.transtable().empty());
  EXPECT_FALSE(ct.frame_listener_registered());
  frame(9000);
  EXPECT_EQ(calls, 1);
}

// The start value is read when the entry first becomes active, not when it is made. With x set to
// 20 after the waiting frame, half of the 300 ms gives 20 + 0.5 * (100 - 20) = 60, where a start
// of 0 would give 50.
TEST_F(CtransTest, PropertiesMoveFromTheirValueAtTheFirstActiveStep) {
  auto r = record({{"x", 0}, {"alpha", 1}});
  bool left_list = false;
  ct.to(r, {.to = {{"x", 100}, {"alpha", 0}},
            .time = 300,
            .onComplete = [&] { left_list = ct.transtable().empty(); }});
  frame(0);  // elapsed 0: still waiting, nothing written
  EXPECT_EQ(num(r, "x"), 0);
  r->fields.set("x", 20.0);  // start values are taken at the first active step
  frame(150);
  EXPECT_DOUBLE_EQ(num(r, "x"), 60);
  EXPECT_DOUBLE_EQ(num(r, "alpha"), 0.5);
  frame(299);
  EXPECT_FALSE(left_list);
  // A frame past the end is held to the end value: 310 of 300 ms still writes exactly 100 and 0.
  frame(310);
  EXPECT_DOUBLE_EQ(num(r, "x"), 100);
  EXPECT_DOUBLE_EQ(num(r, "alpha"), 0);
  EXPECT_TRUE(left_list);
}

// The second run counts from 100, when the first was due to end, and not from 130, when a frame
// noticed it. At 160 it has run 60 ms and x is 60. Were the start value read again, x would start
// at 100 and stay there.
TEST_F(CtransTest, LoopsRestartFromTheFirstStartValuesAndCarryTheOverrun) {
  auto r = record({{"x", 0}});
  ct.to(r, {.to = {{"x", 100}},
            .time = 100,
            .loops = 2,
            .onStart = note("start"),
            .onRepeat = note("repeat"),
            .onComplete = note("complete")});
  frame(50);
  EXPECT_DOUBLE_EQ(num(r, "x"), 50);
  frame(130);  // first run ends; its 30 ms overrun counts toward the second
  EXPECT_DOUBLE_EQ(num(r, "x"), 100);
  frame(160);
  EXPECT_DOUBLE_EQ(num(r, "x"), 60);
  frame(200);
  EXPECT_DOUBLE_EQ(num(r, "x"), 100);
  // onStart belongs to the entry and not to the run, so two runs log it once, and the last run
  // ends in complete instead of another repeat.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "repeat", "complete"}));
  EXPECT_TRUE(ct.transtable().empty());
}

// With a delay of 50 and a time of 100, each run takes 150 ms. At 100 the first has moved for 50
// ms, giving 5; the second starts moving at 200, so 250 gives 5 again.
TEST_F(CtransTest, EachRunWaitsItsDelayAgain) {
  auto r = record({{"x", 0}});
  ct.to(r, {.to = {{"x", 10}}, .time = 100, .delay = 50, .loops = 2});
  frame(100);
  EXPECT_DOUBLE_EQ(num(r, "x"), 5);
  frame(150);
  EXPECT_DOUBLE_EQ(num(r, "x"), 10);  // run 1 done; run 2 waits from 150 to 200
  frame(199);
  EXPECT_DOUBLE_EQ(num(r, "x"), 10);
  frame(250);
  EXPECT_DOUBLE_EQ(num(r, "x"), 5);
}

TEST_F(CtransTest, EndlessEntryOnlyEndsByCancel) {
  auto r = record({{"x", 0}});
  int completes = 0, repeats = 0, cancels = 0;
  CtransRef e = ct.to(r, {.to = {{"x", 1}},
                          .time = 100,
                          .loops = -1,
                          .onRepeat = [&] { ++repeats; },
                          .onComplete = [&] { ++completes; },
                          .onCancel = [&] { ++cancels; }});
  // Steps of 33 ms reach 3300 ms, room for 33 runs of 100 ms when the overrun is carried. If each
  // run began at the frame that ended the last, it would take four frames, or 132 ms, and only 25
  // would fit, short of the 30 asked for below.
  for (int t = 1; t <= 100; ++t) frame(t * 33.0);
  EXPECT_EQ(completes, 0);
  EXPECT_GE(repeats, 30);
  // The loop count of an endless entry stays at -1 and is not counted down by its repeats.
  EXPECT_EQ(e->loops, -1);
  ASSERT_EQ(ct.transtable().size(), 1u);
  ct.cancel(e);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(ct.transtable().empty());
  EXPECT_FALSE(ct.frame_listener_registered());
  ct.cancel(e);  // cancelled already: nothing
  ct.pause(e);
  ct.resume(e);
  EXPECT_EQ(cancels, 1);
}

// The curves take elapsed time, total time, start and end. At a quarter of the way backnforth is
// halfway out, while the sine form, which starts from the middle, is at its peak of 1.
TEST(CtransEasing, CurvesTable) {
  struct Case {
    double r, linear, backnforth, backnforth_sin;
  };
  const Case cases[] = {
      {0, 0, 0, 0.5},     {0.25, 0.25, 0.5, 1}, {0.5, 0.5, 1, 0.5},
      {0.75, 0.75, 0.5, 0}, {1, 1, 0, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ctrans_easing::linear(c.r * 400, 400, 0, 1), c.linear, 1e-12) << c.r;
    EXPECT_NEAR(ctrans_easing::backnforth(c.r * 400, 400, 0, 1), c.backnforth, 1e-12) << c.r;
    EXPECT_NEAR(ctrans_easing::backnforth_sin(c.r * 400, 400, 0, 1), c.backnforth_sin, 1e-12) << c.r;
    // The platform's easing takes just the fraction done, so c.r goes in unscaled and has to give
    // the same value as the four-argument form.
    Easing platform = easing::backnforth_sin;  // usable by the platform's tweens too
    EXPECT_NEAR(platform(c.r), c.backnforth_sin, 1e-12) << c.r;
  }
  // The fourth argument is the end value.
  EXPECT_DOUBLE_EQ(ctrans_easing::linear(1, 4, 10, 20), 12.5);
  EXPECT_DOUBLE_EQ(ctrans_easing::backnforth(3, 4, 10, 20), 15);
  // from wraps a curve over the fraction 0 to 1 into the four-argument form: 50 of 100 ms is 0.5,
  // and its square is 0.25.
  CtransEasing quad = ctrans_easing::from([](double r) { return r * r; });
  EXPECT_DOUBLE_EQ(quad(50, 100, 0, 1), 0.25);
  CtransEasing in_out = ctrans_easing::from(easing::in_out_quad);
  EXPECT_NEAR(in_out(0, 300, 0, 1), 0, 1e-12);
  EXPECT_NEAR(in_out(150, 300, 0, 1), 0.5, 1e-12);
  EXPECT_NEAR(in_out(300, 300, 0, 1), 1, 1e-12);
}

// The last step writes what the curve gives at its end, not the value named in to. So backnforth
// comes home to 0 after touching 100 halfway, and the sine form stops in the middle, at 50.
TEST_F(CtransTest, BackAndForthCurvesEndWhereTheySay) {
  auto a = record({{"x", 0}});
  auto b = record({{"x", 0}});
  ct.to(a, {.to = {{"x", 100}}, .time = 400, .transition = ctrans_easing::backnforth});
  ct.to(b, {.to = {{"x", 100}}, .time = 400, .transition = ctrans_easing::backnforth_sin});
  frame(200);
  EXPECT_DOUBLE_EQ(num(a, "x"), 100);
  frame(400);
  EXPECT_DOUBLE_EQ(num(a, "x"), 0);
  EXPECT_NEAR(num(b, "x"), 50, 1e-9);
}

// Resuming moves beginTime on by the length of the pause. Paused at 300 and resumed at 800, the
// entry begins at 500 and is due after 1500. Had the second pause replaced the first, beginTime
// would be 300.
TEST_F(CtransTest, PauseDuringTheDelayLengthensTheWait) {
  int fired = 0, pauses = 0, resumes = 0;
  CtransRef t = ct.to(std::make_shared<Record>(), {.delay = 1000,
                                                   .onComplete = [&] { ++fired; },
                                                   .onPause = [&] { ++pauses; },
                                                   .onResume = [&] { ++resumes; }});
  ct.resume(t);  // not paused: nothing
  EXPECT_EQ(resumes, 0);
  clock = 300;
  ct.pause(t);
  clock = 500;
  ct.pause(t);  // twice: the first pause time stands
  EXPECT_EQ(pauses, 1);
  frame(1200);  // paused entries do not advance
  EXPECT_EQ(fired, 0);
  // The time goes back from the frame at 1200, which the paused entry ignored, so that the pause
  // measures 500 ms.
  clock = 800;
  ct.resume(t);
  EXPECT_EQ(resumes, 1);
  EXPECT_DOUBLE_EQ(t->beginTime, 500);
  frame(1500);
  EXPECT_EQ(fired, 0);
  frame(1501);
  EXPECT_EQ(fired, 1);
}

TEST_F(CtransTest, PauseAndResumeByGroupAndAll) {
  auto boss = record({{"x", 0}});
  auto hud = record({{"x", 0}});
  ct.to(boss, {.to = {{"x", 100}}, .time = 1000, .group = "boss"});
  ct.to(hud, {.to = {{"x", 100}}, .time = 1000, .group = "hud"});
  ct.pauseGroup("boss");
  // A group that no entry belongs to is not an error and pauses nothing.
  ct.pauseGroup("nobody");
  frame(500);
  EXPECT_DOUBLE_EQ(num(boss, "x"), 0);
  EXPECT_DOUBLE_EQ(num(hud, "x"), 50);
  clock = 600;
  ct.resumeGroup("boss");  // moved on by the 600 ms it was paused
  // The boss entry now begins at 600, so 900 is 300 ms in and x is 30. The hud entry ran on
  // undisturbed and is at 90.
  frame(900);
  EXPECT_DOUBLE_EQ(num(boss, "x"), 30);
  EXPECT_DOUBLE_EQ(num(hud, "x"), 90);

  ct.pauseAll();
  frame(1000);
  EXPECT_DOUBLE_EQ(num(hud, "x"), 90);
  clock = 1100;
  // Both were paused from 900 to 1100, so each begins 200 ms later: boss at 800 and hud at 200. At
  // 1200 they are 400 and 1000 ms in, which gives 40 and 100.
  ct.resumeAll();
  frame(1200);
  EXPECT_DOUBLE_EQ(num(boss, "x"), 40);
  EXPECT_DOUBLE_EQ(num(hud, "x"), 100);
}

TEST_F(CtransTest, CancelItemVisitsNewestFirstAndHonoursTheGroup) {
  auto boss = record({{"x", 0}, {"y", 0}});
  auto other = record({{"x", 0}});
  ct.to(boss, {.to = {{"x", 1}}, .time = 100, .onCancel = note("first")});
  ct.to(other, {.to = {{"x", 1}}, .time = 100, .onCancel = note("other")});
  ct.to(boss, {.to = {{"y", 1}}, .time = 100, .group = "boss", .onCancel = note("second")});
  ct.to(boss, {.to = {{"x", 1}}, .time = 100, .onCancel = note("third")});

  // With a group given, an entry has to match both target and group, so the two ungrouped entries
  // on boss stay. Without one, the target alone decides.
  ct.cancelItem(boss, std::string("boss"));
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  ct.cancelItem(boss);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "third", "first"}));
  ASSERT_EQ(ct.transtable().size(), 1u);
  EXPECT_EQ(ct.transtable()[0]->target, other);
  ct.cancelItem(boss);  // nothing left on it
  EXPECT_EQ(log.size(), 3u);
}

// Group names match whole, so cancelling boss leaves boss_fire in the table. Cancelling does not
// run the completion callback either, which is why the timer's "a" is missing from the log.
TEST_F(CtransTest, CancelByGroupAndAllVisitsFromTheEnd) {
  ct.timer(100, note("a"));
  ct.to(std::make_shared<Record>(), {.delay = 100, .group = "boss", .onCancel = note("boss1")});
  ct.to(std::make_shared<Record>(), {.delay = 100, .group = "boss_fire", .onCancel = note("fire")});
  ct.to(std::make_shared<Record>(), {.delay = 100, .group = "boss", .onCancel = note("boss2")});
  ct.to(std::make_shared<Record>(), {.delay = 100, .onCancel = note("plain")});
  ct.cancelGroup("nobody");
  EXPECT_TRUE(log.empty());
  ct.cancelGroup("boss");
  EXPECT_EQ(log, (std::vector<std::string>{"boss2", "boss1"}));
  log.clear();
  ct.cancelAll();
  EXPECT_EQ(log, (std::vector<std::string>{"plain", "fire"}));  // the timer has no onCancel
  EXPECT_TRUE(ct.transtable().empty());
  EXPECT_FALSE(ct.frame_listener_registered());
}

// The walk goes from the end, so c comes first and takes a out of the table while the bulk cancel
// is still under way. Each onCancel still runs exactly once, and b is not skipped although the
// table shrank beneath the walk.
TEST_F(CtransTest, OnCancelMayCancelOthersDuringABulkCancel) {
  CtransRef keep_a, keep_b;
  keep_a = ct.to(std::make_shared<Record>(), {.delay = 100, .onCancel = note("a")});
  keep_b = ct.to(std::make_shared<Record>(), {.delay = 100, .onCancel = note("b")});
  ct.to(std::make_shared<Record>(), {.delay = 100, .onCancel = [&] {
                                       log.push_back("c");
                                       ct.cancel(keep_a);  // removes an entry still to be visited
                                     }});
  ct.cancelAll();
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(ct.transtable().empty());
}

// A null filter lets every entry through, and the last argument picks the order: false for oldest
// first, true for newest first. These timers also show that a null completion callback is
// accepted.
TEST_F(CtransTest, PerformActionOnAllFiltersAndOrders) {
  std::vector<CtransRef> made;
  for (int i = 0; i < 4; ++i) made.push_back(ct.timer(100, nullptr));
  std::vector<CtransRef> seen;
  auto collect = [&](const CtransRef& e) { seen.push_back(e); };
  ct.performActionOnAll(collect, nullptr, false);
  EXPECT_EQ(seen, made);
  seen.clear();
  ct.performActionOnAll(collect, [&](const CtransRef& e) { return e != made[1]; }, true);
  EXPECT_EQ(seen, (std::vector<CtransRef>{made[3], made[2], made[0]}));
}

TEST_F(CtransTest, ArgumentErrorsCarryTheirTextsAndChangeNothing) {
  // One entry waits in the table throughout, so a failing call that paused, removed or added
  // something would show in the checks after it.
  ct.timer(100, nullptr);
  auto target = record({{"x", 0}});
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {"to without target", [&] { ct.to(nullptr, CtransParams{.time = 10}); }, "No obj?"},
      {"to without either", [&] { ct.to(nullptr, std::nullopt); }, "No obj?"},
      {"to without params", [&] { ct.to(target, std::nullopt); }, "No params?"},
      {"pause", [&] { ct.pause(nullptr); }, "No obj?"},
      {"resume", [&] { ct.resume(nullptr); }, "No obj?"},
      {"cancel", [&] { ct.cancel(nullptr); }, "No obj?"},
      {"pauseGroup", [&] { ct.pauseGroup(std::nullopt); }, "Group cannot be nil"},
      {"resumeGroup", [&] { ct.resumeGroup(std::nullopt); }, "Group cannot be nil"},
      {"cancelGroup", [&] { ct.cancelGroup(std::nullopt); }, "Group cannot be nil"},
      {"cancelItem", [&] { ct.cancelItem(nullptr); }, "Obj cannot be nil"},
      {"cancelItem in group", [&] { ct.cancelItem(nullptr, std::string("boss")); }, "Obj cannot be nil"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returned without throwing. An exception of another type is not
      // caught here and fails the test by itself.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.text) << c.what;
    }
    EXPECT_EQ(ct.transtable().size(), 1u) << c.what;
    EXPECT_FALSE(ct.transtable()[0]->pauseTime) << c.what;
  }
  EXPECT_DOUBLE_EQ(num(target, "x"), 0);
}

// All finished entries leave the table before the first completion runs, so both callbacks see
// size 1, the entry with the long delay. The callbacks then run from the newest to the oldest.
TEST_F(CtransTest, EntriesFinishingTogetherLeaveFirstAndCompleteLastFirst) {
  std::vector<std::size_t> sizes;
  auto done = [&](std::string name) {
    return CtransCallback([this, &sizes, name] {
      log.push_back(name);
      sizes.push_back(ct.transtable().size());
    });
  };
  ct.timer(100, done("early"));
  ct.to(std::make_shared<Record>(), {.delay = 1000});
  ct.timer(100, done("late"));
  frame(200);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "early"}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 1}));
}

// The table is empty for a moment when the outer timer leaves it, before its callback adds the
// inner one. The listener has to be registered after that, or the inner timer would not be stepped
// again.
TEST_F(CtransTest, OnCompleteThatChainsKeepsTheFrameListener) {
  int second = 0;
  ct.timer(100, [&] { ct.timer(100, [&] { ++second; }); });
  frame(150);
  EXPECT_EQ(ct.transtable().size(), 1u);
  EXPECT_TRUE(ct.frame_listener_registered());
  frame(250);  // made at 150: due after 250
  EXPECT_EQ(second, 0);
  frame(251);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(ct.frame_listener_registered());
}

// The clock is set back to 0 inside onStart, so an entry stepped in the same frame would already
// be at 50. That from is empty and x is 0 proves it was left for the next frame, where 60 ms in
// gives 60.
TEST_F(CtransTest, EntryMadeDuringAStepIsSteppedNextFrame) {
  auto r = record({{"x", 0}});
  CtransRef inner;
  ct.to(std::make_shared<Record>(), {.time = 1000, .onStart = [&] {
                                       clock = 0;  // begins at 0 as if made then
                                       inner = ct.to(r, {.to = {{"x", 100}}, .time = 100});
                                     }});
  frame(50);
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->from);
  EXPECT_DOUBLE_EQ(num(r, "x"), 0);
  frame(60);
  EXPECT_DOUBLE_EQ(num(r, "x"), 60);
}

// Time spent suspended does not count. Away from 1000 to 11000, the timer begins 10000 ms later
// and is due after 12000 in place of 2000.
TEST_F(CtransTest, SuspensionMovesUnfinishedEntriesLater) {
  int fired = 0;
  ct.timer(2000, [&] { ++fired; });
  frame(1000);
  ct.onApplicationSuspend();
  EXPECT_DOUBLE_EQ(ct.lastSuspendTime(), 1000);
  clock = 11000;
  ct.onApplicationResume();
  frame(11900);
  EXPECT_EQ(fired, 0);
  frame(12001);
  EXPECT_EQ(fired, 1);
}

// The suspension lies inside the pause, so only the pause may move the entry: 500 to 11000 is
// 10500 ms, due after 12500. Adding the 10000 ms of suspension as well would put it at 22500.
TEST_F(CtransTest, SuspensionWhilePausedDelaysOnlyOnce) {
  int fired = 0;
  CtransRef t = ct.timer(2000, [&] { ++fired; });
  clock = 500;
  ct.pause(t);  // the game pauses, then the application goes away
  clock = 1000;
  ct.onApplicationSuspend();
  clock = 11000;
  ct.onApplicationResume();
  ct.resume(t);  // paused 10500 ms in all
  frame(12500);
  EXPECT_EQ(fired, 0);
  frame(12501);
  EXPECT_EQ(fired, 1);
}

TEST_F(CtransTest, ResumeWithoutSuspendMovesNothing) {
  CtransRef t = ct.timer(100, nullptr);
  clock = 5000;
  ct.onApplicationResume();
  EXPECT_DOUBLE_EQ(t->beginTime, 0);
}

// A property that the target lacks has no start value to move from. The run ends at that step with
// x at its value for 100 of 1000 ms, which is 10 and not the end value, and the missing field is
// not created.
TEST_F(CtransTest, MissingPropertyEndsTheRunButOthersAreWritten) {
  auto r = record({{"x", 0}});
  int completes = 0;
  ct.to(r, {.to = {{"x", 100}, {"missing", 5}}, .time = 1000, .onComplete = [&] { ++completes; }});
  frame(100);
  EXPECT_DOUBLE_EQ(num(r, "x"), 10);
  EXPECT_FALSE(r->fields.has("missing"));
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(ct.transtable().empty());
}

// NaN stands for a curve that gives no value: nothing is written and the run ends at once, well
// before its 1000 ms. With two loops that counts as a repeat, not a completion.
TEST_F(CtransTest, EasingWithoutValueEndsTheRun) {
  auto r = record({{"x", 0}});
  int repeats = 0;
  ct.to(r, {.to = {{"x", 100}},
            .time = 1000,
            .transition = [](double, double, double, double) { return std::nan(""); },
            .loops = 2,
            .onRepeat = [&] { ++repeats; }});
  frame(100);
  EXPECT_EQ(repeats, 1);
  EXPECT_DOUBLE_EQ(num(r, "x"), 0);
}

// The offset counts as time already run, so the first frame, at the very moment the entry was
// made, is at 500 of 1000 ms.
TEST_F(CtransTest, TimeOffsetStartsPartWayThrough) {
  auto r = record({{"x", 0}});
  clock = 1000;
  ct.to(r, {.to = {{"x", 100}}, .time = 1000, .timeOffset = 500});
  frame(1000);
  EXPECT_DOUBLE_EQ(num(r, "x"), 50);
}

// A time ends when it is reached, so 500 of 500 ms completes, whereas a delay has to be passed.
TEST_F(CtransTest, EntryWithoutPropertiesCompletesAfterItsTime) {
  int fired = 0;
  ct.to(std::make_shared<Record>(), {.time = 500, .onComplete = [&] { ++fired; }});
  frame(499);
  EXPECT_EQ(fired, 0);
  frame(500);
  EXPECT_EQ(fired, 1);
}

// With no time given there is no fraction to work out, so the first step past the delay writes the
// end values themselves and completes.
TEST_F(CtransTest, ZeroLengthEntryLandsOnItsEndValues) {
  auto r = record({{"x", 0}, {"y", 7}});
  int fired = 0;
  ct.to(r, {.to = {{"x", 100}, {"y", -3}}, .delay = 200, .onComplete = [&] { ++fired; }});
  frame(100);
  EXPECT_DOUBLE_EQ(num(r, "x"), 0);
  frame(201);
  EXPECT_DOUBLE_EQ(num(r, "x"), 100);
  EXPECT_DOUBLE_EQ(num(r, "y"), -3);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(ct.transtable().empty());
}

// The start of 10 plus half of 5 is 12.5, and the run ends at 10 + 5 = 15. Read as an end value, 5
// would have moved x down.
TEST_F(CtransTest, DeltaValuesAreOffsetsFromTheStart) {
  auto r = record({{"x", 10}});
  ct.to(r, {.to = {{"x", 5}}, .time = 100, .delta = true});
  frame(50);
  EXPECT_DOUBLE_EQ(num(r, "x"), 12.5);
  frame(100);
  EXPECT_DOUBLE_EQ(num(r, "x"), 15);
}

// The callback takes over the writing, so x stays 0. It finds the progress in pg, in milliseconds
// and held to the entry's time: the frame at 250 gives 200. pg is only set during the step, so it
// is empty again afterwards.
TEST_F(CtransTest, TransitionObjectStepsInsteadOfWrites) {
  auto r = record({{"x", 0}});
  std::vector<double> pgs;
  CtransRef e = ct.to(r, {.to = {{"x", 100}},
                          .time = 200,
                          .transitionObject = [&](const std::shared_ptr<Tweenable>& t, const CtransRef& en) {
                            EXPECT_EQ(t, r);
                            pgs.push_back(*en->pg);
                          }});
  frame(50);
  frame(250);
  EXPECT_EQ(pgs, (std::vector<double>{50, 200}));
  EXPECT_DOUBLE_EQ(num(r, "x"), 0);
  EXPECT_FALSE(e->pg);
}

// Listens for three of the events and notes each call by name; events it does not override fall to
// CtransListener.
struct Hero : CtransListener {
  std::vector<std::string> calls;
  std::shared_ptr<Tweenable> last_target;
  void onStart(const std::shared_ptr<Tweenable>&, const CtransRef&) override { calls.push_back("onStart"); }
  void onComplete(const std::shared_ptr<Tweenable>& t, const CtransRef&) override {
    calls.push_back("onComplete");
    last_target = t;
  }
  void onPause(const std::shared_ptr<Tweenable>&, const CtransRef&) override { calls.push_back("onPause"); }
};

// One object may be given under several fields, and each field calls only the method of its own
// name. Being a listener is not enough: without the field, no event is delivered.
TEST_F(CtransTest, ListenerObjectsGetTheHandlerOfTheFieldsName) {
  auto hero = std::make_shared<Hero>();
  auto r = record({{"x", 0}});
  CtransRef e = ct.to(r, {.to = {{"x", 1}}, .time = 100, .onStart = hero, .onComplete = hero, .onPause = hero});
  frame(50);
  ct.pause(e);
  clock = 60;
  ct.resume(e);  // no onResume field: nothing called
  frame(200);
  EXPECT_EQ(hero->calls, (std::vector<std::string>{"onStart", "onPause", "onComplete"}));
  EXPECT_EQ(hero->last_target, r);
}

// An object that a layout has taken off the display: writes still land harmlessly.
struct Detached : Tweenable {
  double x = 0;
  int writes = 0;
  double get_number(std::string_view) const override { return x; }
  void set_number(std::string_view, double v) override { x = v, ++writes; }
  bool is_removed() const override { return true; }
};

// A target that says it is removed does not end its entry. Both frames write to it, the second
// also ending a run, and the entry's shared pointer keeps it alive after the case lets go of its
// own.
TEST_F(CtransTest, EndlessEntryOnARemovedTargetStaysUntilCancelled) {
  auto obj = std::make_shared<Detached>();
  std::weak_ptr<Detached> weak = obj;
  CtransRef e = ct.to(obj, {.to = {{"x", 5}}, .time = 100, .loops = -1});
  obj.reset();  // the entry keeps it
  frame(50);
  frame(150);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(weak.lock()->writes, 2);
  EXPECT_EQ(ct.transtable().size(), 1u);
  ct.cancelItem(weak.lock());
  EXPECT_TRUE(ct.transtable().empty());
  // The handle still holds the entry, and the entry its target, after the table has dropped it.
  // Only when this last reference goes can the target be freed.
  e.reset();
  EXPECT_TRUE(weak.expired());
}

// Through the engine: the frame event drives it, and the frame listener only
// exists while entries do.
TEST(CtransEngine, RunsOnTheFrameEventWhileItHoldsEntries) {
  Engine engine;
  Ctrans ct(engine);
  EXPECT_FALSE(engine.runtime.has("enterFrame"));
  auto r = record({{"x", 0}});
  int fired = 0;
  ct.to(r, {.to = {{"x", 100}}, .time = 100, .onComplete = [&] { ++fired; }});
  EXPECT_TRUE(engine.runtime.has("enterFrame"));
  engine.run_frames(1);
  EXPECT_GT(num(r, "x"), 0);
  EXPECT_LT(num(r, "x"), 100);
  engine.run_frames(4);
  EXPECT_EQ(fired, 1);
  EXPECT_DOUBLE_EQ(num(r, "x"), 100);
  EXPECT_FALSE(engine.runtime.has("enterFrame"));
}

TEST(CtransEngine, SystemEventsReachIt) {
  Engine engine;
  Ctrans ct(engine);
  // Frames are run first so that the suspend time is compared with a clock that has moved on from
  // its start.
  engine.run_frames(3);
  CtransRef t = ct.timer(1000, nullptr);
  const double begin = t->beginTime;
  engine.suspend();
  EXPECT_DOUBLE_EQ(ct.lastSuspendTime(), engine.clock.now_ms());
  engine.resume();
  // Little or no time need pass between the two calls, so beginTime may stay equal but must not go
  // back.
  EXPECT_GE(t->beginTime, begin);
}

TEST(CtransEngine, DisplayObjectTakenOffTheDisplayKeepsItsEntry) {
  Engine engine;
  Ctrans ct(engine);
  DisplayRef rect = engine.stage.new_rect(engine.stage.root(), 0, 0, 10, 10);
  ct.to(rect, {.to = {{"alpha", 0}}, .time = 100, .loops = -1});
  ct.to(rect, {.to = {{"x", 50}}, .time = 100, .group = "slide"});
  // The object leaves the display but lives on through rect, so both entries keep writing to it.
  // The slide still reaches 50 and leaves the table, while the endless one needs cancelling.
  rect->remove();
  engine.run_frames(10);
  EXPECT_EQ(ct.transtable().size(), 1u);  // the endless one stays
  EXPECT_DOUBLE_EQ(rect->x, 50);
  ct.cancelItem(rect);
  EXPECT_TRUE(ct.transtable().empty());
  engine.run_frames(1);
}

TEST(CtransEngine, GoesQuietWhenDestroyedBeforeTheEngine) {
  Engine engine;
  {
    // Destroyed at the end of this block while its timer is waiting. It has to take its listeners
    // off the engine, or the frames run below would call into an object that is gone.
    Ctrans ct(engine);
    ct.timer(1000, nullptr);
  }
  EXPECT_FALSE(engine.runtime.has("enterFrame"));
  EXPECT_FALSE(engine.runtime.has("system"));
  engine.run_frames(2);
}

}  // namespace
