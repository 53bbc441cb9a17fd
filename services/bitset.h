// A set of small whole numbers (from 1) kept for storage as a text of "0" and
// "1" characters: character i is "1" when i is a member.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace wb {

struct BitSet {
  std::set<int> members;
  // The stored form; set by serialize, consumed by deserialize.
  std::optional<std::string> data;
};

namespace bitarray {

// Members are whole numbers from 1; set() refuses anything else.
void set(BitSet& s, int n);
void clear(BitSet& s, int n);
bool test(const BitSet& s, int n);
// Number of members (the stored text is not one).
int count_ones(const BitSet& s);
// Replaces the members by their text in `data`: one character per index from
// 1 to the highest member plus one, so a non-empty set's text ends in "0".
void serialize(BitSet& s);
// Reads `data` back into members (keeping members already present) and drops it.
void deserialize(BitSet& s);

}  // namespace bitarray
}  // namespace wb
