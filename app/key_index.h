// A map from 64-bit keys to indices for a search that fills and empties it
// many times a frame: open addressing over arrays kept from one use to the
// next, emptied at once by a new generation, so no key costs an allocation
// (a node-based map allocates and frees one per insert, found or not).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace wb {

class KeyIndex {
 public:
  // Empties the map.
  void clear() {
    count_ = 0;
    if (++generation_ == 0) {  // wrapped: old marks could read as current
      std::fill(marks_.begin(), marks_.end(), 0);
      generation_ = 1;
    }
  }

  // The index stored for key and false, or `value` stored for it and true.
  std::pair<std::size_t, bool> emplace(std::int64_t key, std::size_t value) {
    if (2 * (count_ + 1) > marks_.size()) grow();
    std::size_t i = hash(key) & (marks_.size() - 1);
    for (; marks_[i] == generation_; i = (i + 1) & (marks_.size() - 1))
      if (keys_[i] == key) return {values_[i], false};
    marks_[i] = generation_;
    keys_[i] = key;
    values_[i] = value;
    ++count_;
    return {value, true};
  }

  std::size_t size() const { return count_; }

 private:
  static std::size_t hash(std::int64_t key) {
    std::uint64_t z = static_cast<std::uint64_t>(key) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(z ^ (z >> 31));
  }

  void grow() {
    std::vector<std::int64_t> keys = std::move(keys_);
    std::vector<std::size_t> values = std::move(values_);
    std::vector<std::uint32_t> marks = std::move(marks_);
    const std::size_t size = marks.empty() ? 64 : 2 * marks.size();
    keys_.assign(size, 0);
    values_.assign(size, 0);
    marks_.assign(size, 0);
    const std::uint32_t was = generation_;
    generation_ = 1;
    count_ = 0;
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (marks[i] == was) emplace(keys[i], values[i]);
  }

  std::vector<std::int64_t> keys_;
  std::vector<std::size_t> values_;
  std::vector<std::uint32_t> marks_;  // the generation that wrote each place
  std::uint32_t generation_ = 1;
  std::size_t count_ = 0;
};

}  // namespace wb
