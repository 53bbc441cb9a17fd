#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <vector>

#include <unistd.h>

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/system.h"
#include "engine/value.h"

using namespace wb;

namespace {

TEST(ParseNumber, AcceptsLayoutNumbersRejectsTheRest) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"200", 200},     {"-0", 0},        {".15", 0.15},      {"-.5", -0.5},  {" 3 ", 3},
      {"\t7\n", 7},     {"1e3", 1000},    {"2.5E-1", 0.25},   {"+4", 4},      {"0012", 12},
      {"", {}},         {"   ", {}},      {"abc", {}},        {"12abc", {}},  {"1 2", {}},
      {"nan", {}},      {"inf", {}},      {"-infinity", {}},  {"1e999", {}},  {"0x10", {}},
      {"+-1", {}},      {"-", {}},        {".", {}},          {"--1", {}},
  };
  for (const auto& c : cases) {
    auto got = parse_number(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
      EXPECT_FALSE(std::signbit(*got) && *got == 0) << "negative zero from " << c.text;
    }
  }
}

// Whole numbers in full, whatever their size (a coin balance of 100000 is
// never "1e+05"); fractions in the shortest form that reads back.
TEST(FormatNumber, WholeNumbersInFullOthersShortest) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {3, "3"},
      {-12, "-12"},
      {250, "250"},
      {99999, "99999"},
      {100000, "100000"},
      {120000, "120000"},
      {1000000, "1000000"},
      {1e7, "10000000"},
      {999999999, "999999999"},
      {1e9, "1000000000"},
      {1e9 + 250, "1000000250"},
      {-1e9, "-1000000000"},
      {9007199254740992.0, "9007199254740992"},
      {1e21, "1000000000000000000000"},
      {1e300, nullptr},
      {-std::numeric_limits<double>::max(), nullptr},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {-2.25, "-2.25"},
      {100000.5, "100000.5"},
      {1.0 / 3, nullptr},
      {1e-7, nullptr},
  };
  for (const auto& c : cases) {
    std::string s = format_number(c.v);
    if (c.want) {
      EXPECT_EQ(s, c.want);
    }
    if (std::trunc(c.v) == c.v) {
      EXPECT_EQ(s.find_first_not_of("-0123456789"), std::string::npos) << s;
    }
    auto back = parse_number(s);
    ASSERT_TRUE(back) << s;
    EXPECT_EQ(*back, c.v) << s;
  }
}

TEST(PropStore, NumberStringFlagAndObjectConversions) {
  PropStore p;
  auto obj = std::make_shared<DisplayObject>(Kind::Rect);
  p.set("d", 2.5);
  p.set("t", true);
  p.set("f", false);
  p.set("s", std::string(" 7 "));
  p.set("bad", std::string("seven"));
  p.set("none", std::monostate{});
  p.set("o", obj);
  p.set("zero", std::string("0"));
  p.set("falseText", std::string("false"));
  p.set("num0", 0.0);

  EXPECT_EQ(p.number("d"), 2.5);
  EXPECT_EQ(p.number("t"), 1);
  EXPECT_EQ(p.number("f"), 0);
  EXPECT_EQ(p.number("s"), 7);
  EXPECT_EQ(p.number("bad", -1), -1);
  EXPECT_EQ(p.number("o", -2), -2);
  EXPECT_EQ(p.number("missing", 9), 9);
  EXPECT_FALSE(p.number_opt("bad"));
  EXPECT_EQ(p.number_opt("s"), 7);

  EXPECT_EQ(p.string("d"), "2.5");
  EXPECT_EQ(p.string("s"), " 7 ");
  EXPECT_EQ(p.string("missing"), "");
  EXPECT_EQ(p.string("o"), "");

  // Flags are by presence: layouts write "0" or "false" and still mean set.
  for (const char* k : {"d", "t", "s", "bad", "o", "zero", "falseText", "num0"}) EXPECT_TRUE(p.flag(k)) << k;
  for (const char* k : {"f", "none", "missing"}) EXPECT_FALSE(p.flag(k)) << k;

  EXPECT_EQ(p.object("o"), obj);
  EXPECT_EQ(p.object("d"), nullptr);

  p.set("d", std::string("x"));  // overwrite changes the type
  EXPECT_EQ(p.string("d"), "x");
  p.erase("d");
  EXPECT_FALSE(p.has("d"));
  p.erase("d");  // erasing twice is harmless
}

