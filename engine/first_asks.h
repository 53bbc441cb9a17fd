// What was asked for once, and in which frame: a copy worth keeping is made
// only when it is asked for again in a later frame, and a turned particle
// asks for its placing every frame, once. Hundreds of such asks a frame, each
// made and forgotten within a few frames, went through a map of nodes: an
// allocation each, and a walk from node to node over all of them every frame
// to forget the old. Here they lie in one table, the frames they were asked
// in apart from the keys, so forgetting the old reads only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace wb {

template <class Key, class Hash>
class FirstAsks {
 public:
  // Whether `key` was first asked for in an earlier frame than `frame` and
  // is still remembered: then it is forgotten. Otherwise it is remembered as
  // first asked for in `frame`, unless it already is.
  bool asked_before(const Key& key, std::uint64_t frame) {
    if (meta_.empty()) resize(16);
    const std::size_t h = Hash()(key);
    std::size_t i = find(key, h);
    if (meta_[i].full) {
      if (meta_[i].frame == frame) return false;
      erase_at(i);
      return true;
    }
    if (2 * (count_ + 1) > meta_.size()) {
      resize(2 * meta_.size());
      i = find(key, h);
    }
    meta_[i] = {frame, h, true};
    keys_[i] = key;
    ++count_;
    return false;
  }

  // Forgets each key for which pred(key, frame first asked for) holds.
  template <class Pred>
  void forget_if(Pred pred) {
    for (std::size_t i = 0; i < meta_.size();) {
      // An entry moved back into i by the erase is looked at in its turn.
      if (meta_[i].full && pred(keys_[i], meta_[i].frame))
        erase_at(i);
      else
        ++i;
    }
  }
  // The same, asked only of the frames.
  template <class Pred>
  void forget_asked_if(Pred pred) {
    for (std::size_t i = 0; i < meta_.size();) {
      if (meta_[i].full && pred(meta_[i].frame))
        erase_at(i);
      else
        ++i;
    }
  }

  std::size_t size() const { return count_; }

 private:
  struct Meta {
    std::uint64_t frame = 0;
    std::size_t hash = 0;
    bool full = false;
  };
  std::vector<Meta> meta_;  // a power of two of slots, at most half of them full
  std::vector<Key> keys_;
  std::size_t count_ = 0;

  // The slot holding `key`, or the empty one where it would go.
  std::size_t find(const Key& key, std::size_t h) const {
    const std::size_t mask = meta_.size() - 1;
    std::size_t i = h & mask;
    while (meta_[i].full && !(meta_[i].hash == h && keys_[i] == key)) i = (i + 1) & mask;
    return i;
  }

  // Empties slot i, moving back each entry after it that would otherwise
  // lie past an empty slot on its way from its own slot.
  void erase_at(std::size_t i) {
    const std::size_t mask = meta_.size() - 1;
    for (std::size_t j = (i + 1) & mask; meta_[j].full; j = (j + 1) & mask) {
      const std::size_t home = meta_[j].hash & mask;
      // Its way from its own slot to j does not pass i: it stays.
      if (i <= j ? (i < home && home <= j) : (i < home || home <= j)) continue;
      meta_[i] = meta_[j];
      keys_[i] = std::move(keys_[j]);
      i = j;
    }
    meta_[i].full = false;
    --count_;
  }

  void resize(std::size_t slots) {
    std::vector<Meta> meta(slots);
    std::vector<Key> keys(slots);
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < meta_.size(); ++k) {
      if (!meta_[k].full) continue;
      std::size_t i = meta_[k].hash & mask;
      while (meta[i].full) i = (i + 1) & mask;
      meta[i] = meta_[k];
      keys[i] = std::move(keys_[k]);
    }
    meta_.swap(meta);
    keys_.swap(keys);
  }
};

}  // namespace wb
