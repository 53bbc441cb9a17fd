// The table of first asks answers every ask as the map of keys to the frame
// each was first asked in answers it, however the keys crowd its slots.

#include "engine/first_asks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace wb {
namespace {

// Hashes that crowd keys into a few runs of slots, or none at all, so keys
// are moved back over emptied slots and the table grows while crowded.
struct Crowding {
  std::size_t operator()(int k) const { return static_cast<std::size_t>(k % 7) * 3; }
};
struct Same {
  std::size_t operator()(int) const { return 5; }
};
struct Spread {
  std::size_t operator()(int k) const { return std::hash<int>()(k); }
};

// The map it stands for: remembered when first asked, forgotten when asked
// again in a later frame (then true) or when old.
struct Reference {
  std::unordered_map<int, std::uint64_t> asked;
  bool asked_before(int k, std::uint64_t frame) {
    const auto [at, first] = asked.try_emplace(k, frame);
    if (first || at->second == frame) return false;
    asked.erase(at);
    return true;
  }
};

template <class Hash>
void plays_as_the_map(const char* name) {
  FirstAsks<int, Hash> table;
  Reference ref;
  std::mt19937 rng(7);
  for (std::uint64_t frame = 0; frame < 400; ++frame) {
    // Busy frames and quiet ones, keys old and new.
    const int asks = static_cast<int>(rng() % (frame % 50 < 25 ? 300 : 20));
    for (int a = 0; a < asks; ++a) {
      const int k = static_cast<int>(rng() % 500);
      ASSERT_EQ(table.asked_before(k, frame), ref.asked_before(k, frame)) << name << ": key " << k << ", frame " << frame;
    }
    ASSERT_EQ(table.size(), ref.asked.size()) << name << ", frame " << frame;
    auto old = [frame](std::uint64_t asked) { return frame + 1 - asked > 2; };
    table.forget_asked_if(old);
    std::erase_if(ref.asked, [&](const auto& e) { return old(e.second); });
    if (frame % 97 == 0) {  // a picture dropped: its keys go, whenever asked
      auto dropped = [](int k) { return k % 3 == 0; };
      table.forget_if([&](int k, std::uint64_t) { return dropped(k); });
      std::erase_if(ref.asked, [&](const auto& e) { return dropped(e.first); });
    }
    ASSERT_EQ(table.size(), ref.asked.size()) << name << ", frame " << frame;
  }
  // Every key still remembered is still there, asked in its frame.
  for (const auto& [k, asked] : ref.asked) EXPECT_TRUE(table.asked_before(k, asked + 1)) << name << ": key " << k;
  EXPECT_EQ(table.size(), 0u) << name;
}

TEST(FirstAsks, AnswersAsTheMapOfFirstAsksDoes) {
  plays_as_the_map<Spread>("spread");
  plays_as_the_map<Crowding>("crowding");
  plays_as_the_map<Same>("all in one slot");
}

// The plain cases by name: asked again in its own frame it is not yet worth
// keeping, in a later one it is (and forgotten), and once forgotten as old
// it starts again.
TEST(FirstAsks, WorthKeepingOnlyWhenAskedAgainInALaterFrame) {
  FirstAsks<int, Spread> t;
  EXPECT_FALSE(t.asked_before(1, 10));
  EXPECT_FALSE(t.asked_before(1, 10));
  EXPECT_TRUE(t.asked_before(1, 11));
  EXPECT_FALSE(t.asked_before(1, 11));  // forgotten: a first ask again
  EXPECT_TRUE(t.asked_before(1, 13));
  EXPECT_FALSE(t.asked_before(2, 20));
  t.forget_asked_if([](std::uint64_t asked) { return asked < 21; });
  EXPECT_FALSE(t.asked_before(2, 22));
  EXPECT_EQ(t.size(), 1u);
}

}  // namespace
}  // namespace wb