TEST(PropStore, AnyPointerOnlyForTheStoredType) {
  PropStore p;
  p.set("v", std::any(std::vector<int>{1, 2}));
  ASSERT_NE(p.any_ptr<std::vector<int>>("v"), nullptr);
  EXPECT_EQ(p.any_ptr<std::vector<int>>("v")->size(), 2u);
  EXPECT_EQ(p.any_ptr<int>("v"), nullptr);
  EXPECT_EQ(p.any_ptr<int>("missing"), nullptr);
}

// A reader that writes a field it keeps stays current through its own
// writes only: anyone else's write, an erase or an assignment sends it back to
// the store, and a place it held is never written once it may have gone.
TEST(PropStore, WritesThroughAKeptPlaceOnlyWhileNothingElseChanged) {
  PropStore s;
  s.set("next", std::string("10"));
  s.set("other", 1.0);
  std::uint64_t seen = s.version();
  Value* at = s.slot("next");
  ASSERT_TRUE(at);
  EXPECT_FALSE(s.slot("absent"));

  s.set_seen("next", at, seen, 20.0);
  EXPECT_EQ(seen, s.version()) << "its own write keeps the reader current";
  EXPECT_DOUBLE_EQ(s.number("next"), 20);

  s.set("other", 2.0);  // a script's write
  const std::uint64_t after_script = s.version();
  s.set_seen("next", at, seen, 30.0);
  EXPECT_DOUBLE_EQ(s.number("next"), 30);
  EXPECT_NE(seen, s.version()) << "the script's write is still unread";
  EXPECT_GT(s.version(), after_script);

  // Erased and written again: the kept place may be gone, the write must find the field anew.
  seen = s.version();
  s.erase("next");
  s.set_seen("next", at, seen, 40.0);
  EXPECT_DOUBLE_EQ(s.number("next"), 40);
  EXPECT_NE(seen, s.version());

  // An assigned store counts as changed, so places into the old one are not used.
  seen = s.version();
  at = s.slot("next");
  PropStore other;
  other.set("next", 5.0);
  s = other;
  s.set_seen("next", at, seen, 50.0);
  EXPECT_DOUBLE_EQ(s.number("next"), 50);
  EXPECT_DOUBLE_EQ(other.number("next"), 5);

  // No place (a field the reader did not find): a plain set that adds it.
  seen = s.version();
  s.set_seen("added", nullptr, seen, 1.0);
  EXPECT_TRUE(s.has("added"));
  EXPECT_NE(seen, s.version());
}

TEST(Clock, VirtualFramesAreExact) {
  Clock c(true, 30);
  EXPECT_EQ(c.now_ms(), 0);
  for (int i = 0; i < 30; ++i) EXPECT_DOUBLE_EQ(c.advance_frame(), 1.0 / 30);
  EXPECT_EQ(c.frame(), 30u);
  EXPECT_NEAR(c.now_ms(), 1000, 1e-6);
  EXPECT_DOUBLE_EQ(c.frame_seconds(), 1.0 / 30);
  // A stretch of frames lasts the same to the bit wherever it starts (a
  // paused run's tweens and timers time it after the pause as before it),
  // and the time never falls behind the frames' count.
  std::vector<double> at{c.now_ms()};
  for (int i = 0; i < 40000; ++i) {
    c.advance_frame();
    at.push_back(c.now_ms());
  }
  for (std::size_t n : {1, 3, 9, 18, 75, 900})
    for (std::size_t k : {31, 101, 2500, 39000}) {
      EXPECT_EQ(at[k + n] - at[k], at[n] - at[0]) << n << " frames from " << k;
      EXPECT_GE(at[n] - at[0], n * 1000.0 / 30) << n;
    }

  Clock c60(true, 60);
  for (int i = 0; i < 600; ++i) c60.advance_frame();
  EXPECT_NEAR(c60.now_ms(), 10000, 1e-5);
}

