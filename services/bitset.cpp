/*
 * Keeps a set of whole numbers and converts it to and from its stored text. Each conversion
 * empties the form it reads, so members must be deserialized before they are tested again.
 */
#include "services/bitset.h"

#include <stdexcept>

namespace wb::bitarray {

void set(BitSet& s, int n) {
  if (n < 1) throw std::invalid_argument("bit set members are whole numbers from 1");
  s.members.insert(n);
}

void clear(BitSet& s, int n) { s.members.erase(n); }

bool test(const BitSet& s, int n) { return s.members.count(n) > 0; }

int count_ones(const BitSet& s) { return static_cast<int>(s.members.size()); }

void serialize(BitSet& s) {
  // Members 1 and 3 give top 4 and the text "1010"; an empty set gives an empty text.
  const int top = s.members.empty() ? 0 : *s.members.rbegin() + 1;
  std::string text;
  text.reserve(static_cast<std::size_t>(top));
  for (int i = 1; i <= top; ++i) text += s.members.count(i) ? '1' : '0';
  s.members.clear();
  s.data = std::move(text);
}

void deserialize(BitSet& s) {
  if (!s.data) return;
  const std::string text = std::move(*s.data);
  s.data.reset();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '1') s.members.insert(static_cast<int>(i) + 1);
}

}  // namespace wb::bitarray
