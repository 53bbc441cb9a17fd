// The search's merge table answers as a node-based map would, through
// growth, many emptyings and keys at the ends of the range, its own
// emplaces and a run's alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <unordered_map>

#include "app/key_index.h"

namespace wb {
namespace {

TEST(KeyIndex, AnswersAsAMapDoesThroughGrowthAndEmptying) {
  std::mt19937_64 rng(5);
  KeyIndex index;
  // Rounds of growing size, each emptied before the next; keys drawn from a
  // narrow range repeat, so found and fresh keys both occur.
  for (const int inserts : {1, 10, 31, 32, 33, 200, 1000, 5000, 3, 0, 700}) {
    index.clear();
    std::unordered_map<std::int64_t, std::size_t> want;
    std::uniform_int_distribution<std::int64_t> key(-inserts, inserts);
    for (int i = 0; i < inserts; ++i) {
      const std::int64_t k = key(rng);
      const auto [w, w_fresh] = want.emplace(k, std::size_t(i));
      const auto [got, fresh] = index.emplace(k, std::size_t(i));
      ASSERT_EQ(fresh, w_fresh) << "key " << k << " in a round of " << inserts;
      ASSERT_EQ(got, w->second) << "key " << k << " in a round of " << inserts;
    }
    EXPECT_EQ(index.size(), want.size());
  }
}

// A run of emplaces with its room made first answers as the map's own
// emplaces do, grows the table where the run needs it (a first run into an
// empty map, then runs far larger than the table) and hands its keys and
// count back: plain emplaces after a run, and a run after those, go on
// from where it left.
TEST(KeyIndex, ARunAnswersAsTheMapAndHandsItsKeysBack) {
  std::mt19937_64 rng(9);
  KeyIndex index;
  for (const int inserts : {0, 1, 40, 300, 3000, 7}) {
    index.clear();
    std::unordered_map<std::int64_t, std::size_t> want;
    std::uniform_int_distribution<std::int64_t> key(-inserts, inserts);
    auto check = [&](std::int64_t k, std::size_t i, std::pair<std::size_t, bool> got) {
      const auto [w, w_fresh] = want.emplace(k, i);
      ASSERT_EQ(got.second, w_fresh) << "key " << k << " in a round of " << inserts;
      ASSERT_EQ(got.first, w->second) << "key " << k << " in a round of " << inserts;
    };
    std::size_t i = 0;
    for (const bool run : {true, false, true}) {
      if (run) {
        KeyIndex::Run r(index, std::size_t(inserts));
        for (int n = 0; n < inserts; ++n, ++i) {
          const std::int64_t k = key(rng);
          check(k, i, r.emplace(k, i));
        }
      } else {
        for (int n = 0; n < inserts; ++n, ++i) {
          const std::int64_t k = key(rng);
          check(k, i, index.emplace(k, i));
        }
      }
      ASSERT_EQ(index.size(), want.size()) << "after a round of " << inserts;
    }
    for (const auto& [k, v] : want) ASSERT_EQ(index.find(k), v);
  }
}

// A run numbering its keys gives a new key the count of those before it and
// an old one the number it got, as a map handed its size with each key
// does, from an empty map and from one a plain emplace filled first.
TEST(KeyIndex, ARunNumbersKeysInTheOrderTheyCame) {
  std::mt19937_64 rng(3);
  KeyIndex index;
  for (const int inserts : {1, 50, 700, 5000}) {
    for (const bool filled : {false, true}) {
      index.clear();
      std::unordered_map<std::int64_t, std::size_t> want;
      if (filled)
        for (std::int64_t k = 0; k < 10; ++k) {
          index.emplace(-k - inserts - 1, want.size());
          want.emplace(-k - inserts - 1, want.size());
        }
      std::uniform_int_distribution<std::int64_t> key(-inserts, inserts);
      KeyIndex::Run r(index, std::size_t(inserts));
      for (int n = 0; n < inserts; ++n) {
        const std::int64_t k = key(rng);
        const std::size_t before = r.size();
        const auto w = want.emplace(k, want.size()).first->second;
        ASSERT_EQ(r.number(k), w) << "key " << k << " in a round of " << inserts;
        ASSERT_EQ(r.size(), want.size()) << "key " << k << " in a round of " << inserts;
        ASSERT_EQ(r.size() - before, w == before ? 1u : 0u);
      }
    }
  }
}

TEST(KeyIndex, KeepsKeysAtTheEndsOfTheRangeApart) {
  KeyIndex index;
  const std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  const std::int64_t keys[] = {lo, hi, 0, -1, 1, lo + 1, hi - 1};
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_TRUE(index.emplace(keys[i], i).second);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const auto [got, fresh] = index.emplace(keys[i], 99);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(got, i);
  }
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.emplace(lo, 7).second) << "an emptied map holds none of its old keys";
}

}  // namespace
}  // namespace wb
