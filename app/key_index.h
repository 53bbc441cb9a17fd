// A map from 64-bit keys to indices for a search that fills and empties it
// many times a frame: open addressing over one array kept from one use to the
// next, emptied at once by a new stamp, so no key costs an allocation
// (a node-based map allocates and frees one per insert, found or not).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace wb {

class KeyIndex {
  struct Entry {
    std::int64_t key = 0;
    std::uint32_t value = 0;
    std::uint32_t mark = 0;  // the stamp that wrote it
  };

 public:
  // Empties the map.
  void clear() {
    count_ = 0;
    if (++stamp_ == 0) {  // wrapped: old marks could read as current
      for (Entry& e : table_) e.mark = 0;
      stamp_ = 1;
    }
  }

  // The index stored for key and false, or `value` (below 2^32) stored for it and true.
  [[gnu::always_inline]] std::pair<std::size_t, bool> emplace(std::int64_t key, std::size_t value) {
    if (2 * (count_ + 1) > table_.size()) grow();
    return insert(table_.data(), table_.size() - 1, shift_, stamp_, count_, key, value);
  }

  // The index stored for key, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t find(std::int64_t key) const {
    if (table_.empty()) return npos;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = place(key);; i = (i + 1) & mask) {  // at most half full: an empty place ends it
      const Entry& e = table_[i];
      if (e.mark != stamp_) return npos;
      if (e.key == key) return e.value;
    }
  }

  std::size_t size() const { return count_; }

  // A run of at most `most` emplaces, with the room for them made first: it
  // holds the table's place, its mask and its stamp itself, so a loop
  // writing other arrays between its emplaces need not read them again at
  // each. The map takes the run's count back when the run ends.
  class Run {
   public:
    Run(KeyIndex& map, std::size_t most) : map_(map) {
      while (2 * (map.count_ + most) > map.table_.size()) map.grow();
      table_ = map.table_.data();
      mask_ = map.table_.size() - 1;
      shift_ = map.shift_;
      stamp_ = map.stamp_;
      count_ = map.count_;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { map_.count_ = count_; }

    // As KeyIndex::emplace, for one of the `most`.
    [[gnu::always_inline]] std::pair<std::size_t, bool> emplace(std::int64_t key, std::size_t value) {
      return insert(table_, mask_, shift_, stamp_, count_, key, value);
    }

    // As emplace(key, size()): the keys numbered in the order they first
    // came, a new one the count of those before it. The count is the new
    // key's number too, so a loop keeps one counter, not two.
    [[gnu::always_inline]] std::size_t number(std::int64_t key) {
      for (std::size_t i = place(key, shift_);; i = (i + 1) & mask_) {
        Entry& e = table_[i];
        if (e.mark != stamp_) [[likely]] {
          e = {key, static_cast<std::uint32_t>(count_), stamp_};
          return count_++;
        }
        if (e.key == key) return e.value;
      }
    }

    std::size_t size() const { return count_; }

   private:
    KeyIndex& map_;
    Entry* table_;
    std::size_t mask_;
    unsigned shift_;
    std::uint32_t stamp_;
    std::size_t count_;
  };

 private:
  // The probe both emplaces share, over a table with room to spare.
  [[gnu::always_inline]] static std::pair<std::size_t, bool> insert(Entry* table, std::size_t mask, unsigned shift,
                                                                   std::uint32_t stamp, std::size_t& count,
                                                                   std::int64_t key, std::size_t value) {
    for (std::size_t i = place(key, shift);; i = (i + 1) & mask) {
      Entry& e = table[i];
      if (e.mark != stamp) {
        e = {key, static_cast<std::uint32_t>(value), stamp};
        ++count;
        return {value, true};
      }
      if (e.key == key) return {e.value, false};
    }
  }

  // Fibonacci hashing: the top bits of the key times 2^64 over the golden ratio.
  static std::size_t place(std::int64_t key, unsigned shift) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9e3779b97f4a7c15ULL) >> shift);
  }
  std::size_t place(std::int64_t key) const { return place(key, shift_); }

  void grow() {
    std::vector<Entry> old = std::move(table_);
    const std::uint32_t was = stamp_;
    const std::size_t size = old.empty() ? 64 : 2 * old.size();
    table_.assign(size, Entry{});
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    stamp_ = 1;
    count_ = 0;
    for (const Entry& e : old)
      if (e.mark == was) emplace(e.key, e.value);
  }

  std::vector<Entry> table_;
  unsigned shift_ = 64;
  std::uint32_t stamp_ = 1;
  std::size_t count_ = 0;
};

}  // namespace wb
