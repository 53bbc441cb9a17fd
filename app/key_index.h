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
  // A place's index and the stamp that wrote it, side by side in one word;
  // its key in a list of its own, so a place is found by its number alone.
  struct Tag {
    std::uint32_t value = 0;
    std::uint32_t mark = 0;
  };

 public:
  // Empties the map.
  void clear() {
    count_ = 0;
    if (++stamp_ == 0) {  // wrapped: old marks could read as current
      for (Tag& t : tags_) t.mark = 0;
      stamp_ = 1;
    }
  }

  // The index stored for key and false, or `value` (below 2^32) stored for it and true.
  [[gnu::always_inline]] std::pair<std::size_t, bool> emplace(std::int64_t key, std::size_t value) {
    if (2 * (count_ + 1) > keys_.size()) grow();
    return insert(keys_.data(), tags_.data(), keys_.size() - 1, shift_, stamp_, count_, key, value);
  }

  // The index stored for key, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t find(std::int64_t key) const {
    if (keys_.empty()) return npos;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = place(key);; i = (i + 1) & mask) {  // at most half full: an empty place ends it
      if (tags_[i].mark != stamp_) return npos;
      if (keys_[i] == key) return tags_[i].value;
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
      while (2 * (map.count_ + most) > map.keys_.size()) map.grow();
      keys_ = map.keys_.data();
      tags_ = map.tags_.data();
      mask_ = map.keys_.size() - 1;
      shift_ = map.shift_;
      stamp_ = map.stamp_;
      count_ = map.count_;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { map_.count_ = count_; }

    // As KeyIndex::emplace, for one of the `most`.
    [[gnu::always_inline]] std::pair<std::size_t, bool> emplace(std::int64_t key, std::size_t value) {
      return insert(keys_, tags_, mask_, shift_, stamp_, count_, key, value);
    }

    // As emplace(key, size()): the keys numbered in the order they first
    // came, a new one the count of those before it. The count is the new
    // key's number too, so a loop keeps one counter, not two.
    [[gnu::always_inline]] std::size_t number(std::int64_t key) {
      for (std::size_t i = place(key, shift_);; i = (i + 1) & mask_) {
        if (tags_[i].mark != stamp_) [[likely]] {
          keys_[i] = key;
          tags_[i] = {static_cast<std::uint32_t>(count_), stamp_};
          return count_++;
        }
        if (keys_[i] == key) return tags_[i].value;
      }
    }

    std::size_t size() const { return count_; }

   private:
    KeyIndex& map_;
    std::int64_t* keys_;
    Tag* tags_;
    std::size_t mask_;
    unsigned shift_;
    std::uint32_t stamp_;
    std::size_t count_;
  };

 private:
  // The probe both emplaces share, over a table with room to spare.
  [[gnu::always_inline]] static std::pair<std::size_t, bool> insert(std::int64_t* keys, Tag* tags, std::size_t mask,
                                                                   unsigned shift, std::uint32_t stamp,
                                                                   std::size_t& count, std::int64_t key,
                                                                   std::size_t value) {
    for (std::size_t i = place(key, shift);; i = (i + 1) & mask) {
      if (tags[i].mark != stamp) {
        keys[i] = key;
        tags[i] = {static_cast<std::uint32_t>(value), stamp};
        ++count;
        return {value, true};
      }
      if (keys[i] == key) return {tags[i].value, false};
    }
  }

  // Fibonacci hashing: the top bits of the key times 2^64 over the golden ratio.
  static std::size_t place(std::int64_t key, unsigned shift) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9e3779b97f4a7c15ULL) >> shift);
  }
  std::size_t place(std::int64_t key) const { return place(key, shift_); }

  void grow() {
    std::vector<std::int64_t> old_keys = std::move(keys_);
    std::vector<Tag> old_tags = std::move(tags_);
    const std::uint32_t was = stamp_;
    const std::size_t size = old_keys.empty() ? 64 : 2 * old_keys.size();
    keys_.assign(size, 0);
    tags_.assign(size, Tag{});
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    stamp_ = 1;
    count_ = 0;
    for (std::size_t i = 0; i < old_keys.size(); ++i)
      if (old_tags[i].mark == was) emplace(old_keys[i], old_tags[i].value);
  }

  std::vector<std::int64_t> keys_;
  std::vector<Tag> tags_;
  unsigned shift_ = 64;
  std::uint32_t stamp_ = 1;
  std::size_t count_ = 0;
};

}  // namespace wb