TEST(Clock, RealFramesStartNominalAndAreClamped) {
  Clock c(false, 30);
  EXPECT_FALSE(c.is_virtual());
  EXPECT_DOUBLE_EQ(c.advance_frame(), 1.0 / 30);
  double dt = c.advance_frame();
  EXPECT_GE(dt, 0);
  EXPECT_LE(dt, 0.1);
  EXPECT_GE(c.now_ms(), 0);
}

TEST(Random, SameSeedSameSequenceAndBounds) {
  Random a(42), b(42), other(43);
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    double x = a.next();
    EXPECT_EQ(x, b.next());
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
    differs |= x != other.next();
  }
  EXPECT_TRUE(differs);

  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    int v = a.range(-2, 2);
    EXPECT_GE(v, -2);
    EXPECT_LE(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u) << "both ends are reachable";
  EXPECT_EQ(a.range(7, 7), 7);

  a.seed(5);
  b.seed(5);
  EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}

TEST(System, PlainNames) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"level1.json", true}, {"a..b", true},       {".hidden", true},   {"x", true},
      {"", false},           {".", false},         {"..", false},       {"a/b", false},
      {"/etc", false},       {"..\\x", false},     {"a\\b", false},     {std::string("a\0b", 3), false},
      {"../up", false},      {"dir/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_name(c.name), c.plain) << '"' << c.name << '"';
}

TEST(System, ResourcePathsAndFileReading) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("wb_sys_" + std::to_string(::getpid()));
  fs::create_directories(dir / "levels");
  const std::string bytes("a\0b\xff\n", 5);
  {
    std::ofstream(dir / "levels" / "l.bin", std::ios::binary) << bytes;
    std::ofstream(dir / "levels" / "empty.txt", std::ios::binary);
  }
  System sys;
  sys.data_dir = dir.string();
  auto p = sys.resource_path("levels", "l.bin");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (dir / "levels" / "l.bin").string());
  EXPECT_EQ(sys.read_file(*p), bytes);
  EXPECT_EQ(sys.read_file(*sys.resource_path("levels", "empty.txt")), "");
  EXPECT_FALSE(sys.resource_path("levels", "../l.bin"));
  EXPECT_FALSE(sys.resource_path("levels", ""));
  EXPECT_FALSE(sys.read_file(*sys.resource_path("levels", "missing")));
  EXPECT_FALSE(sys.read_file((dir / "levels").string())) << "a directory is not a file";
  fs::remove_all(dir);
}

// The day the daily gift counts by is the local date's, as days from
// 1970-01-01 (a Thursday), on the weekday the system gives; tests pin it.
TEST(System, TodayCountsTheLocalDateFrom1970) {
  System sys;
  long day = 0;
  int weekday = -1;
  for (int tries = 0; tries < 3 && weekday != sys.weekday(); ++tries) {  // never across midnight
    weekday = sys.weekday();
    day = sys.today();
  }
  EXPECT_EQ((day + 4) % 7, weekday);
  EXPECT_LE(std::abs(day - long(std::time(nullptr) / 86400)), 1) << "the UTC day, give or take the time zone";
  sys.today_override = 20000;
  EXPECT_EQ(sys.today(), 20000);
}

TEST(System, WeekdayOverrideAndLog) {
  System sys;
  int today = sys.weekday();
  EXPECT_GE(today, 0);
  EXPECT_LE(today, 6);
  sys.weekday_override = 3;
  EXPECT_EQ(sys.weekday(), 3);
  sys.weekday_override = 0;
  EXPECT_EQ(sys.weekday(), 0);

  sys.quiet = true;
  sys.log("one");
  sys.log("two");
  ASSERT_EQ(sys.log_lines().size(), 2u);
  EXPECT_EQ(sys.log_lines()[1], "two");
}

}  // namespace
